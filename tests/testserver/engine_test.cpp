// The table's state machine, driven in-process with a fake clock.
#include <gtest/gtest.h>

#include "tests/testserver/fixtures.h"
#include "tests/testserver/invariants.h"

namespace ts::test {
namespace {

struct Table {
  explicit Table(std::uint64_t seed, PlayJudge* j = nullptr, u32 thinkMs = 0,
                 std::function<void(std::array<Cards, 4>&)> arrange = nullptr)
      : judge(j ? j : &singles), engine(Config(seed, thinkMs, std::move(arrange)), *judge, clock, out, log) {
    engine.SetRoundOverHandler([this](const RoundResult& r) { results.push_back(r); });
  }
  static EngineConfig Config(std::uint64_t seed, u32 thinkMs, std::function<void(std::array<Cards, 4>&)> arrange) {
    EngineConfig c; c.seed = seed; c.thinkMs = thinkMs; c.firstBanker = 0; c.arrangeDeal = std::move(arrange);
    return c;
  }
  void AllBots() { for (int s = 0; s < kSeats; ++s) engine.SetBot(s, true); }
  // Bots at every seat play `rounds` rounds, one after the other.
  void BotRounds(int rounds) {
    AllBots();
    for (int round = 0; round < rounds; ++round) engine.StartRound();
  }
  // Seats 1 to 3 are bots; seat 0 is driven by the test.
  void BotsBut0() { for (int s = 1; s < kSeats; ++s) engine.SetBot(s, true); }

