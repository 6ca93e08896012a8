// The hint search: every play of the hand the table offers against the last
// play, in a fixed order (the same type first, then the stronger classes).
#include <algorithm>

#include "game/rules/card_rules.h"
#include "game/rules/rules_internal.h"

using rules_detail::kWeight;

namespace {

int KeyWeight(uint32_t value) { return kWeight[value & 0xFF]; }

void Append(HintList& out, const HintList& more) { out.insert(out.end(), more.begin(), more.end()); }

GroupRecord Hint(uint8_t key, std::vector<CardId> cards, uint8_t suit = 0) {
  uint8_t count = uint8_t(cards.size());
  return GroupRecord{key, suit, count, 0, std::move(cards)};
}

// The first `take` cards of a group record, followed by the given jokers.
std::vector<CardId> CardsOf(const GroupRecord& rec, size_t take, std::initializer_list<CardId> jokers = {}) {
  std::vector<CardId> cards(rec.cards.begin(), rec.cards.begin() + std::min(take, rec.cards.size()));
  cards.insert(cards.end(), jokers.begin(), jokers.end());
  return cards;
}

// Common suit of the cards that are not jokers; 0 when they differ.
uint8_t CommonSuit(std::initializer_list<CardId> cards) {
  uint8_t suit = 0;
  for (CardId c : cards) {
    if (CardRules::IsJoker(c)) continue;
    CardInfo info;
    CardRules::DecodeCard(c, info);
    if (suit == 0) suit = info.suit;
    else if (info.suit != suit) return 0;
  }
  return suit;
}

}  // namespace

void CardRules::AppendFourJokers(HintList& out) const {
  if (groups_[9].size() != 4) return;
  out.push_back(Hint(15, {Joker(0), Joker(1), Joker(2), Joker(3)}));
}

void CardRules::OrderByJokers(HintList& list) {
  auto jokersIn = [](const GroupRecord& rec) {
    return std::min<long>(std::count_if(rec.cards.begin(), rec.cards.end(), IsJoker), 4);
  };
  std::stable_sort(list.begin(), list.end(),
                   [&](const GroupRecord& a, const GroupRecord& b) { return jokersIn(a) < jokersIn(b); });
}

void CardRules::FindSingles(uint32_t lastValue, HintList& out) const {
  out.clear();
  const int w = KeyWeight(lastValue);
  for (int list = 0; list <= 7; ++list)
    for (const GroupRecord& rec : groups_[list])
      if (kWeight[rec.key] > w) out.push_back(Hint(rec.key, CardsOf(rec, 1)));
}

void CardRules::FindPairs(uint32_t lastValue, HintList& out) const {
  out.clear();
  const int w = KeyWeight(lastValue), J = JokerCount();
  for (int list = 1; list <= 7; ++list)
    for (const GroupRecord& rec : groups_[list])
      if (kWeight[rec.cards[0]] > w) out.push_back(Hint(rec.cards[0], CardsOf(rec, 2)));
  if (J < 1) return;
  for (const GroupRecord& rec : groups_[0])
    if (kWeight[rec.cards[0]] > w) out.push_back(Hint(rec.cards[0], CardsOf(rec, 1, {Joker(0)})));
  OrderByJokers(out);
}

void CardRules::FindTriples(uint32_t lastValue, HintList& out) const {
  out.clear();
  const int w = KeyWeight(lastValue), J = JokerCount();
  for (int list = 2; list <= 7; ++list)
    for (const GroupRecord& rec : groups_[list])
      if (kWeight[rec.cards[0]] > w) out.push_back(Hint(rec.cards[0], CardsOf(rec, 3)));
  if (J < 1) return;
  for (const GroupRecord& rec : groups_[1])
    if (kWeight[rec.cards[0]] > w) out.push_back(Hint(rec.cards[0], CardsOf(rec, 2, {Joker(0)})));
  if (J >= 2)
    for (const GroupRecord& rec : groups_[0])
      if (kWeight[rec.cards[0]] > w) out.push_back(Hint(rec.cards[0], CardsOf(rec, 1, {Joker(0), Joker(1)})));
  OrderByJokers(out);
}

void CardRules::FindJokerBombs(uint32_t lastValue, int lastCount, HintList& out) const {
  out.clear();
  const int w = KeyWeight(lastValue), J = JokerCount();
  if (J == 0 || lastCount < 4) return;
  for (int list = 0; list <= 7; ++list) {
    const int size = list + 1 + J;
    if (lastCount > size) continue;
    for (const GroupRecord& rec : groups_[list]) {
      if (lastCount == size && kWeight[rec.key] <= w) continue;
      std::vector<CardId> cards = rec.cards;
      for (int j = 0; j < J; ++j) cards.push_back(Joker(j));
      out.push_back(Hint(rec.key, std::move(cards)));
    }
  }
}

