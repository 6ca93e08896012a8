/*
 * Checks how ClassifyPlay turns a set of cards into a type, a count and a packed value of key,
 * suit and width, which decide how plays compare. One table covers plays whose reading is fixed,
 * the other covers jokers and runs each case with both search modes, which must agree. The
 * preferred type steers only readings that are ambiguous between runs; a bomb is recognised
 * whatever is preferred. ClassifyPlay sorts the array it is given, so the tests hand it copies
 * built from the case data.
 */
#include "tests/rules/rules_test_util.h"

namespace {

using T = PlayType;

struct ClassifyCase {
  Cards cards;
  T preferred;
  T type;
  // Usually the code of the last natural card after sorting: 3 and 16 give 16. Jokers alone give
  // 3, except that four give 54, and a five-ten-king with a joker gives the joker's code. A chain
  // stores a point instead of a code.
  int key;
  // Set only for a five-ten-king of one suit. A joker takes the suit of the others, so 44, 53, 52
  // give suit 4, while a mixed one gives 0.
  int suit = 0;
  // Set only for a bomb chain: the size of its largest group.
  int width = 0;
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// ClassifyCase for failures to print readable cards.
void PrintTo(const ClassifyCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.cards) << " preferred " << int(c.preferred);
}

class ClassifyTable : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifyTable, TypeCountAndValue) {
  const ClassifyCase& c = GetParam();
  CardRules rules;
  CardArray a = Arr(c.cards);
  PlayInfo got = rules.ClassifyPlay(a.data(), int(c.cards.size()), c.preferred, nullptr);
  EXPECT_EQ(got.type, c.type);
  EXPECT_EQ(got.count, c.cards.size());
  // An invalid play still reports its card count, but its value carries no meaning and is not
  // compared.
  if (c.type != T::Invalid) {
    EXPECT_EQ(got.key(), c.key);
    EXPECT_EQ(got.suit(), c.suit);
    EXPECT_EQ(got.width(), c.width);
  }
}

const Cards kSevenFives = {5, 18, 31, 44, 5, 18, 31};
const Cards kEightFives = {5, 18, 31, 44, 5, 18, 31, 44};

// Sevens and eights must be natural: six fives and a joker are a bomb of seven, and seven fives
// and a joker a bomb of eight. A chain needs at least four cards in each group, so a single five
// after four threes and four fours spoils it. Its key is the point of the widest group, and the
// highest one on a tie: six threes with five fours give key 3 and width 6, while three groups of
// four give the last point, 5.
INSTANTIATE_TEST_SUITE_P(
    Rules, ClassifyTable,
    ::testing::Values(
        ClassifyCase{{}, T::Empty, T::Empty, 0},
        ClassifyCase{{53}, T::Empty, T::Single, 3},
        ClassifyCase{{2}, T::Empty, T::Single, 2},
        ClassifyCase{{3, 16}, T::Empty, T::Pair, 16},
        ClassifyCase{{3, 4}, T::Empty, T::Invalid, 0},
        ClassifyCase{{2, 53}, T::Empty, T::Pair, 2},
        ClassifyCase{{53, 54}, T::Empty, T::Pair, 3},
        ClassifyCase{{5, 18, 31}, T::Empty, T::Triple, 31},
        ClassifyCase{{5, 5, 53}, T::Empty, T::Triple, 5},
        ClassifyCase{{5, 53, 54}, T::Empty, T::Triple, 5},
        ClassifyCase{{53, 53, 54}, T::Empty, T::Triple, 3},
        ClassifyCase{{5, 6, 53}, T::Empty, T::Invalid, 0},
        ClassifyCase{{13, 10, 5}, T::Empty, T::FiveTenKing, 13, 1},
        ClassifyCase{{44, 49, 52}, T::Empty, T::FiveTenKing, 52, 4},
        ClassifyCase{{44, 49, 13}, T::Empty, T::FiveTenKing, 13, 0},
        ClassifyCase{{44, 53, 52}, T::Empty, T::FiveTenKing, 53, 4},
        ClassifyCase{{44, 53, 13}, T::Empty, T::FiveTenKing, 53, 0},
        ClassifyCase{{5, 5, 13}, T::Empty, T::Invalid, 0},
        ClassifyCase{{53, 53, 54, 54}, T::Empty, T::FourJokers, 54},
        ClassifyCase{{3, 16, 53, 54}, T::PairRun, T::Bomb, 16},
        ClassifyCase{{3, 16, 29, 42}, T::Empty, T::Bomb, 42},
        ClassifyCase{{1, 14, 53, 54}, T::Empty, T::Bomb, 14},
        ClassifyCase{{3, 16, 4, 17}, T::Empty, T::PairRun, 17},
        ClassifyCase{{12, 25, 13, 26, 1, 14}, T::Empty, T::PairRun, 14},
        ClassifyCase{{13, 26, 1, 14, 2, 15}, T::Empty, T::Invalid, 0},
        ClassifyCase{{3, 16, 29, 4, 17, 30}, T::Empty, T::TripleRun, 30},
        ClassifyCase{{3, 16, 4, 17, 5, 18}, T::Empty, T::PairRun, 18},
        ClassifyCase{kSevenFives, T::Empty, T::SevenOfAKind, 44},
        ClassifyCase{{5, 18, 31, 44, 5, 18, 53}, T::Empty, T::Bomb, 44},
        ClassifyCase{kEightFives, T::Empty, T::EightOfAKind, 44},
        ClassifyCase{{5, 18, 31, 44, 5, 18, 31, 53}, T::Empty, T::Bomb, 44},
        ClassifyCase{{3, 16, 29, 42, 4, 17, 30, 43}, T::Empty, T::BombChain, 4, 0, 4},
        ClassifyCase{{3, 16, 29, 42, 4, 17, 30, 43, 5}, T::Empty, T::Invalid, 0},
        ClassifyCase{{3, 16, 29, 42, 3, 16, 4, 17, 30, 43, 4}, T::Empty, T::BombChain, 3, 0, 6},
        ClassifyCase{{3, 16, 29, 42, 4, 17, 30, 43, 5, 18, 31, 44}, T::Empty, T::BombChain, 5, 0, 4},
        // A run cannot wrap from the ace to the two, nor hold a two.
        ClassifyCase{{1, 14, 2, 15}, T::Empty, T::Invalid, 0}));

