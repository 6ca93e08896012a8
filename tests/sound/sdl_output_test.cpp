// The SDL audio output on SDL's dummy driver (real time, bounded waits): it
// pulls while something plays, closes its device once the mix has been quiet
// for the idle time, and a wake opens it again.
#include "platform/audio.h"
#include "platform/plat.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

struct Probe {
  std::atomic<int> calls{0};
  std::atomic<bool> playing{false};
  static int Render(void* self, float* out, int frames) {
    auto* p = static_cast<Probe*>(self);
    std::memset(out, 0, sizeof(float) * 2 * size_t(frames));
    ++p->calls;
    return p->playing ? 1 : 0;
  }
};

// Whether calls stay still for 300 ms (stillness true) or move within 300 ms
// (stillness false), looked for until the deadline.
bool Within(milliseconds limit, const Probe& p, bool stillness) {
  const auto end = steady_clock::now() + limit;
  while (steady_clock::now() < end) {
    const int before = p.calls;
    std::this_thread::sleep_for(300ms);
    if ((p.calls == before) == stillness) return true;
  }
  return false;
}

class SdlOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::Shutdown();   // no backend: the output is SDL's, whatever ran before
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!plat::OpenAudioOutput(44100, 2, &Probe::Render, &probe)) GTEST_SKIP() << "no SDL audio here";
  }
  void TearDown() override {
    plat::CloseAudioOutput();
    unsetenv("SDL_AUDIODRIVER");
  }
  Probe probe;
};

TEST_F(SdlOutput, AQuietMixClosesTheDeviceAndAWakeOpensItAgain) {
  const milliseconds idle(plat::kAudioIdleCloseMs);
  probe.playing = true;
  std::this_thread::sleep_for(idle + 500ms);
  EXPECT_TRUE(Within(1s, probe, false)) << "a long sound is pulled to its end";

  probe.playing = false;
  ASSERT_TRUE(Within(idle + 3s, probe, true)) << "quiet for the idle time: the device is closed";

  // A voice starts, then the output is woken, as the module does it.
  probe.playing = true;
  plat::WakeAudioOutput();
  EXPECT_TRUE(Within(2s, probe, false)) << "woken: pulling again";

  // The reopened device goes quiet the same way, and a wake while it is open changes nothing.
  plat::WakeAudioOutput();
  EXPECT_TRUE(Within(1s, probe, false));
  probe.playing = false;
  EXPECT_TRUE(Within(idle + 3s, probe, true));
}

}  // namespace
