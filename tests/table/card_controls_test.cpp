// Card and hand controls: names, layout, selection by click, double click and
// wheel, removing plays, and the pool the cards move through.
#include "tests/table/table_fixture.h"
#include "tests/support/pump_messages.h"

// The effect hook of the engine's animation header, which cannot be included
// beside the network headers (both name a FrameView).
using EffectPlayer = std::function<int(const SoundData* effect, int volume, int pan, float speed, bool loop)>;
void SetEffectPlayer(EffectPlayer player);

namespace {

struct Recorder : GUI {
  LRESULT OnNotify(GUI*, uint32_t code, WPARAM, LPARAM lp) override {
    notes.push_back({code, int(lp)});
    return 0;
  }
  std::vector<std::pair<uint32_t, int>> notes;
};

class CardControls : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    rec = new Recorder;
    ASSERT_TRUE(rec->Create("rec", 10, 10));
    ASSERT_TRUE(root->AddChild(rec, 0, 0));
    hand = new HandCtrl;
    ASSERT_TRUE(hand->Create("hand", 1, 1, rec));
    ASSERT_TRUE(root->AddChild(hand, 0, 0));
  }
  void Fill(std::vector<uint8_t> ids) {
    std::vector<CardFace> f;
    for (uint8_t id : ids) f.push_back(MakeCardFace(id));
    hand->SetCards(f.data(), int(f.size()), true);
  }
  std::vector<uint8_t> Raised() const {
    uint8_t ids[kMaxHand];
    int n = hand->GetSelectedCards(nullptr, ids);
    return std::vector<uint8_t>(ids, ids + n);
  }
  void Press(int i, int kind) { hand->OnNotify(hand->CardAt(i), kNotifyLButton, WPARAM(kind), 0); }
  Recorder* rec = nullptr;
  HandCtrl* hand = nullptr;
};

TEST_F(CardControls, FacesAndNames) {
  struct Case { uint8_t id, point, suit; const char* name; } cases[] = {
      {1, 1, 1, "方块A"}, {13, 13, 1, "方块K"}, {14, 1, 2, "梅花A"}, {40, 1, 4, "黑桃A"}, {52, 13, 4, "黑桃K"},
      {53, 14, 0, "QUEEN"}, {54, 15, 0, "KING"}, {55, 0, 0, "牌背"}, {0, 0, 0, "未知纸牌 Color=0.Point=0"},
      {200, 0, 0, "未知纸牌 Color=0.Point=0"}};
  for (auto& c : cases) {
    CardFace f = MakeCardFace(c.id);
    EXPECT_EQ(f.point, c.point) << int(c.id);
    EXPECT_EQ(f.suit, c.suit) << int(c.id);
    EXPECT_EQ(CardName(f), c.name) << int(c.id);
  }
  // Ids become faces in reverse order.
  uint8_t ids[3] = {5, 6, 7};
  CardFace out[3];
  EXPECT_EQ(FacesFromIds(ids, 3, out), 3);
  EXPECT_EQ(out[0].id, 7);
  EXPECT_EQ(out[2].id, 5);
  uint8_t many[40] = {};
  CardFace faces[40];
  EXPECT_EQ(FacesFromIds(many, 40, faces), 27);   // clamped: a count never runs past a hand
}

TEST_F(CardControls, RowsAndTheLastRowsAlignment) {
  std::vector<uint8_t> ids(27, 9);
  struct Case { int align, secondRowX; } cases[] = {{0, 0}, {1, 9}, {2, 18}};
  for (auto& c : cases) {
    hand->SetAlignment(c.align);
    Fill(ids);
    EXPECT_EQ(hand->Width(), 13 * 18 + 82);
    EXPECT_EQ(hand->Height(), 20 + 106 + 20);
    EXPECT_EQ(hand->CardAt(14)->X(), c.secondRowX) << c.align;
    EXPECT_EQ(hand->CardAt(14)->Y(), 40);
  }
  hand->Clear(true);
  EXPECT_EQ(hand->Width() * 1000 + hand->Height(), 82106);
  hand->SetSpacing(0, 0);
  EXPECT_EQ(hand->Dx(), 1);
  EXPECT_EQ(hand->Dy(), 1);
  hand->SetCardsPerRow(0);
  EXPECT_EQ(hand->CardsPerRow(), 1);
}

