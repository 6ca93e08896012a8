/*
 * Routes opening, closing and waking of the audio output to the headless or the SDL backend. Close
 * and wake follow the flag set at open instead of asking IsHeadless() again, so a change of mode
 * in between does not redirect them.
 */
#include "platform/audio.h"

#include "platform/audio_backend.h"
#include "platform/plat.h"

namespace plat {

namespace {
bool g_headlessOpen = false;   // which backend holds the open output
}

bool OpenAudioOutput(int frequency, int channels, AudioRenderFn render, void* user) {
  if (!render || frequency <= 0 || channels < 1 || channels > 2) return false;
  if (IsHeadless()) {
    g_headlessOpen = detail::HeadlessOpenAudio(frequency, channels, render, user);
    return g_headlessOpen;
  }
  return detail::SdlOpenAudio(frequency, channels, render, user);
}

void CloseAudioOutput() {
  if (g_headlessOpen) {
    detail::HeadlessCloseAudio();
    g_headlessOpen = false;
  } else {
    detail::SdlCloseAudio();
  }
}

void WakeAudioOutput() {
  if (g_headlessOpen) detail::HeadlessWakeAudio();
  else detail::SdlWakeAudio();
}

}  // namespace plat
