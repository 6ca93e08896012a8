/*
 * Checks which play beats which, first on ready-made PlayInfo values and then through CanPlay on
 * real cards. Beats ranks the type first and looks at count, suit, width or key only between plays
 * of the same type. CanPlay reads the table's cards as their announced type, reads the selection,
 * and reports the selection's type and joker map only when the play is allowed. The order from
 * weakest to strongest is simple plays, five-ten-king, bomb, seven, chain, eight, four jokers.
 */
#include <string>

#include "tests/rules/rules_test_util.h"

namespace {

using T = PlayType;

// Builds a play directly, without classifying cards, so a case can hold values such as an unknown
// type. Suit matters only for a five-ten-king and width only for a chain.
PlayInfo P(T type, uint32_t count, CardId key, uint8_t suit = 0, uint8_t width = 0) {
  return PlayInfo{type, count, PlayInfo::PackValue(key, suit, width)};
}

TEST(Beats, EveryTypeAgainstEveryOther) {
  // One ordinary play of each type; row = the table's play, column = the play
  // made on it, '1' where the play beats the table.
  const PlayInfo plays[] = {
      P(T::Invalid, 2, 4), P(T::Empty, 0, 0),       P(T::Single, 1, 5),     P(T::Pair, 2, 5),
      P(T::Triple, 3, 5),  P(T::PairRun, 4, 5),     P(T::TripleRun, 6, 5),  P(T::FiveTenKing, 3, 13, 2),
      P(T::Bomb, 4, 5),    P(T::BombChain, 8, 5, 0, 4), P(T::SevenOfAKind, 7, 5), P(T::EightOfAKind, 8, 5),
      P(T::FourJokers, 4, 54),
  };
  // The diagonal is all zeros because an equal play never beats the table. The five simple types
  // do not beat each other either. A chain beats a seven although its column comes first, which is
  // why the row of the seven reads 1, 0, 1, 1 from the chain onwards. An invalid table yields only
  // to four jokers, while an empty one accepts any real combination.
  const char* const beats[] = {
      // I E S P T R R F B C 7 8 J   (play)
      "0000000000001",   // Invalid
      "0011111111111",   // Empty
      "0000000111111",   // Single
      "0000000111111",   // Pair
      "0000000111111",   // Triple
      "0000000111111",   // PairRun
      "0000000111111",   // TripleRun
      "0000000011111",   // FiveTenKing
      "0000000001111",   // Bomb
      "0000000000011",   // BombChain
      "0000000001011",   // SevenOfAKind
      "0000000000001",   // EightOfAKind
      "0000000000000",   // FourJokers
  };
  for (int t = 0; t < 13; ++t)
    for (int p = 0; p < 13; ++p)
      EXPECT_EQ(CardRules::Beats(plays[t], plays[p]), beats[t][p] == '1')
          << "table " << plays[t] << " play " << plays[p];
}

// Keys are compared by weight, not by code: 1 and 14 are both aces and tie, and a two (116) beats
// an ace (114) despite its code.
TEST(Beats, WithinOneClass) {
  struct Case {
    PlayInfo table, play;
    bool beats;
    const char* what;
  };
  // Ties are broken in a fixed order. Bombs compare card count first and rank second, so five
  // threes beat four twos. Chains compare count, then width, then key: with twelve cards each,
  // width 8 with key 3 beats width 4 with key 11. For a five-ten-king only the suit decides, and
  // mixed, stored as 0, ranks lowest, so two mixed ones never beat each other. Runs must also have
  // equal length before their keys are compared.
  const Case cases[] = {
      {P(T::Single, 1, 1), P(T::Single, 1, 2), true, "a two beats an ace"},
      {P(T::Single, 1, 14), P(T::Single, 1, 1), false, "equal weights never beat"},
      {P(T::Single, 1, 3), P(T::Single, 1, 3), false, "a lone joker (key 3) does not beat a three"},
      {P(T::Single, 1, 4), P(T::Single, 1, 3), false, "a lone joker loses to a four"},
      {P(T::Single, 1, 3), P(T::Pair, 2, 4), false, "simple types never beat each other"},
      {P(T::PairRun, 4, 4), P(T::PairRun, 6, 5), false, "runs must have the same length"},
      {P(T::PairRun, 4, 4), P(T::PairRun, 4, 5), true, "same length, higher key"},
      {P(T::TripleRun, 27, 1), P(T::FiveTenKing, 3, 13, 0), true, "any five-ten-king beats a simple play"},
      {P(T::FiveTenKing, 3, 39, 3), P(T::FiveTenKing, 3, 52, 4), true, "spades over hearts"},
      {P(T::FiveTenKing, 3, 39, 3), P(T::FiveTenKing, 3, 39, 3), false, "equal suits"},
      {P(T::FiveTenKing, 3, 13, 0), P(T::FiveTenKing, 3, 13, 0), false, "mixed beats no five-ten-king"},
      {P(T::FiveTenKing, 3, 13, 1), P(T::FiveTenKing, 3, 52, 0), false, "mixed below one suit"},
      {P(T::FiveTenKing, 3, 13, 0), P(T::FiveTenKing, 3, 13, 1), true, "one suit over mixed"},
      {P(T::Bomb, 4, 2), P(T::Bomb, 5, 3), true, "five threes beat four twos"},
      {P(T::Bomb, 4, 1), P(T::Bomb, 4, 2), true, "four twos beat four aces"},
      {P(T::Bomb, 5, 2), P(T::Bomb, 4, 2), false, "fewer cards lose"},
      {P(T::Bomb, 12, 1), P(T::SevenOfAKind, 7, 3), true, "seven threes beat a bomb of twelve"},
      {P(T::SevenOfAKind, 7, 3), P(T::Bomb, 7, 44), false, "a seven-card bomb with a joker loses to a seven"},
      {P(T::SevenOfAKind, 7, 1), P(T::BombChain, 8, 4, 0, 4), true, "a chain beats a seven of aces"},
      {P(T::SevenOfAKind, 7, 4), P(T::SevenOfAKind, 7, 5), true, "higher seven"},
      {P(T::BombChain, 27, 1, 0, 8), P(T::EightOfAKind, 8, 3), true, "eight threes beat any chain"},
      {P(T::BombChain, 11, 13, 0, 6), P(T::BombChain, 12, 3, 0, 4), true, "twelve cards beat eleven"},
      {P(T::BombChain, 12, 11, 0, 4), P(T::BombChain, 12, 3, 0, 8), true, "same count, wider"},
      {P(T::BombChain, 12, 3, 0, 8), P(T::BombChain, 12, 11, 0, 4), false, "same count, narrower"},
      {P(T::BombChain, 8, 4, 0, 4), P(T::BombChain, 8, 5, 0, 4), true, "same width, higher key"},
      {P(T::BombChain, 8, 4, 0, 4), P(T::BombChain, 8, 17, 0, 4), false, "same width, equal key"},
      {P(T::EightOfAKind, 8, 4), P(T::EightOfAKind, 8, 5), true, "higher eight"},
      {P(T::Invalid, 3, 3), P(T::FourJokers, 4, 54), true, "four jokers beat even an invalid play"},
      {P(T(12), 1, 3), P(T::Single, 1, 5), false, "an unknown table type is no combination"},
      {P(T(99), 1, 3), P(T::FourJokers, 4, 54), true, "four jokers beat an unknown table type"},
      {P(T::Empty, 0, 0), P(T(12), 1, 5), false, "an unknown play type beats nothing"},
  };
  for (const Case& c : cases) EXPECT_EQ(CardRules::Beats(c.table, c.play), c.beats) << c.what;
}

// With the leading flag set there is no table to read, so a null table is accepted and any valid
// combination passes. An empty selection is refused.
TEST(CanPlay, LeadingNeedsAnyCombination) {
  CardRules rules;
  struct Case {
    Cards selection;
    bool ok;
    T type;
  } const cases[] = {
      {{3, 4}, false, T::Empty},
      {{}, false, T::Empty},
      {{53, 53, 54, 54}, true, T::FourJokers},
      {{5, 18}, true, T::Pair},
  };
  for (const Case& c : cases) {
    CardArray sel = Arr(c.selection);
    // Starting from Single, which no case expects, shows that CanPlay writes the type even when it
    // refuses, resetting it to Empty.
    T out = T::Single;
    EXPECT_EQ(rules.CanPlay(nullptr, sel.data(), T::Empty, out, true, nullptr), c.ok);
    EXPECT_EQ(out, c.type);
  }
}

TEST(CanPlay, TablePlayIsReadAsTheAnnouncedType) {
  // 3, 16, 4, 17 with both jokers, played as a run of pairs three to five. Read
  // without the announced type it would be a run of triples (key a four), and an
  // equal run of natural pairs would beat it.
  CardRules rules;
  const Cards last = {17, 3, 53, 16, 54, 4};
  CardArray table = Arr(last);
  // As pairs the jokers become two fives, so the table holds 3, 3, 4, 4, 5, 5 with key 5 and a
  // count of 6.
  EXPECT_EQ(rules.ReadTablePlay(table.data(), T::PairRun), P(T::PairRun, 6, 5));

  struct Case {
    Cards selection;
    bool ok;
    T type;
    JokerMap map;
  } const cases[] = {
      {{3, 16, 4, 17, 5, 18}, false, T::Empty, JokerMap{}},        // equal run
      {{4, 17, 5, 18, 6, 19}, true, T::PairRun, JokerMap{}},       // higher run
      {{4, 17, 5, 18, 53, 54}, true, T::PairRun, Map({{53, 6}, {54, 6}})},   // jokers read as pairs
      {{4, 17, 5, 18, 6, 19, 7, 20}, false, T::Empty, JokerMap{}}, // longer run
      {{3, 16, 29, 42}, true, T::Bomb, JokerMap{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.selection));
    // Both arrays are rebuilt for each case, because reading a play can reorder them.
    CardArray t = Arr(last), sel = Arr(c.selection);
    T out = T::Single;
    JokerMap map{};
    EXPECT_EQ(rules.CanPlay(t.data(), sel.data(), T::PairRun, out, false, &map), c.ok);
    EXPECT_EQ(out, c.type);
    // A refused play leaves the map cleared, so no joker assignment remains from a reading that
    // was not accepted.
    EXPECT_EQ(map, c.map);
  }
}

// A type outside the known range makes the table no combination, so even a bomb, which would beat
// a lone three, is refused. Four jokers still pass, since they beat any other table play, valid or
// not.
TEST(CanPlay, UnknownTableTypeAcceptsOnlyFourJokers) {
  CardRules rules;
  // The values lie just above the range, below it and far beyond it.
  for (int32_t raw : {12, -5, 1000}) {
    CardArray t = Arr({3}), bomb = Arr({5, 18, 31, 44}), jokers = Arr({53, 53, 54, 54});
    T out = T::Single;
    EXPECT_FALSE(rules.CanPlay(t.data(), bomb.data(), T(raw), out, false, nullptr)) << raw;
    // The refusal overwrites the Single set above, and the next call then has to replace Empty
    // with the accepted type.
    EXPECT_EQ(out, T::Empty);
    // The table is set up again so that the second call does not depend on what the first did to
    // the array.
    t = Arr({3});
    EXPECT_TRUE(rules.CanPlay(t.data(), jokers.data(), T(raw), out, false, nullptr)) << raw;
    EXPECT_EQ(out, T::FourJokers);
  }
}

}  // namespace
