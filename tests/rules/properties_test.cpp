// Properties over random legal deals from two packs.
#include <map>

#include "tests/rules/play_gen.h"
#include "tests/rules/rules_test_util.h"

namespace {

using T = PlayType;
using playgen::Generator;
using playgen::Shoe;

const T kMeant[] = {T::Empty,   T::Single,      T::Pair,      T::Triple,       T::PairRun,
                    T::TripleRun, T::FiveTenKing, T::Bomb,     T::BombChain,    T::SevenOfAKind,
                    T::EightOfAKind, T::FourJokers};

// A legal table play: generated as some type, announced as the reading a player
// of that type would make of it (the meant type preferred).
struct TablePlay {
  Cards cards;
  T announced;
};

bool MakeTablePlay(Generator& gen, Shoe& shoe, const CardRules& rules, TablePlay& out) {
  T meant = kMeant[gen.Uniform(0, 11)];
  out.cards = gen.MakePlay(shoe, meant);
  if (out.cards.empty()) return false;
  CardArray a = playgen::ToArray(out.cards);
  out.announced = rules.ClassifyPlay(a.data(), int(out.cards.size()), meant, nullptr).type;
  return out.announced != T::Invalid;
}

bool IsSubMultiset(const Cards& part, const Cards& whole) {
  std::map<CardId, int> left;
  for (CardId c : whole) ++left[c];
  for (CardId c : part)
    if (--left[c] < 0) return false;
  return true;
}

TEST(RulesProperties, AnyPermutationClassifiesTheSame) {
  CardRules rules;
  Generator gen(20240611);
  int checked = 0;
  for (int round = 0; round < 3000; ++round) {
    Shoe shoe;
    Cards play = gen.MakePlay(shoe, kMeant[gen.Uniform(0, 11)]);
    if (play.empty()) continue;
    for (T preferred : {T::Empty, T::PairRun, T::TripleRun}) {
      CardArray a = playgen::ToArray(play);
      JokerMap firstMap{};
      PlayInfo first = rules.ClassifyPlay(a.data(), int(play.size()), preferred, &firstMap);
      for (int k = 0; k < 4; ++k) {
        Cards shuffled = play;
        std::shuffle(shuffled.begin(), shuffled.end(), gen.Rng());
        CardArray b = playgen::ToArray(shuffled);
        JokerMap map{};
        ASSERT_EQ(rules.ClassifyPlay(b.data(), int(play.size()), preferred, &map), first)
            << ::testing::PrintToString(play);
        ASSERT_EQ(map, firstMap);
        ASSERT_EQ(a, b);   // both left in the one sorted order
      }
    }
    ++checked;
  }
  EXPECT_GT(checked, 1000);
}

TEST(RulesProperties, EveryHintCanBePlayedAndComesFromTheHand) {
  CardRules rules;
  Generator gen(77);
  std::map<T, int> hintsPerTable;
  for (int round = 0; round < 4000; ++round) {
    Shoe shoe;
    TablePlay table;
    if (!MakeTablePlay(gen, shoe, rules, table)) continue;
    Cards hand = gen.Uniform(0, 1) ? gen.MakeRichHand(shoe) : gen.MakeHand(shoe, gen.Uniform(1, 27));
    CardArray handArr = playgen::ToArray(hand);
    rules.BuildHandGroups(handArr.data());

    CardArray last = playgen::ToArray(table.cards);
    HintList hints;
    bool any = rules.FindHints(last.data(), table.announced, hints);
    ASSERT_EQ(any, !hints.empty());
    for (const GroupRecord& hint : hints) {
      SCOPED_TRACE("table " + ::testing::PrintToString(table.cards) + " as " +
                   std::to_string(int(table.announced)) + ", hand " + ::testing::PrintToString(hand) +
                   ", hint " + ::testing::PrintToString(hint.cards));
      ASSERT_TRUE(IsSubMultiset(hint.cards, hand));
      ASSERT_EQ(hint.count, hint.cards.size());
      CardArray t = playgen::ToArray(table.cards), sel = CardRules::ToCardArray(hint);
      T outType = T::Empty;
      bool ok = rules.CanPlay(t.data(), sel.data(), table.announced, outType, false, nullptr);
      // The one suggestion the check refuses on purpose: a seven against a chain.
      CardArray again = CardRules::ToCardArray(hint);
      bool sevenOnChain = table.announced == T::BombChain &&
                          rules.ClassifyPlay(again.data(), hint.count, T::Empty, nullptr).type == T::SevenOfAKind;
      ASSERT_EQ(ok, !sevenOnChain);
      ++hintsPerTable[table.announced];
    }
    // The default lead is always playable by a leader.
    HintList lead;
    if (rules.ChooseLead(lead)) {
      CardArray sel = CardRules::ToCardArray(lead[0]);
      T outType = T::Empty;
      ASSERT_TRUE(rules.CanPlay(nullptr, sel.data(), T::Empty, outType, true, nullptr));
    }
  }
  // Every kind of table play met some hints.
  for (T t : {T::Single, T::Pair, T::Triple, T::PairRun, T::TripleRun, T::FiveTenKing, T::Bomb, T::BombChain,
              T::SevenOfAKind, T::EightOfAKind})
    EXPECT_GT(hintsPerTable[t], 0) << int(t);
}

// Plays whose jokers must complete a run: runs with jokers in place of cards,
// runs with one card too many or too few, and random handfuls with jokers. Also
// arrays outside the contract (holes, card backs, non-cards), where both
// searches must still agree.
Cards MakeJokerPlay(Generator& gen, int jokers) {
  Shoe shoe;
  Cards p;
  int kind = gen.Uniform(0, 9);
  if (kind < 6) {
    p = gen.MakePlay(shoe, gen.Uniform(0, 1) ? T::PairRun : T::TripleRun);
    if (p.empty()) return p;
    if (kind == 4 && p.size() > 4) p.pop_back();
    if (kind == 5) p.push_back(CardId(gen.Uniform(1, 13)));
  } else if (kind < 9) {
    p = gen.MakeHand(shoe, gen.Uniform(1, 22));
  } else {
    int n = gen.Uniform(1, 23);
    for (int i = 0; i < n; ++i) p.push_back(CardId(gen.Uniform(0, 3) == 0 ? gen.Uniform(0, 255) : gen.Uniform(1, 14)));
  }
  std::erase_if(p, [](CardId c) { return CardRules::IsJoker(c); });
  for (int j = 0; j < jokers && p.size() < size_t(kHandSize); ++j) p.push_back(gen.Uniform(0, 1) ? 53 : 54);
  std::shuffle(p.begin(), p.end(), gen.Rng());
  return p;
}

TEST(RulesProperties, SortedJokerSearchEqualsTheExhaustiveOne) {
  Generator gen(4242);
  int candidates = 0;
  // Four jokers make the exhaustive search 28561 steps, so fewer of those.
  const struct {
    int jokers, rounds;
  } plan[] = {{1, 1500}, {2, 1500}, {3, 400}, {4, 40}};
  for (const auto& step : plan) {
    for (int round = 0; round < step.rounds; ++round) {
      Cards p = MakeJokerPlay(gen, step.jokers);
      if (p.size() < 4) continue;
      CardArray a = playgen::ToArray(p);
      const int n = int(p.size());
      CardRules::SortCards(a.data(), n);
      JokerMap codes{};
      int j = CardRules::CountJokers(a.data(), n, &codes);
      T preferred = std::array<T, 3>{T::Empty, T::PairRun, T::TripleRun}[gen.Uniform(0, 2)];
      JokerCandidate fast = CardRules::ResolveJokersSorted(a.data(), n, j, codes, preferred);
      JokerCandidate plain = CardRules::ResolveJokersExhaustive(a.data(), n, j, codes, preferred);
      ASSERT_EQ(fast.info, plain.info) << ::testing::PrintToString(p) << " preferred " << int(preferred);
      ASSERT_EQ(fast.map, plain.map) << ::testing::PrintToString(p) << " preferred " << int(preferred);
      if (plain.info.type != T::Invalid) ++candidates;
    }
  }
  EXPECT_GT(candidates, 300);   // the plays really exercised the choice
}

}  // namespace
