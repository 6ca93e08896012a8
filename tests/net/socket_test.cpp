/*
 * Drives AsyncSocket over loopback connections and checks return values, last errors and the
 * events its sink receives. A test creates a socket, attaches a RecordingSink, starts an operation
 * and pumps the message loop until the expected event is recorded. TestPeer has no thread, so its
 * Pump is passed to the same loop whenever the far end must accept or read. Sockets have to be
 * released before a test ends, because the fixture's TearDown expects a live count of zero.
 */
#include "net/async_socket.h"

#include "tests/net/test_peer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using nettest::PumpUntil;
using nettest::TestPeer;

// slot tells which callback ran: 0 receive, 1 send, 2 accept, 3 connect, 4 close. The tests use
// these numbers directly.
struct Event {
  int slot;
  int error;
};

class RecordingSink : public SocketSink {
 public:
  // Reads once per event, at most 256 bytes, and keeps the result even when it is 0 or -1. That is
  // how a test sees the 0 that marks the peer's close.
  void OnReceive(AsyncSocket* s, int e) override {
    events.push_back({0, e});
    char buf[256];
    int n = s->Receive(buf, sizeof buf, 0);
    if (n > 0) received.insert(received.end(), buf, buf + n);
    receiveResults.push_back(n);
  }
  void OnSend(AsyncSocket*, int e) override { events.push_back({1, e}); }
  void OnAccept(AsyncSocket*, int e) override { events.push_back({2, e}); }
  void OnConnect(AsyncSocket*, int e) override { events.push_back({3, e}); }
  void OnClose(AsyncSocket*, int e) override { events.push_back({4, e}); }
  int Count(int slot) const {
    int n = 0;
    for (const Event& e : events) n += e.slot == slot;
    return n;
  }
  // The pointer goes into events, so it is valid only until the next callback appends. Callers
  // read it at once.
  const Event* First(int slot) const {
    for (const Event& e : events)
      if (e.slot == slot) return &e;
    return nullptr;
  }
  std::vector<Event> events;
  std::vector<char> received;
  std::vector<int> receiveResults;
};

class AsyncSocketTest : public ::testing::Test {
 protected:
  void SetUp() override { nettest::EnsurePlatform(); }
  // Also runs when an ASSERT has left the test early, so a socket skipped by that return is
  // reported here as well.
  void TearDown() override { EXPECT_EQ(LiveSocketCount(), 0); }
};

TEST_F(AsyncSocketTest, ConnectIsPendingThenReportsOnTheNextPump) {
  TestPeer peer;
  RecordingSink sink;
  AsyncSocket* s = CreateSocket();
  ASSERT_NE(s, nullptr);
  s->SetSink(&sink);
  EXPECT_FALSE(s->Connect(peer.port(), "127.0.0.1"));  // pending, even when the kernel is done at once
  // True while the connect is still pending, so it does not prove that the connection is up. Slot
  // 3 with error 0 does.
  EXPECT_TRUE(s->IsConnected());
  EXPECT_TRUE(sink.events.empty());
  ASSERT_TRUE(PumpUntil([&] { return sink.Count(3) > 0; }, [&] { peer.Pump(); }));
  EXPECT_EQ(sink.First(3)->error, 0);
  EXPECT_FALSE(s->Connect(peer.port(), "127.0.0.1"));  // refused while connected
  EXPECT_EQ(sink.Count(3), 1);

  ASSERT_TRUE(peer.WaitAccept());
  // Sixteen bytes hold the longest dotted address, 15 characters, and its terminator.
  char ip[16];
  uint16_t port = 0;
  EXPECT_TRUE(s->GetPeerAddress(ip, &port));
  EXPECT_STREQ(ip, "127.0.0.1");
  EXPECT_EQ(port, peer.port());
  uint32_t peerIp = 0;
  s->GetPeerIP(&peerIp);
  EXPECT_EQ(peerIp, plat::LoopbackIPv4());

  // Data both ways; then the peer closes: Receive gives 0 and OnClose comes once.
  EXPECT_EQ(s->Send("ping", 4, 0), 4);
  ASSERT_TRUE(PumpUntil([&] { return peer.rawReceived.size() == 4; }, [&] { peer.Pump(); }));
  peer.SendRaw({'p', 'o', 'n', 'g'});
  // SendRaw has already written the bytes, so the peer needs no pumping here.
  ASSERT_TRUE(PumpUntil([&] { return sink.received.size() == 4; }));
  peer.CloseClient();
  ASSERT_TRUE(PumpUntil([&] { return sink.Count(4) > 0; }));
  // A few more rounds give a duplicate close event the chance to show up before the count is
  // checked.
  nettest::PumpFor(5);
  EXPECT_EQ(sink.Count(4), 1);
  EXPECT_EQ(sink.receiveResults.back(), 0);
  EXPECT_EQ(s->GetHandle(), plat::INVALID_SOCKET);
  EXPECT_FALSE(s->IsConnected());
  EXPECT_EQ(s->Send("x", 1, 0), -1);
  EXPECT_EQ(s->GetLastError(), plat::WSAENOTSOCK);
  s->Release();
}

