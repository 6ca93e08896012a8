// Engine services whose layers are not linked into the engine yet. Each answers
// success so that the start-up order holds; the real layer replaces it.
#include "engine/services.h"

bool SoundInit(const char*, uint32_t) { return true; }
void SoundShutdown() {}
bool CreateResourceManagerIfNeeded() { return true; }
int PendingResourceCount() { return 0; }
int LoadNextPendingResource() { return 0; }
void ReleaseResourceManagerIfAny() {}
void InstallCrashHandler(const char*, bool) {}
