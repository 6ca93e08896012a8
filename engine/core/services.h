// The engine-wide services that engine start and stop drive, each owned by its
// own layer (handle pools, sound, movie module, packs, resources, input method).
#pragma once

#include "engine/core/crash_handler.h"
#include "engine/resources/resource_services.h"
#include "engine/sound/sound.h"

#include <cstdint>

// Handle pools and the movie module: engine/graphics/handles.h.
// Sound: engine/sound/sound.h.
// Packs: engine/resources/file_loader.h.
// Resources: engine/resources/resource_services.h.
// Input method.
bool LoadImm();
bool UnloadImm();
// Sockets (NetStartup, NetCleanup): net/async_socket.h.
// Crash handler (CrashHandler::Install): engine/core/crash_handler.h.
// OLE, once per process. OleStartup answers 1 once started (and on every
// later call); OleShutdown clears that flag and answers it (0).
int OleStartup();
int OleShutdown();
