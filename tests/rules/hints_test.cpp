/*
 * Checks which plays the rules suggest for a hand against the play on the table, and in what
 * order. A rules object is first given a hand to group, and the searches then read those groups,
 * so grouping has to come before any search. A table of cases pins full answers card by card, and
 * smaller tests call single finders, the joker ordering and the chain measurement directly. Two
 * tests over seeded deals guard the rest: one compares a hash of all answers with a pinned value,
 * the other checks that reused lists and rules objects carry nothing over from earlier searches.
 */
#include "tests/rules/hint_signature.h"
#include "tests/rules/rules_test_util.h"

namespace {

using T = PlayType;

// One search and its full answer. An empty hints list also means that FindHints must return false.
struct HintCase {
  const char* what;
  Cards hand;
  Cards last;
  // Passed to FindHints as it stands, without classifying the cards first, so a case may pair a
  // type with cards that do not fit it, such as a pair run on two cards or the unknown type 12.
  T tableType;
  std::vector<Cards> hints;   // in the order offered
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case's text instead of
// its raw bytes.
void PrintTo(const HintCase& c, std::ostream* os) { *os << c.what; }

class HintTable : public ::testing::TestWithParam<HintCase> {};

TEST_P(HintTable, SuggestionsInOrder) {
  const HintCase& c = GetParam();
  CardRules rules;
  CardArray hand = Hand(c.hand), last = Arr(c.last);
  // FindHints gets no hand, only the table play, so the hand has to be grouped in the rules object
  // beforehand.
  rules.BuildHandGroups(hand.data());
  // Starts with a dummy record, so the cases that expect no hints also fail if the search leaves
  // old content in the list.
  HintList out = {GroupRecord{}};
  EXPECT_EQ(rules.FindHints(last.data(), c.tableType, out), !c.hints.empty());
  // Compares order as well as content, both of the hints and of the cards inside one hint.
  EXPECT_EQ(CardLists(out), c.hints);
  for (const GroupRecord& r : out) EXPECT_EQ(r.count, r.cards.size());
}

// Codes 13 apart are the same point in the next suit: 6, 19, 32 and 45 are the four sixes.
const Cards kSixes = {6, 19, 32, 45};
const Cards kFourJokers = {53, 53, 54, 54};

// Repeated card sets are expected where two readings give them. With fives, two jokers and a table
// run of threes and fours, the joker pair goes below and above the fives as a run, and the same
// four cards return later as a bomb. Length is taken from the table play with its jokers: threes,
// fours and two jokers are six cards, so only windows of three pairs answer, and from the hand's
// threes to sixes just four-five-six is high enough.
INSTANTIATE_TEST_SUITE_P(
    Rules, HintTable,
    ::testing::Values(
        HintCase{"single: points held once, then twice; no joker single",
                 {4, 6, 19, 7, 53}, {5}, T::Single, {{7}, {6}}},
        HintCase{"single: singles, then exactly one five-ten-king",
                 {5, 10, 13, 18, 23}, {3}, T::Single, {{13}, {5}, {10}, {13, 10, 5}}},
        HintCase{"single: joker bombs and the four jokers come last",
                 {4, 53, 53, 54, 54}, {3}, T::Single, {{4}, {4, 53, 53, 54, 54}, kFourJokers}},
        HintCase{"pair: natural pairs before a card with a joker",
                 {5, 18, 9, 53}, {4, 17}, T::Pair, {{5, 18}, {9, 53}}},
        HintCase{"triple: fewer jokers first, then a bomb with both jokers",
                 {5, 18, 9, 53, 54}, {3, 16, 29}, T::Triple, {{5, 18, 53}, {9, 53, 54}, {5, 18, 53, 54}}},
        HintCase{"bomb: higher four-card bombs, then larger ones",
                 {7, 20, 33, 46, 3, 16, 29, 42, 3, 9, 22, 35, 48}, kSixes, T::Bomb,
                 {{7, 20, 33, 46}, {9, 22, 35, 48}, {3, 16, 29, 42, 3}}},
        HintCase{"bomb: three sevens with a joker beat four sixes",
                 {7, 20, 33, 53}, kSixes, T::Bomb, {{7, 20, 33, 53}}},
        HintCase{"bomb: nothing against five cards",
                 {7, 20, 33, 53}, {6, 19, 32, 45, 6}, T::Bomb, {}},
        HintCase{"bomb: bombs with all jokers, sevens, eights and four jokers",
                 {5, 18, 31, 44, 5, 18, 31, 9, 22, 35, 48, 9, 22, 35, 48, 53, 53, 54, 54},
                 {2, 15, 28, 41, 2, 15}, T::Bomb,
                 {{5, 18, 31, 44, 5, 18, 31, 53, 53, 54, 54}, {9, 22, 35, 48, 9, 22, 35, 48, 53, 53, 54, 54},
                  {5, 18, 31, 44, 5, 18, 31}, {9, 22, 35, 48, 9, 22, 35, 48}, kFourJokers}},
        HintCase{"five-ten-king: only a higher suit",
                 {44, 49, 52, 5, 10, 13}, {31, 36, 39}, T::FiveTenKing, {{52, 49, 44}}},
        HintCase{"five-ten-king: against a mixed one, every one-suit candidate, naturals first",
                 {5, 10, 13, 18, 53}, {31, 36, 13}, T::FiveTenKing,
                 {{13, 10, 5}, {13, 10, 53}, {13, 53, 5}, {53, 10, 5}}},
        HintCase{"seven: higher sevens, all eights",
                 {3, 16, 29, 42, 3, 16, 29, 9, 22, 35, 48, 9, 22, 35, 4, 17, 30, 43, 4, 17, 30, 43},
                 {5, 18, 31, 44, 5, 18, 31}, T::SevenOfAKind,
                 {{9, 22, 35, 48, 9, 22, 35}, {4, 17, 30, 43, 4, 17, 30, 43}}},
        HintCase{"eight: higher eights only",
                 {3, 16, 29, 42, 3, 16, 29, 42, 9, 22, 35, 48, 9, 22, 35, 48},
                 {5, 18, 31, 44, 5, 18, 31, 44}, T::EightOfAKind, {{9, 22, 35, 48, 9, 22, 35, 48}}},
        HintCase{"empty table: no hints", {3, 4, 5}, {}, T::Empty, {}},
        HintCase{"four jokers on the table: no hints", kFourJokers, kFourJokers, T::FourJokers, {}},
        HintCase{"unknown table type: no hints", {3, 4, 5}, {3}, T(12), {}},
        // Runs of pairs and triples.
        HintCase{"pair run: windows of the hand's pairs",
                 {5, 18, 6, 19, 7, 20}, {3, 16, 4, 17}, T::PairRun, {{5, 18, 6, 19}, {6, 19, 7, 20}}},
        HintCase{"pair run: a joker completes a pair",
                 {5, 18, 6, 53}, {3, 16, 4, 17}, T::PairRun, {{5, 18, 6, 53}}},
        HintCase{"pair run: two jokers as a whole pair; twos never in runs",
                 {5, 18, 7, 20, 2, 15, 53, 54}, {3, 16, 4, 17}, T::PairRun,
                 {{53, 54, 5, 18}, {5, 18, 53, 54}, {53, 54, 7, 20}, {7, 20, 53, 54},
                  {5, 18, 53, 54}, {7, 20, 53, 54}, {2, 15, 53, 54}}},
        HintCase{"pair run: king to ace above queen to king",
                 {13, 26, 1, 14}, {12, 25, 13, 26}, T::PairRun, {{13, 26, 1, 14}}},
        HintCase{"pair run: fewer jokers first",
                 {5, 53, 6, 19, 8, 21, 9, 22}, {3, 16, 4, 17}, T::PairRun,
                 {{8, 21, 9, 22}, {5, 53, 6, 19}}},
        HintCase{"triple run: a joker completes a triple",
                 {5, 18, 31, 6, 19, 53}, {3, 16, 29, 4, 17, 30}, T::TripleRun,
                 {{5, 18, 31, 6, 19, 53}, {5, 18, 31, 53}}},
        HintCase{"pair run made with jokers: measured as the run of pairs that was played",
                 {3, 16, 4, 17, 5, 18, 6, 19}, {3, 16, 4, 17, 53, 54}, T::PairRun, {{4, 17, 5, 18, 6, 19}}},
        HintCase{"pair run announced on two cards: no run window",
                 {5, 18, 6, 19, 7, 20}, {3, 16}, T::PairRun, {}},
        // Chains of bombs.
        HintCase{"chain: every chain of the hand that beats the table",
                 {5, 18, 31, 44, 6, 19, 32, 45, 7, 20, 33, 46}, {3, 16, 29, 42, 4, 17, 30, 43}, T::BombChain,
                 {{5, 18, 31, 44, 6, 19, 32, 45, 7, 20, 33, 46}, {5, 18, 31, 44, 6, 19, 32, 45},
                  {6, 19, 32, 45, 7, 20, 33, 46}}},
        HintCase{"chain: king to ace above queen to king",
                 {13, 26, 39, 52, 1, 14, 27, 40}, {12, 25, 38, 51, 13, 26, 39, 52}, T::BombChain,
                 {{13, 26, 39, 52, 1, 14, 27, 40}}},
        HintCase{"chain: queen to king below king to ace",
                 {12, 25, 38, 51, 13, 26, 39, 52}, {13, 26, 39, 52, 1, 14, 27, 40}, T::BombChain, {}},
        HintCase{"chain: sevens are offered against a chain, eights too",
                 {9, 22, 35, 48, 9, 22, 35, 11, 24, 37, 50, 11, 24, 37, 50},
                 {3, 16, 29, 42, 4, 17, 30, 43}, T::BombChain,
                 {{9, 22, 35, 48, 9, 22, 35}, {11, 24, 37, 50, 11, 24, 37, 50}}}));

// The threes are held three times, the seven and the nine once, with one joker of each kind. Each
// expected list holds only the latest call's results, so a finder replaces the list and does not
// append to it.
TEST(Hints, FinderCandidatesAndJokerOrder) {
  CardRules rules;
  CardArray hand = Hand({3, 16, 29, 7, 53, 9, 54});
  rules.BuildHandGroups(hand.data());
  HintList out;
  rules.FindTriples(0, out);   // lists 2.., then a pair + joker 1, then a card + jokers 1 and 2
  EXPECT_EQ(CardLists(out), (std::vector<Cards>{{3, 16, 29}, {7, 53, 54}, {9, 53, 54}}));
  // A pair needs only one joker, and 53 is the one used. The threes give their first two cards and
  // need none.
  rules.FindPairs(0, out);
  EXPECT_EQ(CardLists(out), (std::vector<Cards>{{3, 16}, {7, 53}, {9, 53}}));
  rules.FindJokerBombs(0, 5, out);   // sizes 3+2 (threes) and 1+2 (too small)
  EXPECT_EQ(CardLists(out), (std::vector<Cards>{{3, 16, 29, 53, 54}}));
  // The first argument is the point to beat at equal size. The threes with two jokers make exactly
  // five cards but rank below four, so nothing is left.
  rules.FindJokerBombs(CardId(4), 5, out);   // the same size needs a higher point
  EXPECT_TRUE(out.empty());
  rules.FindJokerBombs(CardId(4), 4, out);   // a larger bomb beats any point
  EXPECT_EQ(CardLists(out), (std::vector<Cards>{{3, 16, 29, 53, 54}}));
  // A size of 3 gives nothing, although the same five-card bomb was found for size 4.
  rules.FindJokerBombs(0, 3, out);
  EXPECT_TRUE(out.empty());

  HintList list = {GroupRecord{1, 0, 2, 0, {53, 54}}, GroupRecord{2, 0, 1, 0, {3}}, GroupRecord{3, 0, 2, 0, {4, 53}},
                   GroupRecord{4, 0, 1, 0, {5}}};
  // Records with equally many jokers keep their order: 2 and 4 have none and stay in that
  // sequence, then 3 with one joker, then 1 with two.
  CardRules::OrderByJokers(list);
  std::vector<int> keys;
  for (const GroupRecord& r : list) keys.push_back(r.key);
  EXPECT_EQ(keys, (std::vector<int>{2, 4, 3, 1}));
}

TEST(Hints, MeasureBombChainOfTheTable) {
  CardRules rules;
  struct Case {
    Cards last;
    // The width is the size of the largest bomb and top is its point, the higher ranked one on a
    // tie. Six threes with five fours give 6 and 3, four of each give 4 and 4, and queen to ace
    // gives 1 because the ace ranks above the king.
    int bombs, width, top;
  } const cases[] = {
      {{3, 16, 29, 42, 4, 17, 30, 43}, 2, 4, 4},
      {{3, 16, 29, 42, 3, 16, 4, 17, 30, 43, 4}, 2, 6, 3},
      {{12, 25, 38, 51, 13, 26, 39, 52, 1, 14, 27, 40}, 3, 4, 1},
      {{3, 16, 29, 42, 4, 17, 30}, 0, 0, 0},                 // seven cards
      {{3, 16, 29, 42, 4, 17, 30, 53}, 0, 0, 0},             // jokers: no chain
      {{3, 16, 4, 17, 5, 18, 6, 19}, 0, 0, 0},               // a run of pairs
  };
  for (const Case& c : cases) {
    CardArray last = Arr(c.last);
    // No case expects these start values, so an output left unwritten fails the test, also where
    // the answer is no chain.
    int bombs = -1, width = -1;
    uint8_t top = 99;
    rules.MeasureBombChain(last.data(), bombs, width, top);
    EXPECT_EQ(bombs, c.bombs) << ::testing::PrintToString(c.last);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(top, c.top);
  }
  int bombs = -1, width = -1;
  uint8_t top = 99;
  rules.MeasureBombChain(nullptr, bombs, width, top);   // no play on the table
  EXPECT_EQ(bombs + width + top, 0);
}

TEST(Hints, RunFindersRefuseWindowsShorterThanTwoGroups) {
  CardRules rules;
  // Three fives, three sixes and two jokers could form runs, so an empty answer below comes from
  // the count and not from a poor hand.
  CardArray hand = Hand({5, 18, 31, 6, 19, 32, 53, 54});
  rules.BuildHandGroups(hand.data());
  HintList out = {GroupRecord{}};
  for (int count : {-4, 0, 1, 2, 3}) {
    rules.FindPairRuns(0, count, out);
    EXPECT_TRUE(out.empty()) << count;
    // Turns the counts into -9, -1, 1, 3 and 5, all short of the six cards that two triples need.
    rules.FindTripleRuns(0, count * 2 - 1, out);
    EXPECT_TRUE(out.empty()) << count;
  }
  // Six cards is the shortest triple run; this shows that the finder does not simply refuse
  // everything.
  rules.FindTripleRuns(0, 6, out);
  EXPECT_FALSE(out.empty());
}

// Every hint and lead over thousands of seeded deals against the value they
// gave when they were pinned: a hint lost, added or moved, or a card of one
// changed, moves it. A change meant to alter the answers pins the new value.
TEST(Hints, AnswersOverSeededDealsStayTheSame) {
  // The hash also covers how the table plays classify, and the deals depend on the generator and
  // the standard library's distributions. A change in any of these can move the value while the
  // hint search stays the same.
  EXPECT_EQ(playgen::BehaviourSignature(), 0x15dcae730a89d81eull);
}

// A list that held the hints of other hands and tables, and a rules object
// that searched before, give the same hints as a new list on new rules: the
// card buffers of earlier hints are reused, never their cards.
TEST(Hints, AReusedListAnswersAsANewOne) {
  static const PlayType kMeant[] = {T::Single, T::Pair, T::Triple, T::PairRun, T::TripleRun, T::FiveTenKing,
                                    T::Bomb, T::BombChain, T::SevenOfAKind, T::EightOfAKind, T::FourJokers};
  CardRules rules;
  HintList reused;
  playgen::Generator gen(7);
  for (int deal = 0; deal < 600; ++deal) {
    playgen::Shoe shoe;
    // Eleven types against alternating hand kinds: as 11 is odd, a type meets both rich and plain
    // hands over the deals.
    const PlayType meant = kMeant[deal % 11];
    playgen::Cards table = gen.MakePlay(shoe, meant);
    playgen::Cards hand = deal % 2 ? gen.MakeRichHand(shoe) : gen.MakeHand(shoe, 1 + deal % 27);
    CardArray t = playgen::ToArray(table), hd = playgen::ToArray(hand);
    const PlayInfo read = rules.ClassifyPlay(t.data(), int(table.size()), meant, nullptr);
    // Copied after ClassifyPlay, which leaves the cards sorted, so both searches start from the
    // same array and neither sees what the other may do to it.
    CardArray t2 = t;
    CardRules fresh;
    fresh.BuildHandGroups(hd.data());
    HintList expected;
    const bool any = fresh.FindHints(t2.data(), read.type, expected);
    rules.BuildHandGroups(hd.data());
    SCOPED_TRACE(testing::Message() << "deal " << deal);
    // The test does not clear the list between deals, so the search has to replace whatever the
    // previous deal left in it.
    EXPECT_EQ(rules.FindHints(t.data(), read.type, reused), any);
    EXPECT_EQ(reused, expected);
    // Now and then the list also holds what a lead or a single finder left.
    if (deal % 5 == 0) rules.ChooseLead(reused);
    // Nothing is checked after these calls; they only change what the next deal's search finds in
    // the list. On deals divisible by 35 both run, the lead first.
    if (deal % 7 == 0) rules.FindSingles(0, reused);
  }
}

}  // namespace
