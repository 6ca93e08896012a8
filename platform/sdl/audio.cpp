// The SDL audio output: one device of 32-bit float frames; SDL converts to
// what the hardware takes and calls the render function on its audio thread.
//
// A paused SDL device keeps its thread writing silence buffer by buffer (the
// dummy driver sleeps a buffer's time, the real ones wait on the hardware),
// so an idle output closes its device instead: once the render function has
// answered "nothing plays" for kAudioIdleCloseMs, the keeper thread closes
// the device (closing waits for SDL's thread to drain, about two buffers:
// never on the caller's thread), and a wake opens it again. The audio
// subsystem stays up meanwhile, so reopening costs no driver start.
#include "platform/audio_backend.h"
#include "platform/base/terminal.h"
#include "platform/crash.h"

#include "platform/sdl/sdl_api.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace plat::detail {

namespace {

using sdl_impl::Sdl;

struct Output {
  // Set by open, read by the callback and the keeper; constant while open.
  AudioRenderFn render = nullptr;
  void* user = nullptr;
  int channels = 2;
  int frequency = 0;
  SDL_AudioSpec want{};

  // Frames rendered since something last played, and whether the keeper was told of it.
  std::atomic<long long> silentFrames{0};
  std::atomic<bool> idleTold{false};

  std::mutex lock;                 // guards what follows
  std::condition_variable changed;
  SDL_AudioDeviceID device = 0;    // 0 while closed
  bool busy = false;               // the keeper is opening or closing the device, unlocked
  bool idle = false;               // the open device has played nothing for the idle time
  bool wanted = false;             // a wake came while the device was closed or changing
  bool quit = false;
  std::thread keeper;
};
Output* g_out = nullptr;

void Callback(void*, Uint8* stream, int len) {
  EnsureThreadCrashStack();   // SDL's audio thread runs the mixer: its crashes are reported too
  Output& o = *g_out;
  const int frames = len / int(sizeof(float) * size_t(o.channels));
  if (o.render(o.user, reinterpret_cast<float*>(stream), frames)) {
    o.silentFrames.store(0);
    return;
  }
  const long long idleFrames = (long long)kAudioIdleCloseMs * o.frequency / 1000;
  if (o.silentFrames.fetch_add(frames) + frames < idleFrames || o.idleTold.exchange(true)) return;
  std::lock_guard<std::mutex> hold(o.lock);
  // A wake since the render (a voice started after it) cleared the count, under
  // the lock; while the keeper is busy the device is closing or not yet kept.
  // Either way the keeper is told again once the count crosses the idle time.
  if (o.silentFrames.load() < idleFrames || o.busy || !o.device) {
    o.idleTold.store(false);
    return;
  }
  o.idle = true;
  o.changed.notify_all();
}

// The one line a machine without sound gets on the terminal.
void SayNoSound(const std::string& why) {
  WriteTerminalText(stderr, "No sound: no audio device can be opened (" + why + "); the client plays without sound.");
}

SDL_AudioDeviceID OpenDevice(Output& o) {
  SDL_AudioSpec have{};
  o.silentFrames.store(0);
  o.idleTold.store(false);
  SDL_AudioDeviceID device = 0;
  {
    sdl_impl::QuietSystemLibraries quiet;   // SayNoSound says it
    device = Sdl().OpenAudioDevice(nullptr, 0, &o.want, &have, 0);
  }
  if (!device) SayNoSound(std::string("SDL: ") + Sdl().GetError());
  else Sdl().PauseAudioDevice(device, 0);
  return device;
}

// The keeper thread: closes the device when it went idle, opens it when a wake wants it.
void Keep(Output& o) {
  std::unique_lock<std::mutex> hold(o.lock);
  for (;;) {
    o.changed.wait(hold, [&] { return o.quit || (o.idle && o.device) || (o.wanted && !o.device); });
    if (o.quit) return;
    o.busy = true;
    if (o.device) {
      const SDL_AudioDeviceID device = o.device;
      o.idle = false;
      hold.unlock();
      Sdl().CloseAudioDevice(device);   // waits for the callback to return
      hold.lock();
      o.device = 0;
    } else {
      o.wanted = false;
      hold.unlock();
      const SDL_AudioDeviceID device = OpenDevice(o);
      hold.lock();
      o.device = device;
      // A wake during the open is served by this device.
      o.wanted = false;
    }
    o.busy = false;
  }
}

}  // namespace

bool SdlOpenAudio(int frequency, int channels, AudioRenderFn render, void* user) {
  if (g_out) return false;
  if (!sdl_impl::LoadSdl()) return false;
  int started = 0;
  {
    sdl_impl::QuietSystemLibraries quiet;
    started = Sdl().InitSubSystem(SDL_INIT_AUDIO);
  }
  if (started != 0) {
    SayNoSound(std::string("SDL: ") + Sdl().GetError());
    return false;
  }
  g_out = new Output();
  Output& o = *g_out;
  o.render = render;
  o.user = user;
  o.channels = channels;
  o.frequency = frequency;
  o.want.freq = frequency;
  o.want.format = AUDIO_F32SYS;
  o.want.channels = Uint8(channels);
  o.want.samples = 1024;
  o.want.callback = Callback;
  // Opened here, so a machine without a device is known at once.
  o.device = OpenDevice(o);
  if (!o.device) {
    delete g_out;
    g_out = nullptr;
    Sdl().QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  o.keeper = StartThread([&o] { Keep(o); });
  return true;
}

void SdlCloseAudio() {
  if (!g_out) return;
  Output& o = *g_out;
  {
    std::lock_guard<std::mutex> hold(o.lock);
    o.quit = true;
    o.changed.notify_all();
  }
  o.keeper.join();
  if (o.device) Sdl().CloseAudioDevice(o.device);   // waits for the callback to return
  delete g_out;
  g_out = nullptr;
  Sdl().QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlWakeAudio() {
  if (!g_out) return;
  Output& o = *g_out;
  std::lock_guard<std::mutex> hold(o.lock);
  o.silentFrames.store(0);
  o.idleTold.store(false);
  if (o.device && !o.busy) {
    o.idle = false;   // still open: it goes on pulling and hears the new voice
    return;
  }
  o.wanted = true;
  o.changed.notify_all();
}

}  // namespace plat::detail
