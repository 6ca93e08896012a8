// The headless backend: no display, no audio. Windows are records, the clock
// is injected or real (SetHeadlessRealClockByDefault, CARD_HEADLESS_CLOCK), input is scripted,
// message boxes are recorded and answered by a hook, and presentation copies
// into a buffer that tests read. This file holds the state and makes the backend.
#include "platform/headless/internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace plat {
namespace headless_impl {

HeadlessState& H() {
  static HeadlessState h;
  return h;
}

bool HeadlessBackend::init() {
  HeadlessState& h = H();
  const char* clk = std::getenv("CARD_HEADLESS_CLOCK");
  if (clk && std::strcmp(clk, "real") == 0) h.realClock = true;
  else if (clk && std::strcmp(clk, "injected") == 0) h.realClock = false;
  else h.realClock = h.realClockByDefault;
  h.virtualMicros = 0;
  h.realStart = std::chrono::steady_clock::now();
  h.boxes.clear();
  h.foreground = nullptr;
  for (auto& d : h.lastDown) d = {};
  std::fill(std::begin(h.keys), std::end(h.keys), false);
  // Run unattended on a real clock, the program is ended by signals; tests on
  // the injected clock keep the default handlers.
  if (h.realClock) detail::InstallEndSignals();
  return true;
}
void HeadlessBackend::shutdown() { detail::RemoveEndSignals(); }

}  // namespace headless_impl

void SetHeadlessRealClockByDefault(bool real) { headless_impl::H().realClockByDefault = real; }

namespace detail {
std::unique_ptr<Backend> MakeHeadlessBackend() { return std::make_unique<headless_impl::HeadlessBackend>(); }
}  // namespace detail
}  // namespace plat
