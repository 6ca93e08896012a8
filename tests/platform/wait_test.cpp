// The message wait, the frame loop's one blocking wait, on a real clock: it
// ends early for whatever the loop waits for (a post from another thread, a
// socket's data, a close signal, the mouse over the window), and only for
// that. Headless on its real clock by default; with CARD_PLATFORM=sdl under
// an X server (sdl_wait_check.sh) the same cases run on the real window.
#include "platform/backend.h"
#include "platform/net.h"
#include "platform/plat.h"
#include "tests/platform/message_record.h"
#include "tests/support/real_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace plat;

namespace {

constexpr UINT kSocketMessage = WM_USER + 50;
constexpr UINT kPosted = WM_USER + 7;

std::vector<MSG> g_seen;

LRESULT Record(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  g_seen.push_back(MessageRecord(w, msg, wp, lp));
  return 0;
}

class WaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* backend = std::getenv("CARD_PLATFORM");
    ASSERT_TRUE(Init(backend && *backend ? backend : "headless"));
    ASSERT_EQ(WSAStartup(), 0);
    RegisterClass("wait", Record, 0);
    window_ = CreateWindowEx(0, "wait", "w", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    ShowWindow(window_, SW_SHOW);
    // What showing the window brings (exposure, focus; late on a busy machine)
    // is over before a case starts: a real window waits for three quiet turns.
    const int quietTurns = IsHeadless() ? 1 : 3;
    for (int i = 0, quiet = 0; i < 50 && quiet < quietTurns; ++i) {
      quiet = WaitMessage(100) ? 0 : quiet + 1;
      Drain();
    }
    g_seen.clear();
  }
  bool Headless() const { return IsHeadless(); }
  void TearDown() override {
    for (SOCKET s : sockets_) SocketClose(s);
    Shutdown();
  }

  // Takes and dispatches every waiting message.
  void Drain() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }

  // Milliseconds that WaitMessage(maxMs) took while `act` ran on another
  // thread after a short pause (none: nothing happens meanwhile).
  double TimedWait(uint32_t maxMs, std::function<void()> act = nullptr) {
    std::thread other;
    if (act) other = std::thread([act] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      act();
    });
    auto start = std::chrono::steady_clock::now();
    WaitMessage(maxMs);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (other.joinable()) other.join();
    return ms;
  }

  // With nothing to tell, a wait lasts its whole time: no wake-up is left
  // over from what happened before it (else the next check proves nothing).
  // On a real window the display server may still send something of its own
  // (a late exposure or focus change on a busy machine), and a backend that
  // cannot watch the sockets wakes in short steps to look at them: there a
  // wait may end early, but then with nothing to tell, or it is tried again,
  // up to five times.
  void ExpectAQuietWaitLasts() {
    if (Headless()) {
      EXPECT_GE(TimedWait(100), 95) << "a wait ended with nothing to tell";
      return;
    }
    bool told = true;
    for (int i = 0; told && i < 5; ++i) {
      Drain();
      auto start = std::chrono::steady_clock::now();
      told = WaitMessage(100);
      if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(95)) told = false;
    }
    EXPECT_FALSE(told) << "every wait ended with something to tell";
  }

  bool Seen(UINT msg, WPARAM wp = 0, long event = 0) {
    for (const MSG& m : g_seen)
      if (m.message == msg && (!event || (m.wParam == wp && WSAGETSELECTEVENT(m.lParam) == event))) return true;
    return false;
  }

  // A connected pair on the loopback: `client` registered with the window for
  // its events, `peer` plain; the connect's events already taken.
  void ConnectedPair(SOCKET* client, SOCKET* peer) {
    SOCKET listener = Keep(SocketCreate());
    ASSERT_EQ(SocketBind(listener, LoopbackIPv4(), 0), 0);
    ASSERT_EQ(SocketListen(listener, 1), 0);
    uint16_t port = 0;
    ASSERT_EQ(SocketLocalName(listener, nullptr, &port), 0);
    *client = Keep(SocketCreate());
    ASSERT_EQ(WSAAsyncSelect(*client, window_, kSocketMessage, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE), 0);
    SocketConnect(*client, LoopbackIPv4(), port);
    ASSERT_EQ(SocketWait(listener, true, false, 2000), 1);
    *peer = Keep(SocketAccept(listener, nullptr, nullptr));
    ASSERT_GE(*peer, 0);
    ASSERT_TRUE(WaitUntilSeen(*client, FD_WRITE));
    ASSERT_TRUE(Seen(kSocketMessage, WPARAM(*client), FD_CONNECT));
    g_seen.clear();
  }

  // Waits (up to a second) until the socket's event has been dispatched.
  bool WaitUntilSeen(SOCKET s, long event) {
    for (int i = 0; i < 50 && !Seen(kSocketMessage, WPARAM(s), event); ++i) {
      WaitMessage(20);
      Drain();
    }
    return Seen(kSocketMessage, WPARAM(s), event);
  }

  SOCKET Keep(SOCKET s) {
    if (s >= 0) sockets_.push_back(s);
    return s;
  }

  HWND window_ = nullptr;
  std::vector<SOCKET> sockets_;
  testsupport::RealHeadlessClock realClock_;   // before SetUp starts the backend, after TearDown
};

