// The round as the own player plays it: the button sets, the roar phase, the
// own turn with its automatic pass and hints, the shortcuts, and what each of
// the table's clocks does when it runs out.
#include "tests/table/table_fixture.h"
#include "tests/support/pump_messages.h"

#include <functional>

namespace {

class RoundActions : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    for (uint8_t s = 1; s < 4; ++s) Sit(s, "机器人");
    proto::RoundStartMsg start;
    start.bankerPlus1 = 1;
    ASSERT_EQ(Send(start), 1);
  }
  void DealOwn(std::vector<uint8_t> own) { Deal(own); }
  void Click(uiButton* b) { table->OnNotify(b, kNotifyButtonClicked, 0, 0); }
  // Three seats ready and the start button up: message 20 starts the own countdown.
  void StartOwnCountdown(uint8_t seconds) {
    table->EnableStart(true);
    table->m_nReadyCount = 3;
    proto::TableSettings s;
    s.startSeconds = seconds;
    ASSERT_EQ(Send(s), 1);
    ASSERT_EQ(table->m_nStartCountdownView, 0);
    ASSERT_EQ(host.clocks[kClockStart], seconds);
  }
  std::vector<uint8_t> LastSent(uint16_t code) {
    auto s = host.Sent(code);
    return s.empty() ? std::vector<uint8_t>{} : s.back().body;
  }
};

TEST_F(RoundActions, TrusteeButtonsFollowTrusteePhaseAndTurn) {
  struct Case { bool on; uint32_t phase; bool own; bool untrustee, trustee, roar, out; } cases[] = {
      {true, 2, true, true, false, false, false},  {true, 1, true, true, false, false, false},
      {false, 1, true, false, true, true, false},  {false, 1, false, false, true, false, false},
      {false, 2, true, false, true, false, true},  {false, 2, false, false, true, false, false},
  };
  for (auto& c : cases) {
    table->m_nPhase = c.phase;
    table->m_nTurnSeat = c.own ? 1 : 2;
    table->ApplyTrusteeButtons(c.on);
    EXPECT_EQ(table->m_pUntrusteeButton->IsVisible(), c.untrustee) << c.on << c.phase << c.own;
    EXPECT_EQ(table->m_pTrusteeButton->IsVisible(), c.trustee) << c.on << c.phase << c.own;
    EXPECT_EQ(table->m_pRoarButton->IsVisible(), c.roar) << c.on << c.phase << c.own;
    EXPECT_EQ(table->m_pNoRoarButton->IsVisible(), c.roar) << c.on << c.phase << c.own;
    EXPECT_EQ(table->m_pOutButton->IsVisible(), c.out) << c.on << c.phase << c.own;
    EXPECT_EQ(table->m_pHintButton->IsVisible(), c.out) << c.on << c.phase << c.own;
  }
  // Phase 0 changes nothing; an onlooker changes nothing.
  table->m_nPhase = 0;
  table->m_pOutButton->Show(true);
  table->ApplyTrusteeButtons(false);
  EXPECT_TRUE(table->m_pOutButton->IsVisible());
  table->SetOwnStatus(kStatusOnlooker);
  table->ApplyTrusteeButtons(true);
  EXPECT_FALSE(table->m_pUntrusteeButton->IsVisible());
}

TEST_F(RoundActions, TheRoarPhaseAsksOnTheOwnTurnAndSendsTheAnswer) {
  DealOwn({1, 2, 3, 4, 5});
  Turn(1, 1);
  EXPECT_FALSE(table->m_pRoarButton->IsVisible());
  Turn(0, 1);
  EXPECT_EQ(table->m_nPhase, 1u);
  ASSERT_TRUE(table->m_pRoarButton->IsVisible());
  ASSERT_TRUE(table->m_pNoRoarButton->IsVisible());
  struct Case { bool roar; uint8_t byte; } cases[] = {{true, 1}, {false, 0}};
  for (auto& c : cases) {
    table->m_pRoarButton->Show(true);
    Click(c.roar ? table->m_pRoarButton : table->m_pNoRoarButton);
    EXPECT_EQ(LastSent(24), (std::vector<uint8_t>{0, c.byte}));
    EXPECT_FALSE(table->m_pRoarButton->IsVisible());
  }
  // The server's echo puts the sign up; somebody roared: only the roarer keeps it.
  ASSERT_EQ(Raw(24, {0, 1}), 1);
  ASSERT_EQ(Raw(24, {1, 0}), 1);
  ASSERT_EQ(Raw(25, {1, 1}), 1);
  EXPECT_TRUE(table->m_pRoarSign[0]->IsVisible());
  EXPECT_EQ(CurrentFrame(table->m_pRoarSign[0]), 0);
  EXPECT_FALSE(table->m_pRoarSign[1]->IsVisible());
  EXPECT_EQ(table->m_pGameInfo->GetLayout(), 0);
  // One against three: the banker is the roarer, the friend hint stays away.
  EXPECT_FALSE(table->m_pFriendHint->IsVisible());
  EXPECT_TRUE(table->m_pBankerSign->IsVisible());
}

