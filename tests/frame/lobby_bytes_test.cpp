// The frame's side of the lobby exchange against a hand-driven peer: the
// packets it sends are compared with bytes written out from the protocol's
// tables, not with what the shared encoders make.
#include "tests/frame/frame_fixture.h"
#include "tests/support/byte_strings.h"

#include "engine/ui/ui_edit_ctrl.h"
#include "net/packet_frame.h"
#include "net/room_records.h"
#include "net/session_cipher.h"
#include "platform/net.h"

#include <algorithm>

namespace frametest {
namespace {

using Bytes = std::vector<uint8_t>;

using testsupport::Cat;

// A listening socket on this machine that answers the frame by hand.
class HandPeer {
 public:
  HandPeer() {
    listener_ = plat::SocketCreate();
    EXPECT_EQ(plat::SocketBind(listener_, plat::LoopbackIPv4(), 0), 0);
    EXPECT_EQ(plat::SocketListen(listener_, 1), 0);
    plat::SocketLocalName(listener_, nullptr, &port_);
  }
  ~HandPeer() {
    if (client_ != plat::INVALID_SOCKET) plat::SocketClose(client_);
    plat::SocketClose(listener_);
  }
  uint16_t port() const { return port_; }
  void Pump() {
    if (client_ == plat::INVALID_SOCKET) client_ = plat::SocketAccept(listener_, nullptr, nullptr);
    if (client_ == plat::INVALID_SOCKET) return;
    uint8_t buf[4096];
    int n;
    while ((n = plat::SocketRecv(client_, buf, sizeof buf, 0)) > 0) assembler_.Append(buf, size_t(n));
  }
  void Send(uint16_t code, const Bytes& body) {
    Bytes p = BuildPacket(code, body.data(), uint16_t(body.size()), send);
    ASSERT_EQ(plat::SocketSend(client_, p.data(), int(p.size()), 0), int(p.size()));
  }
  bool Next(uint16_t* code, Bytes* body) {
    if (!assembler_.Next(code, body)) return false;
    receive.DecryptBody(body->data(), uint32_t(body->size()));
    return true;
  }
  SessionCipher send, receive;

 private:
  plat::SOCKET listener_ = plat::INVALID_SOCKET;
  plat::SOCKET client_ = plat::INVALID_SOCKET;
  uint16_t port_ = 0;
  PacketAssembler assembler_;
};

class LobbyBytesTest : public FrameTest {
 protected:
  // Pumps the client and the peer until the peer has the next packet.
  bool Expect(uint16_t code, const Bytes& body) {
    uint16_t got = 0;
    Bytes b;
    for (int i = 0; i < 2000; ++i) {
      peer.Pump();
      if (peer.Next(&got, &b)) {
        EXPECT_EQ(got, code);
        EXPECT_EQ(b, body) << "packet " << code;
        return got == code && b == body;
      }
      Pump();
      frame->UpdateRoom();
      usleep(1000);
    }
    ADD_FAILURE() << "no packet " << code;
    return false;
  }
  // Pumps for a while; the codes of the packets that arrived.
  std::vector<uint16_t> Drain() {
    std::vector<uint16_t> codes;
    uint16_t code;
    Bytes b;
    for (int i = 0; i < 100; ++i) {
      peer.Pump();
      while (peer.Next(&code, &b)) codes.push_back(code);
      Pump();
      usleep(1000);
    }
    return codes;
  }
  HandPeer peer;
};

// Login result 1 (accepted with a notice) sends the enter request from the
// start record's fields, in the wire's order; a close the game agrees to
// sends the leave, and a close while the countdown runs sends nothing more.
TEST_F(LobbyBytesTest, TheLoginAndTheLeaveGoOutAsTheTablesLayThemOut) {
  StartFrame(std::to_string(peer.port()));
  ASSERT_TRUE(Expect(1, {0x01, 0x00, 0x00, 0x00}));
  peer.Send(1, {});
  ASSERT_TRUE(Expect(11, {}));
  const Bytes key(16, 0x3C);
  peer.Send(12, Cat({{16}, key}));
  peer.send.SetKey(key.data(), 16);
  peer.receive.SetKey(key.data(), 16);
  ASSERT_TRUE(Expect(113, {0x4E, 0x70, 0x28, 0x07}));   // 120090702
  const Bytes notice = {0, 1, 'T', 1, 'x', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  peer.Send(114, Cat({{1, 0x4E, 0x70, 0x28, 0x07}, notice}));
  Bytes enter = {'t', 'i', 'c', 'k', 'e', 't'};
  enter.resize(32, 0);
  enter = Cat({enter, {0x00, 0x00, 0x00, 0x00}, {0x11, 0x27, 0x00, 0x00}, {0x07, 0x00, 0x00, 0x00}});
  ASSERT_TRUE(Expect(11100, enter));

  EXPECT_TRUE(frame->RequestClose());
  ASSERT_TRUE(Expect(11101, {}));
  // The countdown: one leave when it starts, none when a close comes during it.
  game->closeAnswer = true;
  ASSERT_TRUE(frame->QuitLater(5));
  ASSERT_TRUE(Expect(11101, {}));
  Second();
  ASSERT_TRUE(frame->IsAutoCloseRunning());
  EXPECT_TRUE(frame->RequestClose());
  auto codes = Drain();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 11101), 0) << ::testing::PrintToString(codes);
  // Nor when the program is told to end during it.
  EXPECT_TRUE(frame->RequestClose(false));
  codes = Drain();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 11101), 0) << ::testing::PrintToString(codes);
}

// A chat line goes out red when the own seat's user is a member, black when
// not: room code 17 in the tunnel, 331 bytes, the colour at offset 7.
TEST_F(LobbyBytesTest, TheChatColourFollowsTheOwnMemberFlag) {
  StartFrame(std::to_string(peer.port()));
  ASSERT_TRUE(Expect(1, {0x01, 0x00, 0x00, 0x00}));
  for (auto [member, colour] : {std::pair<uint8_t, Bytes>{1, {0x00, 0x00, 0xFF, 0xFF}}, {0, {0x00, 0x00, 0x00, 0xFF}}}) {
    SCOPED_TRACE(int(member));
    proto::PlayerRecord own;
    own.action = proto::PlayerRecord::kEnter;
    own.name = "me";
    own.seat = 1;
    own.idLow = 10001;
    own.isSelf = 1;
    own.member = member;
    Room(4, proto::Encode(own));
    frame->GetChatEdit()->Clear();
    frame->GetChatEdit()->InsertText("hi");
    frame->SendChat();
    Bytes chat(331, 0);
    chat[0] = 4;
    std::copy(colour.begin(), colour.end(), chat.begin() + 7);
    chat[75] = 'h';
    chat[76] = 'i';
    ASSERT_TRUE(Expect(11201, Cat({{17, 0, 0x4B, 0x01}, chat})));
  }
}

}  // namespace
}  // namespace frametest
