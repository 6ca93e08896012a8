// The end signals. SIGTERM and SIGINT (a script, `timeout`, the session
// ending, Ctrl+C) ask the program to end now: nobody is there to answer a
// question. The handler only sets flags and wakes the loop's wait; the
// backend's pump turns the request into WM_CLOSE for every top-level window,
// and the program, asked to close, sees EndRequested and ends without asking.
// The request stands until the handlers go: whatever phase the program is in
// when it looks (starting, loading, in its loop) it ends.
//
// One Ctrl+C often comes more than once: the terminal signals its whole
// foreground group, and a launcher in that group passes its own on. Further
// signals soon after the first are the same request. Only one that comes
// kStuckMs or more after the first, the program still running (stuck), ends
// the process at once, as the signal does by default.
#include "platform/backend.h"

#include <csignal>
#include <ctime>

namespace plat {
namespace {

constexpr long long kStuckMs = 3000;

volatile std::sig_atomic_t g_pending = 0;   // a signal not yet turned into closes
volatile std::sig_atomic_t g_ended = 0;     // a signal came (until the handlers go)
volatile std::sig_atomic_t g_firstAtS = 0;  // when it came, on the monotonic clock
volatile std::sig_atomic_t g_firstAtMs = 0;
struct sigaction g_oldTerm, g_oldInt;
bool g_installed = false;

long long MonotonicMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);  // async-signal-safe
  return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

void OnEndSignal(int sig) {
  const long long now = MonotonicMs();
  if (g_ended) {
    const long long first = (long long)g_firstAtS * 1000 + g_firstAtMs;
    if (now - first >= kStuckMs) {
      std::signal(sig, SIG_DFL);
      std::raise(sig);
    }
    return;
  }
  g_firstAtS = std::sig_atomic_t(now / 1000);
  g_firstAtMs = std::sig_atomic_t(now % 1000);
  g_pending = 1;
  g_ended = 1;
  detail::WakeFromSignal();  // the loop may be waiting: it looks at the request at once
}

}  // namespace

bool EndRequested() { return g_ended != 0; }

namespace detail {

void InstallEndSignals() {
  if (g_installed) return;
  struct sigaction sa {};
  sa.sa_handler = OnEndSignal;
  sigemptyset(&sa.sa_mask);
  // Neither signal interrupts the handler of the other.
  sigaddset(&sa.sa_mask, SIGTERM);
  sigaddset(&sa.sa_mask, SIGINT);
  sigaction(SIGTERM, &sa, &g_oldTerm);
  sigaction(SIGINT, &sa, &g_oldInt);
  g_installed = true;
}

void RemoveEndSignals() {
  if (g_installed) {
    sigaction(SIGTERM, &g_oldTerm, nullptr);
    sigaction(SIGINT, &g_oldInt, nullptr);
    g_installed = false;
  }
  g_pending = 0;
  g_ended = 0;
}

void PostEndSignalCloses() {
  if (!g_pending) return;
  g_pending = 0;
  PostCloseToTopLevelWindows();
}

void PostCloseToTopLevelWindows() {
  for (WindowRec* w : LiveWindows())
    if (!w->messageOnly && !w->parent) PostMessage(w, WM_CLOSE, 0, 0);
}

}  // namespace detail
}  // namespace plat
