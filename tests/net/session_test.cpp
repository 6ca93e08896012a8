#include "net/server_session.h"
#include "tests/support/byte_strings.h"
#include "tests/support/scoped_env.h"

#include "platform/headless.h"
#include "tests/net/cipher_failure.h"
#include "tests/net/test_peer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <thread>
#include <string>
#include <vector>

namespace {

using nettest::Packet;
using nettest::PumpFor;
using nettest::PumpUntil;
using nettest::Recorded;
using Bytes = std::vector<uint8_t>;

Bytes U32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
using testsupport::Cat;
Bytes TextBody(const std::string& s) {
  return Cat({{0}, U32(0), U32(0), U32(0), {uint8_t(s.size())}, Bytes(s.begin(), s.end())});
}

size_t LinesWith(const std::string& what) {
  size_t n = 0;
  for (const std::string& l : nettest::LogCapture::lines) n += l.find(what) != std::string::npos;
  return n;
}

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCipherSettings();
    // The frame's side, as it handles lobby packets: readers may throw.
    frame.onPacket = [this](uint16_t code, const uint8_t* body, uint16_t length) {
      ByteStream s = ByteStream::InitReader();
      s.Attach(const_cast<uint8_t*>(body), length);
      switch (code) {
        case kLobbyHello: session.SendAnswer({}); break;
        case kLobbyKey: {
          KeyRecord key;
          ReadKeyRecord(s, &key);
          session.SetSessionKey(key.key, key.length);
          session.SendVersion({120090702});
          break;
        }
        case kLobbyText: {
          TextRecord text;
          ReadTextRecord(s, &text);
          texts.push_back(text.text);
          break;
        }
        case kLobbyLoginReply: {
          LoginReply reply;
          ReadLoginReply(s, &reply);
          if (reply.result == 0) session.SendEnterRoom(enter);
          break;
        }
        case kLobbyCountedLists: {
          CountedListsRecord lists;
          ReadCountedListsRecord(s, &lists);
          break;
        }
        case kLobbyNotice: {
          NoticeRecord notice;
          ReadNoticeMessage(s, &notice);
          break;
        }
        case kLobbyLoginError: {
          EmptyRecord e;
          ReadEmptyRecord(s, &e);
          break;
        }
        case kLobbyTunnelIn: {
          TunnelRecord tunnel;
          ReadTunnelRecord(s, &tunnel);
          session.QueuePacket(tunnel.code, tunnel.data, uint16_t(tunnel.length));
          break;
        }
        default: break;
      }
    };
    for (int i = 0; i < 32; ++i) enter.enterText[i] = char('a' + i % 26);
    enter.idHigh = 0x11223344;
    enter.idLow = 0x55667788;
    enter.value = 7;
  }

  void Connect() {
    std::string port = std::to_string(peer.port());
    ASSERT_TRUE(session.Connect(frame.hwnd(), "127.0.0.1", port.c_str()));
    ASSERT_TRUE(PumpUntil([&] { return frame.Count(WM_SESSION_CONNECTED) > 0 && peer.connected(); },
                          [&] { peer.Pump(); }));
    ASSERT_EQ(frame.messages[0].message, WM_SESSION_CONNECTED);
    ASSERT_EQ(frame.messages[0].wParam, 1u);
  }

  // Pumps until the frame has seen `count` packets in all.
  bool WaitPackets(size_t count) {
    return PumpUntil([&] { return frame.Count(WM_SESSION_PACKET) >= count; }, [&] { peer.Pump(); });
  }

  std::vector<Recorded> Packets() const {
    std::vector<Recorded> out;
    for (const auto& m : frame.messages)
      if (m.message == WM_SESSION_PACKET) out.push_back(m);
    return out;
  }

  nettest::TestPeer peer;
  nettest::RecordingWindow frame;
  ServerSession session;
  EnterRoomRecord enter;
  std::vector<std::string> texts;
};