TEST_F(RoundActions, TheOwnTurnPassesByItselfOnlyWhenTheHandCannotMatch) {
  struct Case { std::vector<uint8_t> hand; std::vector<uint8_t> play; bool autoPass; } cases[] = {
      {{1, 2}, {3, 16, 29}, true},   // two cards against three
      {{1, 2}, {3, 16}, false},      // two against two: hints are computed
      {{1, 2, 5}, {3, 16, 29, 42}, false},
  };
  for (auto& c : cases) {
    host.sent.clear();
    sounds.clear();
    table->m_pHand[0]->Clear(true);
    DealOwn(c.hand);
    ASSERT_EQ(Raw(27, {2}), 1);
    Turn(1, 2);
    ASSERT_EQ(Play(1, c.play, c.play.size() == 2 ? PlayType::Pair : c.play.size() == 3 ? PlayType::Triple : PlayType::Bomb), 1);
    Turn(0, 2);
    auto passes = host.Sent(26);
    EXPECT_EQ(passes.size(), c.autoPass ? 1u : 0u) << c.hand.size() << " vs " << c.play.size();
    if (c.autoPass) {
      std::vector<uint8_t> expect(42, 0);
      EXPECT_EQ(passes[0].body, expect);
      EXPECT_EQ(Sounds("game.snd_select"), 1);
    } else {
      EXPECT_TRUE(table->m_pOutButton->IsVisible());
      EXPECT_TRUE(table->m_pPassButton->IsButtonEnabled());
    }
  }
}

TEST_F(RoundActions, HintsCycleInOrderAndThePlayGoesOutWithItsType) {
  // Three singles on the table; the own hand holds two pairs that beat nothing but singles.
  DealOwn({5, 18, 9, 22, 1});
  Turn(1, 2);
  ASSERT_EQ(Play(1, {3}, PlayType::Single), 1);
  Turn(0, 2);
  ASSERT_GE(table->m_Hints.size(), 2u);
  std::vector<std::vector<uint8_t>> seen;
  for (size_t i = 0; i < table->m_Hints.size() + 1; ++i) {
    Click(table->m_pHintButton);
    uint8_t ids[kMaxHand];
    int n = table->m_pHand[0]->GetSelectedCards(nullptr, ids);
    seen.emplace_back(ids, ids + n);
  }
  EXPECT_EQ(seen.front(), seen.back());    // 0, 1, ..., 0 again
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_TRUE(table->m_pOutButton->IsButtonEnabled());
  Click(table->m_pOutButton);
  auto body = LastSent(26);
  ASSERT_EQ(body.size(), 42u);
  EXPECT_EQ(body[0], 0);
  EXPECT_EQ(body[1], seen.back().size());
  EXPECT_EQ(proto::get_u32(body.data(), 3), uint32_t(PlayType::Single));
  for (int i = 34; i < 42; ++i) EXPECT_EQ(body[size_t(i)], 0) << i;   // no jokers: the whole map is zero
  // The hand is changed only by the server's echo.
  EXPECT_EQ(table->m_pHand[0]->GetCount(), 5);
}

TEST_F(RoundActions, ARefusedSelectionIsNeverSent) {
  DealOwn({5, 18, 9, 22, 1});
  Turn(1, 2);
  ASSERT_EQ(Play(1, {3, 16}, PlayType::Pair), 1);
  Turn(0, 2);
  Raise({5, 9});   // not a pair
  EXPECT_FALSE(table->m_pOutButton->IsButtonEnabled());
  size_t before = host.Sent(26).size();
  table->PlaySelected();
  EXPECT_EQ(host.Sent(26).size(), before);
  Raise({});
  table->m_pHand[0]->DeselectAll(true);
  Raise({5, 18});   // a pair of fives beats the threes
  EXPECT_TRUE(table->m_pOutButton->IsButtonEnabled());
}

