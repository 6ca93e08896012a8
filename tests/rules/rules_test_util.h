// Small helpers for the rules tests: card arrays from lists, hint card lists.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <vector>

#include "game/rules/card_rules.h"

using Cards = std::vector<CardId>;

// Copies cards in order and stops at whichever ends first, the list or the array. Slots past the
// list stay zero, so three cards fill slots 0 to 2, and cards beyond the array's size are dropped.
inline CardArray Arr(const Cards& cards) {
  CardArray a{};
  for (size_t i = 0; i < cards.size() && i < a.size(); ++i) a[i] = cards[i];
  return a;
}

// Keeps the order of the hints, so a comparison checks their ranking as well as their cards; key,
// suit and count are left out.
inline std::vector<Cards> CardLists(const HintList& hints) {
  std::vector<Cards> out;
  for (const GroupRecord& r : hints) out.push_back(r.cards);
  return out;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PlayType.
inline void PrintTo(PlayType t, std::ostream* os) { *os << int(t); }

inline void PrintTo(const GroupRecord& r, std::ostream* os) {
  *os << "{key " << int(r.key) << ", suit " << int(r.suit) << ", count " << int(r.count) << ", fourth "
      << int(r.fourth) << ", cards " << ::testing::PrintToString(r.cards) << "}";
}

inline std::ostream& operator<<(std::ostream& os, const PlayInfo& p) {
  return os << "{type " << int(p.type) << ", count " << p.count << ", key " << int(p.key()) << ", suit "
            << int(p.suit()) << ", width " << int(p.width()) << "}";
}

inline std::ostream& operator<<(std::ostream& os, const JokerMap& m) {
  os << "{";
  for (const JokerPair& p : m.pair) os << int(p.joker) << ":" << int(p.standsFor) << " ";
  return os << "}";
}

// Pairs go in from index 0 in list order; the rest of the map stays zero.
inline JokerMap Map(std::initializer_list<JokerPair> pairs) {
  JokerMap m{};
  int i = 0;
  for (const JokerPair& p : pairs) m.pair[i++] = p;
  return m;
}

// The hand of a test: the given cards, then empty slots.
inline CardArray Hand(const Cards& cards) { return Arr(cards); }