// A wait far longer than a frame ends as soon as its cause arrives: the
// bound is half the wait, far beyond the 50 ms pause and any scheduling.
constexpr uint32_t kLongWaitMs = 4000;
constexpr double kWokenWithinMs = 2000;

TEST_F(WaitTest, APostFromAnotherThreadEndsTheWait) {
  ExpectAQuietWaitLasts();
  double ms = TimedWait(kLongWaitMs, [this] { PostMessage(window_, kPosted, 1, 0); });
  EXPECT_LT(ms, kWokenWithinMs);
  Drain();
  EXPECT_TRUE(Seen(kPosted));
}

// A wake-up is written in two steps, and a wait on another thread may drain
// it between them; whatever it finds, the waits after the wake-up's own one
// sleep again (a descriptor left readable would end every wait at once, and
// the idle loop would spin).
TEST_F(WaitTest, AWakeDrainedWhileItIsWrittenLeavesTheNextWaitsQuiet) {
  if (!Headless()) GTEST_SKIP() << "headless only";
  ExpectAQuietWaitLasts();
  detail::SetWakeWriteGapForTest([] { WaitMessage(0); });
  detail::WakeFromSignal();
  detail::SetWakeWriteGapForTest(nullptr);
  TimedWait(100);   // the wake-up's own wait may end at once
  ExpectAQuietWaitLasts();
  ExpectAQuietWaitLasts();
}

TEST_F(WaitTest, ASocketPacketEndsTheWait) {
  SOCKET client = -1, peer = -1;
  ASSERT_NO_FATAL_FAILURE(ConnectedPair(&client, &peer));
  ExpectAQuietWaitLasts();
  double ms = TimedWait(kLongWaitMs, [peer] { SocketSend(peer, "x", 1, 0); });
  EXPECT_LT(ms, kWokenWithinMs);
  Drain();
  EXPECT_TRUE(Seen(kSocketMessage, WPARAM(client), FD_READ));
}

// The wait keeps its descriptors registered from one wait to the next: a
// connection accepted on the number of one closed since the last wait, and
// asked for the same events, is waited on as a new one.
TEST_F(WaitTest, AConnectionOnAClosedOnesNumberEndsTheWait) {
  SOCKET listener = Keep(SocketCreate());
  ASSERT_EQ(SocketBind(listener, LoopbackIPv4(), 0), 0);
  ASSERT_EQ(SocketListen(listener, 2), 0);
  uint16_t port = 0;
  ASSERT_EQ(SocketLocalName(listener, nullptr, &port), 0);
  auto accepted = [&](SOCKET* far) {
    *far = Keep(SocketCreate());
    SocketConnect(*far, LoopbackIPv4(), port);
    EXPECT_EQ(SocketWait(listener, true, false, 2000), 1);
    return SocketAccept(listener, nullptr, nullptr);
  };
  SOCKET far1 = -1, far2 = -1;
  SOCKET first = Keep(accepted(&far1));
  ASSERT_GE(first, 0);
  ASSERT_EQ(WSAAsyncSelect(first, window_, kSocketMessage, FD_READ | FD_CLOSE), 0);
  for (int i = 0; i < 3; ++i) {   // whatever the registration told comes first
    WaitMessage(20);
    Drain();
  }
  ExpectAQuietWaitLasts();   // the wait has the first connection in its set
  // Between two waits: the first closes and the next takes its number.
  far2 = Keep(SocketCreate());
  SocketConnect(far2, LoopbackIPv4(), port);
  ASSERT_EQ(SocketWait(listener, true, false, 2000), 1);
  SocketClose(first);
  sockets_.erase(std::find(sockets_.begin(), sockets_.end(), first));
  SOCKET second = Keep(SocketAccept(listener, nullptr, nullptr));
  ASSERT_EQ(second, first) << "the new connection did not take the closed one's number";
  ASSERT_EQ(WSAAsyncSelect(second, window_, kSocketMessage, FD_READ | FD_CLOSE), 0);
  double ms = TimedWait(kLongWaitMs, [far2] { SocketSend(far2, "x", 1, 0); });
  EXPECT_LT(ms, kWokenWithinMs);
  Drain();
  EXPECT_TRUE(Seen(kSocketMessage, WPARAM(second), FD_READ));
}

