// The joker search: which points the jokers of a play take so that the play is a
// run of pairs or of triples, and which reading to keep.
//
// The reading depends only on the multiset of points the jokers take: the sorted
// play, and so its type and key, are the same for every order of one multiset.
// The set of best assignments is therefore closed under permutation, and its
// earliest member in enumeration order is its non-decreasing member. A two never
// enters a run, so assignments with a two are never candidates. Enumerating the
// non-decreasing assignments without twos, in the same order, thus keeps the
// exhaustive search's choice, including its earliest-among-equals rule.
#include <vector>

#include "game/rules/card_rules.h"
#include "game/rules/rules_internal.h"

using rules_detail::ClampCount;
using rules_detail::kWeight;
using rules_detail::SortKey;

namespace {

bool IsRunType(PlayType t) { return t == PlayType::PairRun || t == PlayType::TripleRun; }

// Keeps the best reading seen so far, in enumeration order.
struct Chooser {
  PlayType preferred;
  bool have = false;
  JokerCandidate best;

  void Offer(const JokerCandidate& c) {
    if (IsRunType(preferred)) {
      if (c.info.type != preferred) return;
      if (!have || CardRules::Beats(best.info, c.info)) Take(c);
      return;
    }
    if (!have || c.info.type > best.info.type ||
        (c.info.type == best.info.type && CardRules::Beats(best.info, c.info)))
      Take(c);
  }
  void Take(const JokerCandidate& c) {
    best = c;
    have = true;
  }
  // No reading (or none of the preferred type): Invalid with a zeroed map.
  JokerCandidate Result() const { return have ? best : JokerCandidate{}; }
};

// The base of the search: the play's non-jokers at their places, 0 at the jokers'.
void MakeBase(const CardId* cards, int n, CardId base[kHandSize]) {
  for (int i = 0; i < kHandSize; ++i) base[i] = 0;
  for (int i = 0; i < n; ++i)
    if (!CardRules::IsJoker(cards[i])) base[i] = cards[i];
  CardRules::SortCards(base, kHandSize);
}

// The plain exchange sort of 27 entries, kept for the reference search.
void ExchangeSort(CardId* a, int n) {
  for (int i = 0; i + 1 < n; ++i) {
    if (a[i] == 0) continue;
    for (int j = i + 1; j < n; ++j) {
      if (a[j] == 0) continue;
      int wi = kWeight[a[i]], wj = kWeight[a[j]];
      if (wi > wj || (wi == wj && a[i] > a[j])) {
        CardId t = a[i];
        a[i] = a[j];
        a[j] = t;
      }
    }
  }
}

}  // namespace

JokerCandidate CardRules::ResolveJokers(const CardId* cards, int n, int jokers, const JokerMap& jokerCodes,
                                        PlayType preferred) const {
  if (search_ == JokerSearch::Exhaustive) return ResolveJokersExhaustive(cards, n, jokers, jokerCodes, preferred);
  return ResolveJokersSorted(cards, n, jokers, jokerCodes, preferred);
}

JokerCandidate CardRules::ResolveJokersExhaustive(const CardId* cards, int n, int jokers,
                                                  const JokerMap& jokerCodes, PlayType preferred) {
  n = ClampCount(n);
  if (jokers < 1 || jokers > 4 || jokers > n) return {};
  CardId base[kHandSize];
  MakeBase(cards, n, base);

  std::vector<JokerCandidate> found;
  int code[4] = {1, 1, 1, 1};
  for (;;) {
    CardId copy[kHandSize];
    for (int i = 0; i < kHandSize; ++i) copy[i] = base[i];
    for (int j = 0; j < jokers; ++j) copy[n - jokers + j] = CardId(code[j]);
    ExchangeSort(copy, kHandSize);
    PlayType t = IsPairRun(copy, n) ? PlayType::PairRun : IsTripleRun(copy, n) ? PlayType::TripleRun
                                                                                : PlayType::Invalid;
    if (t != PlayType::Invalid) {
      JokerCandidate c;
      for (int j = 0; j < jokers; ++j) c.map.pair[j] = {jokerCodes.pair[j].joker, CardId(code[j])};
      c.info = {t, uint32_t(n), PlayInfo::PackValue(copy[n - 1])};
      found.push_back(c);
    }
    // Next assignment: the last joker's loop is the innermost.
    int j = jokers - 1;
    while (j >= 0 && code[j] == 13) code[j--] = 1;
    if (j < 0) break;
    ++code[j];
  }

  Chooser chooser{preferred};
  for (const JokerCandidate& c : found) chooser.Offer(c);
  return chooser.Result();
}

namespace {

// State of the sorted search: how often each run point is held so far, and how
// far that is from a run of pairs and from a run of triples.
struct RunState {
  int held[12] = {};
  unsigned mask = 0;                 // points held at all
  unsigned short2 = 0;               // points held once
  unsigned short3 = 0;               // points held once or twice
  int need[2] = {0, 0};              // cards missing to make every held point 2 / 3
  int over[2] = {0, 0};              // points held more than 2 / 3 times