TEST_F(CardControls, APressTogglesAndAlwaysReportsTheSelection) {
  Fill({1, 2, 3});
  Press(1, kMouseDown);
  EXPECT_EQ(hand->CardAt(1)->Y(), 0);
  EXPECT_EQ(hand->CardAt(0)->Y(), 20);
  EXPECT_EQ(Raised(), std::vector<uint8_t>{2});
  rec->notes.clear();
  hand->SetRaised(hand->CardAt(1), true);   // already raised: no move, still reported
  EXPECT_EQ(hand->CardAt(1)->Y(), 0);
  ASSERT_EQ(rec->notes.size(), 1u);
  EXPECT_EQ(rec->notes[0], std::make_pair(uint32_t(kNotifyCardSelection), 1));
  hand->OnNotify(hand->CardAt(0), kNotifyRButton, kMouseDown, 0);
  EXPECT_EQ(rec->notes.back().first, uint32_t(kNotifyCardRightClick));
  // The wheel selects only when the hand allows it.
  hand->OnNotify(hand->CardAt(2), kNotifyCardWheel, 1, 0);
  EXPECT_EQ(Raised(), std::vector<uint8_t>{2});
  hand->SetWheelSelection(true);
  hand->OnNotify(hand->CardAt(2), kNotifyCardWheel, 1, 0);
  EXPECT_EQ(Raised(), (std::vector<uint8_t>{2, 3}));
}

TEST_F(CardControls, DoubleClicksRaiseRunsOfOnePoint) {
  struct Case { std::vector<uint8_t> hand; int index; std::vector<uint8_t> raised; } cases[] = {
      // Neighbours of other points: pressed once, toggled back.
      {{1, 15, 3}, 1, {}},
      // The first card of a run of three: the other two join it.
      {{5, 18, 31, 7}, 0, {5, 18, 31}},
      // From the middle, both ways, stopping at another point.
      {{2, 5, 18, 31, 7}, 2, {5, 18, 31}},
  };
  for (auto& c : cases) {
    Fill(c.hand);
    Press(c.index, kMouseDown);
    Press(c.index, kMouseDoubleClick);
    EXPECT_EQ(Raised(), c.raised) << c.index;
    EXPECT_EQ(hand->PressedCard(), nullptr);
  }
}

TEST_F(CardControls, TheRememberedPressIsForgottenWhenCardsLeave) {
  Fill({1, 14, 27});
  Press(0, kMouseDown);
  ASSERT_NE(hand->PressedCard(), nullptr);
  CardFace gone = MakeCardFace(1);
  hand->RemoveCards(&gone, 1, true);
  EXPECT_EQ(hand->PressedCard(), nullptr);
  // The old card now sits in another hand; a double click here touches nothing.
  HandCtrl* other = table->m_pHand[2];
  CardFace f = MakeCardFace(40);
  other->AddCards(&f, 1, true);
  Press(0, kMouseDoubleClick);
  EXPECT_EQ(other->GetCount(), 1);
  EXPECT_TRUE(Raised().empty());
  Press(0, kMouseDown);
  hand->Clear(true);
  EXPECT_EQ(hand->PressedCard(), nullptr);
}

TEST_F(CardControls, PlaysLeaveByIdsBySuitAndPointOrFromTheFrontOfBacks) {
  // The raised cards are the play: they go, the equal unraised card stays.
  Fill({1, 1, 2});
  Press(1, kMouseDown);
  CardFace play = MakeCardFace(1);
  hand->RemovePlay(&play, 1, true);
  EXPECT_EQ(hand->GetCount(), 2);
  EXPECT_TRUE(Raised().empty());
  // Nothing raised: by suit and point.
  Fill({3, 4, 5});
  play = MakeCardFace(4);
  hand->RemovePlay(&play, 1, true);
  uint8_t left[kMaxHand];
  EXPECT_EQ(hand->GetUnselectedCards(nullptr, left), 2);
  EXPECT_EQ(left[0], 3);
  EXPECT_EQ(left[1], 5);
  // Backs: the first n go.
  Fill(std::vector<uint8_t>(27, 55));
  CardFace three[3] = {MakeCardFace(7), MakeCardFace(8), MakeCardFace(9)};
  hand->RemovePlay(three, 3, true);
  EXPECT_EQ(hand->GetCount(), 24);
}

