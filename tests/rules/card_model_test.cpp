/*
 * Checks how a one-byte card code maps to weight, point and suit, and how arrays of such codes are
 * sorted, counted and validated. Code 0 is an empty slot, 1 to 52 are four suits of thirteen, 53
 * and 54 are the jokers, and 55 is a card back that has a weight but no point. Small tables fix
 * the edge cases, while two broader tests compare the results with plain arithmetic over every
 * byte value and over random hands. The tests share no state and can run in any order.
 */
#include <random>

#include "tests/rules/rules_test_util.h"

namespace {

// Weight orders cards by strength rather than by point: three to king weigh 100 plus their point,
// the ace 114 and the two 116. The back, 55, weighs 103 like a three yet decodes to point 0, so
// weight alone cannot tell the two apart.
TEST(CardModel, WeightsAndDecodingOfSpotCodes) {
  struct Case {
    int code, weight, point, suit;
  };
  const Case cases[] = {
      {0, 0, 0, 0},      {1, 114, 1, 1},    {2, 116, 2, 1},    {3, 103, 3, 1},   {13, 113, 13, 1},
      {14, 114, 1, 2},   {15, 116, 2, 2},   {26, 113, 13, 2},  {27, 114, 1, 3},  {40, 114, 1, 4},
      {41, 116, 2, 4},   {52, 113, 13, 4},  {53, 118, 14, 0},  {54, 120, 15, 0}, {55, 103, 0, 0},
      {56, 200, 0, 0},   {255, 200, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(CardRules::CardWeight(CardId(c.code)), c.weight);
    CardInfo info{0, 99, 0};
    CardRules::DecodeCard(CardId(c.code), info);
    EXPECT_EQ(info.point, c.point);
    EXPECT_EQ(info.suit, c.suit);
    // Non-cards leave the code field to the caller.
    EXPECT_EQ(info.code, (c.code >= 1 && c.code <= 54) ? c.code : 99);
  }
}

// Neighbours in a run differ by exactly 1 in weight, as king 113 and ace 114 do. The steps of 2
// above the ace are what keep twos and jokers out of runs.
TEST(CardModel, SameRankInEverySuitAndGapsStopRuns) {
  for (int p = 1; p <= 13; ++p)
    for (int s = 1; s < 4; ++s) EXPECT_EQ(CardRules::CardWeight(CardId(p)), CardRules::CardWeight(CardId(p + 13 * s)));
  // ace -> two, two -> small joker and small -> big joker are never consecutive
  EXPECT_EQ(CardRules::CardWeight(2) - CardRules::CardWeight(1), 2);
  EXPECT_EQ(CardRules::CardWeight(53) - CardRules::CardWeight(2), 2);
  EXPECT_EQ(CardRules::CardWeight(54) - CardRules::CardWeight(53), 2);
}

// Zeros stay at their index and the cards are sorted around them. In the first case slot 2 stays
// empty while 3 and 16 (both 103, lower code first), 1 (114) and 54 (120) fill the other slots.
TEST(CardModel, SortKeepsEmptySlotsAndOrdersByWeightThenCode) {
  struct Case {
    Cards in, out;
  };
  const Case cases[] = {
      {{54, 3, 0, 16, 1}, {3, 16, 0, 1, 54}},
      {{42, 29, 16, 3}, {3, 16, 29, 42}},
      {{0, 54, 53, 0, 2, 1, 13}, {0, 13, 1, 0, 2, 53, 54}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    Cards v = c.in;
    CardRules::SortCards(v.data(), int(v.size()));
    EXPECT_EQ(v, c.out);
  }
}

TEST(CardModel, SortAndCountNeverPassTheArray) {
  // A 30-entry array: only the first 27 count, and a count beyond them is cut.
  Cards v(30, 0);
  v[0] = 55;   // the card back counts as a card
  v[1] = 56;   // not a card
  v[2] = 3;
  v[28] = 4;
  v[29] = 5;
  // Only the 55 at index 0 and the 3 at index 2 count; the 4 and 5 lie past index 26.
  EXPECT_EQ(CardRules::CountCards(v.data(), 30), 2);
  CardRules::SortCards(v.data(), 30);
  EXPECT_EQ(v[28], 4);
  EXPECT_EQ(v[29], 5);
  // A negative count reads nothing and gives zero.
  EXPECT_EQ(CardRules::CountCards(v.data(), -3), 0);
}

TEST(CardModel, JokerCountsStopAtFourAndFillTheMap) {
  const Cards v = {53, 53, 54, 54, 53};
  JokerMap m{};
  // The fifth joker is dropped. The map keeps the order of the cards, and each second value, the
  // point a joker stands for, is still 0 because counting assigns none.
  EXPECT_EQ(CardRules::CountJokers(v.data(), 5, &m), 4);
  EXPECT_EQ(m, Map({{53, 0}, {53, 0}, {54, 0}, {54, 0}}));
  EXPECT_EQ(CardRules::CountJokers(v.data(), 0, nullptr), 0);
  EXPECT_TRUE(CardRules::AllJokers(v.data(), 5));
  // An empty range counts as all jokers, so a caller that needs at least one joker must check the
  // count as well.
  EXPECT_TRUE(CardRules::AllJokers(v.data(), 0));
  const Cards w = {53, 3};
  EXPECT_FALSE(CardRules::AllJokers(w.data(), 2));
}

// A seven means exactly seven cards of one rank: the first hand holds seven fives and seven nines,
// while eight fives give one eight and no seven. Three jokers are not enough for the last flag.
TEST(CardModel, DealCountsOfSevensEightsAndJokers) {
  struct Case {
    Cards hand;
    int sevens, eights;
    bool fourJokers;
  };
  const Case cases[] = {
      {{5, 18, 31, 44, 5, 18, 31, 9, 22, 35, 48, 9, 22, 35}, 2, 0, false},
      {{5, 18, 31, 44, 5, 18, 31, 44}, 0, 1, false},
      {{53, 54, 53, 54, 3}, 0, 0, true},
      {{53, 54, 53, 3}, 0, 0, false},
  };
  for (const Case& c : cases) {
    CardArray h = Hand(c.hand);
    EXPECT_EQ(CardRules::CountSevenOfAKind(h.data()), c.sevens);
    EXPECT_EQ(CardRules::CountEightOfAKind(h.data()), c.eights);
    EXPECT_EQ(CardRules::HasFourJokers(h.data()), c.fourJokers);
  }
}

// Every code of a byte: a card gives its suit, point and code, a joker its
// point and code, anything else no point and no suit and leaves the code alone.
TEST(CardModel, DecodingEveryByte) {
  for (int code = 0; code < 256; ++code) {
    // The starting values 9 and 77 differ from what any expected write would leave, so a field
    // that DecodeCard skips or wrongly writes shows up.
    CardInfo info{9, 77, 9};
    CardRules::DecodeCard(CardId(code), info);
    SCOPED_TRACE(code);
    if (code >= 1 && code <= 52) {
      // Code 27, for example, gives 26 / 13 + 1 = suit 3 and 26 % 13 + 1 = point 1, the ace of the
      // third suit.
      EXPECT_EQ(info.suit, (code - 1) / 13 + 1);
      EXPECT_EQ(info.point, (code - 1) % 13 + 1);
      EXPECT_EQ(info.code, code);
    } else if (code == 53 || code == 54) {
      EXPECT_EQ(info.point, code - 39);
      EXPECT_EQ(info.suit, 0);
      EXPECT_EQ(info.code, code);
    } else {
      EXPECT_EQ(info.point, 0);
      EXPECT_EQ(info.suit, 0);
      EXPECT_EQ(info.code, 77);
    }
  }
}

// The counts over hands of any codes (backs and codes past the packs too)
// agree with counting each point's weight through the whole hand.
TEST(CardModel, SevensAndEightsCountAsEveryPointsWeightThroughTheHand) {
  std::mt19937 rng(41);
  for (int n = 0; n < 3000; ++n) {
    CardArray h{};
    // Few distinct codes make sevens and eights common.
    const int spread = 1 + n % 12;
    // About a third of the slots take any byte. The others take one of the first spread ranks in a
    // random suit, so with spread 1 they are all aces and eights are almost certain.
    for (CardId& c : h) c = CardId(rng() % 3 == 0 ? rng() % 256 : 1 + 13 * (rng() % 4) + rng() % spread);
    int sevens = 0, eights = 0;
    for (int p = 1; p <= 13; ++p) {
      int held = 0;
      // Comparing weights rather than points makes a back, 55, count as a three here, and the
      // functions under test must agree.
      for (CardId c : h) held += CardRules::CardWeight(c) == CardRules::CardWeight(CardId(p));
      sevens += held == 7;
      eights += held >= 8;
    }
    SCOPED_TRACE(n);
    EXPECT_EQ(CardRules::CountSevenOfAKind(h.data()), sevens);
    EXPECT_EQ(CardRules::CountEightOfAKind(h.data()), eights);
  }
}

TEST(CardModel, ValidateCardsRefusesWhatTwoPacksCannotHold) {
  struct Case {
    Cards cards;
    CardCheck want;
  };
  Cards full;
  // Codes 1 to 27 are all different, so the extra 30 below can break only the limit of 27 cards,
  // not the limit of two copies per code.
  for (int i = 0; i < 27; ++i) full.push_back(CardId(i + 1));
  Cards tooMany = full;
  tooMany.push_back(30);
  // Zeros may follow the cards but not stand between them, and the back is refused although
  // CountCards counts it.
  const Case cases[] = {
      {{}, CardCheck::Ok},
      {{3, 3, 53, 54, 0, 0}, CardCheck::Ok},
      {full, CardCheck::Ok},
      {tooMany, CardCheck::TooMany},
      {{3, 55}, CardCheck::BadCode},
      {{3, 200}, CardCheck::BadCode},
      {{3, 0, 4}, CardCheck::Gap},
      {{3, 3, 3}, CardCheck::TooManyCopies},
      {{53, 53, 53}, CardCheck::TooManyCopies},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.cards));
    EXPECT_EQ(CardRules::ValidateCards(c.cards.data(), int(c.cards.size())), c.want);
  }
  // A negative count is refused before the null pointer matters.
  EXPECT_EQ(CardRules::ValidateCards(nullptr, -1), CardCheck::TooMany);
}

// Raw values 0 to 11 are the playable range, with Empty and FourJokers at its ends; values just
// outside and far outside both become Invalid.
TEST(CardModel, PlayTypesFromOutsideTheRangeAreInvalid) {
  const struct {
    int32_t raw;
    PlayType want;
  } cases[] = {{-1, PlayType::Invalid}, {0, PlayType::Empty},  {11, PlayType::FourJokers},
               {12, PlayType::Invalid}, {-2, PlayType::Invalid}, {1 << 30, PlayType::Invalid}};
  for (const auto& c : cases) EXPECT_EQ(PlayTypeFromWire(c.raw), c.want) << c.raw;
}

}  // namespace