TEST_F(RoundActions, RightClicksPlayOrPassButNeverPassALead) {
  DealOwn({5, 18, 9});
  // Leading: nothing selected, a right click sends nothing.
  ASSERT_EQ(Raw(27, {1}), 1);
  Turn(0, 2);
  ASSERT_TRUE(table->m_pOutButton->IsVisible());
  table->m_pHand[0]->DeselectAll(true);
  table->UpdateOutButton();
  table->OnNotify(table->m_pHand[0], kNotifyCardRightClick, 0, 0);
  EXPECT_TRUE(host.Sent(26).empty());
  // An empty hint cycle while leading sends no pass either.
  table->m_Hints.clear();
  Click(table->m_pHintButton);
  EXPECT_TRUE(host.Sent(26).empty());
  // Following a play with nothing selected: a pass.
  Turn(1, 2);
  ASSERT_EQ(Play(1, {3, 16}, PlayType::Pair), 1);
  Turn(0, 2);
  table->m_pHand[0]->DeselectAll(true);
  table->UpdateOutButton();
  table->OnNotify(table->m_pHand[0], kNotifyCardRightClick, 0, 0);
  ASSERT_EQ(host.Sent(26).size(), 1u);
  EXPECT_EQ(host.Sent(26)[0].body[1], 0);
  // With a playable selection: the play.
  Turn(0, 2);
  Raise({5, 18});
  table->OnNotify(table->m_pHand[0], kNotifyCardRightClick, 0, 0);
  ASSERT_EQ(host.Sent(26).size(), 2u);
  EXPECT_EQ(host.Sent(26)[1].body[1], 2);
}

// The partner-card notice comes up in the middle of the table just as play
// starts. In a 1024 x 768 window that is not maximised the own hand takes two
// rows and the play buttons come up to the notice; it only shows, so the
// player's clicks must reach the buttons while it is up.
TEST_F(RoundActions, ThePlayButtonsTakeClicksWhileThePartnerNoticeShows) {
  host.maximized = false;
  table->SetSize(805, 743);   // the game area of a 1024 x 768 window
  std::vector<uint8_t> hand;
  for (uint8_t id = 1; id <= 27; ++id) hand.push_back(id);
  DealOwn(hand);
  ASSERT_EQ(Raw(23, {1, 14, 0}), 1);   // the partner card is in the own hand
  ASSERT_EQ(Raw(25, {0, 2}), 1);       // nobody roared; seat 1 deals
  for (int i = 0; i < 12; ++i) root->Tick(1 / 30.f);
  HintPanel* notice = table->m_pFriendHint;
  ASSERT_TRUE(notice->IsVisible());
  auto covered = [&](GUI* b) {
    int x = b->AbsX() + b->Width() / 2, y = b->AbsY() + b->Height() / 2;
    return x >= notice->AbsX() && x <= notice->AbsX() + notice->Width() && y >= notice->AbsY() &&
           y <= notice->AbsY() + notice->Height();
  };
  auto click = [&](GUI* b) {
    // Wherever a layout puts the buttons, the notice lies over the one clicked.
    if (!covered(b)) notice->CenterIn(b, 0, 0);
    ASSERT_TRUE(covered(b));
    int x = b->AbsX() + b->Width() / 2, y = b->AbsY() + b->Height() / 2;
    plat::headless::MouseMove(window, x, y);
    plat::headless::MouseButton(window, 0, true, x, y);
    plat::headless::MouseButton(window, 0, false, x, y);
    bool quit = false;
    PumpMessages(quit);
    plat::headless::MouseMove(window, 2, 2);
  };
  auto follow = [&] {
    Turn(1, 2);
    ASSERT_EQ(Play(1, {3}, PlayType::Single), 1);
    Turn(0, 2);
    ASSERT_TRUE(table->m_pOutButton->IsVisible());
  };
  // The hint raises a play that the out button sends.
  follow();
  click(table->m_pHintButton);
  uint8_t ids[kMaxHand];
  int raised = table->m_pHand[0]->GetSelectedCards(nullptr, ids);
  ASSERT_GT(raised, 0) << "the hint button's click did not arrive";
  click(table->m_pOutButton);
  ASSERT_EQ(host.Sent(26).size(), 1u) << "the out button's click did not arrive";
  EXPECT_EQ(host.Sent(26)[0].body[1], raised);
  // The pass button on the next turn, the notice still up.
  follow();
  ASSERT_TRUE(notice->IsVisible());
  click(table->m_pPassButton);
  ASSERT_EQ(host.Sent(26).size(), 2u) << "the pass button's click did not arrive";
  EXPECT_EQ(host.Sent(26)[1].body[1], 0);
}

