// The game messages at the table: each message's effect, the exact lengths,
// and the refusals of bad fields, which leave the table as it was.
#include "tests/support/channel_capture.h"
#include "tests/table/table_fixture.h"

#include <functional>
#include <sstream>

namespace {

class GameMessages : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    Sit(1, "东家");
    Sit(2, "北家", 1, 0);
    Sit(3, "西家");
  }
  // Everything the messages can change, as text.
  std::string Snapshot() {
    std::ostringstream o;
    o << table->m_nPhase << ',' << int(table->m_nTurnSeat) << ',' << int(table->m_nLastPlayView) << ','
      << table->m_nLastPlayType << ',' << int(table->m_nBankerSeat) << ',' << table->m_nPartnerSeat << ','
      << int(table->m_nPartnerCard) << ',' << int(table->m_nFirstOut) << int(table->m_nSecondOut) << ','
      << table->m_bOwnTrustee << ',' << table->m_nStakeMode << ',' << int(table->m_nShowCardsView) << ';';
    for (int v = 0; v < 4; ++v) {
      for (HandCtrl* h : {table->m_pHand[v], table->m_pPlayed[v], table->m_pRemaining[v]}) {
        CardFace f[kMaxHand];
        int n = h->GetCards(f);
        for (int i = 0; i < n; ++i) o << int(f[i].id) << ' ';
        o << '|';
      }
      for (GUI* g : {table->m_pPassSign[v], table->m_pRoarSign[v], table->m_pTrusteeSign[v], table->m_pAlarm[v]})
        o << g->IsVisible();
      for (int i = 0; i < kMaxHand; ++i) o << int(table->m_CurrentTrick[v][i]) << '.' << int(table->m_PreviousTrick[v][i]);
      o << table->m_nLastResult[v] << '/' << table->m_nTotalResult[v] << '/' << table->m_nVideoUserId[v] << ';';
    }
    for (GUI* g : {static_cast<GUI*>(table->m_pClock), table->m_pBankerSign, table->m_pPartnerSign,
                   static_cast<GUI*>(table->m_pOutButton), static_cast<GUI*>(table->m_pEndPanel)})
      o << g->IsVisible();
    o << host.sent.size();
    return o.str();
  }
  // A body of the code's length, zero but for the given bytes.
  static std::vector<uint8_t> Body(uint16_t code, std::initializer_list<std::pair<int, uint8_t>> fields) {
    std::vector<uint8_t> b(size_t(proto::ExpectedLength(code)), 0);
    for (auto [off, v] : fields) b[size_t(off)] = v;
    return b;
  }
  void MidRound() {
    proto::RoundStartMsg start;
    start.bankerPlus1 = 1;
    ASSERT_EQ(Send(start), 1);
    std::vector<uint8_t> own;
    for (int i = 0; i < 27; ++i) own.push_back(uint8_t(1 + i));
    Deal(own);
    Turn(1, 2);
    ASSERT_EQ(Play(1, {40}, PlayType::Single), 1);
    Turn(2, 2);
  }
};

TEST_F(GameMessages, EveryCodeIsTakenOnlyAtItsExactLength) {
  MidRound();
  for (uint16_t code = 20; code <= 39; ++code) {
    int len = proto::ExpectedLength(code);
    ASSERT_GT(len, 0) << code;
    for (int n : {len - 1, len + 1}) {
      std::string before = Snapshot();
      std::vector<uint8_t> body(size_t(n), 1);
      EXPECT_EQ(table->HandleGameMessage(code, body.data(), uint16_t(n)), 0) << code << " " << n;
      EXPECT_EQ(Snapshot(), before) << code;
    }
  }
  EXPECT_EQ(Raw(19, {1}), 0);
  EXPECT_EQ(Raw(40, {1}), 0);
  // An onlooker takes 31, 34 and 35 at any length and changes nothing.
  table->SetOwnStatus(kStatusOnlooker);
  std::string before = Snapshot();
  for (uint16_t code : {31, 34, 35}) EXPECT_EQ(Raw(code, {1, 2, 3, 4, 5}), 1) << code;
  EXPECT_EQ(Snapshot(), before);
  table->SetOwnStatus(kStatusSeated);
  EXPECT_EQ(Raw(34, {1, 2, 3, 4, 5}), 0);
}

