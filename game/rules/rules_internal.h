// Helpers shared by the rule sources; not part of the library's interface.
#pragma once

#include <array>
#include <cstdint>

#include "game/rules/card_rules.h"

namespace rules_detail {

extern const std::array<uint8_t, 256> kWeight;   // CardRules::CardWeight as a table
extern const std::array<CardInfo, 256> kDecoded; // CardRules::DecodeCard onto an empty CardInfo

// Every count and index of the rules stays within one 27-entry array.
inline int ClampCount(int n) { return n < 0 ? 0 : (n > kHandSize ? kHandSize : n); }

inline int SortKey(CardId c) { return kWeight[c] << 8 | c; }

// Insertion sort of m non-empty cards by (weight, code); m <= 27.
inline void SortPacked(CardId* a, int m) {
  for (int i = 1; i < m; ++i) {
    CardId v = a[i];
    int kv = SortKey(v), j = i - 1;
    while (j >= 0 && SortKey(a[j]) > kv) {
      a[j + 1] = a[j];
      --j;
    }
    a[j + 1] = v;
  }
}

// Run points three .. king, ace as indexes 0..11 (weights 103..114); -1 for anything else.
inline int RunIndex(CardId c) {
  int w = kWeight[c];
  return (w >= 103 && w <= 114) ? w - 103 : -1;
}

// The suit-1 code of run index i (three .. king, then ace).
inline CardId RunIndexCode(int i) { return CardId(i == 11 ? 1 : i + 3); }

}  // namespace rules_detail