TEST_F(SessionTest, LoginExchangeWithAKeyChangeMidStreamSilenceAndPeerClose) {
  Connect();
  Packet p;

  // Hello under the default key; the exact bytes on the wire.
  session.SendHello();
  ASSERT_TRUE(peer.WaitPacket(&p));
  EXPECT_EQ(p.code, kLobbyHello);
  EXPECT_EQ(p.body, U32(1));
  EXPECT_EQ(Bytes(peer.rawReceived.begin(), peer.rawReceived.begin() + 8),
            (Bytes{0x04, 0x00, 0x01, 0x00, 0x03, 0x92, 0xd4, 0x17}));

  // Server hello (with a body, answered all the same) -> 11 with an empty body.
  peer.Send(kLobbyHello, {9, 9});
  ASSERT_TRUE(peer.WaitPacket(&p));
  EXPECT_EQ(p.code, kLobbyAnswer);
  EXPECT_TRUE(p.body.empty());
  EXPECT_EQ(Bytes(peer.rawReceived.end() - 4, peer.rawReceived.end()), (Bytes{0x00, 0x00, 0x0B, 0x00}));

  // The key, and two packets under the new key, all in one write: the key
  // takes effect for the very next packet of the same receive.
  Bytes key(24);
  for (int i = 0; i < 24; ++i) key[i] = uint8_t(0xC0 + i);
  Bytes burst = peer.Frame(kLobbyKey, Cat({{24}, key}));
  peer.sendCipher.SetKey(key.data(), 24);
  peer.recvCipher.SetKey(key.data(), 24);
  Bytes more = Cat({peer.Frame(kLobbyText, TextBody("under the new key")),
                    peer.Frame(kLobbyTunnelIn, {4, 0, 3, 0, 'a', 'b', 'c'})});
  burst.insert(burst.end(), more.begin(), more.end());
  peer.SendRaw(burst);
  ASSERT_TRUE(WaitPackets(4));
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "under the new key");
  ASSERT_TRUE(peer.WaitPacket(&p));
  EXPECT_EQ(p.code, kLobbyVersion);
  EXPECT_EQ(p.body, U32(120090702));
  uint16_t code = 0, length = 0;
  const uint8_t* data = session.PeekPacket(&code, &length);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(code, 4);
  EXPECT_EQ(Bytes(data, data + length), (Bytes{'a', 'b', 'c'}));

  // A login reply cut into single bytes -> the enter request, 44 bytes.
  Bytes reply = peer.Frame(kLobbyLoginReply, Cat({{0}, U32(120090702)}));
  for (uint8_t b : reply) {
    peer.SendRaw({b});
    PumpFor(2, [&] { peer.Pump(); });
  }
  ASSERT_TRUE(peer.WaitPacket(&p));
  EXPECT_EQ(p.code, kLobbyEnterRoom);
  EXPECT_EQ(p.body, Cat({Bytes(enter.enterText, enter.enterText + 32), U32(0x11223344), U32(0x55667788), U32(7)}));

  // Ten seconds of silence on the injected clock: the link stays.
  plat::headless::AdvanceTime(10000);
  PumpFor(20, [&] { peer.Pump(); });
  EXPECT_FALSE(peer.Next(&p));
  EXPECT_EQ(frame.Count(WM_SESSION_CLOSED), 0u);
  ASSERT_NE(session.GetSocket(), nullptr);
  EXPECT_TRUE(session.GetSocket()->IsAlive());

  // Tunnel and heartbeat out, text in.
  TunnelRecord tunnel;
  tunnel.code = 26;
  tunnel.length = 3;
  tunnel.data[0] = 1;
  tunnel.data[2] = 3;
  EXPECT_TRUE(session.SendTunnel(tunnel));
  ASSERT_TRUE(peer.WaitPacket(&p));
  EXPECT_EQ(p.code, kLobbyTunnelOut);
  EXPECT_EQ(p.body, (Bytes{26, 0, 3, 0, 1, 0, 3}));
  EXPECT_TRUE(session.SendHeartbeat({1}));
  ASSERT_TRUE(peer.WaitPacket(&p));
  EXPECT_EQ(p.code, kLobbyHeartbeat);
  EXPECT_EQ(p.body, (Bytes{1, 0}));
  peer.Send(kLobbyText, TextBody("after the silence"));
  ASSERT_TRUE(PumpUntil([&] { return texts.size() == 2; }, [&] { peer.Pump(); }));
  EXPECT_EQ(texts[1], "after the silence");

  // Leave: header 00 00 5D 2B and nothing after it.
  size_t before = peer.rawReceived.size();
  EXPECT_TRUE(session.SendLeave({}));
  ASSERT_TRUE(peer.WaitPacket(&p));
  EXPECT_EQ(p.code, kLobbyLeave);
  EXPECT_EQ(Bytes(peer.rawReceived.begin() + ptrdiff_t(before), peer.rawReceived.end()),
            (Bytes{0x00, 0x00, 0x5D, 0x2B}));

  // The server closes: 1226 (clean) once; the queue keeps its entries.
  peer.CloseClient();
  ASSERT_TRUE(PumpUntil([&] { return frame.Count(WM_SESSION_CLOSED) > 0; }));
  PumpFor(5);
  EXPECT_EQ(frame.Count(WM_SESSION_CLOSED), 1u);
  EXPECT_EQ(frame.messages.back().message, WM_SESSION_CLOSED);
  EXPECT_EQ(frame.messages.back().wParam, 1u);
  EXPECT_EQ(session.QueuedCount(), 1u);
  EXPECT_FALSE(session.SendHeartbeat({1}));

  // Messages reached the frame in order: connect first, close last, packets between.
  EXPECT_EQ(frame.messages.front().message, WM_SESSION_CONNECTED);
  const std::vector<uint16_t> expectedCodes = {kLobbyHello, kLobbyKey, kLobbyText, kLobbyTunnelIn, kLobbyLoginReply,
                                               kLobbyText};
  std::vector<uint16_t> codes;
  for (const auto& m : Packets()) codes.push_back(m.code);
  EXPECT_EQ(codes, expectedCodes);
}

