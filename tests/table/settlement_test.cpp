// The end of a round as the table shows it: the end panel's rows by seat view
// for each result kind, the history values by stake mode, the cards each seat
// kept, the prize notice, the clocks and the trustee leave.
#include "tests/table/table_fixture.h"

#include <functional>

namespace {

class Settlement : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    SeatSelf(2);   // the own seat is not seat 0: rows follow views, not seats
    Sit(3, "南家");
    Sit(0, "东家");
    Sit(1, "北家");
    proto::RoundStartMsg start;
    start.bankerPlus1 = 1;
    ASSERT_EQ(Send(start), 1);
    sounds.clear();
  }
  proto::SettlementMsg Message(uint8_t kind) {
    proto::SettlementMsg m;
    m.resultKind = kind;
    m.factor = 4;
    m.won = {0, 0, 1, 1};
    m.points = {10, 20, -30, int64_t(1) << 33};
    m.silver = {-100, -200, 200, 300};
    return m;
  }
};

// What a round leaves on the table (the cards each seat kept, a watched
// partner's row) stays through the settlement and goes when the next round
// starts, by the server's round start or by the own start button.
TEST_F(Settlement, TheLastRoundsCardsStayUntilTheNextRoundStarts) {
  SmallCardRow* row = table->m_pSmallCards[1];   // seat 0 stands at view 2, the top
  struct Case { const char* what; std::function<void()> start; } cases[] = {
      {"round start", [this] { ASSERT_EQ(Send(proto::RoundStartMsg{}), 1); }},
      {"start pressed",
       [this] {
         table->EnableStart(true);
         table->OnNotify(table->m_pStartButton, kNotifyButtonClicked, 0, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    proto::ShowSeatCardsMsg shown;
    shown.seat = 0;
    shown.count = 2;
    shown.cards[0] = 5;
    shown.cards[1] = 6;
    ASSERT_EQ(Send(shown), 1);
    proto::SettlementMsg m = Message(1);
    m.cardsLeft[0][0] = 9;
    ASSERT_EQ(Send(m), 1);
    EXPECT_TRUE(row->IsVisible());
    EXPECT_EQ(row->Shown(), 2);
    EXPECT_EQ(table->m_pRemaining[2]->GetCount(), 1);
    c.start();
    EXPECT_FALSE(row->IsVisible());
    EXPECT_EQ(table->m_pRemaining[2]->GetCount(), 0);
  }
}

TEST_F(Settlement, EachResultKindFillsOrSkipsTheEndPanel) {
  // Seat 1 leaves before the round ends; kind 3 names the round's players as they were.
  UserRecord gone;
  std::snprintf(gone.name, sizeof gone.name, "%s", "北家");
  gone.seat = 1;
  gone.idLow = 2001;
  table->OnUserLeave(gone, false);
  struct Case {
    uint8_t kind;
    bool won;
    bool panel;
    const char* sound;
    const char* bonus;
    const char* leaverName;   // row 3 is seat 1
  } cases[] = {
      {1, true, true, "game.snd_g_3_win", "找朋友×1    ", ""},
      {2, false, true, "game.snd_lost", "硬牌×4    ", ""},
      {3, true, true, "game.snd_g_3_win", "", "北家"},
      {4, true, false, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    table->m_pEndPanel->Show(false);
    sounds.clear();
    host.clocks.clear();
    proto::SettlementMsg m = Message(c.kind);
    m.won[2] = c.won ? 1 : 0;
    ASSERT_EQ(Send(m), 1) << int(c.kind);
    EXPECT_EQ(table->m_pEndPanel->IsVisible(), c.panel) << int(c.kind);
    EXPECT_EQ(host.clocks[kClockEndPanel], 20) << int(c.kind);
    EXPECT_FALSE(table->m_pClock->IsVisible());
    if (!c.panel) {
      EXPECT_TRUE(sounds.empty()) << int(c.kind);
      continue;
    }
    EXPECT_EQ(Sounds(c.sound), 1) << int(c.kind);
    EndPanel* end = table->m_pEndPanel;
    EXPECT_STREQ(end->BonusText()->GetText(), c.bonus);
    EXPECT_STREQ(end->FactorLayer()->GetText(), "4");
    EXPECT_EQ(CurrentFrame(end->EndSign()), c.won ? 1 : 0);
    // Rows by view: the own seat 2 first, then seats 3, 0 and 1.
    struct Row { const char* name; const char* score; } rows[4] = {
        {"自己", "-30"}, {"南家", "8589934592"}, {"东家", "10"}, {c.leaverName, "20"}};
    for (int r = 0; r < 4; ++r) {
      EXPECT_STREQ(end->NameLayer(r)->GetText(), rows[r].name) << int(c.kind) << " row " << r;
      EXPECT_STREQ(end->ScoreLayer(r)->GetText(), rows[r].score) << int(c.kind) << " row " << r;
    }
  }
}

TEST_F(Settlement, TheHistoryKeepsTheStakeModesValueByView) {
  struct Case { uint32_t mode; int32_t last0, total0, last1, total1; } cases[] = {
      // Points in mode 0; the low 32 bits of a value beyond them (2^33 + 0).
      {0, -30, -30, 0, 0},
      {1, 200, 170, 300, 300},
      {2, 200, 370, 300, 600},
  };
  for (auto& c : cases) {
    table->m_nStakeMode = c.mode;
    ASSERT_EQ(Send(Message(1)), 1);
    EXPECT_EQ(table->m_nLastResult[0], c.last0) << c.mode;
    EXPECT_EQ(table->m_nTotalResult[0], c.total0) << c.mode;
    EXPECT_EQ(table->m_nLastResult[1], c.last1) << c.mode;
    EXPECT_EQ(table->m_nTotalResult[1], c.total1) << c.mode;
  }
  // The history panel shows the same rows, own seat first.
  HistoryPanel* panel = table->m_pHistoryBox->Panel();
  EXPECT_STREQ(panel->Cell(0, 0)->GetText(), "自己");
  EXPECT_STREQ(panel->Cell(0, 1)->GetText(), "370");
  EXPECT_STREQ(panel->Cell(0, 2)->GetText(), "200");
  EXPECT_STREQ(panel->Cell(3, 0)->GetText(), "北家");
  EXPECT_STREQ(panel->Cell(3, 1)->GetText(), "-380");
  // Totals wrap as 32-bit values rather than overflowing.
  table->m_nStakeMode = 0;
  table->m_nTotalResult[1] = INT32_MAX;
  proto::SettlementMsg m = Message(1);
  m.points[3] = 1;
  ASSERT_EQ(Send(m), 1);
  EXPECT_EQ(table->m_nTotalResult[1], INT32_MIN);
}

TEST_F(Settlement, TheCardsLeftShowInTheRemainingAreasPastEmptySlots) {
  proto::SettlementMsg m = Message(1);
  m.cardsLeft[3][0] = 5;
  m.cardsLeft[3][1] = 0;
  m.cardsLeft[3][2] = 7;    // after an empty slot: still shown
  m.cardsLeft[3][26] = 5;   // the last slot
  m.cardsLeft[2][4] = 54;   // the own seat's one card
  ASSERT_EQ(Send(m), 1);
  CardFace faces[kMaxHand];
  ASSERT_EQ(table->m_pRemaining[1]->GetCount(), 3);
  int n = table->m_pRemaining[1]->GetCards(faces);
  std::multiset<int> ids;
  for (int i = 0; i < n; ++i) ids.insert(faces[i].id);
  EXPECT_EQ(ids, (std::multiset<int>{5, 5, 7}));
  EXPECT_EQ(table->m_pRemaining[0]->GetCount(), 1);
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ(table->m_pHand[v]->GetCount(), 0) << v;
    EXPECT_EQ(table->m_pPlayed[v]->GetCount(), 0) << v;
  }
  EXPECT_EQ(table->m_pRemaining[2]->GetCount(), 0);
  // A card id beyond the packs is no card; the rest of the settlement still holds.
  m.cardsLeft[0][0] = 60;
  m.cardsLeft[0][1] = 9;
  EXPECT_EQ(Send(m), 1);
  EXPECT_EQ(table->m_pRemaining[1]->GetCount(), 3);
  ASSERT_EQ(table->m_pRemaining[2]->GetCount(), 1);
  table->m_pRemaining[2]->GetCards(faces);
  EXPECT_EQ(faces[0].id, 9);
}

// Fields outside their ranges keep their stated meaning: a four-jokers seat
// outside 1 to 4 is nobody, and the rest of the settlement follows as usual.
TEST_F(Settlement, AFourJokersSeatOutOfRangeMeansNoFourJokers) {
  table->m_bPrizeOn = 1;
  table->m_bOwnTrustee = 1;
  for (uint8_t seatPlus1 : {uint8_t(0), uint8_t(5), uint8_t(255)}) {
    host.clocks.clear();
    host.quitLater = 0;
    table->m_pEndPanel->Show(false);
    table->m_pAward->Stop();
    static_cast<GUI*>(table->m_pAward)->Show(false);
    proto::SettlementMsg m = Message(1);
    m.fourJokersPlus1 = seatPlus1;
    ASSERT_EQ(Send(m), 1) << int(seatPlus1);
    EXPECT_TRUE(table->m_pEndPanel->IsVisible()) << int(seatPlus1);
    EXPECT_EQ(host.clocks[kClockEndPanel], 20) << int(seatPlus1);
    EXPECT_EQ(host.quitLater, 5) << int(seatPlus1);
    EXPECT_EQ(table->m_pAward->IsRunning(), 0u) << int(seatPlus1);
    EXPECT_EQ(table->m_nLastResult[0], -30) << int(seatPlus1);
  }
  // In range it marks the own seat (seat 2): the prize notice follows.
  proto::SettlementMsg m = Message(1);
  m.fourJokersPlus1 = 3;
  ASSERT_EQ(Send(m), 1);
  EXPECT_EQ(table->m_pAward->IsRunning(), 1u);
}

TEST_F(Settlement, APrizeHandShowsTheAwardWithItsItems) {
  table->m_bPrizeOn = 1;
  std::snprintf(table->m_szPrizeUrl, sizeof table->m_szPrizeUrl, "%s", "http://example.org/claim");
  std::snprintf(table->m_szPrizePhone, sizeof table->m_szPrizePhone, "%s", "咨询电话：123");
  std::snprintf(table->m_szPrizeDate, sizeof table->m_szPrizeDate, "%s", "2026-12-19");
  struct Case { uint8_t jokersPlus1, sevens, eights; uint8_t status; const char* text; } cases[] = {
      {3, 1, 0, kStatusSeated, "【  四个王、七喜  】"},
      {0, 0, 2, kStatusSeated, "【  八喜  】"},
      {3, 1, 1, kStatusSeated, "【  四个王、八喜、七喜  】"},
      {1, 1, 1, kStatusSeated, "【  八喜、七喜  】"},   // the four jokers were another seat's
      {0, 0, 0, kStatusSeated, nullptr},
      {3, 0, 0, kStatusOnlooker, nullptr},
  };
  for (auto& c : cases) {
    table->m_pAward->Stop();
    static_cast<GUI*>(table->m_pAward)->Show(false);
    table->SetOwnStatus(c.status);
    proto::SettlementMsg m = Message(1);
    m.fourJokersPlus1 = c.jokersPlus1;
    m.sevens[2] = c.sevens;
    m.eights[2] = c.eights;
    m.sevens[0] = 3;   // another seat's sevens never count
    ASSERT_EQ(Send(m), 1);
    if (!c.text) {
      EXPECT_EQ(table->m_pAward->IsRunning(), 0u) << int(c.jokersPlus1);
      continue;
    }
    EXPECT_EQ(table->m_pAward->IsRunning(), 1u) << c.text;
    EXPECT_STREQ(table->m_pAward->Combination()->GetText(), c.text);
    EXPECT_STREQ(table->m_pAward->Name()->GetText(), "自己");
    EXPECT_STREQ(table->m_pAward->UrlButton()->Caption()->GetText(), "http://example.org/claim");
    // The end panel's sky-bomb column counts the four jokers at their seat.
    EXPECT_STREQ(table->m_pEndPanel->CountText(0, 2)->GetText(), c.jokersPlus1 == 3 ? "天炸×3" : "天炸×0");
  }
  table->SetOwnStatus(kStatusSeated);
  table->m_bPrizeOn = 0;
  table->m_pAward->Show(false);
  proto::SettlementMsg m = Message(1);
  m.fourJokersPlus1 = 3;
  ASSERT_EQ(Send(m), 1);
  EXPECT_EQ(table->m_pAward->IsRunning(), 0u);
}

TEST_F(Settlement, ATrusteeRoundLeavesTheRoomAndTheClockHidesThePanel) {
  table->m_bOwnTrustee = 1;
  ASSERT_EQ(Send(Message(2)), 1);
  EXPECT_EQ(host.quitLater, 5);
  table->OnClock(kClockEndPanel, 2);
  EXPECT_TRUE(table->m_pEndPanel->IsVisible());
  table->OnClock(kClockEndPanel, 1);
  EXPECT_FALSE(table->m_pEndPanel->IsVisible());
  // The panel's OK hides it too, with a click sound.
  table->m_bOwnTrustee = 0;
  host.quitLater = 0;
  ASSERT_EQ(Send(Message(1)), 1);
  EXPECT_EQ(host.quitLater, 0);
  table->m_pEndPanel->OnNotify(table->m_pEndPanel->OkButton(), kNotifyButtonClicked, 1, 0);
  EXPECT_FALSE(table->m_pEndPanel->IsVisible());
}

}  // namespace
