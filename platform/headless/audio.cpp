// The headless audio output: it holds the render function and mixes only
// when a test pulls frames, so tests read the mix without a device or a clock.
#include "platform/audio_backend.h"
#include "platform/headless_audio.h"

#include <mutex>

namespace plat {

namespace {
std::mutex g_lock;
AudioRenderFn g_render = nullptr;
void* g_user = nullptr;
int g_frequency = 0;
int g_channels = 0;
bool g_missing = false;
bool g_playing = false;   // the render function's last answer
int g_wakes = 0;
}  // namespace

namespace detail {

bool HeadlessOpenAudio(int frequency, int channels, AudioRenderFn render, void* user) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_missing || g_render) return false;
  g_render = render;
  g_user = user;
  g_frequency = frequency;
  g_channels = channels;
  g_playing = false;
  g_wakes = 0;
  return true;
}

void HeadlessCloseAudio() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_render = nullptr;
  g_user = nullptr;
  g_frequency = 0;
}

void HeadlessWakeAudio() {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_render) ++g_wakes;
}

}  // namespace detail

namespace headless {

bool AudioOutputOpen() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_render != nullptr;
}

int AudioOutputFrequency() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_frequency;
}

std::vector<float> PullAudio(int frames) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (!g_render || frames <= 0) return {};
  std::vector<float> out(size_t(frames) * size_t(g_channels));
  g_playing = g_render(g_user, out.data(), frames) != 0;
  return out;
}

bool AudioOutputPlaying() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_playing;
}

int AudioOutputWakes() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_wakes;
}

void SetAudioDeviceMissing(bool missing) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_missing = missing;
}

}  // namespace headless
}  // namespace plat