// The last packets before the server's close are delivered before the close.
TEST_F(SessionTest, PacketsSentJustBeforeThePeerClosesAreNotLost) {
  Connect();
  peer.SendRaw(Cat({peer.Frame(kLobbyText, TextBody("last words")),
                    peer.Frame(kLobbyTunnelIn, {4, 0, 1, 0, 'z'})}));
  peer.CloseClient();
  ASSERT_TRUE(PumpUntil([&] { return frame.Count(WM_SESSION_CLOSED) > 0; }));
  PumpFor(3);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "last words");
  EXPECT_EQ(frame.messages.back().message, WM_SESSION_CLOSED);
  EXPECT_EQ(frame.Count(WM_SESSION_CLOSED), 1u);
  EXPECT_EQ(session.QueuedCount(), 1u);
}

TEST_F(SessionTest, ClientSideCloseEndsTheLinkForThePeer) {
  Connect();
  session.Close();
  EXPECT_EQ(session.GetSocket(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return peer.clientClosed(); }, [&] { peer.Pump(); }));
  PumpFor(3);
  EXPECT_EQ(frame.Count(WM_SESSION_CLOSED), 0u);
  EXPECT_FALSE(session.SendHeartbeat({1}));
}

// Packets split and coalesced at every boundary the receive buffer has.
TEST_F(SessionTest, SplitAndCoalescedPacketsAreDeliveredWholeAndInOrder) {
  Connect();
  struct Case {
    const char* name;
    std::vector<uint16_t> bodySizes;  // sent back to back
    size_t firstWrite;                // bytes in the first write; the rest follows after a pump
  };
  const Case cases[] = {
      {"two packets and three bytes of a third", {10, 20, 30}, 4 + 10 + 4 + 20 + 3},
      {"an empty body", {0, 5}, SIZE_MAX},
      {"whole packets fill the buffer exactly, then a partial one", {5116, 5116, 40}, 10240 + 10},
      {"a body that ends at the buffer's end", {3000, 7232, 8}, SIZE_MAX},
      {"the largest packet that fits", {10236, 1}, SIZE_MAX},
  };
  size_t delivered = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes stream;
    std::vector<Bytes> bodies;
    for (size_t i = 0; i < c.bodySizes.size(); ++i) {
      Bytes body(c.bodySizes[i]);
      for (size_t j = 0; j < body.size(); ++j) body[j] = uint8_t(1 + (i * 31 + j) % 251);  // no zeros
      bodies.push_back(body);
      Bytes packet = peer.Frame(uint16_t(500 + i), body);
      stream.insert(stream.end(), packet.begin(), packet.end());
    }
    size_t first = std::min(c.firstWrite, stream.size());
    peer.SendRaw(Bytes(stream.begin(), stream.begin() + ptrdiff_t(first)));
    PumpFor(3, [&] { peer.Pump(); });
    if (first < stream.size()) peer.SendRaw(Bytes(stream.begin() + ptrdiff_t(first), stream.end()));
    ASSERT_TRUE(WaitPackets(delivered + bodies.size()));
    std::vector<Recorded> got = Packets();
    for (size_t i = 0; i < bodies.size(); ++i) {
      const Recorded& r = got[delivered + i];
      EXPECT_EQ(r.code, 500 + i);
      EXPECT_EQ(r.body, bodies[i]) << i;
      EXPECT_TRUE(r.terminated) << i;
    }
    delivered += bodies.size();
  }
  EXPECT_EQ(frame.Count(WM_SESSION_CLOSED), 0u);
}

