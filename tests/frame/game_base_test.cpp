#include "frame/game_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Received {
  uint16_t code;
  std::vector<uint8_t> data;
};

class RecordingGame : public GameBase {
 public:
  void OnGameMessage(uint16_t code, const uint8_t* data, uint16_t length) override {
    received.push_back({code, std::vector<uint8_t>(data, data + length)});
    if (postWhileHandling) {
      postWhileHandling = false;
      uint8_t b = 99;
      PostGameMessage(39, &b, 1);
    }
  }
  std::vector<Received> received;
  bool postWhileHandling = false;
};

TEST(GameBase, MessagesReachTheGameOnePerDispatchInOrder) {
  RecordingGame game;
  uint8_t a[] = {1}, b[] = {2, 2}, c[] = {3, 3, 3};
  ASSERT_TRUE(game.PostGameMessage(21, a, 1));
  ASSERT_TRUE(game.PostGameMessage(22, b, 2));
  ASSERT_TRUE(game.PostGameMessage(23, c, 3));
  game.postWhileHandling = true;
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(game.DispatchOneMessage());
    EXPECT_EQ(game.received.size(), size_t(i + 1));
  }
  std::vector<uint16_t> codes;
  for (auto& r : game.received) codes.push_back(r.code);
  EXPECT_EQ(codes, (std::vector<uint16_t>{21, 22, 23, 39}));
  EXPECT_EQ(game.received[2].data, (std::vector<uint8_t>{3, 3, 3}));
  // An empty queue calls nothing and still answers true.
  EXPECT_TRUE(game.DispatchOneMessage());
  EXPECT_EQ(game.received.size(), 4u);
}

TEST(GameBase, RefusesEmptyAndOverlongMessages) {
  RecordingGame game;
  std::vector<uint8_t> big(2049, 7);
  EXPECT_FALSE(game.PostGameMessage(20, big.data(), 0));
  EXPECT_FALSE(game.PostGameMessage(20, big.data(), 2049));
  EXPECT_TRUE(game.PostGameMessage(20, big.data(), 2048));
  EXPECT_EQ(game.QueuedMessageCount(), 1u);
}

TEST(GameBase, RecycledEntriesComeBackZeroed) {
  RecordingGame game;
  QueuedPacket* e = game.TakeBuffer();
  e->data[100] = 5;
  e->length = 9;
  game.ReturnBuffer(e);
  QueuedPacket* again = game.TakeBuffer();
  EXPECT_EQ(again, e);
  EXPECT_EQ(again->data[100], 0);
  EXPECT_EQ(again->length, 0);
  game.ReturnBuffer(again);
}

TEST(GameBase, DefaultsAndOwnUser) {
  RecordingGame game;
  EXPECT_TRUE(game.OnReset());
  EXPECT_TRUE(game.QueryClose());
  RECT r{1, 2, 3, 4};
  game.GetSeatRect(UserRecord{}, &r);
  EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
  EXPECT_EQ(game.GetOwnStatus(), 0);
  std::string longName(300, 'x');
  game.SetOwnName(longName.c_str());
  EXPECT_EQ(std::string(game.GetOwnName()), longName.substr(0, 255));
  game.SetOwnId(0x22, 0x11);
  EXPECT_EQ(game.GetOwnId(), 0x0000001100000022ull);
}

TEST(GameBase, ForwardersWithoutAHostDoNothing) {
  ASSERT_EQ(GetHostInterface(), nullptr);
  RecordingGame game;
  game.AddSystemLine("x", 1);
  EXPECT_EQ(game.GetFrameButton(kCloseButton), nullptr);
  EXPECT_EQ(game.GetChatEdit(), nullptr);
}

TEST(SeatsAndViews, EveryOwnSeatOfFour) {
  // For each own seat, the views of seats 0..3, and the way back.
  const uint8_t expected[4][4] = {{0, 1, 2, 3}, {3, 0, 1, 2}, {2, 3, 0, 1}, {1, 2, 3, 0}};
  for (uint8_t own = 0; own < 4; ++own) {
    for (uint8_t seat = 0; seat < 4; ++seat) {
      uint8_t view = SeatToViewOf(seat, own, 4);
      EXPECT_EQ(view, expected[own][seat]) << "own " << int(own) << " seat " << int(seat);
      EXPECT_EQ(ViewToSeatOf(view, own, 4), seat);
    }
    EXPECT_EQ(SeatToViewOf(4, own, 4), 0);
    EXPECT_EQ(ViewToSeatOf(4, own, 4), 0);
  }
  // An own seat outside the table still maps every seat to a view of the
  // table, and back again.
  for (uint8_t own : {4, 5, 7, 200, 255}) {
    for (uint8_t seat = 0; seat < 4; ++seat) {
      uint8_t view = SeatToViewOf(seat, own, 4);
      EXPECT_LT(view, 4) << "own " << int(own) << " seat " << int(seat);
      EXPECT_EQ(view, expected[own % 4][seat]) << "own " << int(own) << " seat " << int(seat);
      EXPECT_EQ(ViewToSeatOf(view, own, 4), seat);
    }
  }
}

TEST(TextHelpers, FormatCutsAtACharacterBoundary) {
  TextBuffer buffer;
  std::string text(1022, 'a');
  text += "\xB2\xE2\xCA\xD4";   // two GBK characters: neither fits whole
  FormatText(buffer, "%s", text.c_str());
  EXPECT_EQ(std::strlen(buffer.text), 1022u);   // a split character is dropped whole
  text = std::string(1021, 'a') + "\xB2\xE2\xCA\xD4";
  FormatText(buffer, "%s", text.c_str());
  EXPECT_EQ(std::strlen(buffer.text), 1023u);
  EXPECT_STREQ(Format("%s-%d", "a", 3), "a-3");
  EXPECT_EQ(MakeUserId(1, 2), 0x100000002ull);
}

}  // namespace