  SinglesJudge singles;
  PlayJudge* judge;
  FakeClock clock;
  RecordingOutput out;
  Log log;
  GameEngine engine;
  std::vector<RoundResult> results;
};

std::vector<u16> Codes(const std::vector<Delivered>& v) {
  std::vector<u16> c;
  for (const auto& d : v) c.push_back(d.code);
  return c;
}

PlayMsg Play(int seat, Cards cards) {
  PlayMsg m; m.seat = u8(seat); m.count = u8(cards.size()); m.cards = ToRow(cards); return m;
}

TEST(Engine, BotRoundsKeepTheRulesAndEveryMessageLength) {
  Table t(7);
  t.AllBots();
  for (int round = 0; round < 20; ++round) {
    t.engine.StartRound();
    ASSERT_EQ(t.engine.phase(), Phase::kIdle) << "bots with no think delay finish the round at once";
  }
  ASSERT_EQ(t.results.size(), 20u);
  for (const RoundResult& r : t.results) ExpectRoundInvariants(r, *t.judge);
  for (int s = 0; s < kSeats; ++s) ExpectTranscriptInvariants(t.out.seat[s], s);
  ExpectTranscriptInvariants(t.out.onlooker, -1);
}

// The lead hook: a bot leads the hook's cards when they are a valid play from its hand, else its own choice.
TEST(Engine, BotLeadHookIsPlayedOnlyWhenValid) {
  const Cards run = {3, 3, 4, 4, 5, 5};
  struct Case { const char* what; Cards hooked; bool played; } cases[] = {
      {"a run of pairs from the hand", run, true},
      {"cards the bot does not hold", {6, 6, 6, 6, 6}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto judge = MakeRulesJudge();
    FakeClock clock;
    RecordingOutput out;
    Log log;
    EngineConfig cfg; cfg.seed = 5; cfg.firstBanker = 0;
    // Seat 0 gets two 3s, 4s and 5s of the first suit; seat 1 gives its first cards for them.
    cfg.arrangeDeal = [&run](std::array<Cards, 4>& hands) {
      for (int i = 0; i < 4; ++i)
        while (std::count(hands[i].begin(), hands[i].end(), 6) > 0 && i != 1) {
          auto it = std::find(hands[i].begin(), hands[i].end(), 6);
          auto other = std::find_if(hands[1].begin(), hands[1].end(), [](u8 id) { return id != 6; });
          std::swap(*it, *other);
        }
      for (u8 id : {3, 4, 5})
        for (int copy = 0; copy < 2; ++copy) {
          if (std::count(hands[0].begin(), hands[0].end(), id) > copy) continue;
          for (int s = 1; s < 4; ++s) {
            auto it = std::find(hands[s].begin(), hands[s].end(), id);
            if (it == hands[s].end()) continue;
            auto mine = std::find_if(hands[0].begin(), hands[0].end(), [](u8 x) { return x > 5 || x < 3; });
            std::swap(*it, *mine);
            break;
          }
        }
    };
    Cards hooked = c.hooked;
    cfg.botLead = [hooked](int seat, const Cards&) { return seat == 0 ? hooked : Cards{}; };
    GameEngine engine(cfg, *judge, clock, out, log);
    std::vector<RoundResult> results;
    engine.SetRoundOverHandler([&](const RoundResult& r) { results.push_back(r); });
    for (int s = 0; s < kSeats; ++s) engine.SetBot(s, true);
    engine.StartRound();
    ASSERT_EQ(results.size(), 1u);
    ASSERT_FALSE(results[0].plays.empty());
    const PlayRecord& first = results[0].plays.front();
    EXPECT_EQ(first.seat, results[0].banker);
    Cards sorted = first.cards;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted == run, c.played);
    EXPECT_FALSE(first.cards.empty());
    ExpectRoundInvariants(results[0], *judge);
  }
}

// Two hundred bot rounds with the real rules, pinned: every message each seat
// and an onlooker received. The deal, the partner card, the bots' choices and
// the checks may be made cheaper, never different.
TEST(Engine, RealRulesBotRoundsSendThePinnedMessages) {
  auto judge = MakeRulesJudge();
  Table t(77, judge.get());
  t.BotRounds(200);
  ASSERT_EQ(t.results.size(), 200u);
  std::uint64_t hash = 14695981039346656037ull;      // FNV-1a
  auto mix = [&](std::uint64_t v) { hash = (hash ^ v) * 1099511628211ull; };
  auto mixAll = [&](const std::vector<Delivered>& v) {
    for (const Delivered& d : v) {
      mix(d.code);
      for (u8 b : d.body) mix(b);
    }
  };
  for (int s = 0; s < kSeats; ++s) mixAll(t.out.seat[s]);
  mixAll(t.out.onlooker);
  EXPECT_EQ(hash, 0x63b23f97e54297ebull) << std::hex << hash;
}

TEST(Engine, RealRulesHundredBotRounds) {
  auto judge = MakeRulesJudge();
  Table t(2024, judge.get());
  t.BotRounds(100);
  ASSERT_EQ(t.results.size(), 100u);
  int doubled = 0;
  for (const RoundResult& r : t.results) {
    ExpectRoundInvariants(r, *judge);
    doubled += r.settlement.factor == 2;
  }
  EXPECT_GT(doubled, 0) << "some rounds end with one side first and second";
  for (int s = 0; s < kSeats; ++s) ExpectTranscriptInvariants(t.out.seat[s], s);
  ExpectTranscriptInvariants(t.out.onlooker, -1);
  // Over a hundred rounds a partner's lead and shown partner cards occur, the
  // checks above have seen them, and the history's totals go below zero (the
  // number panels show the tricks' points instead).
  int jiefeng = 0, shown = 0;
  for (int s = 0; s < kSeats; ++s)
    for (const Delivered& d : t.out.seat[s]) {
      jiefeng += d.code == NoticeMsg::kCode && d.body[0] == NoticeMsg::kJiefeng;
      shown += d.code == ShowSeatCardsMsg::kCode;
    }
  EXPECT_GT(jiefeng, 0);
  EXPECT_GT(shown, 0);
  bool negative = false;
  for (int s = 0; s < kSeats; ++s) negative |= t.engine.total(s) < 0;
  EXPECT_TRUE(negative);
}

TEST(Engine, ARoarPlaysOneAgainstThree) {
  auto judge = MakeRulesJudge();
  int roarerWon = 0, roarerLost = 0;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    Table t(seed, judge.get());
    t.BotsBut0();
    t.engine.StartRound();
    ASSERT_EQ(t.engine.turn(), 0);
    ASSERT_TRUE(t.engine.OnRoar(0, RoarMsg{0, 1}));
    // The first roar ends the phase: the roarer is the banker and leads, alone.
    EXPECT_EQ(t.engine.phase(), Phase::kPlay);
    EXPECT_EQ(t.engine.banker(), 0);
    bool bankerMsg = false;
    for (const Delivered& d : t.out.seat[0]) bankerMsg |= d.code == BankerMsg::kCode && d.body == Bytes{1, 1};
    EXPECT_TRUE(bankerMsg);
    ASSERT_TRUE(t.engine.OnTrustee(0, TrusteeMsg{0, 1}));
    ASSERT_EQ(t.results.size(), 1u);
    const RoundResult& r = t.results[0];
    ExpectRoundInvariants(r, *judge);
    EXPECT_EQ(r.settlement.resultKind, 2);
    EXPECT_EQ(r.settlement.flagB, 1);
    (r.settlement.won[0] ? roarerWon : roarerLost)++;
    i64 unit = r.settlement.won[0] ? 30 : -30;
    EXPECT_EQ(r.settlement.points[0], unit) << "the roarer wins or pays three stakes";
  }
  EXPECT_GT(roarerLost, 0);
}

// Seat 0 is dealt seven threes, eight fours, a chain of two bombs (fives and
// sixes) and the four jokers, which is exactly 27 cards; the rest of the deal
// goes round the other seats.
const Cards kSevenThrees = {3, 3, 16, 16, 29, 29, 42};
const Cards kEightFours = {4, 4, 17, 17, 30, 30, 43, 43};
const Cards kChain = {5, 18, 31, 44, 6, 19, 32, 45};
const Cards kJokers = {53, 53, 54, 54};

void GiveSeat0Specials(std::array<Cards, 4>& hands) {
  Cards want;
  for (const Cards* c : {&kSevenThrees, &kEightFours, &kChain, &kJokers}) want.insert(want.end(), c->begin(), c->end());
  Cards pool;
  for (int s = 1; s < kSeats; ++s) pool.insert(pool.end(), hands[s].begin(), hands[s].end());
  pool.insert(pool.end(), hands[0].begin(), hands[0].end());
  ASSERT_TRUE(RemoveCards(pool, want));
  hands[0] = want;
  for (int s = 1; s < kSeats; ++s) hands[s].assign(pool.begin() + (s - 1) * 27, pool.begin() + s * 27);
}

TEST(Engine, SpecialPlaysBringTheirNoticesAndAChainNone) {
  auto judge = MakeRulesJudge();
  int shownTotal = 0;
  for (std::uint64_t seed : {3, 8, 21}) {
    Table t(seed, judge.get(), /*thinkMs=*/1, GiveSeat0Specials);
    t.BotsBut0();
    t.engine.StartRound();
    ASSERT_EQ(t.engine.hand(0).size(), 27u);
    std::vector<Cards> plan = {kSevenThrees, kEightFours, kChain, kJokers};
    size_t shownChecked = 0;
    int shownRestored = 0;
    for (int step = 0; step < 200000 && t.engine.phase() != Phase::kIdle; ++step) {
      if (t.engine.turn() == 0 && !t.engine.IsAutomatic(0)) {
        if (t.engine.phase() == Phase::kRoar) { ASSERT_TRUE(t.engine.OnRoar(0, RoarMsg{0, 0})); continue; }
        // The first planned play that the table takes; a pass when none beats the trick.
        bool played = false;
        for (size_t k = 0; k < plan.size() && !played; ++k)
          if (t.engine.OnPlay(0, Play(0, plan[k]))) { plan.erase(plan.begin() + long(k)); played = true; }
        if (!played) { ASSERT_TRUE(t.engine.OnPlay(0, Play(0, {}))) << "seat 0 could neither play nor pass"; }
        continue;
      }
      t.clock.Advance(1);
      t.engine.Tick();
      // Once out, seat 0 is shown its partner's cards; coming back it is shown
      // them again (the newest ones: a step changes no hand after its last 31).
      const auto& got = t.out.seat[0];
      const Delivered* newest = nullptr;
      for (; shownChecked < got.size(); ++shownChecked)
        if (got[shownChecked].code == ShowSeatCardsMsg::kCode) newest = &got[shownChecked];
      if (newest && t.engine.phase() != Phase::kIdle) {
        Bytes restored, order;
        for (auto& [code, body] : t.engine.RestoreMessages(0)) {
          if (code == ShowSeatCardsMsg::kCode) restored = body;
          if (code == FinishOrderMsg::kCode) order = body;
        }
        EXPECT_EQ(restored, newest->body);
        ASSERT_EQ(order.size(), 4u) << "the finishing order is restored";
        EXPECT_EQ(order[0], 1);
        ++shownRestored;
      }
    }
    ASSERT_EQ(t.results.size(), 1u) << "seed " << seed;
    EXPECT_TRUE(plan.empty()) << "seat 0 went out with every planned play";
    EXPECT_EQ(t.results[0].finishOrder.front(), 0);
    shownTotal += shownRestored;
    ExpectRoundInvariants(t.results[0], *judge);
    for (int s = 0; s < kSeats; ++s) ExpectTranscriptInvariants(t.out.seat[s], s);
    ExpectTranscriptInvariants(t.out.onlooker, -1);
    // Seat 0's notices: one of each special, none for the chain.
    std::vector<u8> kinds;
    for (const Delivered& d : t.out.onlooker)
      if (d.code == NoticeMsg::kCode && d.body[1] == 0 && d.body[0] != NoticeMsg::kJiefeng) kinds.push_back(d.body[0]);
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<u8>{NoticeMsg::kFourJokers, NoticeMsg::kEight, NoticeMsg::kSeven})) << "seed " << seed;
  }
  EXPECT_GT(shownTotal, 0) << "in some round seat 0, out first, watched its revealed partner";
}

