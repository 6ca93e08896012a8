#include <random>

#include "tests/rules/play_gen.h"
#include "tests/rules/rules_test_util.h"

namespace {

GroupRecord R(uint8_t key, uint8_t suit, Cards cards) {
  return GroupRecord{key, suit, uint8_t(cards.size()), 0, std::move(cards)};
}

TEST(HandGroups, EveryListOfAMixedHand) {
  CardRules rules;
  CardArray hand = Hand({5, 18, 10, 23, 36, 13, 53, 54});
  rules.BuildHandGroups(hand.data());
  const HandGroups& g = rules.Groups();
  HandGroups want;
  want[0] = {R(13, 0, {13})};
  want[1] = {R(5, 0, {5, 18})};
  want[2] = {R(10, 0, {10, 23, 36})};
  want[8] = {R(5, 1, {5}), R(5, 2, {18}), R(10, 1, {10}), R(10, 2, {23}), R(10, 3, {36}), R(13, 1, {13})};
  want[9] = {R(14, 0, {53}), R(15, 0, {54})};
  for (int list = 0; list < 10; ++list) EXPECT_EQ(g[list], want[list]) << "list " << list;
}

TEST(HandGroups, PointsInRankOrderAndCardsInHandOrder) {
  CardRules rules;
  // Five fives go to list 4 only; a two ranks after the ace; 55 and 0 are ignored.
  CardArray hand = Hand({2, 44, 1, 5, 55, 18, 31, 0, 5, 54, 53, 3});
  rules.BuildHandGroups(hand.data());
  const HandGroups& g = rules.Groups();
  EXPECT_EQ(g[0], (std::vector<GroupRecord>{R(3, 0, {3}), R(1, 0, {1}), R(2, 0, {2})}));
  EXPECT_EQ(g[4], (std::vector<GroupRecord>{R(5, 0, {44, 5, 18, 31, 5})}));
  for (int list : {1, 2, 3}) EXPECT_TRUE(g[list].empty());
  EXPECT_EQ(g[8].size(), 5u);
  EXPECT_EQ(g[9], (std::vector<GroupRecord>{R(14, 0, {53}), R(15, 0, {54})}));
}

TEST(HandGroups, HandsBeyondTwoPacksAreClamped) {
  // 27 copies of one code and a pile of jokers: no list index past 7, no more
  // than four jokers, and the hints built from them stay within 27 cards.
  CardRules rules;
  CardArray hand;
  hand.fill(7);
  rules.BuildHandGroups(hand.data());
  EXPECT_EQ(rules.Groups()[7], (std::vector<GroupRecord>{R(7, 0, Cards(8, 7))}));

  hand.fill(53);
  for (int i = 0; i < 9; ++i) hand[i] = CardId(3 + 13 * (i % 4));
  rules.BuildHandGroups(hand.data());
  EXPECT_EQ(rules.Groups()[9].size(), 4u);
  HintList hints;
  CardArray last = Arr({4, 17, 30, 43});
  ASSERT_TRUE(rules.FindHints(last.data(), PlayType::Bomb, hints));
  for (const GroupRecord& r : hints) {
    EXPECT_LE(r.cards.size(), 12u);
    EXPECT_EQ(r.count, r.cards.size());
  }
}

// A rules object groups hand after hand (the table's each turn, a bot's after
// every play): each grouping must equal that of a new object, whatever the
// hands before it held.
TEST(HandGroups, RegroupingEqualsAFreshObject) {
  CardRules reused;
  playgen::Generator gen(4242);
  for (int round = 0; round < 2000; ++round) {
    playgen::Shoe shoe;
    Cards hand = gen.Uniform(0, 2) == 0 ? gen.MakeRichHand(shoe) : gen.MakeHand(shoe, gen.Uniform(0, 27));
    CardArray a = playgen::ToArray(hand);
    reused.BuildHandGroups(a.data());
    CardRules fresh;
    fresh.BuildHandGroups(a.data());
    ASSERT_EQ(reused.Groups(), fresh.Groups()) << ::testing::PrintToString(hand);
  }
}

TEST(ChooseLead, LowestSmallGroupThenSmallestBombThenJoker) {
  struct Case {
    Cards hand;
    Cards lead;
  } const cases[] = {
      {{5, 18, 10, 23, 36, 13, 53, 54}, {5, 18}},
      {{2, 1}, {1}},
      {{3, 16, 29, 42, 4, 17, 30, 43, 53}, {3, 16, 29, 42}},
      {{3, 16, 29, 42, 3, 13, 26, 39, 52}, {13, 26, 39, 52}},   // four kings before five threes
      {{5, 18, 31, 44, 5, 18, 31, 54}, {5, 18, 31, 44, 5, 18, 31}},
      {{53, 54}, {53}},
      {{54, 53}, {53}},
  };
  CardRules rules;
  for (const Case& c : cases) {
    CardArray hand = Hand(c.hand);
    rules.BuildHandGroups(hand.data());
    HintList out = {GroupRecord{}};
    ASSERT_TRUE(rules.ChooseLead(out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].cards, c.lead) << ::testing::PrintToString(c.hand);
  }
  CardArray empty{};
  rules.BuildHandGroups(empty.data());
  HintList out = {GroupRecord{}};
  EXPECT_FALSE(rules.ChooseLead(out));
  EXPECT_TRUE(out.empty());
}

// The same for hands from outside that two packs cannot hold: more than four
// jokers, a point more than eight times, card backs among the cards.
TEST(HandGroups, RegroupingHandsFromOutsideEqualsAFreshObject) {
  static const CardId kCodes[] = {53, 54, 55, 5, 18, 10, 13, 3};
  std::mt19937 rng(5);
  CardRules reused;
  for (int n = 0; n < 2000; ++n) {
    CardArray hand{};
    const int size = int(rng() % 28);
    for (int i = 0; i < size; ++i)
      hand[size_t(i)] = rng() % 2 ? kCodes[rng() % std::size(kCodes)] : CardId(1 + rng() % 55);
    CardRules fresh;
    fresh.BuildHandGroups(hand.data());
    reused.BuildHandGroups(hand.data());
    SCOPED_TRACE(n);
    ASSERT_EQ(reused.Groups(), fresh.Groups());
  }
}

}  // namespace