TEST_F(GameMessages, BadFieldsAreRefusedAndTheTableKeepsItsState) {
  MidRound();
  auto body = Body;
  struct Case { const char* what; uint16_t code; std::vector<uint8_t> body; } cases[] = {
      {"deal of 28 cards", 22, body(22, {{0, 3}, {1, 0}, {2, 28}})},
      {"deal with card 56", 22, body(22, {{0, 3}, {1, 0}, {2, 1}, {3, 56}})},
      {"deal with an empty id", 22, body(22, {{0, 3}, {1, 1}, {2, 2}, {3, 5}})},
      {"deal operation 4", 22, body(22, {{0, 4}, {1, 0}, {2, 1}, {3, 5}})},
      {"play of 28 cards", 26, body(26, {{0, 2}, {1, 28}})},
      {"play from seat 4", 26, body(26, {{0, 4}, {1, 1}, {7, 5}})},
      {"play of a back", 26, body(26, {{0, 2}, {1, 1}, {3, 1}, {7, 55}})},
      {"roar from seat 4", 24, body(24, {{0, 4}, {1, 1}})},
      {"partner seat 4", 23, body(23, {{0, 2}, {2, 4}})},
      {"shown cards of seat 4", 31, body(31, {{0, 4}, {1, 1}, {2, 5}})},
      {"shown cards, 28", 31, body(31, {{0, 1}, {1, 28}})},
      {"notice for seat 4", 32, body(32, {{0, 5}, {1, 4}})},
      {"video id of seat 4", 34, body(34, {{0, 1}, {1, 9}, {5, 4}})},
      {"trustee of seat 7", 36, body(36, {{0, 7}, {1, 1}})},
      {"turn of seat+1 0", 38, body(38, {{0, 0}, {1, 20}, {5, 2}})},
      {"turn of seat+1 5", 38, body(38, {{0, 5}, {1, 20}, {5, 2}})},
  };
  for (auto& c : cases) {
    std::string before = Snapshot();
    EXPECT_EQ(Raw(c.code, c.body), 0) << c.what;
    EXPECT_EQ(Snapshot(), before) << c.what;
  }
  // A turn whose seat field is 0 never starts the own turn.
  EXPECT_FALSE(table->m_pOutButton->IsVisible());
}

// The engine channel's lines while alive.
class EngineLines : public ChannelCapture {
 public:
  EngineLines() : ChannelCapture(plat::LogChannel::kEngine) {}
  int Count(const std::string& s) const {
    return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(s) != std::string::npos; }));
  }
  std::vector<std::string> lines;

 protected:
  void Take(int, const std::string& text) override { lines.push_back(text); }
};

// A server that repeats refused game messages gets one line a second for each
// code: the first at once, the next a second later with the count of those
// between, and a count still waiting when the table goes.
TEST_F(GameMessages, RepeatedRefusalsGetOneLineASecondForEachCode) {
  MidRound();
  EngineLines log;
  const std::vector<uint8_t> deal = Body(22, {{0, 3}, {1, 0}, {2, 28}}), play = Body(26, {{0, 4}, {1, 1}, {7, 5}});
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(Raw(22, deal), 0);
    ASSERT_EQ(Raw(26, play), 0);
  }
  EXPECT_EQ(log.Count("Game message 22 refused: more than 27 cards."), 1) << log.lines.size() << " lines";
  EXPECT_EQ(log.Count("Game message 26 refused: seat out of range."), 1) << "held back by the refusals of 22";
  plat::headless::AdvanceTime(1000);
  ASSERT_EQ(Raw(22, deal), 0);
  EXPECT_EQ(log.Count("Game message 22 refused: more than 27 cards. (50 times since the last line)"), 1)
      << ::testing::PrintToString(log.lines);
  root->Destroy();
  root = nullptr;
  EXPECT_EQ(log.Count("Game message 26 refused: seat out of range. (49 times since the last line)"), 1)
      << ::testing::PrintToString(log.lines);
  EXPECT_EQ(log.lines.size(), 4u) << ::testing::PrintToString(log.lines);
}