TEST_F(RoundActions, TrimPutsTheSelectionFirstAndLowersEverything) {
  DealOwn({1, 2, 3, 4});
  std::vector<uint8_t> order = HandIds(0);
  Click(table->m_pTrimButton);
  EXPECT_EQ(HandIds(0), order);   // nothing selected: the order stays
  Raise({order[2], order[3]});
  Click(table->m_pTrimButton);
  EXPECT_EQ(HandIds(0), (std::vector<uint8_t>{order[2], order[3], order[0], order[1]}));
  uint8_t ids[kMaxHand];
  EXPECT_EQ(table->m_pHand[0]->GetSelectedCards(nullptr, ids), 0);
}

TEST_F(RoundActions, TrusteeIsSentOnlyBySeatedPlayersDuringARound) {
  Click(table->m_pTrusteeButton);   // phase 0
  EXPECT_TRUE(host.Sent(36).empty());
  Turn(2, 2);
  Click(table->m_pTrusteeButton);
  Click(table->m_pUntrusteeButton);
  ASSERT_EQ(host.Sent(36).size(), 2u);
  EXPECT_EQ(host.Sent(36)[0].body, (std::vector<uint8_t>{0, 1}));
  EXPECT_EQ(host.Sent(36)[1].body, (std::vector<uint8_t>{0, 2}));
  table->SetOwnStatus(kStatusOnlooker);
  Click(table->m_pTrusteeButton);
  EXPECT_EQ(host.Sent(36).size(), 2u);
}

TEST_F(RoundActions, TheLastTrickShowsForTwoSecondsAndEndsByItsClock) {
  DealOwn({1, 2, 3});
  Turn(1, 2);
  ASSERT_EQ(Play(1, {4}, PlayType::Single), 1);
  ASSERT_EQ(Play(2, {}, PlayType::Empty), 1);
  ASSERT_EQ(Raw(27, {2}), 1);
  Click(table->m_pLastTrickButton);
  EXPECT_EQ(table->m_pLastPlayed[1]->GetCount(), 1);
  EXPECT_TRUE(table->m_pLastPassSign[2]->IsVisible());
  EXPECT_FALSE(table->m_pPlayed[1]->IsVisible());
  EXPECT_EQ(host.clocks[kClockLastTrick], 2);
  table->OnClock(kClockLastTrick, 1);
  EXPECT_EQ(table->m_pLastPlayed[1]->GetCount(), 1);
  table->OnClock(kClockLastTrick, 0);
  table->OnClock(kClockLastTrick, 0);   // the second zero changes nothing more
  EXPECT_EQ(table->m_pLastPlayed[1]->GetCount(), 0);
  EXPECT_TRUE(table->m_pPlayed[1]->IsVisible());
  EXPECT_FALSE(table->m_pLastPassSign[2]->IsVisible());
}

TEST_F(RoundActions, TheTurnClockCountsDownAloudUnlessTheSeatIsOnTrustee) {
  Turn(1, 2, 20);
  EXPECT_EQ(host.clocks[kClockTurn], 20);
  sounds.clear();
  for (int left : {6, 5, 4, 3, 2, 1}) table->OnClock(kClockTurn, left);
  EXPECT_EQ(Sounds("game.snd_6"), 0);
  for (const char* s : {"game.snd_5", "game.snd_3", "game.snd_1"}) EXPECT_EQ(Sounds(s), 1) << s;
  table->OnClock(kClockTurn, 0);
  EXPECT_EQ(Sounds("game.snd_0"), 1);
  EXPECT_FALSE(table->m_pClock->IsVisible());
  table->OnClock(kClockTurn, 0);
  EXPECT_EQ(Sounds("game.snd_0"), 1);
  // Trustee: no voice, and 0 only hides.
  ASSERT_EQ(Raw(36, {1, 1}), 1);
  Turn(1, 2, 20);
  sounds.clear();
  table->OnClock(kClockTurn, 3);
  EXPECT_EQ(Sounds("game.snd_3"), 0);
  table->OnClock(kClockTurn, 0);
  EXPECT_FALSE(table->m_pClock->IsVisible());
  EXPECT_TRUE(host.Sent(26).empty());   // nothing is sent when the turn clock runs out
}

