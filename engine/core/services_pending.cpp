// Engine services whose layers are not linked into the engine yet. Each answers
// success so that the start-up order holds; the real layer replaces it.
#include "engine/core/services.h"

bool SoundInit(const char*, uint32_t) { return true; }
void SoundShutdown() {}
void InstallCrashHandler(const char*, bool) {}
