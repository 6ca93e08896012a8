// Combination tests and the classifier.
#include <algorithm>

#include "game/rules/card_rules.h"
#include "game/rules/rules_internal.h"

using rules_detail::ClampCount;
using rules_detail::kWeight;

namespace {

// Decides which combination a set of cards forms and which card is its key. ClassifyPlay sorts the
// cards, then picks the tests by their number and lets the first match win, so the order of the
// tests is part of the rules. Cards with jokers that no direct test accepts go to the joker
// search, which tries to complete a run. Pair runs, triple runs and bomb chains share RunRule, and
// all tests compare weights, so suits matter only for a five-ten-king.
struct RunGroup {
  CardId key;   // the first entry of the group in array order
  int size;
};

// The run rule: points three .. king, ace, each collected by weight; a point whose
// number of entries fits (exactly `exact`, or 4 and more when exact is 0) is a
// group. Every entry must belong to a group and the first maxGroups groups must be
// of consecutive points. Groups come out in ascending point order.
bool RunRule(const CardId* cards, int n, int exact, int maxGroups, RunGroup* groups, int& groupCount) {
  int held[12] = {};
  CardId first[12] = {};
  for (int i = 0; i < n; ++i) {
    int r = rules_detail::RunIndex(cards[i]);
    if (r < 0) return false;   // never collected: the sizes cannot add up to n
    if (held[r]++ == 0) first[r] = cards[i];
  }
  groupCount = 0;
  int covered = 0;
  for (int r = 0; r < 12; ++r) {
    bool fits = exact ? held[r] == exact : held[r] >= 4;
    if (!fits) continue;
    groups[groupCount++] = {first[r], held[r]};
    covered += held[r];
  }
  // A point with the wrong number of entries is skipped above and shows up here: 3 3 4 4 5 with
  // exact 2 covers four of five cards and fails.
  if (covered != n || groupCount == 0) return false;
  int k = std::min(groupCount, maxGroups);
  // Groups are distinct and ascending, so comparing the two ends is enough to exclude a hole: 3,
  // 4, 5 gives 105 = 103 + 2, while 3, 4, 6 gives 106. The callers' limits on n keep groupCount
  // within maxGroups (24 / 2 = 12, 27 / 3 = 9, 27 / 4 = 6), so every group is judged.
  return kWeight[groups[k - 1].key] == kWeight[groups[0].key] + k - 1;
}

bool AllSameWeight(const CardId* cards, int n) {
  for (int i = 1; i < n; ++i)
    if (kWeight[cards[i]] != kWeight[cards[0]]) return false;
  return true;
}

}  // namespace

bool CardRules::SameWeightWithJokers(uint8_t& key, const CardId* cards, int n) {
  key = 0;
  if (n < 1 || n > kHandSize) return false;
  // Jokers outweigh all other cards and so stand last in sorted order; stepping back over them
  // finds the natural card that sets the weight. Jokers alone give no key and are refused.
  int last = n - 1;
  while (last >= 0 && IsJoker(cards[last])) --last;
  if (last < 0 || cards[last] == 0) return false;
  int w = kWeight[cards[last]];
  for (int i = 0; i < n; ++i)
    if (!IsJoker(cards[i]) && kWeight[cards[i]] != w) return false;
  key = cards[last];
  return true;
}

bool CardRules::IsBomb(uint8_t& key, const CardId* cards, int n) {
  key = 0;
  // Twelve is eight natural cards plus four jokers. With n out of range the helper is not called
  // and key stays 0.
  return n >= 4 && n <= 12 && SameWeightWithJokers(key, cards, n);
}

bool CardRules::IsFiveTenKing(uint8_t& suit, const CardId* cards, int n) {
  suit = 0;
  if (n != 3) return false;
  bool seen5 = false, seen10 = false, seen13 = false;
  int jokers = 0;
  for (int i = 0; i < 3; ++i) {
    if (IsJoker(cards[i])) {
      ++jokers;
      continue;
    }
    CardInfo info;
    DecodeCard(cards[i], info);
    bool* seen = info.point == 5 ? &seen5 : info.point == 10 ? &seen10 : info.point == 13 ? &seen13 : nullptr;
    // A repeated point is refused like a foreign one, so 5 5 K fails. A single joker may fill the
    // missing place, as in 5 10 joker.
    if (!seen || *seen) return false;
    *seen = true;
  }
  if (jokers > 1) return false;
  uint8_t common = 0;
  for (int i = 0; i < 3; ++i) {
    CardInfo info;
    DecodeCard(cards[i], info);
    if (info.suit == 0) continue;
    if (common == 0) {
      common = info.suit;
    } else if (info.suit != common) {
      // Leaving the loop here matters: with suits 1, 2, 2 a further pass would see common at 0 and
      // take the last card's suit for a common one.
      common = 0;
      break;
    }
  }
  suit = common;
  return true;
}

// Jokers are not wild here, since their weights match no point: six kings and a joker fail this
// test and count as a bomb of seven.
bool CardRules::IsSevenOfAKind(const CardId* cards, int n) { return n == 7 && AllSameWeight(cards, 7); }

bool CardRules::IsEightOfAKind(const CardId* cards, int n) { return n == 8 && AllSameWeight(cards, 8); }

bool CardRules::IsPairRun(const CardId* cards, int n) {
  RunGroup groups[12];
  int count = 0;
  return n % 2 == 0 && n >= 4 && n <= 24 && RunRule(cards, n, 2, 12, groups, count);
}