TEST(Engine, DealShowsOwnCardsAndBacksForOthers) {
  Table t(3);
  t.engine.StartRound();
  for (int viewer = 0; viewer < kSeats; ++viewer) {
    int hands = 0;
    for (const Delivered& d : t.out.seat[viewer]) {
      SeatCardsMsg m;
      if (d.code != SeatCardsMsg::kCode || !SeatCardsMsg::Read(d.body.data(), d.body.size(), m)) continue;
      ++hands;
      ASSERT_EQ(m.count, 27);
      Cards cards = FromRow(m.cards, 27);
      if (m.seat == viewer) EXPECT_EQ(cards, t.engine.hand(viewer));
      else EXPECT_EQ(cards, Cards(27, kCardBack));
    }
    EXPECT_EQ(hands, 4);
  }
  for (const Delivered& d : t.out.onlooker)
    if (d.code == SeatCardsMsg::kCode) { EXPECT_EQ(d.body[3], kCardBack); }
  // Round flags, settings, round start, hands, counts, scores, partner card, the first roar turn.
  std::vector<u16> head = Codes(t.out.seat[0]);
  std::vector<u16> expect = {10, 11, 20, 21, 22, 22, 22, 22, 28, 28, 23, 28, 38};
  EXPECT_EQ(head, expect);
}

