// The first sound's delay on the SDL output, run by hand: build/bin/bench_sound_wake
//
// A voice that starts on an open device is heard at the device's next pull;
// on an output that closed its device for quiet, it is heard once the wake
// has opened the device again and that device pulls. For each, the time from
// the start (a wake, as the sound module gives it) to the first pull that
// mixes the voice, over several starts, beside each other in one run. SDL's
// dummy driver unless SDL_AUDIODRIVER names another.
#include "platform/audio.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Probe {
  std::atomic<bool> playing{false};
  std::atomic<int> calls{0};
  std::atomic<bool> heard{false};
  Clock::time_point started, first;
  static int Render(void* self, float* out, int frames) {
    auto* p = static_cast<Probe*>(self);
    std::memset(out, 0, sizeof(float) * 2 * size_t(frames));
    ++p->calls;
    if (p->playing && !p->heard) {
      p->first = Clock::now();
      p->heard = true;
    }
    return p->playing ? 1 : 0;
  }
};

// Milliseconds from a start to its first pull; -1 when none came within a second.
double StartAndTime(Probe& p) {
  p.heard = false;
  p.started = Clock::now();
  p.playing = true;
  plat::WakeAudioOutput();
  const auto end = p.started + std::chrono::seconds(1);
  while (!p.heard && Clock::now() < end) std::this_thread::sleep_for(std::chrono::microseconds(200));
  const double ms = p.heard ? std::chrono::duration<double, std::milli>(p.first - p.started).count() : -1;
  p.playing = false;
  return ms;
}

// Waits until the output stopped pulling (its device closed), at most the idle time and three seconds.
bool WaitClosed(Probe& p) {
  const auto end = Clock::now() + std::chrono::milliseconds(plat::kAudioIdleCloseMs + 3000);
  while (Clock::now() < end) {
    const int before = p.calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (p.calls == before) return true;
  }
  return false;
}

void Print(const char* label, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (double m : ms) sum += m;
  std::printf("%-40s median %6.2f ms  mean %6.2f ms  worst %6.2f ms  (%zu starts)\n", label, ms[ms.size() / 2],
              sum / double(ms.size()), ms.back(), ms.size());
}

}  // namespace

int main() {
  setenv("SDL_AUDIODRIVER", std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "dummy", 1);
  Probe probe;
  if (!plat::OpenAudioOutput(44100, 2, &Probe::Render, &probe)) {
    std::fprintf(stderr, "no SDL audio output\n");
    return 1;
  }
  constexpr int kStarts = 6;
  std::vector<double> open, closed;
  for (int i = 0; i < kStarts; ++i) {
    // Reference: the device open and pulling (a sound just ended), the start lands between two pulls.
    std::this_thread::sleep_for(std::chrono::milliseconds(100 + 7 * i));
    const double a = StartAndTime(probe);
    // The same start after the quiet closed the device.
    if (!WaitClosed(probe)) {
      std::fprintf(stderr, "the device did not close for quiet\n");
      return 1;
    }
    const double b = StartAndTime(probe);
    if (a < 0 || b < 0) {
      std::fprintf(stderr, "a start was not heard within a second\n");
      return 1;
    }
    open.push_back(a);
    closed.push_back(b);
  }
  Print("reference: start on an open device", open);
  Print("start after the device closed for quiet", closed);
  plat::CloseAudioOutput();
  return 0;
}