// Writing to a connection the peer has dropped fails with an error, never a
// signal that would end the process.
TEST_F(AsyncSocketTest, SendAfterThePeerLeftFailsWithoutASignal) {
  TestPeer peer;
  RecordingSink sink;
  AsyncSocket* s = CreateSocket();
  s->SetSink(&sink);
  s->Connect(peer.port(), "127.0.0.1");
  ASSERT_TRUE(PumpUntil([&] { return sink.Count(3) > 0; }, [&] { peer.Pump(); }));
  // CloseClient can close only an accepted connection, so the accept has to come first.
  ASSERT_TRUE(peer.WaitAccept());
  peer.CloseClient();
  int failures = 0;
  // The first sends may succeed, as the kernel takes the bytes before the peer's reset arrives.
  // The loop stops at the first failure, so failures ends as 0 or 1. It does not pump, so no
  // queued close event is dispatched ahead of the failing Send.
  for (int i = 0; i < 50 && failures == 0; ++i) failures += s->Send("data", 4, 0) < 0;
  ASSERT_EQ(failures, 1);
  EXPECT_TRUE(s->GetLastError() == plat::WSAECONNABORTED || s->GetLastError() == plat::WSAECONNRESET)
      << s->GetLastError();
  ASSERT_FALSE(sink.events.empty());
  EXPECT_EQ(sink.events.back().slot, 1);  // the sink hears of the hard error
  EXPECT_EQ(sink.events.back().error, s->GetLastError());
  EXPECT_FALSE(s->IsAlive());
  EXPECT_EQ(s->Send("data", 4, 0), -1);  // refused while the error is pending
  s->Release();
}