TEST(Engine, SameSeedSameTranscriptOtherSeedOtherDeal) {
  Table a(42), b(42), c(43);
  for (Table* t : {&a, &b, &c}) { t->AllBots(); t->engine.StartRound(); t->engine.StartRound(); }
  ASSERT_EQ(a.out.seat[2].size(), b.out.seat[2].size());
  for (size_t i = 0; i < a.out.seat[2].size(); ++i) {
    EXPECT_EQ(a.out.seat[2][i].code, b.out.seat[2][i].code);
    EXPECT_EQ(a.out.seat[2][i].body, b.out.seat[2][i].body);
  }
  EXPECT_NE(a.results[0].dealt, c.results[0].dealt);
}

TEST(Engine, RefusesPlaysOutOfTurnForeignOrNotHeld) {
  Table t(11);
  t.BotsBut0();
  t.engine.StartRound();
  // The roar phase starts with seat 0, the banker: a roar of another seat is refused.
  EXPECT_FALSE(t.engine.OnRoar(1, RoarMsg{1, 1}));
  EXPECT_FALSE(t.engine.OnRoar(0, RoarMsg{2, 0}));       // names a foreign seat
  ASSERT_TRUE(t.engine.OnRoar(0, RoarMsg{0, 0}));
  ASSERT_EQ(t.engine.phase(), Phase::kPlay);
  ASSERT_EQ(t.engine.turn(), 0);
  Cards before = t.engine.hand(0);
  size_t sent = t.out.seat[0].size();

  u8 missing = 0;
  for (u8 id = 1; id <= 54 && !missing; ++id)
    if (std::count(before.begin(), before.end(), id) == 0) missing = id;
  PlayMsg tooMany = Play(0, {before[0]}); tooMany.count = 28;
  PlayMsg badId = Play(0, {before[0]}); badId.cards[0] = 60;
  struct { const char* what; int seat; PlayMsg msg; } cases[] = {
      {"pass on the lead", 0, Play(0, {})},
      {"card not held", 0, Play(0, {missing})},
      {"same card twice", 0, Play(0, {before[0], before[0]})},
      {"count above 27", 0, tooMany},
      {"not a card", 0, badId},
      {"foreign seat", 0, Play(1, {before[0]})},
      {"out of turn", 1, Play(1, {t.engine.hand(1)[0]})},
      {"not a valid play", 0, Play(0, {before[0], before[1]})},
  };
  for (auto& c : cases) EXPECT_FALSE(t.engine.OnPlay(c.seat, c.msg)) << c.what;
  EXPECT_EQ(t.engine.hand(0), before);
  EXPECT_EQ(t.engine.turn(), 0);
  EXPECT_EQ(t.out.seat[0].size(), sent) << "a refused play sends nothing";

  // A good lead goes through and the bots answer it.
  ASSERT_TRUE(t.engine.OnPlay(0, Play(0, {before[0]})));
  EXPECT_EQ(t.engine.hand(0).size(), 26u);
}

