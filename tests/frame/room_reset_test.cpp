// A room used again: ResetRoom returns a frame that took room and lobby
// messages, clocks, countdowns and a phrase animation to the state it started in.
#include "tests/frame/frame_fixture.h"

#include "engine/ui/ui_flash_ctrl.h"
#include "net/room_records.h"

namespace frametest {
namespace {

using proto::Bytes;

class RoomResetTest : public FrameTest {
 protected:
  // A room in play: a key, a table, users seated and watching, a ready seat,
  // flood limits, a web address, a phrase animation, queued messages, a
  // clock and both countdowns.
  void PlayARound();
  // The reset as a reusing caller does it: the clock of the start first.
  void ResetAtStartTime() {
    plat::headless::SetTime(kStartMs);
    frame->ResetRoom();
  }
  static constexpr uint64_t kStartMs = 1000000;   // the fixture's clock at the start
};

void RoomResetTest::PlayARound() {
  frame->SetSessionKey(reinterpret_cast<const uint8_t*>("0123456789abcdef"), 16);
  Bytes table(TableRecord::kSize, 0);
  table[0] = 1;
  table[13] = 7;
  frame->OnRoomMessage(proto::kRoomTableCode, table.data(), uint16_t(table.size()));
  for (const Bytes& p : {Player(0, "我", 2, 10001, true), Player(0, "东", 3, 2, false),
                         Player(0, "看", 0, 5, false, proto::PlayerRecord::kOnlooker)})
    frame->OnRoomMessage(proto::kRoomPlayerCode, p.data(), uint16_t(p.size()));
  const Bytes ready{3, 0, 0, 0, 0, 0, 0, 0, 0};
  frame->OnRoomMessage(proto::kRoomReadyCode, ready.data(), uint16_t(ready.size()));
  proto::FloodLimitsRecord limits;
  limits.chatSeconds = 30;
  limits.emoteSeconds = 40;
  const Bytes lb = proto::Encode(limits);
  frame->OnRoomMessage(proto::kRoomFloodLimitsCode, lb.data(), uint16_t(lb.size()));
  proto::WebPageRecord page;
  page.kind = 1;
  page.url = "http://shop.example/";
  const Bytes pb = proto::Encode(page);
  frame->OnRoomMessage(proto::kRoomWebPageCode, pb.data(), uint16_t(pb.size()));
  // A phrase with an animation, from the seated user.
  EmoteUI* emotes = frame->Emotes();
  ASSERT_NE(emotes, nullptr);
  bool played = false;
  for (int style = 0; style < kEmoteStyles && !played; ++style)
    for (int index = 0; index < emotes->CountOf(style) && !played; ++index) {
      if (!emotes->GetAniRes(style, uint8_t(index))) continue;
      proto::EmoteMessage e;
      e.kind = 3;
      e.seatPlus1 = 4;
      e.style = uint8_t(style);
      e.index = uint8_t(index);
      const Bytes eb = proto::Encode(e);
      frame->OnRoomMessage(proto::kRoomEmoteCode, eb.data(), uint16_t(eb.size()));
      played = true;
    }
  EXPECT_TRUE(played);
  const uint8_t body[3] = {1, 2, 3};
  frame->QueuePacket(proto::kFirstGameCode, body, sizeof body);
  game->PostGameMessage(proto::kFirstGameCode, body, sizeof body);
  EXPECT_TRUE(frame->SetClock(1, 5));
  frame->QuitLater(5);
  Second();
}

TEST_F(RoomResetTest, ResetRoomReturnsTheRoomToItsStart) {
  StartFrame();
  const std::string start = frame->RoomStateText();
  ASSERT_NO_FATAL_FAILURE(PlayARound());
  // The text sees what the round changed, so the comparison below means something.
  ASSERT_NE(frame->RoomStateText(), start);
  ASSERT_TRUE(frame->JokeFlash()->ShowHandle() != 0);

  ResetAtStartTime();
  EXPECT_EQ(frame->RoomStateText(), start);
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(frame->PlayerList()->RowCount(), 0u);
  EXPECT_EQ(frame->Onlookers().size(), 0u);
  EXPECT_EQ(frame->JokeFlash()->ShowHandle(), 0u);
  EXPECT_FALSE(frame->JokeFlash()->IsVisible());
  EXPECT_EQ(frame->JokeFlash()->GetParent(), frame->Game());
  EXPECT_EQ(game->QueuedMessageCount(), 0u);
  EXPECT_EQ(GetGameFrame(), frame);

  // Nothing of the old round keeps running: no clock, no countdown, no quit.
  GameCalls().clear();
  for (int i = 0; i < 8; ++i) Second();
  EXPECT_FALSE(quit);
  EXPECT_TRUE(GameCalls().empty());
  EXPECT_TRUE(Lines().empty());

  // And the room plays the same round again to the same state.
  ResetAtStartTime();
  ASSERT_NO_FATAL_FAILURE(PlayARound());
  const std::string again = frame->RoomStateText();
  ResetAtStartTime();
  ASSERT_NO_FATAL_FAILURE(PlayARound());
  EXPECT_EQ(frame->RoomStateText(), again);
}

}  // namespace
}  // namespace frametest
