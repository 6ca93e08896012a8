// Card codes, their rank order, sorting and counting, and the boundary check
// for card arrays that arrive from outside.
#include "game/rules/card_rules.h"

#include <algorithm>

#include "game/rules/rules_internal.h"

namespace {

// Maps card codes to rank weights and decoded fields through 256-entry tables, and builds the
// sorting, counting and checking of card arrays on them. Weights run from 103 for a three to 113
// for a king, then ace 114, two 116 and the jokers 118 and 120; the hole at 115 keeps a two from
// following an ace in a run. Most array helpers clamp their count first, whereas ValidateCards
// reports a bad one, so it belongs in front of the others for outside data.
constexpr int WeightOf(int code) {
  if (code == 0) return 0;
  if (code == 53) return 118;
  if (code == 54) return 120;
  if (code > 55) return 200;
  if (code % 13 == 1) return 114;
  if (code % 13 == 2) return 116;
  return (code - 1) % 13 + 101;       // the card back (55) comes out as a three
}

// A code decoded onto an empty CardInfo: suit and point of 1..52, the
// jokers' points 14 and 15, nothing for any other code.
constexpr CardInfo DecodedOf(int code) {
  CardInfo info;
  if (code >= 1 && code <= 52) {
    info.suit = uint8_t((code - 1) / 13 + 1);
    // Code 27 gives suit 26 / 13 + 1 = 3 and point 27 - 26 = 1, the ace; code 52 gives suit 4 and
    // point 13.
    info.point = uint8_t(code - (info.suit - 1) * 13);
    info.code = uint8_t(code);
  } else if (code == kSmallJoker || code == kBigJoker) {
    info.point = uint8_t(code - 39);
    info.code = uint8_t(code);
  }
  return info;
}

// One entry for each value of a CardId, so a lookup needs no range check even for codes that are
// not cards.
constexpr std::array<CardInfo, 256> MakeDecoded() {
  std::array<CardInfo, 256> d{};
  for (int c = 0; c < 256; ++c) d[c] = DecodedOf(c);
  return d;
}

constexpr std::array<uint8_t, 256> MakeWeights() {
  std::array<uint8_t, 256> w{};
  for (int c = 0; c < 256; ++c) w[c] = uint8_t(WeightOf(c));
  return w;
}

}  // namespace

namespace rules_detail {
const std::array<uint8_t, 256> kWeight = MakeWeights();
// constinit makes the build fail if the table cannot be computed at compile time, so code running
// during static initialization finds it filled.
constinit const std::array<CardInfo, 256> kDecoded = MakeDecoded();
}

PlayType PlayTypeFromWire(int32_t raw) {
  return CardRules::ValidPlayType(raw) ? PlayType(raw) : PlayType::Invalid;
}

CardRules::CardRules() = default;

bool CardRules::ValidPlayType(int32_t raw) { return raw >= -1 && raw <= 11; }

CardCheck CardRules::ValidateCards(const CardId* cards, int n) {
  if (n < 0) return CardCheck::TooMany;
  if (n > 0 && !cards) return CardCheck::BadCode;
  int copies[55] = {};
  int held = 0;
  bool gap = false;
  for (int i = 0; i < n; ++i) {
    CardId c = cards[i];
    if (c == 0) {
      gap = true;
      continue;
    }
    // This has to come before the copies count, whose last index is 54. It also precedes the gap
    // test, so a bad code after an empty slot is reported as BadCode.
    if (c > kBigJoker) return CardCheck::BadCode;
    if (gap) return CardCheck::Gap;
    // Only cards count towards the limit; trailing empty slots may make n larger than 27.
    if (++held > kHandSize) return CardCheck::TooMany;
    if (++copies[c] > 2) return CardCheck::TooManyCopies;
  }
  return CardCheck::Ok;
}

void CardRules::DecodeCard(CardId code, CardInfo& out) {
  const CardInfo& d = rules_detail::kDecoded[code];
  out.point = d.point;
  out.suit = d.suit;
  // For a non-card the caller's old code stays in out while point and suit become 0, so test
  // point, not code.
  if (d.point) out.code = code;
}

bool CardRules::IsJoker(CardId code) { return code == kSmallJoker || code == kBigJoker; }

bool CardRules::AllJokers(const CardId* cards, int n) {
  n = rules_detail::ClampCount(n);
  for (int i = 0; i < n; ++i)
    if (!IsJoker(cards[i])) return false;
  return true;
}

int CardRules::CountJokers(const CardId* cards, int n, JokerMap* map) {
  n = rules_detail::ClampCount(n);
  int found = 0;
  // The stop at four keeps found inside the four pairs of the map. Only the joker codes are
  // written, and standsFor is left to the joker search.
  for (int i = 0; i < n && found < 4; ++i) {
    if (!IsJoker(cards[i])) continue;
    if (map) map->pair[found].joker = cards[i];
    ++found;
  }
  return found;
}

int CardRules::CardWeight(CardId code) { return rules_detail::kWeight[code]; }

void CardRules::SortCards(CardId* cards, int n) {
  n = rules_detail::ClampCount(n);
  // The order is the unique ascending one of (weight, code); empty slots stay put,
  // so the cards are sorted among the non-empty positions.
  CardId packed[kHandSize];
  int m = 0;
  for (int i = 0; i < n; ++i)
    if (cards[i] != 0) packed[m++] = cards[i];
  rules_detail::SortPacked(packed, m);
  // The sorted cards go back into the occupied positions only: {54, 0, 3} becomes {3, 0, 54}.
  int k = 0;
  for (int i = 0; i < n; ++i)
    if (cards[i] != 0) cards[i] = packed[k++];
}

int CardRules::CountCards(const CardId* cards, int n) {
  n = rules_detail::ClampCount(n);
  int c = 0;
  for (int i = 0; i < n; ++i)
    if (cards[i] >= 1 && cards[i] <= kCardBack) ++c;
  return c;
}

namespace {

// How many cards of the hand have each weight.
std::array<int, 256> WeightCounts(const CardId hand[kHandSize]) {
  std::array<int, 256> held{};
  for (int i = 0; i < kHandSize; ++i) ++held[rules_detail::kWeight[hand[i]]];
  return held;
}

}  // namespace

int CardRules::CountSevenOfAKind(const CardId hand[kHandSize]) {
  const std::array<int, 256> held = WeightCounts(hand);
  int found = 0;
  // Codes 1 to 13 are one suit, so each point's weight is looked at once; empty slots and jokers
  // have weights outside this set.
  for (int p = 1; p <= 13; ++p)
    if (held[CardWeight(CardId(p))] == 7) ++found;
  return found;
}

int CardRules::CountEightOfAKind(const CardId hand[kHandSize]) {
  const std::array<int, 256> held = WeightCounts(hand);
  int found = 0;
  // Two packs hold eight cards of a point, so for a validated hand this means exactly eight.
  for (int p = 1; p <= 13; ++p)
    if (held[CardWeight(CardId(p))] >= 8) ++found;
  return found;
}

bool CardRules::HasFourJokers(const CardId hand[kHandSize]) {
  int jokers = 0;
  for (int i = 0; i < kHandSize; ++i)
    if (IsJoker(hand[i]) && ++jokers >= 4) return true;
  return false;
}

CardArray CardRules::ToCardArray(const GroupRecord& record) {
  CardArray out{};
  // A longer record is cut to the array size, and a shorter one leaves zeros behind its cards.
  size_t n = std::min(record.cards.size(), size_t(kHandSize));
  std::copy_n(record.cards.begin(), n, out.begin());
  return out;
}