void CardRules::FindFiveTenKings(int lastSuit, HintList& out) const {
  FindFiveTenKingsUpTo(lastSuit, SIZE_MAX, out);
}

void CardRules::FindFiveTenKingsUpTo(int lastSuit, size_t limit, HintList& out) const {
  out.clear();
  if (groups_[8].empty()) return;
  std::vector<CardId> fives, tens, kings;
  for (const GroupRecord& rec : groups_[8])
    (rec.key == 5 ? fives : rec.key == 10 ? tens : kings).push_back(rec.cards[0]);

  auto offer = [&](CardId a, CardId b, CardId c) {
    if (out.size() >= limit) return false;
    uint8_t suit = CommonSuit({a, b, c});
    if (int(suit) > lastSuit) out.push_back(Hint(0, {a, b, c}, suit));
    return out.size() < limit;
  };
  for (CardId k : kings)
    for (CardId t : tens)
      for (CardId f : fives)
        if (!offer(k, t, f)) return;
  if (JokerCount() < 1) return;
  const CardId j = Joker(0);
  for (CardId k : kings)
    for (CardId t : tens)
      if (!offer(k, t, j)) return;
  for (CardId k : kings)
    for (CardId f : fives)
      if (!offer(k, j, f)) return;
  for (CardId t : tens)
    for (CardId f : fives)
      if (!offer(j, t, f)) return;
}

bool CardRules::FindHints(CardId lastPlay[kHandSize], PlayType tableType, HintList& out) const {
  out.clear();
  const PlayType type = PlayTypeFromWire(int32_t(tableType));
  const PlayInfo last = ReadTablePlay(lastPlay, type);
  if (type == PlayType::Empty || type == PlayType::Invalid || type == PlayType::FourJokers) return false;

  const int w = kWeight[last.key()];
  const int lastCount = int(last.count);
  HintList part;
  auto allOf = [&](int list) { Append(out, groups_[list]); };
  auto higherOf = [&](int list) {
    for (const GroupRecord& rec : groups_[list])
      if (kWeight[rec.key] > w) out.push_back(rec);
  };
  auto strongerClasses = [&](bool withBombs) {
    if (withBombs) {
      for (int list = 3; list <= 5; ++list) allOf(list);
      FindJokerBombs(0, 4, part);
      Append(out, part);
    }
    allOf(6);
    allOf(7);
    AppendFourJokers(out);
  };

  switch (type) {
    case PlayType::EightOfAKind:
      higherOf(7);
      AppendFourJokers(out);
      break;
    case PlayType::SevenOfAKind:
      higherOf(6);
      allOf(7);
      AppendFourJokers(out);
      break;
    case PlayType::BombChain: {
      int bombs = 0, width = 0;
      uint8_t top = 0;
      MeasureBombChain(lastPlay, bombs, width, top);
      FindBombChains(part);
      for (GroupRecord& chain : part) {
        bool beats = chain.count > lastCount ||
                     (chain.count == lastCount &&
                      (chain.suit > width || (chain.suit == width && kWeight[chain.fourth] > kWeight[top])));
        if (beats) out.push_back(Hint(chain.fourth, std::move(chain.cards)));
      }
      strongerClasses(false);
      break;
    }
    case PlayType::Bomb:
      // Natural bombs of 4, 5, 6: none when smaller than the table's, higher ones
      // when as large, all when larger.
      for (int list = 3; list <= 5; ++list) {
        const int size = list + 1;
        if (lastCount == size) higherOf(list);
        else if (lastCount < size) allOf(list);
      }
      FindJokerBombs(last.value, lastCount, part);
      Append(out, part);
      strongerClasses(false);
      break;
    case PlayType::FiveTenKing:
      FindFiveTenKings(last.suit(), part);
      Append(out, part);
      strongerClasses(true);
      break;
    default: {
      switch (type) {
        case PlayType::Single: FindSingles(last.value, part); break;
        case PlayType::Pair: FindPairs(last.value, part); break;
        case PlayType::Triple: FindTriples(last.value, part); break;
        case PlayType::PairRun: FindPairRuns(last.value, lastCount, part); break;
        default: FindTripleRuns(last.value, lastCount, part); break;
      }
      Append(out, part);
      FindFiveTenKingsUpTo(-1, 1, part);   // only the first five-ten-king
      Append(out, part);
      strongerClasses(true);
      break;
    }
  }
  return !out.empty();
}
