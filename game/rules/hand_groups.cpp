// The grouped view of a hand and the default lead.
#include <algorithm>

#include "game/rules/card_rules.h"
#include "game/rules/rules_internal.h"

using rules_detail::kWeight;

namespace {

constexpr int kMaxPerPoint = 8;   // two packs
constexpr int kMaxJokers = 4;

}  // namespace

// A new record at the end of a list, on a card buffer of the last groups when
// one is left: a hand is grouped after every play, and the buffers keep their room.
GroupRecord& CardRules::NewGroup(int list, uint8_t key, uint8_t suit, uint8_t count) {
  GroupRecord& rec = groups_[list].emplace_back();
  rec.key = key;
  rec.suit = suit;
  rec.count = count;
  if (!spare_.empty()) {
    rec.cards = std::move(spare_.back());
    spare_.pop_back();
    rec.cards.clear();
  }
  return rec;
}

void CardRules::BuildHandGroups(const CardId hand[kHandSize]) {
  for (auto& list : groups_) {
    for (GroupRecord& rec : list) spare_.push_back(std::move(rec.cards));
    list.clear();
  }
  // One pass over the hand: where each point's cards sit, in hand order.
  CardInfo info[kHandSize];
  uint8_t at[16][kHandSize];   // points 1..13, jokers 14 and 15; 0 not a card
  int held[16] = {};
  for (int i = 0; i < kHandSize; ++i) {
    info[i] = CardInfo{};
    DecodeCard(hand[i], info[i]);
    const int p = info[i].point;
    at[p][held[p]++] = uint8_t(i);
  }

  // Jokers, small ones first; a hand from outside may claim more than two packs
  // hold, so anything past four is ignored.
  for (int point : {14, 15})
    for (int k = 0; k < held[point] && groups_[9].size() < kMaxJokers; ++k)
      NewGroup(9, uint8_t(point), 0, 1).cards.push_back(info[at[point][k]].code);

  static constexpr uint8_t kRankOrder[13] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1, 2};
  for (uint8_t p : kRankOrder) {
    const int count = std::min(held[p], kMaxPerPoint);
    if (count == 0) continue;
    GroupRecord& rec = NewGroup(count - 1, p, 0, uint8_t(count));
    rec.cards.reserve(size_t(count));
    const bool lone = p == 5 || p == 10 || p == 13;   // also listed alone with their suits
    for (int k = 0; k < count; ++k) {
      const CardInfo& card = info[at[p][k]];
      rec.cards.push_back(card.code);
      if (lone) NewGroup(8, p, card.suit, 1).cards.push_back(card.code);
    }
  }
}

bool CardRules::ChooseLead(HintList& out) const {
  out.clear();
  // The lowest point held one to three times, with all its cards.
  const GroupRecord* lowest = nullptr;
  for (int list = 0; list <= 2; ++list)
    for (const GroupRecord& rec : groups_[list])
      if (!lowest || kWeight[rec.key] < kWeight[lowest->key]) lowest = &rec;
  // Otherwise the lowest bomb of the smallest size, then a lone joker.
  for (int list = 3; !lowest && list <= 7; ++list)
    if (!groups_[list].empty()) lowest = &groups_[list].front();
  if (!lowest && !groups_[9].empty()) lowest = &groups_[9].front();
  if (!lowest) return false;
  out.push_back(*lowest);
  return true;
}

int CardRules::JokerCount() const { return int(std::min<size_t>(groups_[9].size(), kMaxJokers)); }

CardId CardRules::Joker(int i) const { return groups_[9][i].cards.front(); }
