// The end signals. SIGTERM and SIGINT (a script, `timeout`, the session
// ending, Ctrl+C) ask the program to end now: nobody is there to answer a
// question. The handler only sets flags and wakes the loop's wait; the
// backend's pump turns the request into WM_CLOSE for every top-level window,
// and the program, asked to close, sees EndRequested and ends without asking.
// A second signal while the first is still unanswered (the loop is stuck)
// ends the process at once, as the signal does by default.
#include "platform/backend.h"

#include <csignal>

namespace plat {
namespace {

volatile std::sig_atomic_t g_pending = 0;   // a signal not yet turned into closes
volatile std::sig_atomic_t g_ended = 0;     // a signal came (until the handlers go)
struct sigaction g_oldTerm, g_oldInt;
bool g_installed = false;

void OnEndSignal(int sig) {
  if (g_pending) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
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
  for (WindowRec* w : LiveWindows())
    if (!w->messageOnly && !w->parent) PostMessage(w, WM_CLOSE, 0, 0);
}

}  // namespace detail
}  // namespace plat