TEST(Engine, NewTrickComesRightBeforeTheLeadersTurn) {
  Table t(5);
  t.AllBots();
  t.engine.StartRound();
  const auto& v = t.out.seat[1];
  int tricks = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i].code != NewTrickMsg::kCode) continue;
    ++tricks;
    ASSERT_LT(i + 1, v.size());
    ASSERT_EQ(v[i + 1].code, TurnMsg::kCode);
    EXPECT_EQ(v[i + 1].body[0], v[i].body[0]) << "the turn goes to the new trick's leader";
    EXPECT_EQ(get_u32(v[i + 1].body.data(), 5), 2u);
  }
  EXPECT_GT(tricks, 0);
}

TEST(Engine, TimedOutPlayerIsPutUnderTrustee) {
  Table t(9);
  t.BotsBut0();
  t.engine.StartRound();
  ASSERT_EQ(t.engine.turn(), 0);
  t.clock.Advance(9999);
  t.engine.Tick();
  EXPECT_EQ(t.engine.phase(), Phase::kRoar) << "the roar clock has not run out yet";
  t.clock.Advance(1);
  t.engine.Tick();
  bool trusteeSent = false;
  for (const Delivered& d : t.out.seat[0])
    trusteeSent |= d.code == TrusteeMsg::kCode && d.body == Bytes{0, 1};
  EXPECT_TRUE(trusteeSent);
  // Under trustee play seat 0 plays by itself, so the round runs to its end.
  EXPECT_EQ(t.engine.phase(), Phase::kIdle);
  ASSERT_EQ(t.results.size(), 1u);
  ExpectRoundInvariants(t.results[0], *t.judge);
}

