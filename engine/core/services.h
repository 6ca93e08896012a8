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
// Crash handler (InstallCrashHandler): engine/core/crash_handler.h.
// OLE.
void OleStartup();
void OleShutdown();