  void Add(int r) { Step(r, +1); }
  void Remove(int r) { Step(r, -1); }
  // Can `left` more cards still turn this into a run of groups of 2 (k 0) or 3 (k 1)?
  bool Reachable(int k, int left) const { return over[k] == 0 && need[k] <= left; }
  // The points (as bits) one more card may go to, so that `left` cards after it
  // can still make a run of the sizes that fit.
  unsigned NextPoints(int left, const bool fits[2]) const {
    const unsigned empty = ~mask & 0xFFFu;
    unsigned allowed = 0;
    if (fits[0] && over[0] == 0) {
      if (need[0] - 1 <= left) allowed |= short2;
      if (need[0] + 1 <= left) allowed |= empty;
    }
    if (fits[1] && over[1] == 0) {
      if (need[1] - 1 <= left) allowed |= short3;
      if (need[1] + 2 <= left) allowed |= empty;
    }
    return allowed;
  }
  bool Contiguous() const {
    unsigned m = mask >> __builtin_ctz(mask);
    return (m & (m + 1)) == 0;
  }
  int Top() const { return 31 - __builtin_clz(mask); }

 private:
  // Cards a point held `a` times still misses to make a group of g.
  static int Missing(int a, int g) { return a == 0 || a >= g ? 0 : g - a; }
  void Step(int r, int delta) {
    const int before = held[r], after = before + delta;
    held[r] = after;
    const unsigned bit = 1u << r;
    mask = after == 0 ? mask & ~bit : mask | bit;
    short2 = after == 1 ? short2 | bit : short2 & ~bit;
    short3 = (after == 1 || after == 2) ? short3 | bit : short3 & ~bit;
    for (int k = 0; k < 2; ++k) {
      const int g = k + 2;
      need[k] += Missing(after, g) - Missing(before, g);
      over[k] += int(after > g) - int(before > g);
    }
  }
};

}  // namespace

JokerCandidate CardRules::ResolveJokersSorted(const CardId* cards, int n, int jokers, const JokerMap& jokerCodes,
                                              PlayType preferred) {
  n = ClampCount(n);
  if (jokers < 1 || jokers > 4 || jokers > n) return {};
  const bool fits[2] = {n % 2 == 0 && n >= 4 && n <= 24, n % 3 == 0 && n >= 6 && n <= 27};
  if (!fits[0] && !fits[1]) return {};

  CardId base[kHandSize];
  MakeBase(cards, n, base);
  // What stays of the base once the jokers' codes overwrite its last places.
  RunState state;
  CardId top[12] = {};
  for (int i = 0; i < n - jokers; ++i) {
    int r = rules_detail::RunIndex(base[i]);
    if (r < 0) return {};   // a card no run can hold: no assignment is a run
    state.Add(r);
    if (top[r] == 0 || SortKey(base[i]) > SortKey(top[r])) top[r] = base[i];
  }

  // Assignable codes in ascending order, twos left out; r of each code.
  static constexpr CardId kCodes[12] = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  static constexpr int kIndex[12] = {11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  int pick[4] = {0, 0, 0, 0};
  Chooser chooser{preferred};

  auto leaf = [&] {
    PlayType t;
    if (!state.Contiguous()) return;
    if (fits[0] && state.Reachable(0, 0)) t = PlayType::PairRun;
    else if (fits[1] && state.Reachable(1, 0)) t = PlayType::TripleRun;
    else return;
    // The last card of the sorted play: the highest card of the top point.
    const int hi = state.Top();
    CardId key = top[hi];
    for (int j = 0; j < jokers; ++j) {
      CardId c = kCodes[pick[j]];
      if (kIndex[pick[j]] == hi && (key == 0 || SortKey(c) > SortKey(key))) key = c;
    }
    JokerCandidate c;
    for (int j = 0; j < jokers; ++j) c.map.pair[j] = {jokerCodes.pair[j].joker, kCodes[pick[j]]};
    c.info = {t, uint32_t(n), PlayInfo::PackValue(key)};
    chooser.Offer(c);
  };
  // Non-decreasing assignments in lexicographic order; a branch from which no
  // run can be reached any more is skipped, which leaves the order of the rest.
  auto descend = [&](auto& self, int j, int from) -> void {
    if (j == jokers) {
      leaf();
      return;
    }
    // Allowed points in code order: the ace (run index 11) first, then three .. king.
    const unsigned points = state.NextPoints(jokers - j - 1, fits);
    unsigned codes = ((points >> 11) & 1u) | ((points & 0x7FFu) << 1);
    codes &= ~((1u << from) - 1);
    while (codes) {
      const int i = __builtin_ctz(codes);
      codes &= codes - 1;
      state.Add(kIndex[i]);
      pick[j] = i;
      self(self, j + 1, i);
      state.Remove(kIndex[i]);
    }
  };
  if ((fits[0] && state.Reachable(0, jokers)) || (fits[1] && state.Reachable(1, jokers))) descend(descend, 0, 0);
  return chooser.Result();
}
