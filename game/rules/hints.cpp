// The hint search: every play of the hand the table offers against the last
// play, in a fixed order (the same type first, then the stronger classes).
#include <algorithm>

#include "game/rules/card_rules.h"
#include "game/rules/rules_internal.h"

using rules_detail::kWeight;

namespace {

// The low byte of a packed value is the card code that decides comparisons; the mask also keeps
// the index inside the 256-entry table.
int KeyWeight(uint32_t value) { return kWeight[value & 0xFF]; }

GroupRecord Hint(uint8_t key, std::vector<CardId> cards, uint8_t suit = 0) {
  // Read before the return moves the cards out of the parameter.
  uint8_t count = uint8_t(cards.size());
  return GroupRecord{key, suit, count, 0, std::move(cards)};
}

// A new hint (from CardRules::NewHint) of the first `take` cards of a group
// record followed by the given jokers.
void FillHint(GroupRecord& hint, uint8_t key, const GroupRecord& rec, size_t take,
              std::initializer_list<CardId> jokers = {}) {
  // A record with fewer than `take` cards gives all it has, so the copy below stays inside it.
  take = std::min(take, rec.cards.size());
  hint.key = key;
  hint.cards.reserve(take + jokers.size());
  hint.cards.assign(rec.cards.begin(), rec.cards.begin() + long(take));
  hint.cards.insert(hint.cards.end(), jokers.begin(), jokers.end());
  hint.count = uint8_t(hint.cards.size());
}

// Room for the hints of a usual hand at once spares the list's regrowth; a
// hand with many five-ten-kings grows it further.
constexpr size_t kUsualHints = 64;

// Common suit of the cards that are not jokers; 0 when they differ.
uint8_t CommonSuit(std::initializer_list<CardId> cards) {
  // Jokers fit whatever suit the others share: suits 2, joker, 2 give 2, while 2, 3, joker gives
  // 0. Jokers alone give 0 as well.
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

// Appends a record and lends it a buffer that RecycleHints kept. The reference holds only until
// `out` grows again, so fill one hint before asking for the next. The spare list changes although
// the method is const.
GroupRecord& CardRules::NewHint(HintList& out) const {
  GroupRecord& hint = out.emplace_back();
  if (!hintSpare_.empty()) {
    hint.cards = std::move(hintSpare_.back());
    hintSpare_.pop_back();
    // RecycleHints keeps buffers with their old cards in them; clearing drops the cards and leaves
    // the capacity.
    hint.cards.clear();
  }
  return hint;
}

void CardRules::RecycleHints(HintList& out) const {
  // The buffers must move out before the clear, which would free them. Records without a buffer
  // are passed over, as they would save no allocation.
  for (GroupRecord& hint : out)
    if (hint.cards.capacity()) hintSpare_.push_back(std::move(hint.cards));
  out.clear();
}

void CardRules::AppendFourJokers(HintList& out) const {
  if (groups_[9].size() != 4) return;
  GroupRecord& hint = NewHint(out);
  hint.key = 15;
  hint.cards = {Joker(0), Joker(1), Joker(2), Joker(3)};
  hint.count = 4;
}

// The sort is stable, so hints with equally many jokers keep the order the search gave them.
// Counts above four rank as four.
void CardRules::OrderByJokers(HintList& list) {
  auto jokersIn = [](const GroupRecord& rec) {
    return std::min<long>(std::count_if(rec.cards.begin(), rec.cards.end(), IsJoker), 4);
  };
  std::stable_sort(list.begin(), list.end(),
                   [&](const GroupRecord& a, const GroupRecord& b) { return jokersIn(a) < jokersIn(b); });
}

// The Find methods start a fresh list, while the Add methods append, which lets FindHints join
// several searches in one list.
void CardRules::FindSingles(uint32_t lastValue, HintList& out) const {
  out.clear();
  AddSingles(lastValue, out);
}

void CardRules::AddSingles(uint32_t lastValue, HintList& out) const {
  const int w = KeyWeight(lastValue);
  // List i holds the points held i + 1 times, so lone cards are offered before pairs and larger
  // groups are broken up. An equal weight does not beat the last play.
  for (int list = 0; list <= 7; ++list)
    for (const GroupRecord& rec : groups_[list])
      if (kWeight[rec.key] > w) FillHint(NewHint(out), rec.key, rec, 1);
}

void CardRules::FindPairs(uint32_t lastValue, HintList& out) const {
  out.clear();
  AddPairs(lastValue, out);
}

// The natural groups hold no jokers, so the hints come out in joker order:
// natural pairs first, then a card with a joker.
void CardRules::AddPairs(uint32_t lastValue, HintList& out) const {
  const int w = KeyWeight(lastValue), J = JokerCount();
  for (int list = 1; list <= 7; ++list)
    for (const GroupRecord& rec : groups_[list])
      if (kWeight[rec.cards[0]] > w) FillHint(NewHint(out), rec.cards[0], rec, 2);
  // Joker(0) reads the first joker record, so it may be called only when one exists.
  if (J < 1) return;
  for (const GroupRecord& rec : groups_[0])
    if (kWeight[rec.cards[0]] > w) FillHint(NewHint(out), rec.cards[0], rec, 1, {Joker(0)});
}

void CardRules::FindTriples(uint32_t lastValue, HintList& out) const {
  out.clear();
  AddTriples(lastValue, out);
}

// In joker order as they are made: natural triples, a pair with a joker, a
// card with two.
void CardRules::AddTriples(uint32_t lastValue, HintList& out) const {
  const int w = KeyWeight(lastValue), J = JokerCount();
  for (int list = 2; list <= 7; ++list)
    for (const GroupRecord& rec : groups_[list])
      if (kWeight[rec.cards[0]] > w) FillHint(NewHint(out), rec.cards[0], rec, 3);
  if (J < 1) return;
  for (const GroupRecord& rec : groups_[1])
    if (kWeight[rec.cards[0]] > w) FillHint(NewHint(out), rec.cards[0], rec, 2, {Joker(0)});
  if (J >= 2)
    for (const GroupRecord& rec : groups_[0])
      if (kWeight[rec.cards[0]] > w) FillHint(NewHint(out), rec.cards[0], rec, 1, {Joker(0), Joker(1)});
}

void CardRules::FindJokerBombs(uint32_t lastValue, int lastCount, HintList& out) const {
  out.clear();
  AddJokerBombs(lastValue, lastCount, out);
}

void CardRules::AddJokerBombs(uint32_t lastValue, int lastCount, HintList& out) const {
  const int w = KeyWeight(lastValue), J = JokerCount();
  // With at least four cards to beat, the size test below also drops groups that the jokers cannot
  // bring up to four.
  if (J == 0 || lastCount < 4) return;
  for (int list = 0; list <= 7; ++list) {
    // Every joker held goes into each bomb: with two jokers, a pair (list 1) makes 1 + 1 + 2 = 4
    // cards.
    const int size = list + 1 + J;
    if (lastCount > size) continue;
    for (const GroupRecord& rec : groups_[list]) {
      // The point matters only between equal sizes; a larger bomb wins with any point.
      if (lastCount == size && kWeight[rec.key] <= w) continue;
      GroupRecord& hint = NewHint(out);
      hint.key = rec.key;
      hint.cards.reserve(rec.cards.size() + size_t(J));
      hint.cards = rec.cards;
      for (int j = 0; j < J; ++j) hint.cards.push_back(Joker(j));
      hint.count = uint8_t(hint.cards.size());
    }
  }
}

void CardRules::FindFiveTenKings(int lastSuit, HintList& out) const {
  out.clear();
  AddFiveTenKings(lastSuit, SIZE_MAX, out);
}

// At most `limit` hints are added.
void CardRules::AddFiveTenKings(int lastSuit, size_t limit, HintList& out) const {
  // A limit of zero must end here, because `offer` tests the limit only after adding a hint.
  if (groups_[8].empty() || limit == 0) return;
  // A point is held eight times at most.
  CardId fives[8], tens[8], kings[8];
  int nf = 0, nt = 0, nk = 0;
  for (const GroupRecord& rec : groups_[8]) {
    // List 8 holds fives, tens and kings only, so what is neither five nor ten is a king.
    CardId* into = rec.key == 5 ? fives : rec.key == 10 ? tens : kings;
    int& n = rec.key == 5 ? nf : rec.key == 10 ? nt : nk;
    if (n < 8) into[n++] = rec.cards[0];
  }

  size_t added = 0;
  // Mixed suits count as 0, so a lastSuit of -1 admits them and 0 asks for a single suit. Against
  // suit 2, three cards of suit 3 pass, but suits 3, 3, 4 do not. False tells the loops to stop.
  auto offer = [&](CardId a, CardId b, CardId c) {
    uint8_t suit = CommonSuit({a, b, c});
    if (int(suit) > lastSuit) {
      GroupRecord& hint = NewHint(out);
      hint.suit = suit;
      hint.count = 3;
      hint.cards = {a, b, c};
      ++added;
    }
    return added < limit;
  };
  for (int k = 0; k < nk; ++k)
    for (int t = 0; t < nt; ++t)
      for (int f = 0; f < nf; ++f)
        if (!offer(kings[k], tens[t], fives[f])) return;
  if (JokerCount() < 1) return;
  // Sets without a joker came first; now this one joker stands in for the five, then the ten, then
  // the king.
  const CardId j = Joker(0);
  for (int k = 0; k < nk; ++k)
    for (int t = 0; t < nt; ++t)
      if (!offer(kings[k], tens[t], j)) return;
  for (int k = 0; k < nk; ++k)
    for (int f = 0; f < nf; ++f)
      if (!offer(kings[k], j, fives[f])) return;
  for (int t = 0; t < nt; ++t)
    for (int f = 0; f < nf; ++f)
      if (!offer(j, tens[t], fives[f])) return;
}

bool CardRules::FindHints(CardId lastPlay[kHandSize], PlayType tableType, HintList& out) const {
  // Done ahead of the early return, so a false result leaves the list empty.
  RecycleHints(out);
  const PlayType type = PlayTypeFromWire(int32_t(tableType));
  const PlayInfo last = ReadTablePlay(lastPlay, type);
  if (type == PlayType::Empty || type == PlayType::Invalid || type == PlayType::FourJokers) return false;
  out.reserve(kUsualHints);

  const int w = kWeight[last.key()];
  const int lastCount = int(last.count);
  auto allOf = [&](int list) {
    for (const GroupRecord& rec : groups_[list]) NewHint(out) = rec;
  };
  auto higherOf = [&](int list) {
    for (const GroupRecord& rec : groups_[list])
      if (kWeight[rec.key] > w) NewHint(out) = rec;
  };
  // Bombs are left out for callers that have already added those that win, or whose table play a
  // plain bomb of four to six does not beat.
  auto strongerClasses = [&](bool withBombs) {
    if (withBombs) {
      for (int list = 3; list <= 5; ++list) allOf(list);
      // Asks for bombs against an imagined four-card one with code 0, so larger sizes pass without
      // a point test.
      AddJokerBombs(0, 4, out);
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
      // FindBombChains clears the list it is given, so it gets its own and leaves the hints in
      // `out` alone.
      HintList chains;
      FindBombChains(chains);
      for (GroupRecord& chain : chains) {
        // In a chain record `suit` is the size of its widest bomb and `fourth` the highest point
        // of that size. Card count decides first, then width, then point: against 3333 4444, both
        // 5555 6666 (same count and width, higher point) and 33333 4444 (nine cards) win.
        bool beats = chain.count > lastCount ||
                     (chain.count == lastCount &&
                      (chain.suit > width || (chain.suit == width && kWeight[chain.fourth] > kWeight[top])));
        // The chain's key was its number of bombs; the hint carries the deciding point instead.
        if (beats) out.push_back(Hint(chain.fourth, std::move(chain.cards)));
      }
      strongerClasses(false);
      break;
    }
    case PlayType::Bomb:
      // Natural bombs of 4, 5, 6: none when smaller than the table's, higher ones
      // when as large, all when larger.
      for (int list = 3; list <= 5; ++list) {
        // List 3 holds fours, so against a five-card bomb list 3 gives nothing, list 4 its higher
        // points and list 5 everything.
        const int size = list + 1;
        if (lastCount == size) higherOf(list);
        else if (lastCount < size) allOf(list);
      }
      AddJokerBombs(last.value, lastCount, out);
      strongerClasses(false);
      break;
    case PlayType::FiveTenKing:
      AddFiveTenKings(last.suit(), SIZE_MAX, out);
      strongerClasses(true);
      break;
    default: {
      switch (type) {
        case PlayType::Single: AddSingles(last.value, out); break;
        case PlayType::Pair: AddPairs(last.value, out); break;
        case PlayType::Triple: AddTriples(last.value, out); break;
        // The count is in cards; AddRuns divides it by the group size, so 8 cards of pairs ask for
        // a run of four.
        case PlayType::PairRun: AddRuns(2, last.value, lastCount, out); break;
        default: AddRuns(3, last.value, lastCount, out); break;
      }
      // The -1 lets a mixed-suit set through, which is enough against these types.
      AddFiveTenKings(-1, 1, out);   // only the first five-ten-king
      strongerClasses(true);
      break;
    }
  }
  return !out.empty();
}