bool CardRules::IsTripleRun(const CardId* cards, int n) {
  RunGroup groups[12];
  int count = 0;
  return n % 3 == 0 && n >= 6 && n <= 27 && RunRule(cards, n, 3, 9, groups, count);
}

bool CardRules::IsBombChain(uint8_t& key, uint8_t& width, const CardId* cards, int n) {
  key = 0;
  width = 0;
  RunGroup groups[12];
  int count = 0;
  if (n < 8 || n > 27 || !RunRule(cards, n, 0, 6, groups, count)) return false;
  int best = 0;
  for (int g = 0; g < count; ++g) {
    // The widest bomb gives the key, and among equal widths the higher point: four threes, five
    // fours and five fives give a five as key and width 5.
    if (groups[g].size > groups[best].size ||
        (groups[g].size == groups[best].size && kWeight[groups[g].key] > kWeight[groups[best].key]))
      best = g;
  }
  key = groups[best].key;
  width = uint8_t(groups[best].size);
  return true;
}

PlayInfo CardRules::ClassifyPlay(CardId* cards, int n, PlayType preferred, JokerMap* map) const {
  n = ClampCount(n);
  SortCards(cards, n);
  const int c = CountCards(cards, n);
  PlayInfo r{PlayType::Empty, uint32_t(c), 0};
  if (c == 0) return r;
  // This is the highest card only if no empty slot lies among the cards, because sorting leaves
  // zeros where they are. The return above keeps the index from becoming -1.
  CardId key = cards[c - 1];
  uint8_t k = 0;
  auto make = [&](PlayType t, CardId kk, uint8_t suit = 0, uint8_t width = 0) {
    return PlayInfo{t, uint32_t(c), PlayInfo::PackValue(kk, suit, width)};
  };
  auto invalid = [&] { return make(PlayType::Invalid, key); };

  // The joker step: jokers complete a run of pairs or of triples, or nothing.
  auto jokerStep = [&](bool& reached) -> PlayInfo {
    JokerMap codes{};
    int jokers = CountJokers(cards, c, &codes);
    // Tells the caller whether jokers were present, not whether the search succeeded; with jokers
    // present its result is final, even when Invalid.
    reached = jokers > 0;
    if (!reached) return PlayInfo{};
    JokerCandidate best = ResolveJokers(cards, c, jokers, codes, preferred);
    if (map) *map = best.map;
    return make(best.info.type, best.info.key());
  };
  auto naturalRuns = [&] {
    if (IsPairRun(cards, c)) return make(PlayType::PairRun, key);
    if (IsTripleRun(cards, c)) return make(PlayType::TripleRun, key);
    return invalid();
  };

  switch (c) {
    case 1:
      // The joker is replaced by code 3 so that it compares as the lowest card and not with its
      // own high weight.
      return make(PlayType::Single, IsJoker(key) ? CardId(3) : key);
    case 2: {
      bool j0 = IsJoker(cards[0]), j1 = IsJoker(cards[1]);
      if (j0 && j1) return make(PlayType::Pair, 3);
      if (j0 || j1) return make(PlayType::Pair, j0 ? cards[1] : cards[0]);
      if (kWeight[cards[0]] == kWeight[cards[1]]) return make(PlayType::Pair, cards[1]);
      return invalid();
    }
    case 3: {
      uint8_t suit = 0;
      // The key may be a joker here, which does no harm because Beats compares two five-ten-kings
      // by suit alone.
      if (IsFiveTenKing(suit, cards, 3)) return make(PlayType::FiveTenKing, cards[2], suit);
      int jokers = CountJokers(cards, 3, nullptr);
      if (jokers == 3) return make(PlayType::Triple, 3);
      if (jokers == 0) return AllSameWeight(cards, 3) ? make(PlayType::Triple, cards[2]) : invalid();
      return SameWeightWithJokers(k, cards, 3) ? make(PlayType::Triple, k) : invalid();
    }
    default:
      break;
  }

  bool reached = false;
  if (c == 4) {
    if (AllJokers(cards, 4)) return make(PlayType::FourJokers, key);
    if (IsBomb(k, cards, 4)) return make(PlayType::Bomb, k);
    if (IsPairRun(cards, 4)) return make(PlayType::PairRun, key);
    PlayInfo j = jokerStep(reached);
    // Without jokers nothing is left to try: the pair run was tested above and a triple run needs
    // six cards.
    return reached ? j : invalid();
  }
  if (c <= 7) {
    // Seven natural cards of one weight also pass IsBomb, so this test must come first or the play
    // would be ranked as a plain bomb.
    if (IsSevenOfAKind(cards, c)) return make(PlayType::SevenOfAKind, key);
    if (IsBomb(k, cards, c)) return make(PlayType::Bomb, k);
  } else {
    uint8_t width = 0;
    // Eight equal natural cards would pass IsBomb and, as a single group, IsBombChain too, hence
    // the place at the front.
    if (IsEightOfAKind(cards, c)) return make(PlayType::EightOfAKind, key);
    if (IsBomb(k, cards, c)) return make(PlayType::Bomb, k);
    if (IsBombChain(k, width, cards, c)) return make(PlayType::BombChain, k, 0, width);
  }
  PlayInfo j = jokerStep(reached);
  return reached ? j : naturalRuns();
}
