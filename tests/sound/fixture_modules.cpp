// Sound modules the engine must refuse: one of another interface version, and
// one of the right version that lacks an entry point (it has only the version).
#include "platform/audio/sound_module.h"

extern "C" __attribute__((visibility("default"))) uint32_t snd_GetVersion(void) {
#ifdef FIXTURE_WRONG_VERSION
  return 0x02020000u;
#else
  return kSoundModuleVersion;
#endif
}

extern "C" __attribute__((visibility("default"))) int snd_Init(int, uint32_t, const SndOutput*) { return 1; }
