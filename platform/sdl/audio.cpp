// The SDL audio output: one device of 32-bit float frames; SDL converts to
// what the hardware takes and calls the render function on its audio thread.
#include "platform/audio_backend.h"
#include "platform/crash.h"

#include "platform/sdl/sdl_api.h"

#include <cstdio>

namespace plat::detail {

namespace {

using sdl_impl::Sdl;

struct Output {
  SDL_AudioDeviceID device = 0;
  AudioRenderFn render = nullptr;
  void* user = nullptr;
  int channels = 2;
};
Output g_out;

void Callback(void*, Uint8* stream, int len) {
  EnsureThreadCrashStack();   // SDL's audio thread runs the mixer: its crashes are reported too
  const int frames = len / int(sizeof(float) * size_t(g_out.channels));
  g_out.render(g_out.user, reinterpret_cast<float*>(stream), frames);
}

}  // namespace

bool SdlOpenAudio(int frequency, int channels, AudioRenderFn render, void* user) {
  if (g_out.device) return false;
  if (!sdl_impl::LoadSdl()) return false;
  if (Sdl().InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "SDL audio: %s\n", Sdl().GetError());
    return false;
  }
  g_out.render = render;
  g_out.user = user;
  g_out.channels = channels;
  SDL_AudioSpec want{};
  want.freq = frequency;
  want.format = AUDIO_F32SYS;
  want.channels = Uint8(channels);
  want.samples = 1024;
  want.callback = Callback;
  SDL_AudioSpec have{};
  g_out.device = Sdl().OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!g_out.device) {
    std::fprintf(stderr, "SDL audio: %s\n", Sdl().GetError());
    Sdl().QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Sdl().PauseAudioDevice(g_out.device, 0);
  return true;
}

void SdlCloseAudio() {
  if (!g_out.device) return;
  Sdl().CloseAudioDevice(g_out.device);   // waits for the callback to return
  g_out = Output();
  Sdl().QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace plat::detail