TEST(Classify, AnyOrderOfTheCardsGivesTheSameResultAndLeavesThemSorted) {
  CardRules rules;
  Cards v = {17, 53, 4, 16, 3, 54};
  CardArray a = Arr(v);
  PlayInfo first = rules.ClassifyPlay(a.data(), 6, T::Empty, nullptr);
  // Callers see their array reordered by weight, with the jokers last.
  EXPECT_EQ(Cards(a.begin(), a.begin() + 6), (Cards{3, 16, 4, 17, 53, 54}));
  // next_permutation stops when it wraps round to ascending order, so starting from the sorted
  // order is what visits all 720 arrangements of the six cards.
  std::sort(v.begin(), v.end());
  do {
    // A fresh copy is needed each time because the call sorts it; reusing one array would test
    // only the sorted order.
    CardArray b = Arr(v);
    ASSERT_EQ(rules.ClassifyPlay(b.data(), 6, T::Empty, nullptr), first);
  } while (std::next_permutation(v.begin(), v.end()));
}

// ---- joker resolution, with both searches ----

struct JokerCase {
  Cards cards;
  T preferred;
  T type;
  int key;
  // Pairs of joker code and the point that joker stands for in the run.
  JokerMap map;
};

void PrintTo(const JokerCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.cards) << " preferred " << int(c.preferred);
}

// Combine runs each case under both search modes, so a difference between them fails here.
class JokerTable : public ::testing::TestWithParam<std::tuple<JokerCase, JokerSearch>> {};

TEST_P(JokerTable, ReadingAndMap) {
  const JokerCase& c = std::get<0>(GetParam());
  CardRules rules;
  rules.SetJokerSearch(std::get<1>(GetParam()));
  CardArray a = Arr(c.cards);
  JokerMap map = Map({{99, 99}});   // a run reading overwrites it; anything else leaves it
  PlayInfo got = rules.ClassifyPlay(a.data(), int(c.cards.size()), c.preferred, &map);
  EXPECT_EQ(got.type, c.type);
  EXPECT_EQ(got.count, c.cards.size());
  if (c.type != T::Invalid) {
    EXPECT_EQ(got.key(), c.key);
  }
  // This also holds for invalid plays: a run search that finds nothing clears the map, while a
  // play settled without that search leaves it as it was.
  EXPECT_EQ(map, c.map);
}

