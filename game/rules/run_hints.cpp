// Hints that answer runs of pairs, runs of triples and chains of bombs.
#include <algorithm>
#include <array>

#include "game/rules/card_rules.h"
#include "game/rules/rules_internal.h"

using rules_detail::kWeight;

namespace {

constexpr CardId kJokerSlot = 0;   // a place in a run entry that a joker fills

// One possible pair or triple of one point for the run finders.
struct RunEntry {
  int need = 0;                    // jokers it needs
  CardId key = 0;                  // a card of the point, or the point's suit-1 code
  std::array<CardId, 3> cards{};   // its cards, kJokerSlot where a joker goes
};

// The run points (three .. ace) each give one entry at most.
constexpr int kMaxEntries = 12;

}  // namespace

// Runs of `size`-card groups (pairs or triples) as long as the table's run,
// added to out; fewer jokers first, in window order within the same number.
void CardRules::AddRuns(int size, uint32_t lastValue, int lastCount, HintList& out) const {
  const HandGroups& groups = groups_;
  const int jokers = JokerCount();
  const int n = lastCount / size;
  RunEntry entries[kMaxEntries];
  int count = 0;
  bool hasEntry[14] = {};
  auto add = [&](int need, CardId key, const CardId* cards, int natural) {
    if (count == kMaxEntries) return;
    RunEntry& e = entries[count++];
    e.need = need;
    e.key = key;
    for (int i = 0; i < size; ++i) e.cards[size_t(i)] = i < natural ? cards[i] : kJokerSlot;
  };
  auto addFromList = [&](int list, int need) {
    for (const GroupRecord& rec : groups[list]) {
      if (rec.key == 2) continue;   // a two never enters a run
      add(need, rec.cards[0], rec.cards.data(), std::min<int>(size - need, int(rec.cards.size())));
      hasEntry[rec.key] = true;
    }
  };
  // Natural groups first, then groups completed by one, two (or three) jokers.
  for (int list = size - 1; list <= 7; ++list) addFromList(list, 0);
  for (int need = 1; need < size && need <= jokers; ++need) addFromList(size - 1 - need, need);
  if (jokers >= size) {
    static constexpr CardId kPoints[12] = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    for (CardId p : kPoints)
      if (!hasEntry[p]) add(size, p, nullptr, 0);
  }
  // Each point enters once, so the weights differ and the order is the same
  // whichever way it is sorted.
  for (int i = 1; i < count; ++i)
    for (int j = i; j > 0 && kWeight[entries[j - 1].key] > kWeight[entries[j].key]; --j)
      std::swap(entries[j - 1], entries[j]);

  // A run needs two groups at least; a shorter window has no meaning.
  if (n < 2 || count < n) return;
  const int lastWeight = kWeight[lastValue & 0xFF];
  int windowNeed[kMaxEntries];   // jokers of the run starting at each entry; -1 for none
  for (int i = 0; i < count; ++i) {
    windowNeed[i] = -1;
    const int end = i + n - 1;
    const int endWeight = end < count ? kWeight[entries[end].key] : 0;
    if (endWeight != kWeight[entries[i].key] + n - 1) continue;
    int need = 0;
    for (int e = i; e <= end; ++e) need += entries[e].need;
    if (need > jokers) continue;
    if (kWeight[entries[end].key] <= lastWeight) continue;
    windowNeed[i] = need;
  }
  // Each joker slot takes the next joker, so a run holds exactly `need` jokers.
  for (int need = 0; need <= jokers; ++need)
    for (int i = 0; i < count; ++i) {
      if (windowNeed[i] != need) continue;
      GroupRecord& rec = NewHint(out);
      rec.key = entries[i + n - 1].key;
      rec.cards.reserve(size_t(n * size));
      int nextJoker = 0;
      for (int e = i; e < i + n; ++e)
        for (int c = 0; c < size; ++c) {
          const CardId card = entries[e].cards[size_t(c)];
          rec.cards.push_back(card == kJokerSlot ? groups[9][size_t(nextJoker++)].cards[0] : card);
        }
      rec.count = uint8_t(rec.cards.size());
    }
}

void CardRules::FindPairRuns(uint32_t lastValue, int lastCount, HintList& out) const {
  out.clear();
  AddRuns(2, lastValue, lastCount, out);
}

void CardRules::FindTripleRuns(uint32_t lastValue, int lastCount, HintList& out) const {
  out.clear();
  AddRuns(3, lastValue, lastCount, out);
}

void CardRules::MeasureBombChain(CardId lastPlay[kHandSize], int& bombs, int& width, uint8_t& top) const {
  bombs = 0;
  width = 0;
  top = 0;
  if (!lastPlay) return;
  const int c = CountCards(lastPlay, kHandSize);
  if (c <= 7) return;
  // A chain holds no jokers, so a play with jokers is no chain: skip the joker
  // search its classification would run.
  if (CountJokers(lastPlay, c, nullptr) > 0) {
    SortCards(lastPlay, c);
    return;
  }
  if (ClassifyPlay(lastPlay, c, PlayType::BombChain, nullptr).type != PlayType::BombChain) return;
  static constexpr uint8_t kChainOrder[12] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1};
  for (uint8_t p : kChainOrder) {
    int held = 0;
    for (int i = 0; i < c; ++i) {
      CardInfo info;
      DecodeCard(lastPlay[i], info);
      if (info.point == p) ++held;
    }
    if (held < 4) continue;
    ++bombs;
    if (held > width) {
      width = held;
      top = p;
    } else if (held == width && kWeight[p] > kWeight[top]) {
      top = p;
    }
  }
}

void CardRules::FindBombChains(HintList& out) const {
  out.clear();
  std::vector<const GroupRecord*> bombs;
  for (int list = 3; list <= 7; ++list)
    for (const GroupRecord& rec : groups_[list])
      if (rec.key != 2) bombs.push_back(&rec);
  if (bombs.size() < 2) return;
  for (size_t i = 0; i + 1 < bombs.size(); ++i)
    for (size_t j = i + 1; j < bombs.size(); ++j)
      if (kWeight[bombs[i]->key] > kWeight[bombs[j]->key]) std::swap(bombs[i], bombs[j]);

  size_t start = 0;
  while (start < bombs.size()) {
    size_t end = start + 1;   // one past the segment of consecutive points
    while (end < bombs.size() && kWeight[bombs[end]->key] == kWeight[bombs[end - 1]->key] + 1) ++end;
    for (size_t j = start; j + 1 < end; ++j) {
      for (size_t len = end - j; len >= 2; --len) {
        GroupRecord chain{uint8_t(len), 0, 0, 0, {}};
        for (size_t b = j; b < j + len; ++b) {
          const GroupRecord& bomb = *bombs[b];
          chain.cards.insert(chain.cards.end(), bomb.cards.begin(), bomb.cards.end());
          if (bomb.count > chain.suit || (bomb.count == chain.suit && kWeight[bomb.key] > kWeight[chain.fourth])) {
            chain.suit = bomb.count;
            chain.fourth = bomb.key;
          }
        }
        chain.count = uint8_t(chain.cards.size());
        out.push_back(std::move(chain));
      }
    }
    start = end;
  }
}
