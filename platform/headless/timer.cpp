// The headless backend's clock: virtual time that only moves when a test (or
// a wait) moves it, or a real monotonic clock with CARD_HEADLESS_CLOCK=real.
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

void HeadlessBackend::wait(uint32_t maxMs) {
  HeadlessState& h = H();
  if (!h.realClock) {
    // Virtual time: waiting is advancing the clock.
    h.virtualMicros += uint64_t(maxMs) * 1000;
    return;
  }
  std::unique_lock<std::mutex> g(h.waitLock);
  h.waitCv.wait_for(g, std::chrono::milliseconds(maxMs), [&] { return h.woken; });
  h.woken = false;
}
void HeadlessBackend::wake() {
  HeadlessState& h = H();
  {
    std::lock_guard<std::mutex> g(h.waitLock);
    h.woken = true;
  }
  h.waitCv.notify_one();
}

}  // namespace headless_impl

namespace headless {
using headless_impl::H;

void SetTime(uint64_t ms) { H().virtualMicros = ms * 1000; }
void AdvanceTime(uint64_t ms) { H().virtualMicros += ms * 1000; }
uint64_t Now() { return detail::Current() ? detail::Current()->nowMicros() / 1000 : 0; }

}  // namespace headless
}  // namespace plat