// A handler that runs a nested message loop (a modal box would) does not
// re-enter the receive walk: what arrives meanwhile is delivered after it.
TEST_F(SessionTest, NestedMessageLoopInsideADeliveryDoesNotReenterTheWalk) {
  Connect();
  int depth = 0, maxDepth = 0;
  std::vector<uint16_t> order;
  auto frameHandler = frame.onPacket;
  frame.onPacket = [&](uint16_t code, const uint8_t* body, uint16_t length) {
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    order.push_back(code);
    if (code == 600) {
      peer.Send(601, {1, 2, 3});
      PumpFor(5);  // dispatches the read event for 601 while 600 is still being handled
    }
    --depth;
  };
  peer.SendRaw(Cat({peer.Frame(600, {9}), peer.Frame(602, {8})}));
  ASSERT_TRUE(WaitPackets(3));
  EXPECT_EQ(maxDepth, 1);
  EXPECT_EQ(order, (std::vector<uint16_t>{600, 602, 601}));
  frame.onPacket = frameHandler;
}

// Each bad packet is dropped with a log line naming its code, and the next
// packet is handled as usual.
TEST_F(SessionTest, BadInputIsDroppedAndTheSessionKeepsRunning) {
  Connect();
  nettest::LogCapture log;
  struct Case { const char* name; uint16_t code; Bytes body; const char* logged; };
  const Case cases[] = {
      {"key longer than 32", kLobbyKey, Cat({{33}, Bytes(33, 1)}), "packet 12 dropped"},
      {"login reply cut short", kLobbyLoginReply, Cat({{1}, U32(1), {0}}), "packet 114 dropped"},
      {"text of 501", kLobbyText, Cat({{0}, U32(0), U32(0), U32(0), {255, 245, 1}, Bytes(501, 'x')}), "packet 107 dropped"},
      {"count above its array", kLobbyCountedLists, Cat({{0}, U32(0), U32(0), U32(0), {200}}), "packet 11051 dropped"},
      {"notice title without its bound", kLobbyNotice, {0, 255, 3, 0}, "packet 11104 dropped"},
      {"login error without its byte", kLobbyLoginError, {}, "packet 11103 dropped"},
      {"tunnel above 3072", kLobbyTunnelIn, Cat({{26, 0, 0x01, 0x0C}, Bytes(3073, 1)}), "packet 11200 dropped"},
      {"tunnel above the 2048-byte entry", kLobbyTunnelIn, Cat({{26, 0, 0x01, 0x08}, Bytes(2049, 1)}),
       "message 26 dropped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::headless::AdvanceTime(1000);   // a second apart: each one has its line
    size_t textsBefore = texts.size();
    peer.SendRaw(Cat({peer.Frame(c.code, c.body), peer.Frame(kLobbyText, TextBody("next"))}));
    ASSERT_TRUE(PumpUntil([&] { return texts.size() == textsBefore + 1; }, [&] { peer.Pump(); }));
    EXPECT_TRUE(log.Contains(c.logged));
  }
  EXPECT_EQ(session.QueuedCount(), 0u);

  // Framing: a header announcing more than the receive buffer holds. Its bytes
  // are skipped as they come and the stream stays framed.
  for (uint16_t length : {uint16_t(10237), uint16_t(65535)}) {
    plat::headless::AdvanceTime(1000);
    size_t textsBefore = texts.size();
    Bytes big(4 + size_t(length), 0x33);
    write_u16_le(big.data(), length);
    write_u16_le(big.data() + 2, 777);
    peer.SendRaw(Cat({big, peer.Frame(kLobbyText, TextBody("framed"))}));
    ASSERT_TRUE(PumpUntil([&] { return texts.size() == textsBefore + 1; }, [&] { peer.Pump(); }));
    EXPECT_EQ(texts.back(), "framed");
    EXPECT_TRUE(log.Contains("packet 777 dropped"));
  }
  for (const auto& m : Packets()) EXPECT_NE(m.code, 777);
  EXPECT_EQ(frame.Count(WM_SESSION_CLOSED), 0u);
  // Nothing of a body or key reaches the log.
  for (const std::string& line : nettest::LogCapture::lines) EXPECT_EQ(line.find("next"), std::string::npos);
}

// A send the kernel does not take whole keeps its tail for FD_WRITE.
// A body the cipher fails on is never handed on as it stands.
TEST_F(SessionTest, ABodyThatCannotBeDecipheredIsDroppedWithALogLine) {
  Connect();
  nettest::LogCapture log;
  peer.Send(kLobbyText, TextBody("unread"));
  nettest::FailCipherCalls(true);
  bool seen = PumpUntil([&] { return log.Contains("cannot be deciphered"); }, [&] { peer.Pump(); });
  nettest::FailCipherCalls(false);
  EXPECT_TRUE(seen);
  EXPECT_EQ(frame.Count(WM_SESSION_PACKET), 0u);
  peer.Send(kLobbyText, TextBody("next"));
  ASSERT_TRUE(WaitPackets(1));
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "next");
}