TEST_F(RoundActions, TheStartCountdownWarnsThenLeavesAndStartingStopsIt) {
  StartOwnCountdown(15);
  table->OnClock(kClockStart, 10);
  ASSERT_EQ(host.lines.size(), 1u);
  table->OnClock(kClockStart, 0);
  table->OnClock(kClockStart, 0);
  EXPECT_EQ(host.quits, 1);
  // Pressing start first: the run-out no longer leaves.
  table->m_nStartCountdownView = 0;
  Click(table->m_pStartButton);
  EXPECT_EQ(host.readies, 1);
  EXPECT_FALSE(table->m_pStartButton->IsVisible());
  table->OnClock(kClockStart, 0);
  EXPECT_EQ(host.quits, 1);
}

// Start pressed and the round under way: the own countdown the frame still
// runs comes to its end in the middle of a turn and leaves that turn's clock
// (and the player) where they were, whoever's turn the clock shows.
TEST_F(RoundActions, AStartCountdownEndedByStartLeavesTheTurnClockShowing) {
  for (uint8_t seat : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(int(seat));
    StartOwnCountdown(60);
    Click(table->m_pStartButton);
    proto::RoundStartMsg start;
    start.bankerPlus1 = 1;
    ASSERT_EQ(Send(start), 1);
    DealOwn({1, 2, 3});
    Turn(seat, 2, 60);
    table->OnClock(kClockTurn, 14);
    const size_t lines = host.lines.size();
    table->OnClock(kClockStart, 10);
    table->OnClock(kClockStart, 0);
    table->OnClock(kClockStart, 0);
    EXPECT_TRUE(table->m_pClock->IsVisible());
    EXPECT_EQ(table->m_pClock->GetView(), seat);
    EXPECT_EQ(host.quits, 0);
    EXPECT_EQ(host.lines.size(), lines) << "no warning for a countdown that has ended";
    EXPECT_EQ(seat == 0, table->m_pOutButton->IsVisible());
  }
}

