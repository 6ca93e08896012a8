// Every panel and dialog of the table, for the table's own files.
#pragma once

#include "game/table/animated_panels.h"
#include "game/table/history_panel.h"
#include "game/table/seat_panels.h"
#include "game/table/table_panels.h"
