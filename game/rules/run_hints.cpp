// Hints that answer runs of pairs, runs of triples and chains of bombs.
#include <algorithm>

#include "game/rules/card_rules.h"
#include "game/rules/rules_internal.h"

using rules_detail::kWeight;

namespace {

constexpr CardId kJokerSlot = 0;   // a place in a run entry that a joker fills

// One possible pair or triple of one point for the run finders.
struct RunEntry {
  int need = 0;                    // jokers it needs
  CardId key = 0;                  // a card of the point, or the point's suit-1 code
  std::vector<CardId> cards;       // its cards, kJokerSlot where a joker goes
};

void SortByKeyWeight(std::vector<RunEntry>& entries) {
  for (size_t i = 0; i + 1 < entries.size(); ++i)
    for (size_t j = i + 1; j < entries.size(); ++j)
      if (kWeight[entries[i].key] > kWeight[entries[j].key]) std::swap(entries[i], entries[j]);
}

}  // namespace

// Runs of `size`-card groups (pairs or triples) as long as the table's run.
static void FindRuns(const HandGroups& groups, int jokers, int size, uint32_t lastValue, int lastCount,
                     HintList& out) {
  out.clear();
  const int n = lastCount / size;
  std::vector<RunEntry> entries;
  bool hasEntry[14] = {};
  auto addFromList = [&](int list, int need) {
    for (const GroupRecord& rec : groups[list]) {
      if (rec.key == 2) continue;   // a two never enters a run
      RunEntry e{need, rec.cards[0], {}};
      e.cards.assign(rec.cards.begin(), rec.cards.begin() + std::min<size_t>(size - need, rec.cards.size()));
      e.cards.resize(size, kJokerSlot);
      hasEntry[rec.key] = true;
      entries.push_back(std::move(e));
    }
  };
  // Natural groups first, then groups completed by one, two (or three) jokers.
  for (int list = size - 1; list <= 7; ++list) addFromList(list, 0);
  for (int need = 1; need < size && need <= jokers; ++need) addFromList(size - 1 - need, need);
  if (jokers >= size) {
    static constexpr CardId kPoints[12] = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    for (CardId p : kPoints)
      if (!hasEntry[p]) entries.push_back(RunEntry{size, p, std::vector<CardId>(size, kJokerSlot)});
  }
  SortByKeyWeight(entries);

  // A run needs two groups at least; a shorter window has no meaning.
  if (n < 2 || int(entries.size()) < n) return;
  const int lastWeight = kWeight[lastValue & 0xFF];
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t end = i + n - 1;
    const int endWeight = end < entries.size() ? kWeight[entries[end].key] : 0;
    if (endWeight != kWeight[entries[i].key] + n - 1) continue;
    int need = 0;
    for (size_t e = i; e <= end; ++e) need += entries[e].need;
    if (need > jokers) continue;
    const CardId key = entries[end].key;
    if (kWeight[key] <= lastWeight) continue;
    GroupRecord rec{key, 0, 0, 0, {}};
    int nextJoker = 0;
    for (size_t e = i; e <= end; ++e)
      for (CardId c : entries[e].cards)
        rec.cards.push_back(c == kJokerSlot ? groups[9][nextJoker++].cards[0] : c);
    rec.count = uint8_t(rec.cards.size());
    out.push_back(std::move(rec));
  }
  if (jokers >= 1) CardRules::OrderByJokers(out);
}

void CardRules::FindPairRuns(uint32_t lastValue, int lastCount, HintList& out) const {
  FindRuns(groups_, JokerCount(), 2, lastValue, lastCount, out);
}

void CardRules::FindTripleRuns(uint32_t lastValue, int lastCount, HintList& out) const {
  FindRuns(groups_, JokerCount(), 3, lastValue, lastCount, out);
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