TEST_F(SessionTest, ShortSendsKeepTheRestAndFlushInOrder) {
  Connect();
  plat::SocketSetBufferSizes(session.GetSocket()->GetHandle(), 4096, 0);
  plat::SocketSetBufferSizes(peer.client(), 0, 4096);
  peer.StopReading(true);
  TunnelRecord tunnel;
  tunnel.code = 26;
  tunnel.length = ServerSession::kMaxTunnelSend;
  int accepted = 0;
  bool refused = false;
  for (int i = 0; i < 1000 && !refused; ++i) {
    write_u32_le(tunnel.data, uint32_t(i));
    if (session.SendTunnel(tunnel)) {
      ++accepted;
    } else {
      refused = true;
    }
  }
  EXPECT_TRUE(refused) << "the pending output is bounded";
  EXPECT_GT(session.PendingOutput(), 0u);
  EXPECT_LE(session.PendingOutput(), ServerSession::kMaxPendingOutput);
  // A peer that never reads while it makes the client answer gets one line a second.
  {
    nettest::LogCapture log;
    plat::headless::AdvanceTime(1000);
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(session.SendTunnel(tunnel));
    EXPECT_EQ(LinesWith("are still waiting to be sent"), 1u);
  }
  peer.StopReading(false);
  std::vector<uint32_t> seen;
  ASSERT_TRUE(PumpUntil(
      [&] {
        Packet p;
        while (peer.Next(&p)) {
          EXPECT_EQ(p.code, kLobbyTunnelOut);
          EXPECT_EQ(p.body.size(), 4u + ServerSession::kMaxTunnelSend);
          seen.push_back(read_u32_le(p.body.data() + 4));
        }
        return seen.size() == size_t(accepted);
      },
      [&] { peer.Pump(); }));
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], i);
  EXPECT_EQ(session.PendingOutput(), 0u);
}

