// The grouped view of a hand and the default lead.
#include <algorithm>

#include "game/rules/card_rules.h"
#include "game/rules/rules_internal.h"

using rules_detail::kWeight;

namespace {

constexpr int kMaxPerPoint = 8;   // two packs
constexpr int kMaxJokers = 4;

}  // namespace

// The next record of a list. The records of the last groups are taken again
// in place, their card buffers with them: a hand is grouped after every play,
// and its lists hold much the same number of records each time. A list that
// grows takes a buffer a shorter list gave back, when one is left.
GroupRecord& CardRules::NewGroup(int list, uint8_t key, uint8_t suit, uint8_t count) {
  std::vector<GroupRecord>& records = groups_[list];
  GroupRecord* rec;
  if (filled_[list] < records.size()) {
    rec = &records[filled_[list]];
    rec->cards.clear();
  } else {
    rec = &records.emplace_back();
    if (!spare_.empty()) {
      rec->cards = std::move(spare_.back());
      spare_.pop_back();
      rec->cards.clear();
    }
  }
  ++filled_[list];
  rec->key = key;
  rec->suit = suit;
  rec->count = count;
  rec->fourth = 0;
  return *rec;
}

void CardRules::BuildHandGroups(const CardId hand[kHandSize]) {
  filled_.fill(0);
  // One pass over the hand: where each point's cards sit, in hand order.
  CardInfo info[kHandSize];
  uint8_t at[16][kHandSize];   // points 1..13, jokers 14 and 15; 0 not a card
  int held[16] = {};
  for (int i = 0; i < kHandSize; ++i) {
    info[i] = rules_detail::kDecoded[hand[i]];
    const int p = info[i].point;
    at[p][held[p]++] = uint8_t(i);
  }

  // Jokers, small ones first; a hand from outside may claim more than two packs
  // hold, so anything past four is ignored.
  for (int point : {14, 15})
    for (int k = 0; k < held[point] && filled_[9] < size_t(kMaxJokers); ++k)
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

  // The records this hand did not need give their buffers back.
  for (size_t list = 0; list < groups_.size(); ++list) {
    std::vector<GroupRecord>& records = groups_[list];
    for (size_t i = filled_[list]; i < records.size(); ++i) spare_.push_back(std::move(records[i].cards));
    records.erase(records.begin() + long(filled_[list]), records.end());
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
