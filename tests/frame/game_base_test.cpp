/*
 * Exercises the GameBase message queue, its entry recycling and its calls forwarded to a host,
 * then the free helpers for seats, user ids and text. Dispatched messages are captured by a
 * recording game. Forwarded calls are captured by a recording host, which writes each one as a
 * string to compare with a table row. The host is installed through a shared pointer outside any
 * game object, so the forwarding test needs it null at the start and sets it back to null before
 * its own host goes out of scope.
 */
#include "frame/game_base.h"
#include "tests/support/null_game_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Received {
  uint16_t code;
  std::vector<uint8_t> data;
};

// Keeps a copy of each delivered message and can post one more from inside the handler, which is
// how the tests reach the queue while it is dispatching.
class RecordingGame : public GameBase {
 public:
  void OnGameMessage(uint16_t code, const uint8_t* data, uint16_t length) override {
    // The payload is copied so that later checks don't depend on the queue's memory staying
    // unchanged after the handler returns.
    received.push_back({code, std::vector<uint8_t>(data, data + length)});
    if (postWhileHandling) {
      // Cleared before posting, so that handling 39 doesn't post another 39. Otherwise each
      // dispatch would refill the queue and the empty-queue check could never be reached.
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
  // Set after the three posts: handling 21 posts 39, which lands behind 22 and 23. That is why
  // three posts here need four dispatches.
  game.postWhileHandling = true;
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(game.DispatchOneMessage());
    // The count grows by exactly one each time, so a message posted by the handler must wait for a
    // later dispatch and not be delivered within the current one.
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
  // One byte over the longest accepted payload, so the same buffer serves both sides of the limit:
  // 2049 is refused and 2048 is taken.
  std::vector<uint8_t> big(2049, 7);
  EXPECT_FALSE(game.PostGameMessage(20, big.data(), 0));
  EXPECT_FALSE(game.PostGameMessage(20, big.data(), 2049));
  EXPECT_TRUE(game.PostGameMessage(20, big.data(), 2048));
  // Only the accepted post is counted; a refused one must leave no entry behind.
  EXPECT_EQ(game.QueuedMessageCount(), 1u);
}

TEST(GameBase, RecycledEntriesComeBackZeroed) {
  RecordingGame game;
  QueuedPacket* e = game.TakeBuffer();
  // Dirties a byte well inside the payload as well as the length, so a reset that covered only the
  // start of the entry would show.
  e->data[100] = 5;
  e->length = 9;
  game.ReturnBuffer(e);
  QueuedPacket* again = game.TakeBuffer();
  // Getting the same pointer back proves the entry was reused; on a different entry the zero
  // checks below would say nothing about recycling.
  EXPECT_EQ(again, e);
  EXPECT_EQ(again->data[100], 0);
  EXPECT_EQ(again->length, 0);
  game.ReturnBuffer(again);
}

TEST(GameBase, DefaultsAndOwnUser) {
  RecordingGame game;
  EXPECT_TRUE(game.OnReset());
  EXPECT_TRUE(game.QueryClose(true));
  // Starts with four non-zero sides so that the zeros below can only come from GetSeatRect writing
  // all of them.
  RECT r{1, 2, 3, 4};
  game.GetSeatRect(UserRecord{}, &r);
  // The OR is zero only if every side is zero.
  EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
  EXPECT_EQ(game.GetOwnStatus(), 0);
  // Longer than the name can be held: of the 300 characters the first 255 are kept.
  std::string longName(300, 'x');
  game.SetOwnName(longName.c_str());
  EXPECT_EQ(std::string(game.GetOwnName()), longName.substr(0, 255));
  // The low half comes first here, so 0x22 ends up in the lower 32 bits and 0x11 in the upper.
  // MakeUserId takes them the other way round.
  game.SetOwnId(0x22, 0x11);
  EXPECT_EQ(game.GetOwnId(), 0x0000001100000022ull);
}

// A host that writes down every forwarded call with its arguments.
class ForwardRecorder : public NullGameHost {
 public:
  std::vector<std::string> calls;
  GUI button;
  // Borrows the button's address to get a non-null pointer without constructing an edit control.
  uiEditCtrl* const edit = reinterpret_cast<uiEditCtrl*>(&button);   // only compared, never used
  void Note(const std::string& s) { calls.push_back(s); }
  // Puts a blank before each value, so a name and its arguments join as "SetRoomNamePos 5 6". With
  // long long, negative offsets keep their sign and a full 32-bit colour such as 0xFF00FF00 prints
  // as 4278255360, not as a negative number.
  static std::string Args(std::initializer_list<long long> v) {
    std::string out;
    for (long long x : v) out += " " + std::to_string(x);
    return out;
  }
  void AddSystemLine(const char* t, int k) override { Note(std::string("AddSystemLine ") + t + Args({k})); }
  void SetStartMaximized(bool on) override { Note("SetStartMaximized" + Args({on})); }
  void SetGameVersion(uint32_t v) override { Note("SetGameVersion" + Args({v})); }
  void SetFrameLocked(bool on) override { Note("SetFrameLocked" + Args({on})); }
  void SetExtraFlag(uint32_t v) override { Note("SetExtraFlag" + Args({v})); }
  void SetRoomNameColour(uint32_t v) override { Note("SetRoomNameColour" + Args({v})); }
  void IgnoreValue(uint32_t v) override { Note("IgnoreValue" + Args({v})); }
  GUI* GetFrameButton(int id) override { Note("GetFrameButton" + Args({id})); return &button; }
  uiEditCtrl* GetFrameEdit(int id) override { Note("GetFrameEdit" + Args({id})); return edit; }
  GUI* GetFrameImage(int id) override { Note("GetFrameImage" + Args({id})); return &button; }
  uiEditCtrl* GetChatEdit() override { Note("GetChatEdit"); return edit; }
  void CreateLogo(const char* r, int x, int y, int w, int h) override {
    Note(std::string("CreateLogo ") + r + Args({x, y, w, h}));
  }
  void SetRoomNameText(const char* t) override { Note(std::string("SetRoomNameText ") + t); }
  void SetRoomNamePos(int x, int y) override { Note("SetRoomNamePos" + Args({x, y})); }
  void SetPlayerListPos(int x, int y) override { Note("SetPlayerListPos" + Args({x, y})); }
  void SetPlayerListSizeAdjust(int x, int y) override { Note("SetPlayerListSizeAdjust" + Args({x, y})); }
  void SetHScrollPosAdjust(int x, int y) override { Note("SetHScrollPosAdjust" + Args({x, y})); }
  void SetHScrollSizeAdjust(int x, int y) override { Note("SetHScrollSizeAdjust" + Args({x, y})); }
  void SetVScrollPosAdjust(int x, int y) override { Note("SetVScrollPosAdjust" + Args({x, y})); }
  void SetVScrollSizeAdjust(int x, int y) override { Note("SetVScrollSizeAdjust" + Args({x, y})); }
  void SetAdAreaOffset(int x, int y) override { Note("SetAdAreaOffset" + Args({x, y})); }
  void SetAdAreaAdjust(int x, int y) override { Note("SetAdAreaAdjust" + Args({x, y})); }
  void SetChatEditOffset(int x, int y) override { Note("SetChatEditOffset" + Args({x, y})); }
  void SetChatEditSizeAdjust(int x, int y) override { Note("SetChatEditSizeAdjust" + Args({x, y})); }
};

// Every forwarder reaches the host with its arguments while there is one,
// and does nothing at all (null for the getters) while there is none.
TEST(GameBase, ForwardersWithoutAHostDoNothing) {
  ASSERT_EQ(GetHostInterface(), nullptr);
  RecordingGame game;
  ForwardRecorder host;
  struct Forward {
    std::function<const void*(GameBase&)> call;   // what a getter answered, else null
    // The exact string the recorder must note; a leading "Get" also marks the row as a getter for
    // the loop below.
    std::string seen;
  } forwards[] = {
      {[](GameBase& g) { g.AddSystemLine("x", 1); return nullptr; }, "AddSystemLine x 1"},
      {[](GameBase& g) { g.SetStartMaximized(true); return nullptr; }, "SetStartMaximized 1"},
      {[](GameBase& g) { g.SetGameVersion(120090702); return nullptr; }, "SetGameVersion 120090702"},
      {[](GameBase& g) { g.SetFrameLocked(true); return nullptr; }, "SetFrameLocked 1"},
      {[](GameBase& g) { g.SetExtraFlag(3); return nullptr; }, "SetExtraFlag 3"},
      {[](GameBase& g) { g.SetRoomNameColour(0xFF00FF00u); return nullptr; }, "SetRoomNameColour 4278255360"},
      {[](GameBase& g) { g.IgnoreValue(9); return nullptr; }, "IgnoreValue 9"},
      {[](GameBase& g) -> const void* { return g.GetFrameButton(kCloseButton); }, "GetFrameButton 7"},
      {[](GameBase& g) -> const void* { return g.GetFrameEdit(2); }, "GetFrameEdit 2"},
      {[](GameBase& g) -> const void* { return g.GetFrameImage(14); }, "GetFrameImage 14"},
      {[](GameBase& g) -> const void* { return g.GetChatEdit(); }, "GetChatEdit"},
      {[](GameBase& g) { g.CreateLogo("logo", 1, 2, 3, 4); return nullptr; }, "CreateLogo logo 1 2 3 4"},
      {[](GameBase& g) { g.SetRoomNameText("room"); return nullptr; }, "SetRoomNameText room"},
      {[](GameBase& g) { g.SetRoomNamePos(5, 6); return nullptr; }, "SetRoomNamePos 5 6"},
      {[](GameBase& g) { g.SetPlayerListPos(7, 8); return nullptr; }, "SetPlayerListPos 7 8"},
      {[](GameBase& g) { g.SetPlayerListSizeAdjust(-1, 2); return nullptr; }, "SetPlayerListSizeAdjust -1 2"},
      {[](GameBase& g) { g.SetHScrollPosAdjust(3, -4); return nullptr; }, "SetHScrollPosAdjust 3 -4"},
      {[](GameBase& g) { g.SetHScrollSizeAdjust(5, 6); return nullptr; }, "SetHScrollSizeAdjust 5 6"},
      {[](GameBase& g) { g.SetVScrollPosAdjust(7, 8); return nullptr; }, "SetVScrollPosAdjust 7 8"},
      {[](GameBase& g) { g.SetVScrollSizeAdjust(9, 10); return nullptr; }, "SetVScrollSizeAdjust 9 10"},
      {[](GameBase& g) { g.SetAdAreaOffset(11, 12); return nullptr; }, "SetAdAreaOffset 11 12"},
      {[](GameBase& g) { g.SetAdAreaAdjust(13, 14); return nullptr; }, "SetAdAreaAdjust 13 14"},
      {[](GameBase& g) { g.SetChatEditOffset(15, 16); return nullptr; }, "SetChatEditOffset 15 16"},
      {[](GameBase& g) { g.SetChatEditSizeAdjust(17, 18); return nullptr; }, "SetChatEditSizeAdjust 17 18"},
  };
  // The game was built while there was no host, so these calls succeed only if the host is looked
  // up at call time.
  SetHostInterface(&host);
  for (const Forward& f : forwards) {
    // Emptied for each row, so the comparison also catches a forwarder that calls the host twice
    // or calls something else besides.
    host.calls.clear();
    const void* answer = f.call(game);
    EXPECT_EQ(host.calls, std::vector<std::string>{f.seen});
    // Searching back from position 0 can match only at the start, which makes this a prefix test.
    if (f.seen.rfind("Get", 0) == 0) {
      EXPECT_NE(answer, nullptr) << f.seen;
    }
  }
  SetHostInterface(nullptr);
  host.calls.clear();
  // Setter rows return null by construction, so for them the real check is the empty call list
  // that follows.
  for (const Forward& f : forwards) EXPECT_EQ(f.call(game), nullptr) << f.seen;
  EXPECT_TRUE(host.calls.empty()) << ::testing::PrintToString(host.calls);
}

TEST(SeatsAndViews, EveryOwnSeatOfFour) {
  // For each own seat, the views of seats 0..3, and the way back.
  const uint8_t expected[4][4] = {{0, 1, 2, 3}, {3, 0, 1, 2}, {2, 3, 0, 1}, {1, 2, 3, 0}};
  // The table follows (seat - own) mod 4: own 1 and seat 0 give view 3, and going back, (3 + 1)
  // mod 4 gives seat 0.
  for (uint8_t own = 0; own < 4; ++own) {
    for (uint8_t seat = 0; seat < 4; ++seat) {
      uint8_t view = SeatToViewOf(seat, own, 4);
      EXPECT_EQ(view, expected[own][seat]) << "own " << int(own) << " seat " << int(seat);
      EXPECT_EQ(ViewToSeatOf(view, own, 4), seat);
    }
    // A seat or view past the table answers 0, which is also a valid result, so a caller can't
    // detect bad input from the return value.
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
  // With 1022 letters, the first two-byte character would need 1024 bytes, but only 1023 fit
  // before the terminator. Its lead byte alone would fit, and must not be left behind.
  std::string text(1022, 'a');
  text += "\xB2\xE2\xCA\xD4";   // two GBK characters: neither fits whole
  FormatText(buffer, "%s", text.c_str());
  EXPECT_EQ(std::strlen(buffer.text), 1022u);   // a split character is dropped whole
  // One letter fewer lets the first character end exactly at byte 1023; only the second is
  // dropped.
  text = std::string(1021, 'a') + "\xB2\xE2\xCA\xD4";
  FormatText(buffer, "%s", text.c_str());
  EXPECT_EQ(std::strlen(buffer.text), 1023u);
  EXPECT_STREQ(Format("%s-%d", "a", 3), "a-3");
  // The first argument is the high half: 1 goes to bit 32 and 2 stays in the low bits.
  EXPECT_EQ(MakeUserId(1, 2), 0x100000002ull);
}

}  // namespace