const JokerMap kUntouched = Map({{99, 99}});

// A joker in a run acts as the card whose code equals its point, which is how it can become the
// key. With 3, 16, 4, 17 and two jokers, triples are tried first when nothing is preferred: the
// jokers become 3 and 4, and the last card after sorting is 17. Preferring pairs makes both jokers
// fives, with key 5, because the highest run wins. A preferred run type excludes the other one: 3,
// 16, 29, 4, 17, 53 would form triples, but is invalid when pairs are asked for.
INSTANTIATE_TEST_SUITE_P(
    Rules, JokerTable,
    ::testing::Combine(
        ::testing::Values(
            JokerCase{{3, 16, 4, 53}, T::Empty, T::PairRun, 4, Map({{53, 4}})},
            JokerCase{{12, 25, 13, 53}, T::Empty, T::PairRun, 13, Map({{53, 13}})},
            JokerCase{{13, 26, 1, 53}, T::Empty, T::PairRun, 1, Map({{53, 1}})},
            JokerCase{{3, 4, 5, 53}, T::Empty, T::Invalid, 0, JokerMap{}},
            JokerCase{{3, 16, 4, 17, 53, 54}, T::Empty, T::TripleRun, 17, Map({{53, 3}, {54, 4}})},
            JokerCase{{3, 16, 4, 17, 53, 54}, T::PairRun, T::PairRun, 5, Map({{53, 5}, {54, 5}})},
            JokerCase{{5, 18, 6, 19, 53, 54}, T::Empty, T::TripleRun, 19, Map({{53, 5}, {54, 6}})},
            JokerCase{{5, 18, 6, 19, 53, 54}, T::PairRun, T::PairRun, 7, Map({{53, 7}, {54, 7}})},
            JokerCase{{5, 18, 6, 19, 53, 54}, T::TripleRun, T::TripleRun, 19, Map({{53, 5}, {54, 6}})},
            JokerCase{{3, 16, 4, 17, 5, 53, 54, 54}, T::Empty, T::PairRun, 6, Map({{53, 5}, {54, 6}, {54, 6}})},
            JokerCase{{3, 16, 29, 4, 17, 30, 53, 54, 54},
                      T::Empty, T::TripleRun, 5, Map({{53, 5}, {54, 5}, {54, 5}})},
            // Four jokers completing a run of pairs up to the ace: the highest run wins.
            JokerCase{{12, 25, 13, 26, 53, 53, 54, 54},
                      T::Empty, T::PairRun, 1, Map({{53, 1}, {53, 1}, {54, 11}, {54, 11}})},
            // The preferred type has no reading: no combination, zeroed map.
            JokerCase{{3, 16, 29, 4, 17, 53}, T::PairRun, T::Invalid, 0, JokerMap{}},
            // Jokers that are part of a bomb are wild directly and fill no map.
            JokerCase{{3, 16, 53, 54}, T::Empty, T::Bomb, 16, kUntouched},
            JokerCase{{5, 53}, T::Empty, T::Pair, 5, kUntouched}),
        ::testing::Values(JokerSearch::Sorted, JokerSearch::Exhaustive)));

TEST(Classify, MoreJokersThanTwoPacksHoldGiveNoRun) {
  // Five jokers: the search places four, the fifth leaves a hole and no run forms.
  CardRules rules;
  // Both modes have to give up in the same way, with an invalid type and a cleared map rather than
  // a half-filled one.
  for (JokerSearch s : {JokerSearch::Sorted, JokerSearch::Exhaustive}) {
    rules.SetJokerSearch(s);
    CardArray a = Arr({3, 16, 4, 17, 53, 53, 53, 54, 54, 54});
    JokerMap map{};
    PlayInfo got = rules.ClassifyPlay(a.data(), 10, T::Empty, &map);
    EXPECT_EQ(got.type, T::Invalid);
    EXPECT_EQ(map, JokerMap{});
  }
  // A count beyond the array is cut to the array.
  CardArray a = Arr({3, 16});
  // Only the two cards count; the empty slots behind them do not change the reading.
  EXPECT_EQ(rules.ClassifyPlay(a.data(), 500, T::Empty, nullptr).type, T::Pair);
}

}  // namespace
