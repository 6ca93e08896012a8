// The SDL backend's clock: a monotonic clock from start-up; sleeping and
// waiting wait for events, and waking posts one.
#include "platform/sdl/internal.h"

namespace plat::sdl_impl {

uint64_t SdlBackend::nowMicros() {
  return uint64_t(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count());
}

void SdlBackend::sleepMs(uint32_t ms) {
  // Sleeping is waiting for events, so input is never late by a frame.
  SDL_Event e;
  if (Sdl().WaitEventTimeout(&e, int(ms))) {
    handle(e);
    pump();
  }
}

void SdlBackend::wait(uint32_t maxMs) { sleepMs(maxMs); }

void SdlBackend::wake() {
  SDL_Event e{};
  e.type = wakeEvent_;
  Sdl().PushEvent(&e);
}

}  // namespace plat::sdl_impl
