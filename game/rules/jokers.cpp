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

JokerCandidate CardRules::ResolveJokersSorted(const CardId* cards, int n, int jokers, const JokerMap& jokerCodes,
                                              PlayType preferred) {
  n = ClampCount(n);
  if (jokers < 1 || jokers > 4 || jokers > n) return {};
  const bool pairsFit = n % 2 == 0 && n >= 4 && n <= 24;
  const bool triplesFit = n % 3 == 0 && n >= 6 && n <= 27;
  if (!pairsFit && !triplesFit) return {};

  CardId base[kHandSize];
  MakeBase(cards, n, base);
  // What stays of the base once the jokers' codes overwrite its last places.
  int held[12] = {};
  CardId top[12] = {};
  for (int i = 0; i < n - jokers; ++i) {
    int r = rules_detail::RunIndex(base[i]);
    if (r < 0) return {};   // a card no run can hold: no assignment is a run
    if (++held[r] > 3) return {};
    if (top[r] == 0 || SortKey(base[i]) > SortKey(top[r])) top[r] = base[i];
  }

  // Assignable codes in ascending order, twos left out.
  static constexpr CardId kCodes[12] = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  int pick[4] = {0, 0, 0, 0};
  Chooser chooser{preferred};
  for (;;) {
    int h[12];
    for (int r = 0; r < 12; ++r) h[r] = held[r];
    for (int j = 0; j < jokers; ++j) ++h[rules_detail::RunIndex(kCodes[pick[j]])];

    // Every point held 0 or exactly `size` times, the held points consecutive.
    auto runOf = [&](int size) {
      int lo = -1, hi = -1;
      for (int r = 0; r < 12; ++r) {
        if (h[r] == 0) continue;
        if (h[r] != size || (hi >= 0 && r != hi + 1)) return -1;
        if (lo < 0) lo = r;
        hi = r;
      }
      return hi;
    };
    PlayType t = PlayType::Invalid;
    int hi = pairsFit ? runOf(2) : -1;
    if (hi >= 0) {
      t = PlayType::PairRun;
    } else if (triplesFit && (hi = runOf(3)) >= 0) {
      t = PlayType::TripleRun;
    }
    if (t != PlayType::Invalid) {
      // The last card of the sorted play: the highest card of the top point.
      CardId key = top[hi];
      for (int j = 0; j < jokers; ++j) {
        CardId c = kCodes[pick[j]];
        if (rules_detail::RunIndex(c) == hi && (key == 0 || SortKey(c) > SortKey(key))) key = c;
      }
      JokerCandidate c;
      for (int j = 0; j < jokers; ++j) c.map.pair[j] = {jokerCodes.pair[j].joker, kCodes[pick[j]]};
      c.info = {t, uint32_t(n), PlayInfo::PackValue(key)};
      chooser.Offer(c);
    }
    // Next non-decreasing assignment in lexicographic order.
    int j = jokers - 1;
    while (j >= 0 && pick[j] == 11) --j;
    if (j < 0) break;
    ++pick[j];
    for (int k = j + 1; k < jokers; ++k) pick[k] = pick[j];
  }
  return chooser.Result();
}