// The leave goes behind output the kernel has not taken yet; closing the link
// (or ending the session) sends that output first, within a short deadline.
TEST_F(SessionTest, ALeaveAfterABurstOfOutputReachesThePeerWhenTheLinkCloses) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "the session ends" : "the link is closed");
    nettest::TestPeer server;
    nettest::RecordingWindow window;
    auto* s = new ServerSession;
    std::string port = std::to_string(server.port());
    ASSERT_TRUE(s->Connect(window.hwnd(), "127.0.0.1", port.c_str()));
    ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_SESSION_CONNECTED) > 0 && server.connected(); },
                          [&] { server.Pump(); }));
    plat::SocketSetBufferSizes(s->GetSocket()->GetHandle(), 4096, 0);
    plat::SocketSetBufferSizes(server.client(), 0, 4096);
    server.StopReading(true);
    TunnelRecord tunnel;
    tunnel.code = 26;
    tunnel.length = ServerSession::kMaxTunnelSend;
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(s->SendTunnel(tunnel));
    ASSERT_GT(s->PendingOutput(), 0u);
    ASSERT_TRUE(s->SendLeave({}));
    // The server starts reading a little later, on a thread of its own.
    std::thread reader([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      server.StopReading(false);
      for (int i = 0; i < 3000 && !server.clientClosed(); ++i) {
        server.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    if (destroy) delete s;
    else s->Close();
    reader.join();
    if (!destroy) delete s;
    std::vector<uint16_t> codes;
    Packet p;
    while (server.Next(&p)) codes.push_back(p.code);
    ASSERT_EQ(codes.size(), 13u);
    EXPECT_EQ(codes.back(), kLobbyLeave);
  }
}

TEST_F(SessionTest, TunnelSendRefusesLengthsOutsideItsRangeWithoutWriting) {
  Connect();
  TunnelRecord tunnel;
  tunnel.code = 17;
  for (int16_t length : {int16_t(-1), int16_t(2041), int16_t(3072), int16_t(3073)}) {
    tunnel.length = length;
    EXPECT_FALSE(session.SendTunnel(tunnel)) << length;
  }
  tunnel.length = 2040;
  EXPECT_TRUE(session.SendTunnel(tunnel));
  Packet p;
  ASSERT_TRUE(peer.WaitPacket(&p));
  EXPECT_EQ(p.body.size(), 2044u);  // the only packet: nothing of the refused ones went out
  EXPECT_EQ(peer.rawReceived.size(), 2048u);
}

TEST_F(SessionTest, ReconnectRestoresTheDefaultKeyAndKeepsTheLoopRunning) {
  Connect();
  const Bytes key(16, 0x77);
  session.SetSessionKey(key.data(), 16);
  nettest::TestPeer second;
  std::string port = std::to_string(second.port());
  ASSERT_TRUE(session.Connect(frame.hwnd(), "127.0.0.1", port.c_str()));  // releases the only socket first
  bool quit = false;
  ASSERT_TRUE(PumpUntil([&] { return frame.Count(WM_SESSION_CONNECTED) == 2 && second.connected(); },
                        [&] {
                          second.Pump();
                          plat::MSG m;
                          quit |= plat::PeekMessage(&m, nullptr, plat::WM_QUIT, plat::WM_QUIT, plat::PM_NOREMOVE);
                        }));
  EXPECT_FALSE(quit);
  EXPECT_EQ(frame.messages.back().wParam, 1u);
  session.SendHello();
  Packet p;
  ASSERT_TRUE(second.WaitPacket(&p));  // deciphered with the default key
  EXPECT_EQ(p.body, U32(1));
}

TEST_F(SessionTest, PortTextsOutsideTheRangeFailTheConnect) {
  for (const char* port : {"0", "65536", "12a", "", "-5"}) {
    SCOPED_TRACE(port);
    frame.messages.clear();
    ASSERT_TRUE(session.Connect(frame.hwnd(), "127.0.0.1", port));
    ASSERT_TRUE(PumpUntil([&] { return frame.Count(WM_SESSION_CONNECTED) == 1; }));
    EXPECT_EQ(frame.messages[0].wParam, 0u);
  }
}

// Every way the link fails leaves a line in the log that names the server
// and the system's reason: the terminal only says to look there.
TEST_F(SessionTest, AFailedOrLostLinkIsLoggedWithItsReason) {
  uint16_t closedPort;
  {
    nettest::TestPeer gone;
    closedPort = gone.port();
  }
  const std::string closed = std::to_string(closedPort);
  struct Case {
    const char* what;
    const char* host;
    std::string port;
    std::string line;
  } cases[] = {
      {"a refused port", "127.0.0.1", closed, "Connect to 127.0.0.1 port " + closed + " failed: Connection refused"},
      {"an unknown host", "nonexistent.invalid", "80",
       "Connect to nonexistent.invalid port 80 failed: Name or service not known"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nettest::LogCapture log;
    frame.messages.clear();
    ASSERT_TRUE(session.Connect(frame.hwnd(), c.host, c.port.c_str()));
    ASSERT_TRUE(PumpUntil([&] { return frame.Count(WM_SESSION_CONNECTED) == 1; }));
    EXPECT_EQ(frame.messages[0].wParam, 0u);
    EXPECT_EQ(LinesWith(c.line), 1u) << ::testing::PrintToString(nettest::LogCapture::lines);
  }
  // A server that hangs up, once the link was made.
  frame.messages.clear();
  nettest::LogCapture log;
  Connect();
  peer.CloseClient();
  ASSERT_TRUE(PumpUntil([&] { return frame.Count(WM_SESSION_CLOSED) > 0; }));
  EXPECT_EQ(LinesWith("The link to 127.0.0.1 port " + std::to_string(peer.port()) + " was closed by the server"), 1u)
      << ::testing::PrintToString(nettest::LogCapture::lines);
}

TEST(SessionQueue, KeepsOrderReusesEntriesAndIsBounded) {
  nettest::EnsurePlatform();
  nettest::LogCapture log;
  ServerSession session;
  uint16_t code = 0xAAAA, length = 0xBBBB;
  EXPECT_EQ(session.PeekPacket(&code, &length), nullptr);
  EXPECT_EQ(code, 0xAAAA);  // outputs untouched
  session.DropPacket();     // nothing to drop
  EXPECT_TRUE(session.QueuePacket(5, "x", 0));
  EXPECT_EQ(session.QueuedCount(), 0u);
  const char* names[] = {"A", "BB", "CCC"};
  for (int i = 0; i < 3; ++i) session.QueuePacket(uint16_t(i + 1), names[i], uint16_t(i + 1));
  const uint8_t* seen[3];
  for (int i = 0; i < 3; ++i) {
    const uint8_t* d = session.PeekPacket(&code, &length);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(code, i + 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d), length), names[i]);
    seen[i] = d;
    session.DropPacket();
  }
  // Reused entries come back zero-filled.
  session.QueuePacket(9, "Z", 1);
  const uint8_t* d = session.PeekPacket(&code, &length);
  EXPECT_TRUE(d == seen[0] || d == seen[1] || d == seen[2]);
  EXPECT_EQ(d[1], 0);
  session.DropPacket();

  Bytes big(2049, 1);
  EXPECT_TRUE(session.QueuePacket(26, big.data(), 2048));
  EXPECT_FALSE(session.QueuePacket(26, big.data(), 2049));
  EXPECT_TRUE(log.Contains("message 26 dropped"));
  while (session.QueuedCount() < ServerSession::kMaxQueuedPackets) ASSERT_TRUE(session.QueuePacket(1, "q", 1));
  EXPECT_FALSE(session.QueuePacket(1, "q", 1));
}