TEST_F(AsyncSocketTest, FailedConnectsReachTheSinkAndCloseTheHandle) {
  // A port that nobody listens on: take one from a listener, then close it.
  uint16_t closedPort;
  {
    TestPeer gone;
    closedPort = gone.port();
  }
  // atOnce separates failures reported inside Connect, where the host does not resolve, from a
  // refused connection, which is reported through the loop.
  struct Case { const char* host; uint16_t port; bool atOnce; int error; };
  const Case cases[] = {
      {"127.0.0.1", closedPort, false, plat::WSAECONNREFUSED},
      {"nonexistent.invalid", 80, true, plat::WSAHOST_NOT_FOUND},
      {"", 80, true, plat::WSAHOST_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    RecordingSink sink;
    AsyncSocket* s = CreateSocket();
    s->SetSink(&sink);
    EXPECT_FALSE(s->Connect(c.port, c.host));
    if (c.atOnce) {
      ASSERT_EQ(sink.Count(3), 1);
    } else {
      EXPECT_EQ(sink.Count(3), 0);
      ASSERT_TRUE(PumpUntil([&] { return sink.Count(3) > 0; }));
    }
    EXPECT_EQ(sink.First(3)->error, c.error);
    EXPECT_EQ(s->GetHandle(), plat::INVALID_SOCKET);
    EXPECT_FALSE(s->IsConnected());
    nettest::PumpFor(3);
    // One event in total: a failed connect is not followed by a close event.
    EXPECT_EQ(sink.events.size(), 1u);
    s->Release();
  }
}

TEST_F(AsyncSocketTest, SendAndReceiveRefuseWithoutAConnection) {
  // No sink is set, so the refusals below must work without one.
  AsyncSocket* s = CreateSocket();
  char buf[4];
  EXPECT_EQ(s->Send("abc", 3, 0), -1);
  EXPECT_EQ(s->GetLastError(), plat::WSAENOTSOCK);
  EXPECT_EQ(s->SendAll("abc", 3, 0), -1);
  EXPECT_EQ(s->Receive(buf, 4, 0), -1);
  EXPECT_FALSE(s->IsAlive());
  EXPECT_FALSE(s->Unsupported(nullptr, nullptr));
  EXPECT_FALSE(s->Bind(0, "not an address"));
  EXPECT_EQ(s->GetLastError(), plat::WSAEINVAL);
  s->Release();
}

TEST_F(AsyncSocketTest, StaleAndForeignEventsAreDropped) {
  TestPeer peer;
  RecordingSink sinkA, sinkB;
  AsyncSocket* a = CreateSocket();
  a->SetSink(&sinkA);
  a->Connect(peer.port(), "127.0.0.1");
  ASSERT_TRUE(PumpUntil([&] { return sinkA.Count(3) > 0; }, [&] { peer.Pump(); }));
  plat::SOCKET fd = a->GetHandle();
  // Released before b is created, so that the descriptor number is free for b to take. The
  // expectation on GetHandle below confirms this premise.
  a->Release();
  AsyncSocket* b = CreateSocket();
  b->SetSink(&sinkB);
  b->Connect(peer.port(), "127.0.0.1");
  ASSERT_TRUE(PumpUntil([&] { return sinkB.Count(3) > 0; }, [&] { peer.Pump(); }));
  EXPECT_EQ(b->GetHandle(), fd) << "descriptor numbers are reused at once";
  // A close for this descriptor number under any earlier registration (a's
  // among them) reaches nobody.
  for (uint64_t tag = 0; tag < 4096; ++tag) {
    // The registration tag sits in the upper 32 bits, the event and its error in the lower ones.
    // Tag 3 gives (3 << 32) | MAKELONG(FD_CLOSE, 0).
    plat::LPARAM stale = plat::LPARAM((tag << 32) | plat::MAKELONG(plat::FD_CLOSE, 0));
    // The tag of b's own registration is skipped, since a close posted under it would count as
    // genuine.
    if (!plat::SocketEventIsCurrent(fd, stale))
      plat::PostMessage(SocketNotifyWindow(), SocketNotifyMessage, plat::WPARAM(fd), stale);
  }
  // Out-of-band and unknown events are ignored too.
  b->OnSocketEvent(fd, plat::MAKELONG(plat::FD_OOB, 0));
  b->OnSocketEvent(fd, plat::MAKELONG(40, 0));
  // A close for a different descriptor, handed straight to b, must not close b.
  b->OnSocketEvent(fd + 1, plat::MAKELONG(plat::FD_CLOSE, 0));
  nettest::PumpFor(5, [&] { peer.Pump(); });
  EXPECT_EQ(sinkB.Count(4), 0);
  EXPECT_TRUE(b->IsAlive());
  b->Release();
}

TEST_F(AsyncSocketTest, ReleasingTheLastSocketDoesNotEndTheLoop) {
  AsyncSocket* s = CreateSocket();
  plat::HWND first = SocketNotifyWindow();
  ASSERT_NE(first, nullptr);
  s->Release();
  EXPECT_EQ(SocketNotifyWindow(), nullptr);
  EXPECT_FALSE(plat::IsWindow(first));
  // Drains the queue without dispatching, just to look for a quit message left by the window's
  // destruction.
  plat::MSG m;
  bool quit = false;
  while (plat::PeekMessage(&m, nullptr, 0, 0, plat::PM_REMOVE)) quit |= m.message == plat::WM_QUIT;
  EXPECT_FALSE(quit);
  s = CreateSocket();
  EXPECT_NE(SocketNotifyWindow(), nullptr);
  s->Release();
}

TEST_F(AsyncSocketTest, ListenerAcceptsAConnection) {
  RecordingSink serverSink, clientSink;
  AsyncSocket* server = CreateSocket();
  server->SetSink(&serverSink);
  // Port 0 lets the system choose. GetLocalAddress then supplies the port for the client.
  ASSERT_TRUE(server->Bind(0, "127.0.0.1"));
  ASSERT_TRUE(server->Listen(2));
  char ip[16];
  uint16_t port = 0;
  ASSERT_TRUE(server->GetLocalAddress(ip, &port));
  AsyncSocket* client = CreateSocket();
  client->SetSink(&clientSink);
  client->Connect(port, ip);
  ASSERT_TRUE(PumpUntil([&] { return serverSink.Count(2) > 0 && clientSink.Count(3) > 0; }));
  AsyncSocket* accepted = nullptr;
  server->Accept(&accepted);
  ASSERT_NE(accepted, nullptr);
  EXPECT_TRUE(accepted->IsConnected());
  RecordingSink acceptedSink;
  // Set before the client sends, so the receive event finds a sink.
  accepted->SetSink(&acceptedSink);
  EXPECT_EQ(client->SendAll("hello", 5, 0), 5);
  ASSERT_TRUE(PumpUntil([&] { return acceptedSink.received.size() == 5; }));
  accepted->Release();
  client->Release();
  server->Release();
}

}  // namespace
