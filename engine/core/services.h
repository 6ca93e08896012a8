// The engine-wide services that engine start and stop drive, each owned by its
// own layer (handle pools, sound, movie module, packs, resources, input method).
#pragma once

#include "engine/sound/sound.h"

#include <cstdint>

// Handle pools and the movie module: engine/graphics/handles.h.
// Sound: engine/sound/sound.h.
// Packs: engine/resources/file_loader.h.
// Resources: the manager exists once created; preload counts and steps.
bool CreateResourceManagerIfNeeded();   // GetResourceManager: false when none can be made
int PendingResourceCount();
int LoadNextPendingResource();          // the number still pending, < 0 on failure
void ReleaseResourceManagerIfAny();
// Input method.
bool LoadImm();
bool UnloadImm();
// Winsock, OLE and the crash handler.
void NetStartup();
void NetCleanup();
void OleStartup();
void OleShutdown();
void InstallCrashHandler(const char* dumpBaseName, bool errorBoxes);