TEST_F(CardControls, ThePoolReusesCardsAndNeverHandsOneOutTwice) {
  CardPool::DestroyAll();
  auto round = [this](int r) {
    for (HandCtrl* h : {table->m_pHand[0], table->m_pHand[1], table->m_pPlayed[2]}) {
      std::vector<CardFace> f(27, MakeCardFace(uint8_t(1 + r)));
      h->SetCards(f.data(), 27 - r, true);
    }
    CardFace some[5] = {MakeCardFace(1), MakeCardFace(2), MakeCardFace(3), MakeCardFace(4), MakeCardFace(5)};
    table->m_pHand[1]->RemovePlay(some, 5, true);
    table->m_pPlayed[3]->SetCards(some, 5, true);
  };
  round(0);
  round(0);
  size_t made = CardPool::MadeCount();
  EXPECT_EQ(made, 86u);   // the most ever held at once, plus what a rebuild holds back
  // Many deals and plays later no new card was made, and every card is in one place only.
  for (int r = 0; r < 20; ++r) round(r);
  EXPECT_EQ(CardPool::MadeCount(), made);
  std::set<const GUI*> seen;
  size_t inHands = 0;
  for (HandCtrl* const* set : {table->m_pHand, table->m_pPlayed, table->m_pLastPlayed, table->m_pRemaining})
    for (int v = 0; v < 4; ++v)
      for (int i = 0; i < set[v]->GetCount(); ++i) {
        EXPECT_TRUE(seen.insert(set[v]->CardAt(i)).second);
        EXPECT_EQ(set[v]->CardAt(i)->GetParent(), set[v]);
        ++inHands;
      }
  EXPECT_EQ(inHands + CardPool::FreeCount(), made);
  // A bad face is refused and takes nothing from the pool.
  size_t free = CardPool::FreeCount();
  CardFace bad = MakeCardFace(56);
  EXPECT_EQ(hand->AddCards(&bad, 1, true), 0);
  EXPECT_EQ(CardPool::FreeCount(), free);
}

TEST_F(CardControls, TheClockShowsTwoDigitsAndTicksInTheLastSeconds) {
  ClockCtrl* clock = table->m_pClock;
  const SoundData* tick = GetEffectResource("game.snd_clock");
  ASSERT_NE(tick, nullptr);
  std::vector<const SoundData*> played;
  SetEffectPlayer([&](const SoundData* s, int, int, float, bool) {
    played.push_back(s);
    return 1;
  });
  struct Case { uint32_t s; int l, r; bool ticks; } cases[] = {
      {0, 0, 0, true}, {5, 0, 5, false}, {4, 0, 4, true}, {123, 2, 3, false}, {102, 0, 2, true}, {7, 0, 7, false}};
  for (auto& c : cases) {
    played.clear();
    clock->SetSeconds(c.s);
    EXPECT_EQ(clock->LeftDigit(), c.l) << c.s;
    EXPECT_EQ(clock->RightDigit(), c.r) << c.s;
    EXPECT_EQ(played.size(), c.ticks ? 1u : 0u) << c.s;
    if (!played.empty()) {
      EXPECT_EQ(played[0], tick);
    }
  }
  SetEffectPlayer(nullptr);
}

}  // namespace

namespace {

using CardMouse = TableTest;

// Through the root's routing, as the player's mouse does it.
TEST_F(CardMouse, ClicksRaiseCardsAndADoubleClickTakesTheRun) {
  Deal({5, 18, 31, 1, 14});   // three fives and two aces
  HandCtrl* hand = table->m_pHand[0];
  // The mouse stays where it is while the card it pressed moves up.
  int x = 0, y = 0;
  auto press = [&](int i, uint32_t gapMs) {
    CardCtrl* c = hand->CardAt(i);
    if (gapMs > 500) {
      x = c->AbsX() + 4;
      y = c->AbsY() + 60;
    }
    plat::headless::AdvanceTime(gapMs);
    plat::headless::MouseMove(window, x, y);
    plat::headless::MouseButton(window, 0, true, x, y);
    plat::headless::MouseButton(window, 0, false, x, y);
    bool quit = false;
    PumpMessages(quit);
  };
  auto raised = [&] {
    uint8_t ids[kMaxHand];
    int n = hand->GetSelectedCards(nullptr, ids);
    std::vector<uint8_t> v(ids, ids + n);
    std::sort(v.begin(), v.end());
    return v;
  };
  // The hand is sorted strongest first: the aces, then the fives.
  ASSERT_EQ(hand->CardAt(2)->Face().point, 5);   // a five
  press(2, 1000);
  EXPECT_EQ(raised().size(), 1u);
  press(2, 1000);   // a second single click lowers it again
  EXPECT_TRUE(raised().empty());
  press(2, 1000);
  press(2, 50);     // quickly again: the double click raises the run of fives
  EXPECT_EQ(raised(), (std::vector<uint8_t>{5, 18, 31}));
}

}  // namespace
