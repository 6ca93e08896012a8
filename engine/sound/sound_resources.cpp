// Connects the sound layer to the resources while it is loaded: effect and
// stream resources get the layer's samples and streams, controls play
// effects and animations play their frame sounds through it.
#include "engine/resources/animation.h"
#include "engine/resources/resource_manager.h"
#include "engine/sound/sound.h"

namespace {

uint32_t MakeHandle(const SoundData& s) {
  const uint32_t size = uint32_t(s.bytes.size());
  if (size == 0 || s.bytes.size() > 0xFFFFFFFFu) return 0;
  // The memory form: the resource keeps the bytes, which a stream plays from.
  return s.stream ? LoadStream(s.bytes.data(), size) : LoadEffect(s.bytes.data(), size);
}

void ReleaseHandle(const SoundData& s) {
  if (s.stream) FreeStream(s.handle);
  else FreeEffect(s.handle);
}

}  // namespace

void ConnectSoundToResources(bool on) {
  if (!on) {
    SetSoundLayerHooks(SoundLayerHooks{});
    SetEffectPlayer(nullptr);
    SetFrameSoundPlayer(nullptr);
    return;
  }
  SetSoundLayerHooks(SoundLayerHooks{MakeHandle, ReleaseHandle});
  SetEffectPlayer([](const SoundData* s, int volume, int pan, float speed, bool loop) {
    return s && !s->stream ? int(PlayEffect(s->handle, volume, pan, speed, loop)) : 0;
  });
  SetFrameSoundPlayer([](const SoundData* s) {
    if (s && !s->stream) PlaySample(s->handle);
  });
}