// The queue's lock is held by nothing but the queue's own steps: a refusal's
// log line (which takes the log's locks and may set a timer) is written once
// the lock is free. The log sink looks from another thread whether it could
// take the lock while the line is being written.
TEST(SessionQueue, RefusalsAreLoggedWithTheQueueFree) {
  nettest::EnsurePlatform();
  ServerSession session;
  class LockProbe : public ChannelCapture {
   public:
    explicit LockProbe(ServerSession* s) : ChannelCapture(plat::LogChannel::kNetwork), session_(s) {}
    ~LockProbe() override {
      for (std::thread& t : threads_) t.join();
    }
    int lines = 0, lockedDuringLine = 0;

   protected:
    void Take(int, const std::string&) override {
      ++lines;
      auto taken = std::make_shared<std::promise<void>>();
      std::future<void> done = taken->get_future();
      threads_.emplace_back([this, taken] {
        session_->QueuedCount();   // takes the queue's lock
        taken->set_value();
      });
      if (done.wait_for(std::chrono::seconds(2)) != std::future_status::ready) ++lockedDuringLine;
    }

   private:
    ServerSession* session_;
    std::vector<std::thread> threads_;
  };
  LockProbe probe(&session);
  plat::headless::AdvanceTime(5000);
  Bytes big(2049, 1);
  EXPECT_FALSE(session.QueuePacket(26, big.data(), 2049));   // larger than an entry
  while (session.QueuedCount() < ServerSession::kMaxQueuedPackets) ASSERT_TRUE(session.QueuePacket(1, "q", 1));
  EXPECT_FALSE(session.QueuePacket(1, "q", 1));               // the queue is full
  EXPECT_EQ(probe.lines, 2);
  EXPECT_EQ(probe.lockedDuringLine, 0);
}

