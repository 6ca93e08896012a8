// The SDL backend's clock and waiting: a monotonic clock from start-up;
// sleeping waits for events.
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

// On X11 the common layer blocks on the X connection with the other
// descriptors; elsewhere SDL's wait stands in, and a post ends it with an event.
detail::Backend::WaitKind SdlBackend::waitKind() {
  return x11_.fd >= 0 ? WaitKind::kDescriptors : WaitKind::kNative;
}

bool SdlBackend::nativePending() { return X11EventsQueued(x11_); }

void SdlBackend::waitEnded(bool nativeReady) {
  if (nativeReady) pump();
  else quietAt_ = std::chrono::steady_clock::now();
}

void SdlBackend::wait(uint32_t maxMs) { sleepMs(maxMs); }

void SdlBackend::wake() {
  if (x11_.fd >= 0) return;  // the wake-up descriptor is enough
  SDL_Event e{};
  e.type = wakeEvent_;
  Sdl().PushEvent(&e);
}

}  // namespace plat::sdl_impl
