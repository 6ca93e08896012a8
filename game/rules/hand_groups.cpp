// The grouped view of a hand and the default lead.
#include <algorithm>

#include "game/rules/card_rules.h"
#include "game/rules/rules_internal.h"

using rules_detail::kWeight;

namespace {

constexpr int kMaxPerPoint = 8;   // two packs
constexpr int kMaxJokers = 4;

GroupRecord Single(uint8_t key, uint8_t suit, CardId card) { return GroupRecord{key, suit, 1, 0, {card}}; }

}  // namespace

void CardRules::BuildHandGroups(const CardId hand[kHandSize]) {
  for (auto& list : groups_) list.clear();
  CardInfo info[kHandSize];
  for (int i = 0; i < kHandSize; ++i) {
    info[i] = CardInfo{};
    DecodeCard(hand[i], info[i]);
  }

  // Jokers, small ones first; a hand from outside may claim more than two packs
  // hold, so anything past four is ignored.
  for (uint8_t point : {uint8_t(14), uint8_t(15)})
    for (int i = 0; i < kHandSize && groups_[9].size() < kMaxJokers; ++i)
      if (info[i].point == point) groups_[9].push_back(Single(point, 0, info[i].code));

  static constexpr uint8_t kRankOrder[13] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1, 2};
  for (uint8_t p : kRankOrder) {
    GroupRecord rec{p, 0, 0, 0, {}};
    for (int i = 0; i < kHandSize && rec.cards.size() < kMaxPerPoint; ++i) {
      if (info[i].point != p) continue;
      rec.cards.push_back(info[i].code);
      if (p == 5 || p == 10 || p == 13) groups_[8].push_back(Single(p, info[i].suit, info[i].code));
    }
    if (rec.cards.empty()) continue;
    rec.count = uint8_t(rec.cards.size());
    groups_[rec.count - 1].push_back(std::move(rec));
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