// Every change of the raised cards on the own turn decides the out button
// anew, also those that lower them all (trim, sort, cards arriving).
TEST_F(RoundActions, TheOutButtonFollowsTheRaisedCardsAfterEveryChange) {
  struct Case { const char* what; std::function<void()> change; } cases[] = {
      {"trim", [this] { Click(table->m_pTrimButton); }},
      {"sort", [this] { Click(table->m_pSortButton); }},
      {"sort back", [this] { Click(table->m_pSortButton); Click(table->m_pSortButton); }},
      {"a card added",
       [this] {
         std::vector<uint8_t> add(30, 0);
         add[0] = 1, add[2] = 1, add[3] = 30;   // add one card to seat 0
         ASSERT_EQ(Raw(22, add), 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DealOwn({5, 18, 9});
    Turn(1, 2);
    ASSERT_EQ(Play(1, {3}, PlayType::Single), 1);
    Turn(0, 2);
    Raise({5});
    ASSERT_TRUE(table->m_pOutButton->IsButtonEnabled());
    c.change();
    uint8_t ids[kMaxHand];
    ASSERT_EQ(table->m_pHand[0]->GetSelectedCards(nullptr, ids), 0);
    EXPECT_FALSE(table->m_pOutButton->IsButtonEnabled());
    const size_t sent = host.Sent(26).size();
    Click(table->m_pOutButton);
    EXPECT_EQ(host.Sent(26).size(), sent);
    Raise({9});   // raised again after the change: playable again
    EXPECT_TRUE(table->m_pOutButton->IsButtonEnabled());
  }
}

// The pass button follows the same rule as the shortcuts: a play of another
// seat can be passed, a lead (nothing stands, or the own play does) cannot.
TEST_F(RoundActions, ThePassButtonIsEnabledOnlyAgainstAnotherSeatsPlay) {
  DealOwn({5, 18, 9});
  struct Case { const char* what; std::function<void()> before; bool enabled; } cases[] = {
      {"a new trick", [this] { ASSERT_EQ(Raw(27, {1}), 1); }, false},
      {"another seat's play", [this] { ASSERT_EQ(Play(1, {3}, PlayType::Single), 1); }, true},
      {"the own play stands", [this] { ASSERT_EQ(Play(0, {5}, PlayType::Single), 1); }, false},
  };
  for (const Case& c : cases) {
    c.before();
    Turn(0, 2);
    EXPECT_TRUE(table->m_pPassButton->IsVisible()) << c.what;
    EXPECT_EQ(table->m_pPassButton->IsButtonEnabled(), c.enabled) << c.what;
  }
}

TEST_F(RoundActions, SeeCardsRequestsAreAnsweredOnceOrRefusedByTheClock) {
  proto::SeeCardsMsg req;
  req.kind = proto::SeeCardsMsg::kRequest;
  req.idLow = 77;
  req.idHigh = 1;
  req.name = "旁观者";
  ASSERT_EQ(Send(req), 1);
  EXPECT_TRUE(table->m_pSeeCardsDialog->IsVisible());
  EXPECT_EQ(host.clocks[kClockSeeAnswer], 10);
  // The dialog's OK: consent with the requester's id.
  table->OnNotify(table->m_pSeeCardsDialog, kNotifyDialogResult, 1,
                  LPARAM(reinterpret_cast<intptr_t>(table->m_pSeeCardsDialog->Values())));
  table->m_pSeeCardsDialog->Show(false);
  ASSERT_EQ(host.Sent(29).size(), 1u);
  auto body = host.Sent(29)[0].body;
  EXPECT_EQ(body[0], 3);
  EXPECT_EQ(proto::get_u32(body.data(), 1), 77u);
  EXPECT_EQ(proto::get_text(body.data(), 9, 32), "自己");
  table->OnClock(kClockSeeAnswer, 0);   // answered: nothing more
  EXPECT_EQ(host.Sent(29).size(), 1u);
  // Unanswered: the clock refuses for the player.
  ASSERT_EQ(Send(req), 1);
  table->OnClock(kClockSeeAnswer, 0);
  ASSERT_EQ(host.Sent(29).size(), 2u);
  EXPECT_EQ(host.Sent(29)[1].body[0], 4);
  EXPECT_FALSE(table->m_pSeeCardsDialog->IsVisible());
}

// Message 29's name field carries the first 32 bytes of a name, cut only where
// a character would be split; a name that fills it has no terminator there.
TEST_F(RoundActions, SeeCardsNamesFillTheirWholeField) {
  const std::string a32(32, 'a'), zi = "自";
  std::string zi16;
  for (int i = 0; i < 16; ++i) zi16 += zi;
  ASSERT_EQ(zi16.size(), 32u);
  struct Case { std::string own, sent; } cases[] = {
      {a32, a32},
      {a32 + "bcd", a32},
      {zi16, zi16},
      {"x" + zi16, "x" + zi16.substr(0, 30)},   // the 16th character would be split
      {"自己", "自己"},
  };
  for (const Case& c : cases) {
    table->SetOwnName(c.own.c_str());
    std::vector<uint8_t> req = {2, 77, 0, 0, 0, 0, 0, 0, 0};
    req.insert(req.end(), c.own.begin(), c.own.begin() + long(std::min<size_t>(c.own.size(), 32)));
    req.resize(41, 0);
    ASSERT_EQ(Raw(29, req), 1);
    // The request's name is shown whole, all 32 bytes when it fills its field.
    EXPECT_EQ(std::string(table->m_pSeeCardsDialog->Message()).find(c.sent + "申请看你的牌"), 0u) << c.own;
    host.sent.clear();
    table->OnNotify(table->m_pSeeCardsDialog, kNotifyDialogResult, 1,
                    LPARAM(reinterpret_cast<intptr_t>(table->m_pSeeCardsDialog->Values())));
    ASSERT_EQ(host.Sent(29).size(), 1u);
    const std::vector<uint8_t> body = host.Sent(29)[0].body;
    std::string field(body.begin() + 9, body.end());
    EXPECT_EQ(field, c.sent + std::string(32 - c.sent.size(), '\0')) << c.own;
  }
}

TEST_F(RoundActions, AnOnlookerAsksToSeeOnceUntilTheSettlement) {
  SeatSelf(0, kStatusOnlooker);
  EXPECT_TRUE(table->m_pSeeButton->IsVisible());
  EXPECT_FALSE(table->m_pTrusteeButton->IsVisible());
  Click(table->m_pSeeButton);
  ASSERT_EQ(host.Sent(29).size(), 1u);
  auto body = host.Sent(29)[0].body;
  EXPECT_EQ(body[0], 2);
  EXPECT_EQ(proto::get_u32(body.data(), 1), 1001u);
  proto::SeeCardsMsg answer;
  answer.kind = proto::SeeCardsMsg::kConsent;
  answer.name = "东家";
  ASSERT_EQ(Send(answer), 1);
  EXPECT_EQ(table->m_bSeeAnswered, 1u);
  ASSERT_FALSE(host.lines.empty());
  EXPECT_NE(host.lines.back().find("东家"), std::string::npos);
  Click(table->m_pSeeButton);
  EXPECT_EQ(host.Sent(29).size(), 1u);   // answered: no second request
  // The watched hand arrives for the onlooker only, and stays out of its reach.
  proto::WatchedHandMsg hand;
  hand.count = 3;
  hand.cards[0] = 1;
  hand.cards[1] = 2;
  hand.cards[2] = 3;
  ASSERT_EQ(Send(hand), 1);
  EXPECT_EQ(table->m_pHand[0]->GetCount(), 3);
  EXPECT_FALSE(table->m_pHand[0]->IsEnabled());
  proto::SettlementMsg m;
  ASSERT_EQ(Send(m), 1);
  EXPECT_EQ(table->m_bSeeAnswered, 0u);
  Click(table->m_pSeeButton);
  EXPECT_EQ(host.Sent(29).size(), 2u);
  table->SetOwnStatus(kStatusSeated);
  EXPECT_EQ(Send(hand), 0);   // a seated player never takes a watched hand
}

TEST_F(RoundActions, ASettlementUnderTrusteeLeavesAfterFiveSeconds) {
  table->m_nPhase = 2;
  ASSERT_EQ(Raw(36, {0, 1}), 1);
  proto::SettlementMsg m;
  m.resultKind = 2;
  ASSERT_EQ(Send(m), 1);
  EXPECT_EQ(host.quitLater, 5);
}

}  // namespace

namespace {

using Markers = TableTest;

TEST_F(Markers, SeatPlusOneValuesPlaceHideOrLeaveTheMarkers) {
  // The banker sign: 1..4 at that seat's frame, anything else hides it.
  table->ShowBankerSign(3);
  EXPECT_TRUE(table->m_pBankerSign->IsVisible());
  EXPECT_EQ(table->m_pBankerSign->Y(), table->m_pVideoFrame[2]->Y() + 2);
  for (int s : {0, 5, -1}) {
    table->ShowBankerSign(3);
    table->ShowBankerSign(s);
    EXPECT_FALSE(table->m_pBankerSign->IsVisible()) << s;
  }
  // The partner sign: left of the frame for views 1 and 2, right of it for 0 and 3;
  // an unknown partner leaves an earlier sign where it was, until the next round's start.
  struct Case { int seatPlus1; bool left; } cases[] = {{1, false}, {2, true}, {3, true}, {4, false}};
  for (auto& c : cases) {
    table->ShowPartnerSign(c.seatPlus1);
    VideoFrameCtrl* f = table->m_pVideoFrame[c.seatPlus1 - 1];
    EXPECT_EQ(table->m_pPartnerSign->X(), c.left ? f->X() - table->m_pPartnerSign->Width() : f->X() + f->Width());
  }
  POINT before{table->m_pPartnerSign->X(), table->m_pPartnerSign->Y()};
  table->ResetRound();
  table->ShowPartnerSign(table->m_nPartnerSeat);   // -1
  EXPECT_TRUE(table->m_pPartnerSign->IsVisible());
  EXPECT_EQ(table->m_pPartnerSign->X(), before.x);
  proto::RoundStartMsg start;
  ASSERT_EQ(Send(start), 1);
  EXPECT_FALSE(table->m_pPartnerSign->IsVisible());
}

TEST_F(Markers, AReadySeatShowsItsSignAndStopsItsOwnCountdown) {
  Sit(1, "东家", 2);   // arrives ready
  EXPECT_TRUE(table->m_pStartSign[1]->IsVisible());
  EXPECT_EQ(table->m_nReadyCount, 1);
  table->SetStartCountdown(2, 30);
  table->SetStartCountdown(2, 30);   // the same view again changes nothing
  ASSERT_EQ(host.clockCalls.size(), 1u);
  EXPECT_EQ(host.clocks[kClockStart], 30);
  UserRecord u;
  u.seat = 2;
  u.status = 2;
  table->OnUserStatus(u);
  EXPECT_TRUE(table->m_pStartSign[2]->IsVisible());
  EXPECT_EQ(host.clocks[kClockStart], 0);
  EXPECT_EQ(table->m_nStartCountdownView, 4);
  EXPECT_EQ(table->m_nReadyCount, 0);
  // Leaving keeps the round's names for the settlement.
  u.seat = 1;
  table->OnUserLeave(u, false);
  EXPECT_STREQ(table->m_szSeatNames[1], "");
  EXPECT_STREQ(table->m_szRoundNames[1], "东家");
  EXPECT_FALSE(table->m_pStartSign[1]->IsVisible());
}

// A seat keeps the first 32 bytes of a name, cut only where a character would
// be split, on the seat, in the history and on the end panel alike.
TEST_F(Markers, SeatsKeepTheFirst32BytesOfANameOnACharacterBoundary) {
  std::string wang16;
  for (int i = 0; i < 16; ++i) wang16 += "王";
  ASSERT_EQ(wang16.size(), 32u);
  const std::string a32(32, 'a');
  struct Case { std::string name, kept; } cases[] = {
      {a32, a32},
      {a32 + "b", a32},
      {wang16, wang16},
      {wang16 + "王王", wang16},
      {"a" + wang16, "a" + wang16.substr(0, 30)},   // the 16th character would be split
      {"东家", "东家"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sit(1, c.name.c_str());
    EXPECT_EQ(std::string(table->m_szSeatNames[1], strnlen(table->m_szSeatNames[1], 32)), c.kept);
    EXPECT_EQ(std::string(table->m_szRoundNames[1], strnlen(table->m_szRoundNames[1], 32)), c.kept);
    EXPECT_EQ(std::string(table->m_szSeatNames[2]), "") << "the next seat's field is its own";
    EXPECT_STREQ(table->m_pSeatName[1]->GetText(), c.kept.c_str());
    HistoryPanel* history = table->m_pHistoryBox->Panel();
    EXPECT_STREQ(history->Cell(1, 0)->GetText(), c.kept.c_str());   // row 0 is the own seat
    proto::SettlementMsg m;
    m.resultKind = 1;
    ASSERT_EQ(Send(m), 1);
    EXPECT_EQ(table->m_pEndPanel->RowText(1).find(c.kept), 0u) << table->m_pEndPanel->RowText(1);
  }
}

}  // namespace

namespace {

// A reset of the table's UI while the last trick shows (start pressed, a round
// start, the own seat taken) shows every played area at once, before the last
// trick's clock runs out, and they stay showing what they hold after it.
TEST_F(RoundActions, AResetDuringTheLastTrickLeavesThePlayedAreasShowing) {
  struct Case { const char* what; std::function<void()> reset; };
  const Case cases[] = {
      {"start pressed", [this] { Click(table->m_pStartButton); }},
      {"round start", [this] { proto::RoundStartMsg m; m.bankerPlus1 = 1; Send(m); }},
      {"own seat taken", [this] { SeatSelf(0); }},
  };
  for (const Case& c : cases) {
    DealOwn({1, 2, 3});
    Turn(1, 2);
    ASSERT_EQ(Play(1, {4}, PlayType::Single), 1);
    ASSERT_EQ(Raw(27, {2}), 1);
    Click(table->m_pLastTrickButton);
    ASSERT_FALSE(table->m_pPlayed[1]->IsVisible()) << c.what;
    c.reset();
    // The new round's first play may come before the last trick's clock runs out.
    Turn(1, 2);
    ASSERT_EQ(Play(1, {5}, PlayType::Single), 1);
    for (int v = 0; v < 4; ++v) EXPECT_TRUE(table->m_pPlayed[v]->IsVisible()) << c.what << " view " << v;
    EXPECT_FALSE(table->m_pLastPlayed[1]->IsVisible() && table->m_pLastPlayed[1]->GetCount() > 0) << c.what;
    table->OnClock(kClockLastTrick, 0);
    for (int v = 0; v < 4; ++v) EXPECT_TRUE(table->m_pPlayed[v]->IsVisible()) << c.what << " view " << v;
    EXPECT_EQ(table->m_pPlayed[1]->GetCount(), 1) << c.what;
    proto::RoundStartMsg m;
    m.bankerPlus1 = 1;
    ASSERT_EQ(Send(m), 1);
  }
}

}  // namespace
