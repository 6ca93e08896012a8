// The headless backend's clock: virtual time that only moves when a test (or
// a wait) moves it, or a real monotonic clock (a program's, or CARD_HEADLESS_CLOCK=real).
#include "platform/headless/internal.h"

#include <thread>

namespace plat {
namespace headless_impl {

uint64_t HeadlessBackend::nowMicros() {
  HeadlessState& h = H();
  if (h.realClock)
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                         h.realStart).count());
  return h.virtualMicros;
}
void HeadlessBackend::sleepMs(uint32_t ms) {
  HeadlessState& h = H();
  if (h.realClock) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  else h.virtualMicros += uint64_t(ms) * 1000;
}

// On the real clock the common layer waits on descriptors (the wake-up one and
// the sockets'); there is nothing native to watch. On the injected clock a
// wait is the clock moving on to its end: tests stay deterministic.
detail::Backend::WaitKind HeadlessBackend::waitKind() {
  return H().realClock ? WaitKind::kDescriptors : WaitKind::kVirtualClock;
}

void HeadlessBackend::wait(uint32_t maxMs) {
  HeadlessState& h = H();
  if (!h.realClock) h.virtualMicros += uint64_t(maxMs) * 1000;
}

void HeadlessBackend::wake() {}

}  // namespace headless_impl

namespace headless {
using headless_impl::H;

void SetTime(uint64_t ms) { H().virtualMicros = ms * 1000; }
void AdvanceTime(uint64_t ms) { H().virtualMicros += ms * 1000; }
void AdvanceTimeMicros(uint64_t us) { H().virtualMicros += us; }
uint64_t Now() { return detail::Current() ? detail::Current()->nowMicros() / 1000 : 0; }

}  // namespace headless
}  // namespace plat