TEST_F(WaitTest, TheClosingOfThePeerEndsTheWait) {
  SOCKET client = -1, peer = -1;
  ASSERT_NO_FATAL_FAILURE(ConnectedPair(&client, &peer));
  ExpectAQuietWaitLasts();
  double ms = TimedWait(kLongWaitMs, [&] {
    SocketClose(peer);
    sockets_.erase(std::find(sockets_.begin(), sockets_.end(), peer));
  });
  EXPECT_LT(ms, kWokenWithinMs);
  Drain();
  // A graceful close shows as data to read (the receive of 0 bytes).
  EXPECT_TRUE(Seen(kSocketMessage, WPARAM(client), FD_READ));
}

// Both backends take the end signals themselves, on whichever thread one
// lands: the wait ends at once, and the window hears the request.
TEST_F(WaitTest, ACloseSignalEndsTheWaitWithACloseRequest) {
  ExpectAQuietWaitLasts();
  double ms = TimedWait(kLongWaitMs, [] { kill(getpid(), SIGTERM); });
  EXPECT_LT(ms, kWokenWithinMs);
  Drain();
  EXPECT_TRUE(Seen(WM_CLOSE));
}

// A native input event: the pointer moved over the window by another program.
TEST_F(WaitTest, TheMouseOverTheWindowEndsTheWait) {
  if (Headless()) GTEST_SKIP() << "no native input without a window";
  // The first move's events can come late on a busy machine, or be lost while
  // the window is still being mapped: move again each second until the window
  // has them, then wait for three quiet turns, as the set-up does.
  for (int i = 0; i < 60 && !Seen(WM_MOUSEMOVE); ++i) {
    if (i % 10 == 0) { ASSERT_EQ(std::system(i % 20 ? "xdotool mousemove 80 80" : "xdotool mousemove 90 90"), 0); }
    WaitMessage(100);
    Drain();
  }
  ASSERT_TRUE(Seen(WM_MOUSEMOVE)) << "the pointer never came over the window";
  for (int i = 0, quiet = 0; i < 50 && quiet < 3; ++i) {
    quiet = WaitMessage(100) ? 0 : quiet + 1;
    Drain();
  }
  g_seen.clear();
  ExpectAQuietWaitLasts();
  double ms = TimedWait(kLongWaitMs, [] { ASSERT_EQ(std::system("xdotool mousemove 40 40"), 0); });
  EXPECT_LT(ms, kWokenWithinMs);
  Drain();
  EXPECT_TRUE(Seen(WM_MOUSEMOVE));
}

// Right after a wait the queue's own look at the sockets is skipped; a loop
// that then never waits again (its frames always late) must still hear them.
TEST_F(WaitTest, ALoopThatStopsWaitingStillHearsItsSockets) {
  SOCKET client = -1, peer = -1;
  ASSERT_NO_FATAL_FAILURE(ConnectedPair(&client, &peer));
  WaitMessage(10);
  ASSERT_EQ(SocketSend(peer, "x", 1, 0), 1);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!Seen(kSocketMessage, WPARAM(client), FD_READ) && std::chrono::steady_clock::now() < end) Drain();
  EXPECT_TRUE(Seen(kSocketMessage, WPARAM(client), FD_READ));
}

// What the sockets have already told and not yet been answered for (data
// whose FD_READ waits for its receive, a writable socket with nothing armed)
// must not end every wait at once: the loop would spin instead of sleeping.
TEST_F(WaitTest, ToldSocketEventsDoNotEndTheWait) {
  SOCKET client = -1, peer = -1;
  ASSERT_NO_FATAL_FAILURE(ConnectedPair(&client, &peer));
  ASSERT_EQ(SocketSend(peer, "xy", 2, 0), 2);
  ASSERT_TRUE(WaitUntilSeen(client, FD_READ));
  // Nothing received: the data stays, FD_READ is not due again.
  EXPECT_GE(TimedWait(300), 250);
  EXPECT_FALSE(WaitMessage(0));
  // The receive re-enables FD_READ; what is left ends the next wait at once.
  char byte = 0;
  ASSERT_EQ(SocketRecv(client, &byte, 1, 0), 1);
  EXPECT_LT(TimedWait(kLongWaitMs), kWokenWithinMs);
}

}  // namespace
