// The headless backend: no display, no audio. Windows are records, the clock
// is injected (or real with CARD_HEADLESS_CLOCK=real), input is scripted,
// message boxes are recorded and answered by a hook, and presentation copies
// into a buffer that tests read. This file holds the state and makes the backend.
#include "platform/headless/internal.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace plat {
namespace headless_impl {

HeadlessState& H() {
  static HeadlessState h;
  return h;
}

namespace {

volatile std::sig_atomic_t g_closeRequested = 0;
struct sigaction g_oldTerm, g_oldInt;
bool g_signalsInstalled = false;

// The first SIGTERM or SIGINT asks the program to close, as a window close
// does; a second one, while the first is still unanswered, ends it at once.
void OnCloseSignal(int sig) {
  if (g_closeRequested) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  g_closeRequested = 1;
  detail::WakeFromSignal();  // the loop may be waiting: it looks at the request at once
}

}  // namespace

bool TakeCloseRequest() {
  if (!g_closeRequested) return false;
  g_closeRequested = 0;
  return true;
}

bool HeadlessBackend::init() {
  HeadlessState& h = H();
  const char* clk = std::getenv("CARD_HEADLESS_CLOCK");
  h.realClock = clk && std::strcmp(clk, "real") == 0;
  h.virtualMicros = 0;
  h.realStart = std::chrono::steady_clock::now();
  h.boxes.clear();
  h.foreground = nullptr;
  for (auto& d : h.lastDown) d = {};
  std::fill(std::begin(h.keys), std::end(h.keys), false);
  // Run unattended on a real clock, the program is ended by signals; tests on
  // the injected clock keep the default handlers.
  if (h.realClock && !g_signalsInstalled) {
    struct sigaction sa {};
    sa.sa_handler = OnCloseSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, &g_oldTerm);
    sigaction(SIGINT, &sa, &g_oldInt);
    g_signalsInstalled = true;
  }
  return true;
}
void HeadlessBackend::shutdown() {
  if (g_signalsInstalled) {
    sigaction(SIGTERM, &g_oldTerm, nullptr);
    sigaction(SIGINT, &g_oldInt, nullptr);
    g_signalsInstalled = false;
  }
  g_closeRequested = 0;
}

}  // namespace headless_impl

namespace detail {
std::unique_ptr<Backend> MakeHeadlessBackend() { return std::make_unique<headless_impl::HeadlessBackend>(); }
}  // namespace detail
}  // namespace plat