// A server that floods the client gets one line a second for each kind of
// refusal, with the count of what was refused since the last line.
TEST_F(SessionTest, RepeatedRefusalsAreCountedAndWrittenAtMostOnceASecond) {
  Connect();
  nettest::LogCapture log;
  Bytes big(4 + 10237, 0x33);
  write_u16_le(big.data(), 10237);
  write_u16_le(big.data() + 2, 777);
  Bytes burst;
  for (int i = 0; i < 5; ++i) burst.insert(burst.end(), big.begin(), big.end());
  // The terminal gets "缓冲区溢出" as a line in its own character set.
  testsupport::ScopedEnv locale("LC_ALL", "C.UTF-8");
  testing::internal::CaptureStdout();
  peer.SendRaw(Cat({burst, peer.Frame(kLobbyText, TextBody("framed"))}));
  bool framed = PumpUntil([&] { return texts.size() == 1; }, [&] { peer.Pump(); });
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(framed);
  EXPECT_EQ(out, "\xE7\xBC\x93\xE5\x86\xB2\xE5\x8C\xBA\xE6\xBA\xA2\xE5\x87\xBA\n");
  EXPECT_EQ(LinesWith("packet 777 dropped"), 1u);

  while (session.QueuedCount() < ServerSession::kMaxQueuedPackets) ASSERT_TRUE(session.QueuePacket(1, "q", 1));
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(session.QueuePacket(1, "q", 1));
  EXPECT_EQ(LinesWith("the queue holds"), 1u);
  plat::headless::AdvanceTime(1000);
  EXPECT_FALSE(session.QueuePacket(1, "q", 1));
  EXPECT_EQ(LinesWith("the queue holds"), 2u);
  EXPECT_EQ(LinesWith("100 times"), 1u) << "the refusals since the first line are counted";
}

// What a session counted and has not written yet is written when it goes.
TEST_F(SessionTest, ACountStillWaitingIsWrittenWhenTheSessionGoes) {
  nettest::LogCapture log;
  {
    ServerSession other;
    while (other.QueuedCount() < ServerSession::kMaxQueuedPackets) ASSERT_TRUE(other.QueuePacket(1, "q", 1));
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(other.QueuePacket(1, "q", 1));
    EXPECT_EQ(LinesWith("the queue holds"), 1u);
  }
  EXPECT_EQ(LinesWith("the queue holds 4096 messages already (9 times since the last line)"), 1u)
      << ::testing::PrintToString(nettest::LogCapture::lines);
}

}  // namespace