TEST(Engine, TrusteePlaysForTheSeatUntilItIsSwitchedOff) {
  Table t(21);
  t.BotsBut0();
  t.engine.StartRound();
  ASSERT_TRUE(t.engine.OnRoar(0, RoarMsg{0, 0}));
  ASSERT_EQ(t.engine.turn(), 0);
  EXPECT_FALSE(t.engine.OnTrustee(0, TrusteeMsg{1, 1})) << "only for the own seat";
  // Trustee on during the own turn: the table plays for seat 0 from here on.
  ASSERT_TRUE(t.engine.OnTrustee(0, TrusteeMsg{0, 1}));
  EXPECT_EQ(t.engine.phase(), Phase::kIdle);
  ASSERT_EQ(t.results.size(), 1u);
  ExpectRoundInvariants(t.results[0], *t.judge);
  EXPECT_FALSE(t.engine.trustee(0)) << "a new round starts without trustee play";

  // Switched on and off while the bots think, the seat waits for its player again.
  Table slow(21, nullptr, 100);
  slow.BotsBut0();
  slow.engine.StartRound();
  ASSERT_TRUE(slow.engine.OnRoar(0, RoarMsg{0, 0}));
  ASSERT_NE(slow.engine.turn(), 0);
  ASSERT_TRUE(slow.engine.OnTrustee(0, TrusteeMsg{0, 1}));
  ASSERT_TRUE(slow.engine.OnTrustee(0, TrusteeMsg{0, 2}));
  for (int i = 0; i < 100 && slow.engine.turn() != 0; ++i) { slow.clock.Advance(100); slow.engine.Tick(); }
  EXPECT_EQ(slow.engine.turn(), 0);
  EXPECT_EQ(slow.engine.phase(), Phase::kPlay);
  EXPECT_FALSE(slow.engine.trustee(0));
}

TEST(Engine, ThinkDelayHoldsBotsUntilTheClockMoves) {
  Table t(4, nullptr, 500);
  t.AllBots();
  t.engine.StartRound();
  EXPECT_EQ(t.engine.NextDueMs(), 500u);
  size_t sent = t.out.seat[0].size();
  t.clock.Advance(499);
  t.engine.Tick();
  EXPECT_EQ(t.out.seat[0].size(), sent);
  t.clock.Advance(1);
  t.engine.Tick();
  EXPECT_GT(t.out.seat[0].size(), sent);
  EXPECT_EQ(t.engine.turn(), 1) << "one seat acted, the next one thinks";
}

TEST(Engine, RestoreBringsAReturningPlayerUpToDate) {
  Table t(12);
  t.BotsBut0();
  t.engine.StartRound();
  ASSERT_TRUE(t.engine.OnRoar(0, RoarMsg{0, 0}));
  ASSERT_TRUE(t.engine.OnPlay(0, Play(0, {t.engine.hand(0)[0]})));
  auto msgs = t.engine.RestoreMessages(0);
  std::vector<u16> codes;
  for (auto& m : msgs) { codes.push_back(m.first); EXPECT_EQ(int(m.second.size()), ExpectedLength(m.first)); }
  EXPECT_EQ(codes, (std::vector<u16>{20, 21, 22, 22, 22, 22, 28, 28, 23, 37, 38}));
  SeatCardsMsg own;
  ASSERT_TRUE(SeatCardsMsg::Read(msgs[2].second.data(), msgs[2].second.size(), own));
  EXPECT_EQ(FromRow(own.cards, own.count), t.engine.hand(0));
  FullStateMsg fs;
  ASSERT_TRUE(FullStateMsg::Read(msgs[9].second.data(), msgs[9].second.size(), fs));
  EXPECT_EQ(fs.phase, 2u);
  EXPECT_EQ(fs.turnPlus1, t.engine.turn() + 1);
  // An onlooker sees backs only.
  auto look = t.engine.RestoreMessages(-1);
  EXPECT_EQ(look[2].second[3], kCardBack);
}

}  // namespace
}  // namespace ts::test

