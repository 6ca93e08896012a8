// The input method seen from the controls: placing its composition and
// candidate window at a caret. (Binding and unbinding it at engine start and
// release are LoadImm / UnloadImm in engine/core/services.h.)
#pragma once

#include "engine/graphics/handles.h"
#include "platform/plat.h"

// Places the composition window of the window's input method at the client
// point (x, y), the top of the caret, sized for the font (12 pixels without
// one). False when the window is not valid.
bool SetCompositionWindow(plat::HWND window, int x, int y, const LogFont* font);
