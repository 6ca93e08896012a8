// The login against peers that do not speak the lobby protocol (a port that
// accepts and says nothing, one that sends packets of no lobby code, a web
// server's answer): it ends as a failed connect within its bound, on the
// injected clock, with nothing resent and no second connection. A peer that
// has answered with a lobby packet is a lobby server: the bound is over.
#include "tests/frame/frame_fixture.h"

#include "net/packet_frame.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace frametest {
namespace {

class LoginBoundTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t n = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
  }
  void TearDown() override {
    if (peer >= 0) ::close(peer);
    ::close(listener);
    FrameTest::TearDown();
  }
  // Pumps in real time (the connect and the bytes are the kernel's) until the
  // connect was reported and the peer, if it answers, was accepted and has answered.
  void Connect(const std::vector<uint8_t>& answer) {
    for (int i = 0; i < 500 && !(Has(Lines(), "网络连接成功!") && peer >= 0); ++i) {
      Pump();
      if (peer < 0) peer = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
      if (peer >= 0 && !answered) {
        answered = true;
        if (!answer.empty()) {
          ASSERT_EQ(::send(peer, answer.data(), answer.size(), 0), ssize_t(answer.size()));
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(Has(Lines(), "网络连接成功!"));
    ASSERT_GE(peer, 0);
    for (int i = 0; i < 20; ++i) {   // the answer reaches the client
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // One lobby packet of the peer, under the default key (the client has no other before code 12).
  static std::vector<uint8_t> Packet(uint16_t code, const std::vector<uint8_t>& body) {
    SessionCipher cipher;
    return BuildPacket(code, body.data(), uint16_t(body.size()), cipher);
  }
  void Send(const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(::send(peer, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    for (int i = 0; i < 20; ++i) {   // the bytes reach the client
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // A fresh root and frame, and no peer, for the next case of a test.
  void StartAgain() {
    root->Destroy();
    root = new uiRoot(&app);
    window = root->Create("frame", 1024, 768, 0x161, nullptr);
    if (peer >= 0) ::close(peer);
    peer = -1;
    answered = false;
    quit = false;
  }
  // What the client has sent; 0 bytes and closed once it hung up.
  size_t ReadSent(bool* closed) {
    uint8_t buf[4096];
    size_t total = 0;
    for (;;) {
      ssize_t n = ::recv(peer, buf, sizeof buf, 0);
      if (n > 0) {
        total += size_t(n);
        continue;
      }
      *closed = n == 0;
      return total;
    }
  }

  int listener = -1, peer = -1;
  uint16_t port = 0;
  bool answered = false;
};

TEST_F(LoginBoundTest, APeerThatNeverLogsInEndsAsAFailedConnect) {
  const std::string web = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: keep-alive\r\n\r\n";
  // Two packets of a code the lobby does not use, with bodies of noise.
  const std::vector<uint8_t> noise = {4, 0, 0x77, 0x77, 9, 8, 7, 6, 3, 0, 0x55, 0x66, 1, 2, 3};
  struct Case {
    const char* what;
    std::vector<uint8_t> answer;
  } cases[] = {
      {"a silent port", {}},
      {"packets of no lobby code", noise},
      {"a web server's answer", std::vector<uint8_t>(web.begin(), web.end())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (frame) StartAgain();   // a fresh root and frame for each peer
    ASSERT_NO_FATAL_FAILURE(StartFrame(std::to_string(port)));
    ASSERT_NO_FATAL_FAILURE(Connect(c.answer));
    bool closed = false;
    const size_t hello = ReadSent(&closed);
    EXPECT_EQ(hello, 8u);    // the hello alone: header and its four bytes
    // Up to the bound the client waits (a peer that did not hang up is not yet a failure).
    for (int s = 0; s < 14 && !quit; ++s) Second();
    EXPECT_FALSE(quit);
    // The bound: the failed connect's line and countdown, the link closed by the client.
    for (int s = 0; s < 12 && !quit; ++s) Second();
    EXPECT_TRUE(quit);
    auto lines = Lines();
    EXPECT_TRUE(Has(lines, "网络连接失败!"));
    EXPECT_FALSE(Has(lines, "[系统提示]网络连接断开!"));
    EXPECT_EQ(lines.back(), "自动关闭倒计时,剩余1秒");
    EXPECT_EQ(frame->ExitStatus(), kExitNoConnection);
    // Nothing more was sent, the link is closed, and nobody connected again.
    EXPECT_EQ(ReadSent(&closed), 0u);
    EXPECT_TRUE(closed);
    int again = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
    EXPECT_LT(again, 0);
    if (again >= 0) ::close(again);
  }
}

// A peer that hangs up before it has said anything of the lobby protocol was
// never a lobby server: the connect failed, whatever it sent first.
TEST_F(LoginBoundTest, APeerThatHangsUpBeforeALobbyPacketIsAFailedConnect) {
  const std::string web = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nNot Found";
  struct Case {
    const char* what;
    std::vector<uint8_t> answer;
  } cases[] = {
      {"a port that hangs up at once", {}},
      {"a web server's error page", std::vector<uint8_t>(web.begin(), web.end())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (frame) StartAgain();
    ASSERT_NO_FATAL_FAILURE(StartFrame(std::to_string(port)));
    ASSERT_NO_FATAL_FAILURE(Connect(c.answer));
    ::close(peer);
    peer = -1;
    for (int s = 0; s < 12 && !quit; ++s) Second();
    EXPECT_TRUE(quit);
    auto lines = Lines();
    EXPECT_TRUE(Has(lines, "网络连接失败!"));
    EXPECT_EQ(lines.back(), "自动关闭倒计时,剩余1秒");
    EXPECT_EQ(frame->ExitStatus(), kExitNoConnection);
  }
}

// A server that has answered with a lobby packet speaks the protocol: from
// then on the login goes as the server leads it, however long it takes. A
// login reply that does nothing, a login error, and a room that comes late
// after the enter request keep the client waiting with the link open.
TEST_F(LoginBoundTest, TheFirstLobbyPacketEndsTheBound) {
  const std::vector<uint8_t> enterSelf = [] {
    proto::Bytes player = Player(0, "我", 0, 10001, true);
    std::vector<uint8_t> tunnel = {4, 0, uint8_t(player.size()), uint8_t(player.size() >> 8)};
    tunnel.insert(tunnel.end(), player.begin(), player.end());
    return tunnel;
  }();
  auto reply = [&](uint8_t result) { return Packet(kLobbyLoginReply, {result, 0x4E, 0x6F, 0x28, 0x07}); };
  struct Case {
    const char* what;
    std::vector<uint8_t> answer;
    const char* line;                  // the line the answer shows, or null
    std::vector<uint8_t> late;         // what the server sends after the bound, or nothing
  } cases[] = {
      {"a login reply of result 4", reply(4), nullptr, {}},
      {"a login error", Packet(kLobbyLoginError, {5}), "登陆错误,代码:5", {}},
      {"a room that comes late", reply(0), nullptr, Packet(kLobbyTunnelIn, enterSelf)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (frame) StartAgain();
    ASSERT_NO_FATAL_FAILURE(StartFrame(std::to_string(port)));
    ASSERT_NO_FATAL_FAILURE(Connect(c.answer));
    if (c.line) {
      EXPECT_TRUE(Has(Lines(), c.line));
    }
    for (int s = 0; s < 30 && !quit; ++s) Second();
    EXPECT_FALSE(quit);
    EXPECT_FALSE(Has(Lines(), "网络连接失败!"));
    EXPECT_FALSE(frame->IsAutoCloseRunning());
    bool closed = false;
    ReadSent(&closed);
    EXPECT_FALSE(closed) << "the client hung up";
    ASSERT_NE(frame->GetSocket(), nullptr);
    if (!c.late.empty()) {
      ASSERT_NO_FATAL_FAILURE(Send(c.late));
      for (int i = 0; i < 3; ++i) {
        frame->PollRoomMessages();
        Pump();
      }
      EXPECT_TRUE(frame->HasEntered());
    }
  }
}

}  // namespace
}  // namespace frametest