namespace ts::test {
namespace {

// A removal takes the first copy of each named card, or nothing at all.
TEST(Cards, RemovalTakesEveryNamedCopyOrLeavesTheHandAlone) {
  const Cards hand = {7, 3, 9, 3, 54, 12};
  struct Case { const char* what; Cards cards; bool removed; Cards left; } cases[] = {
      {"cards held once each", {9, 54}, true, {7, 3, 3, 12}},
      {"both copies of a card", {3, 3}, true, {7, 9, 54, 12}},
      {"one copy of a card held twice", {3}, true, {7, 9, 3, 54, 12}},
      {"a card named more often than held", {3, 3, 3}, false, hand},
      {"a card not held, after held ones", {7, 9, 20}, false, hand},
      {"nothing", {}, true, hand},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Cards h = hand;
    EXPECT_EQ(HoldsCards(h, c.cards), c.removed);
    EXPECT_EQ(RemoveCards(h, c.cards), c.removed);
    EXPECT_EQ(h, c.left);
  }
}

// The judge keeps the groups of hands it was asked about; whatever it was
// asked before, and in whatever order, it answers each hand as a new judge
// does. Six hands take turns (more than it keeps), some asked twice running.
TEST(RulesJudge, AnswersEveryHandAsANewJudgeWhateverItWasAskedBefore) {
  Cards pack;
  for (int copy = 0; copy < 2; ++copy)
    for (u8 id = 1; id <= 54; ++id) pack.push_back(id);
  Rng rng(11);
  std::vector<Cards> hands;
  for (int h = 0; h < 6; ++h) {
    for (size_t i = pack.size() - 1; i > 0; --i) std::swap(pack[i], pack[rng.Below(u32(i + 1))]);
    hands.emplace_back(pack.begin(), pack.begin() + kHandSize - h * 4);
  }
  const Cards lowSingle = {3};
  const int order[] = {0, 1, 2, 3, 0, 0, 4, 1, 5, 2, 2, 3, 0, 4, 5, 1, 3, 3};
  auto judge = MakeRulesJudge();
  for (int round = 0; round < 2; ++round) {
    for (int h : order) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", hand " << h);
      auto fresh = MakeRulesJudge();
      EXPECT_EQ(judge->ChooseLead(hands[h]), fresh->ChooseLead(hands[h]));
      EXPECT_EQ(judge->Hints(hands[h], lowSingle, kSingle), fresh->Hints(hands[h], lowSingle, kSingle));
    }
    judge->Forget();
  }
}

// The judge answers a check asked twice running from the last answer and
// picks a bot's hint without listing them all: over random hands and table
// plays, every answer equals a new judge's, and the chosen hint is the first
// of the full list that the check accepts.
TEST(RulesJudge, RepeatedChecksAndTheFirstPlayableHintAnswerAsANewJudge) {
  Cards pack;
  for (int copy = 0; copy < 2; ++copy)
    for (u8 id = 1; id <= 54; ++id) pack.push_back(id);
  Rng rng(23);
  auto judge = MakeRulesJudge();
  for (int deal = 0; deal < 300; ++deal) {
    for (size_t i = pack.size() - 1; i > 0; --i) std::swap(pack[i], pack[rng.Below(u32(i + 1))]);
    const Cards hand(pack.begin(), pack.begin() + 1 + rng.Below(kHandSize));
    // A table play the next seat may hold: the lead of another hand.
    const Cards other(pack.begin() + kHandSize, pack.begin() + kHandSize + 1 + rng.Below(kHandSize));
    auto fresh = MakeRulesJudge();
    const Cards last = fresh->ChooseLead(other);
    const PlayCheck lead = fresh->Check({}, kEmpty, last, true);
    SCOPED_TRACE(testing::Message() << "deal " << deal);
    ASSERT_TRUE(lead.ok);
    const Cards chosen = judge->FirstPlayableHint(hand, last, lead.type);
    EXPECT_EQ(chosen, fresh->PlayJudge::FirstPlayableHint(hand, last, lead.type));
    // The table's check of the chosen play, then other questions in between.
    for (const Cards& sel : {chosen, chosen, Cards(hand.begin(), hand.begin() + 1), chosen, last}) {
      for (bool leading : {false, true}) {
        auto again = MakeRulesJudge();
        const PlayCheck a = judge->Check(last, lead.type, sel, leading), b = again->Check(last, lead.type, sel, leading);
        EXPECT_EQ(a.ok, b.ok);
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.jokerMap, b.jokerMap);
      }
    }
    if (deal % 7 == 0) judge->Forget();
  }
}

}  // namespace
}  // namespace ts::test