TEST_F(GameMessages, EachMessageChangesWhatItNames) {
  // 20: settings; later names are hidden behind their view number.
  proto::TableSettings settings;
  settings.stakeMode = 1;
  settings.namesHidden = 1;
  settings.prizeOn = 1;
  settings.startSeconds = 30;
  settings.prizeUrl = "http://prize.example/claim";
  settings.prizePhone = std::string(40, '9');
  ASSERT_EQ(Send(settings), 1);
  EXPECT_EQ(table->m_nStakeMode, 1u);
  EXPECT_EQ(table->m_nStartSeconds, 30);
  EXPECT_STREQ(table->m_szPrizeUrl, "http://prize.example/claim");
  EXPECT_LE(std::strlen(table->m_szPrizePhone), 31u);   // "咨询电话：" and the number, cut to fit
  EXPECT_EQ(std::string(table->m_szPrizePhone).find("咨询电话："), 0u);
  Sit(3, "西家");
  EXPECT_STREQ(table->m_szSeatNames[3], "玩家3");
  EXPECT_STREQ(table->m_szSeatNames[0], "自己");

  // 21: the round starts; the banker sign stands at the banker's frame.
  proto::RoundStartMsg start;
  start.points = 7;
  start.silver = 9;
  start.bankerPlus1 = 3;
  ASSERT_EQ(Send(start), 1);
  EXPECT_EQ(Sounds("game.snd_start"), 1);
  EXPECT_TRUE(table->m_pBankerSign->IsVisible());
  EXPECT_EQ(table->m_pBankerSign->X(), table->m_pVideoFrame[2]->X() + 2);
  EXPECT_EQ(table->m_pGameInfo->Number(1), 7u);

  // 22: the own hand arrives sorted, strongest first; the others get backs.
  std::vector<uint8_t> own = {3, 1, 2, 53, 54, 14, 27, 40, 13};
  Deal(own);
  std::vector<uint8_t> hand = HandIds(0);
  ASSERT_EQ(hand.size(), own.size());
  EXPECT_EQ(hand.front(), 54);   // big joker first
  for (int v = 1; v < 4; ++v) EXPECT_EQ(table->m_pHand[v]->GetCount(), 27);
  std::string before = Snapshot();
  EXPECT_EQ(Raw(22, std::vector<uint8_t>{3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                         0, 0, 0, 0}),
            1);   // seat 4: everything laid out again, no card changes
  EXPECT_EQ(Snapshot(), before);

  // 23: the partner card, then the partner.
  ASSERT_EQ(Raw(23, {1, 14, 0}), 1);
  EXPECT_EQ(table->m_nPartnerCard, 14);
  EXPECT_EQ(table->m_pGameInfo->SmallCard(), 14);
  ASSERT_EQ(Raw(23, {2, 0, 1}), 1);
  EXPECT_EQ(table->m_nPartnerSeat, 2);
  EXPECT_TRUE(table->m_pPartnerSign->IsVisible());
  EXPECT_EQ(table->m_pPartnerSign->X(), table->m_pVideoFrame[1]->X() - table->m_pPartnerSign->Width());

  // 24, 25: roars; nobody roared keeps no roar sign and shows the friend hint (the own hand holds 14).
  ASSERT_EQ(Raw(24, {2, 0}), 1);
  EXPECT_TRUE(table->m_pRoarSign[2]->IsVisible());
  EXPECT_EQ(CurrentFrame(table->m_pRoarSign[2]), 1);
  ASSERT_EQ(Raw(25, {0, 3}), 1);
  for (int v = 0; v < 4; ++v) EXPECT_FALSE(table->m_pRoarSign[v]->IsVisible());
  // The hint starts its fade-in; it shows from the next frame.
  EXPECT_EQ(std::string(table->m_pFriendHint->Text()), "【温馨提示】您手中有\n明鸡牌！");
  EXPECT_TRUE(table->m_pFriendHint->IsRunning());
  EXPECT_EQ(table->m_pGameInfo->GetLayout(), 4);   // silver, with the partner card
  EXPECT_TRUE(table->m_pSortButton->IsButtonEnabled());

  // 26: a play of the seat at view 1 takes backs from its hand into its played area.
  Turn(1, 2);
  ASSERT_EQ(Play(1, {5, 18}, PlayType::Pair), 1);
  EXPECT_EQ(table->m_pHand[1]->GetCount(), 25);
  EXPECT_EQ(table->m_pPlayed[1]->GetCount(), 2);
  EXPECT_EQ(table->m_nLastPlayView, 1);
  EXPECT_EQ(table->m_nLastPlayType, 2);
  EXPECT_EQ(table->m_CurrentTrick[1][0], 5);
  // A pass clears its row and shows its sign; the play to beat stays.
  Turn(2, 2);
  ASSERT_EQ(Play(2, {}, PlayType::Empty), 1);
  EXPECT_TRUE(table->m_pPassSign[2]->IsVisible());
  EXPECT_EQ(table->m_nLastPlayView, 1);

  // 27: a new trick keeps the old one for the last-trick view.
  ASSERT_EQ(Raw(27, {2}), 1);
  EXPECT_EQ(table->m_nLastPlayView, 4);
  EXPECT_EQ(table->m_PreviousTrick[1][1], 18);
  EXPECT_EQ(table->m_CurrentTrick[1][0], 0);
  EXPECT_EQ(table->m_pPlayed[1]->GetCount(), 0);
  EXPECT_FALSE(table->m_pPassSign[2]->IsVisible());

  // 28: counts light the alarm at one card; scores and the partner number.
  ASSERT_EQ(Raw(28, {1, 0, 9, 1, 27, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 1);
  EXPECT_EQ(table->m_pSeatInfo[1]->Count(), 1);
  EXPECT_TRUE(table->m_pAlarm[1]->IsVisible());
  proto::SeatNumbersMsg scores;
  scores.kind = proto::SeatNumbersMsg::kScores;
  scores.scores = {10, 20, uint32_t(-30), 40};
  ASSERT_EQ(Send(scores), 1);
  EXPECT_EQ(table->m_pSeatInfo[2]->Score(), -30);

  // 31: a seat's cards in its small-card row, grouped.
  proto::ShowSeatCardsMsg shown;
  shown.seat = 3;
  shown.count = 3;
  shown.cards[0] = 1;
  shown.cards[1] = 14;
  shown.cards[2] = 2;
  ASSERT_EQ(Send(shown), 1);
  EXPECT_EQ(table->m_nShowCardsView, 3);
  EXPECT_TRUE(table->m_pSmallCards[2]->IsVisible());
  EXPECT_EQ(table->m_pSmallCards[2]->Shown(), 3);

  // 32, 33: chadi lights the seat's alarm; the finishing order puts the signs up.
  ASSERT_EQ(Raw(32, {5, 2}), 1);
  EXPECT_TRUE(table->m_pAlarm[2]->IsVisible());
  ASSERT_EQ(Raw(33, {0, 2, 1, 0}), 1);
  EXPECT_EQ(table->m_nFirstOut, 3);
  EXPECT_EQ(table->m_nSecondOut, 2);
  EXPECT_TRUE(table->m_pFirstOutSign->IsVisible());

  // 34, 35: video ids by view.
  ASSERT_EQ(Raw(34, {1, 7, 0, 0, 0, 2}), 1);
  EXPECT_EQ(table->m_nVideoUserId[2], 7u);

  // 36: trustee of the own seat switches the buttons.
  table->m_nPhase = 2;
  ASSERT_EQ(Raw(36, {0, 1}), 1);
  EXPECT_EQ(table->m_bOwnTrustee, 1u);
  EXPECT_TRUE(table->m_pTrusteeSign[0]->IsVisible());
  EXPECT_TRUE(table->m_pUntrusteeButton->IsVisible());
  EXPECT_FALSE(table->m_pTrusteeButton->IsVisible());
  ASSERT_EQ(Raw(36, {0, 2}), 1);
  EXPECT_EQ(table->m_bOwnTrustee, 0u);
  EXPECT_FALSE(table->m_pUntrusteeButton->IsVisible());
}

TEST_F(GameMessages, OwnSeatTwoSeesServerSeatsAtTheirViews) {
  SeatSelf(2);
  MidRound();
  // Seat 0 is drawn at the top, seat 3 on the right.
  EXPECT_EQ(table->ViewOfSeat(0), 2);
  EXPECT_EQ(table->ViewOfSeat(3), 1);
  ASSERT_EQ(Play(3, {7}, PlayType::Single), 1);
  EXPECT_EQ(table->m_pPlayed[1]->GetCount(), 1);
  EXPECT_EQ(table->m_CurrentTrick[1][0], 7);
}

TEST_F(GameMessages, RestoreRebuildsTheTrickAndTheTurn) {
  proto::FullStateMsg s;
  s.phase = 2;
  s.bankerPlus1 = 2;
  s.secondsLeft = 15;
  s.turnPlus1 = 3;
  s.lastPlayPlus1 = 2;
  s.partnerPlus1 = 4;
  s.roarerPlus1 = 0;
  s.partnerCard = 20;
  s.trustee = {1, 0, 0, 1};
  s.disconnected = {0, 0, 1, 0};
  s.lastPlayType = 2;
  s.lastResults = {5, -5, 5, -5};
  s.totals = {50, -50, 50, -50};
  s.currentTrick[1][0] = 6;
  s.currentTrick[1][1] = 0;
  s.currentTrick[1][2] = 19;   // packed to the front
  s.currentTrick[1][3] = 99;   // not a card: dropped
  s.previousTrick[0][0] = 3;
  ASSERT_EQ(Send(s), 1);
  EXPECT_EQ(table->m_nPhase, 2u);
  EXPECT_EQ(table->m_nLastPlayView, 1);
  EXPECT_EQ(table->m_CurrentTrick[1][0], 6);
  EXPECT_EQ(table->m_CurrentTrick[1][1], 19);
  EXPECT_EQ(table->m_CurrentTrick[1][2], 0);
  EXPECT_EQ(table->m_pPlayed[1]->GetCount(), 2);
  EXPECT_TRUE(table->m_pClock->IsVisible());
  EXPECT_EQ(host.clocks[kClockTurn], 15);
  EXPECT_EQ(table->m_bOwnTrustee, 1u);
  EXPECT_TRUE(table->m_pTrusteeSign[3]->IsVisible());
  EXPECT_EQ(table->m_nTotalResult[1], -50);
  ASSERT_EQ(host.lines.size(), 1u);
  EXPECT_NE(host.lines[0].find("北家"), std::string::npos);
  // Without a play to beat, the next own play leads.
  s.lastPlayPlus1 = 0;
  ASSERT_EQ(Send(s), 1);
  EXPECT_EQ(table->m_nLastPlayView, 4);
}

// Messages 22, 37 and 38 place seats where the host's view puts them, even
// where that differs from the table's own count.
TEST_F(GameMessages, CardsStateAndTurnsTakeTheHostsViews) {
  host.ownSeat = 3;   // the host draws seat 2 at view 3
  std::vector<uint8_t> deal = Body(22, {{0, 3}, {1, 2}, {2, 2}, {3, 5}, {4, 6}});
  ASSERT_EQ(Raw(22, deal), 1);
  EXPECT_EQ(table->m_pHand[3]->GetCount(), 2);
  // Play phase, seat 2 to act with 9 seconds, its single card 7 to beat, its trustee on.
  ASSERT_EQ(Raw(37, Body(37, {{0, 2}, {5, 9}, {6, 3}, {7, 3}, {36, 1}, {24 + 2, 1}, {180 + 2 * 27, 7}})), 1);
  EXPECT_EQ(table->m_nLastPlayView, 3);
  EXPECT_EQ(table->m_pPlayed[3]->GetCount(), 1);
  EXPECT_EQ(table->m_CurrentTrick[3][0], 7);
  EXPECT_TRUE(table->m_pTrusteeSign[3]->IsVisible());
  EXPECT_EQ(table->m_pClock->GetView(), 3);
  Turn(2, 2);
  EXPECT_EQ(table->m_pClock->GetView(), 3);
}

// Sort and trim come with the roar and the play phase; a full state of any
// other phase leaves them as they were.
TEST_F(GameMessages, RestoreEnablesSortAndTrimOnlyInTheRoarAndPlayPhases) {
  for (uint8_t phase : {0, 1, 2, 3, 200}) {
    table->m_pSortButton->Enable(0);
    table->m_pTrimButton->Enable(0);
    ASSERT_EQ(Raw(37, Body(37, {{0, phase}, {4, 1}})), 1) << int(phase);
    const bool enabled = phase == 1 || phase == 2;
    EXPECT_EQ(table->m_pSortButton->IsButtonEnabled(), enabled) << int(phase);
    EXPECT_EQ(table->m_pTrimButton->IsButtonEnabled(), enabled) << int(phase);
  }
}

TEST_F(GameMessages, RestoreInTheRoarPhaseShowsWhoDeclined) {
  proto::FullStateMsg s;
  s.phase = 1;
  s.bankerPlus1 = 1;
  s.turnPlus1 = 3;
  s.secondsLeft = 8;
  s.declined = {1, 1, 0, 0};
  s.currentTrick[1][0] = 9;   // not read outside the play phase
  ASSERT_EQ(Send(s), 1);
  EXPECT_EQ(table->m_nPhase, 1u);
  for (int v : {0, 1}) {
    EXPECT_TRUE(table->m_pRoarSign[v]->IsVisible()) << v;
    EXPECT_EQ(CurrentFrame(table->m_pRoarSign[v]), 1) << v;
  }
  EXPECT_FALSE(table->m_pRoarSign[2]->IsVisible());
  EXPECT_EQ(table->m_pPlayed[1]->GetCount(), 0);
  EXPECT_TRUE(table->m_pSortButton->IsButtonEnabled());
  EXPECT_EQ(table->m_pClock->GetView(), 2);
  EXPECT_EQ(table->m_pGameInfo->GetLayout(), 3);   // nobody roared yet: the partner card's layout
}

TEST_F(GameMessages, SettlementFillsTheEndPanelAndKeepsTheTotals) {
  MidRound();
  proto::SettlementMsg m;
  m.resultKind = 1;
  m.won = {1, 0, 1, 0};
  m.points = {30, -30, 30, int64_t(-5000000000)};
  m.silver = {200, -200, 200, -200};
  m.cardsLeft[1][0] = 5;
  m.cardsLeft[1][1] = 0;
  m.cardsLeft[1][2] = 6;   // an empty slot in the middle adds nothing, the rest still counts
  for (int round = 0; round < 2; ++round) ASSERT_EQ(Send(m), 1);
  EXPECT_TRUE(table->m_pEndPanel->IsVisible());
  EXPECT_EQ(table->m_nLastResult[0], 30);
  EXPECT_EQ(table->m_nTotalResult[0], 60);
  EXPECT_EQ(table->m_pRemaining[1]->GetCount(), 2);
  EXPECT_EQ(host.clocks[kClockEndPanel], 20);
  EXPECT_NE(table->m_pEndPanel->RowText(3).find("-5000000000"), std::string::npos);
  // The clock hides the end panel one second before it runs out.
  table->OnClock(kClockEndPanel, 1);
  EXPECT_FALSE(table->m_pEndPanel->IsVisible());
}

}  // namespace

// A seat's cards change its hand's size; the hand is placed again for that size:
// the own hand centred above the bottom edge, the right-hand seat beside its frame.
TEST_F(GameMessages, DealtHandsArePlacedForTheirNewSize) {
  proto::RoundStartMsg start;
  start.bankerPlus1 = 1;
  ASSERT_EQ(Send(start), 1);
  for (std::vector<uint8_t> own : {std::vector<uint8_t>{5, 6, 7}, std::vector<uint8_t>(20, 9)}) {
    for (size_t i = 0; i < own.size(); ++i) own[i] = uint8_t(1 + i);
    Deal(own);
    const int w = table->Width(), h = table->Height();
    HandCtrl* hand = table->m_pHand[0];
    ASSERT_EQ(hand->GetCount(), int(own.size()));
    EXPECT_EQ(hand->X(), (w - hand->Width()) / 2 + 30) << own.size();
    EXPECT_EQ(hand->Y(), h - hand->Height() - 60) << own.size();
    HandCtrl* right = table->m_pHand[1];
    EXPECT_EQ(right->X(), w - right->Width() - table->m_pVideoFrame[1]->Width() - 10) << own.size();
    EXPECT_EQ(right->Y(), (h - right->Height()) / 2 + 10) << own.size();
  }
}

namespace {

// Fields whose out-of-range values have a stated meaning (nobody, no card,
// nothing to do) are applied with it, and the rest of the message with them.
TEST_F(GameMessages, OutOfRangeFieldsWithAMeaningAreApplied) {
  struct Case {
    const char* what;
    std::function<void()> before;   // after the middle of a round
    uint16_t code;
    std::vector<uint8_t> body;
    std::function<void()> check;
  };
  std::string was;   // the table just before the message
  auto unchanged = [&] { EXPECT_EQ(Snapshot(), was); };
  // A full state: play phase, banker seat 1, seat 2 to act, seat 1's total 50 and a card 9 in its trick.
  auto state = [](std::initializer_list<std::pair<int, uint8_t>> odd) {
    std::vector<uint8_t> b = Body(37, {{0, 2}, {4, 2}, {6, 3}, {60, 50}, {180 + 27, 9}});
    for (auto [off, v] : odd) b[size_t(off)] = v;
    return b;
  };
  auto restored = [this] { EXPECT_EQ(table->m_nTotalResult[1], 50); };
  int partnerX = 0;
  const Case cases[] = {
      {"round start, banker 5", [] {}, 21, Body(21, {{1, 7}, {9, 5}}),
       [&] {
         EXPECT_EQ(table->m_pHand[0]->GetCount(), 0) << "the old round stays";
         EXPECT_EQ(table->m_pPlayed[1]->GetCount(), 0);
         EXPECT_EQ(table->m_pGameInfo->Number(1), 7u);
         EXPECT_FALSE(table->m_pBankerSign->IsVisible());
         EXPECT_EQ(table->m_nBankerSeat, 0);
       }},
      {"roar result, banker 5",
       [&] {
         Turn(0, 1);
         ASSERT_TRUE(table->m_pRoarButton->IsVisible());
       },
       25, Body(25, {{0, 0}, {1, 5}}),
       [&] {
         EXPECT_FALSE(table->m_pRoarButton->IsVisible());
         EXPECT_FALSE(table->m_pNoRoarButton->IsVisible());
         EXPECT_FALSE(table->m_pBankerSign->IsVisible());
       }},
      // A roarer outside 1 to 4 is nobody: the no-roar layout and no roar sign.
      {"roarer 5", [&] { table->m_nStakeMode = 1; table->m_pRoarSign[1]->Show(true); }, 25, Body(25, {{0, 5}, {1, 2}}),
       [&] {
         EXPECT_EQ(table->m_pGameInfo->GetLayout(), 4);
         EXPECT_FALSE(table->m_pRoarSign[1]->IsVisible());
         EXPECT_EQ(table->m_nBankerSeat, 2);
       }},
      {"roarer 200", [&] { table->m_nStakeMode = 1; table->m_pRoarSign[1]->Show(true); }, 25, Body(25, {{0, 200}, {1, 2}}),
       [&] {
         EXPECT_EQ(table->m_pGameInfo->GetLayout(), 4);
         EXPECT_FALSE(table->m_pRoarSign[1]->IsVisible());
       }},
      // The trick closes and nobody leads: the next own turn leads a new trick.
      {"new trick, leader 5", [] {}, 27, Body(27, {{0, 5}}),
       [&] {
         EXPECT_EQ(table->m_nLastPlayView, 4);
         EXPECT_EQ(table->m_nTurnSeat, 0);
         EXPECT_EQ(table->m_PreviousTrick[1][0], 40);
         EXPECT_EQ(table->m_CurrentTrick[1][0], 0);
         EXPECT_EQ(table->m_pPlayed[1]->GetCount(), 0);
         Turn(0, 2);
         EXPECT_TRUE(table->m_pOutButton->IsVisible());
         EXPECT_FALSE(table->m_pPassButton->IsButtonEnabled()) << "a lead cannot be passed";
       }},
      {"trustee state 3 of seat 7", [] {}, 36, Body(36, {{0, 7}, {1, 3}}), unchanged},
      {"restore in phase 3", [&] { table->m_pRoarSign[2]->Show(true); }, 37, state({{0, 3}}),
       [&] {
         restored();
         EXPECT_EQ(table->m_nPhase, 3u);
         for (int v = 0; v < 4; ++v) EXPECT_FALSE(table->m_pRoarSign[v]->IsVisible()) << v;
         EXPECT_NE(table->m_CurrentTrick[1][0], 9) << "a trick only in the play phase";
         EXPECT_EQ(table->m_pBankerSign->X(), table->m_pVideoFrame[1]->X() + 2);
       }},
      {"restore, banker 5", [] {}, 37, state({{4, 5}}),
       [&] {
         restored();
         EXPECT_FALSE(table->m_pBankerSign->IsVisible());
         EXPECT_EQ(table->m_nBankerSeat, 0);
         EXPECT_EQ(table->m_pPlayed[1]->GetCount(), 1);
       }},
      // Nobody roared and nobody is to act; seat 1's king stands in the trick:
      // the own player follows it, may pass, and cannot beat it with a 3.
      {"restore, roarer 5 and player to act 5", [&] { table->m_nStakeMode = 1; }, 37,
       state({{5, 9}, {6, 5}, {7, 2}, {9, 5}, {36, 1}, {180 + 27, 13}}),
       [&] {
         restored();
         EXPECT_EQ(table->m_nTurnSeat, 0);
         EXPECT_EQ(host.clocks[kClockTurn], 20) << "no turn clock for nobody";
         for (int v = 0; v < 4; ++v) EXPECT_FALSE(table->m_pRoarSign[v]->IsVisible()) << v;
         EXPECT_EQ(table->m_pGameInfo->GetLayout(), 4);
         EXPECT_EQ(table->m_nLastPlayView, 1);
         EXPECT_EQ(table->m_CurrentTrick[1][0], 13);
         Turn(0, 2);
         EXPECT_TRUE(table->m_pPassButton->IsButtonEnabled());
         Raise({3});
         EXPECT_FALSE(table->m_pOutButton->IsButtonEnabled());
       }},
      {"restore, type to beat 12", [] {}, 37, state({{7, 2}, {36, 12}, {180 + 27, 13}}),
       [&] {
         restored();
         EXPECT_EQ(table->m_nLastPlayType, 12);
         EXPECT_EQ(table->m_nLastPlayView, 1);
         EXPECT_EQ(table->m_pPlayed[1]->GetCount(), 1);
       }},
      // A type outside the known ones: the cards are played all the same.
      {"play of type 12", [] {}, 26, Body(26, {{0, 2}, {1, 1}, {3, 12}, {7, 5}}),
       [&] {
         EXPECT_EQ(table->m_pHand[2]->GetCount(), 26);
         EXPECT_EQ(table->m_pPlayed[2]->GetCount(), 1);
         EXPECT_EQ(table->m_CurrentTrick[2][0], 5);
         EXPECT_EQ(table->m_nLastPlayView, 2);
         EXPECT_EQ(table->m_nLastPlayType, 12);
         Turn(0, 2);
         EXPECT_TRUE(table->m_pPassButton->IsButtonEnabled()) << "a play stands";
       }},
      {"restore, partner 5",
       [&] {
         ASSERT_EQ(Raw(23, {2, 0, 1}), 1);
         partnerX = table->m_pPartnerSign->X();
       },
       37, state({{8, 5}}),
       [&] {
         restored();
         EXPECT_TRUE(table->m_pPartnerSign->IsVisible()) << "the sign stays where it was";
         EXPECT_EQ(table->m_pPartnerSign->X(), partnerX);
       }},
      // Messages of kinds that do nothing, and cards for seat 4 and above, are
      // taken whatever else they hold and change no state.
      {"video id of kind 2", [] {}, 34, {2, 9, 0, 0, 0, 9}, unchanged},
      {"notice of kind 6", [] {}, 32, {6, 9}, unchanged},
      {"cards for seat 5", [] {}, 22, Body(22, {{0, 9}, {1, 5}, {2, 40}}), unchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(MidRound());
    ASSERT_NO_FATAL_FAILURE(c.before());
    was = Snapshot();
    ASSERT_EQ(Raw(c.code, c.body), 1);
    c.check();
  }
}

}  // namespace
