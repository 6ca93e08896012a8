// A hash of every hint and lead the rules give over a fixed set of seeded
// deals: one number that moves when any answer of the hint search moves (a
// hint more or less, another order, another card). The rules tests pin it and
// the rules benchmark prints it.
#pragma once

#include <cstdint>

#include "game/rules/card_rules.h"
#include "tests/rules/play_gen.h"

namespace playgen {

inline uint64_t Fnv(uint64_t h, uint64_t v) {
  for (int i = 0; i < 8; ++i) {
    h ^= (v >> (8 * i)) & 0xFF;
    h *= 1099511628211ull;
  }
  return h;
}

inline uint64_t HashRecords(uint64_t h, const HintList& list) {
  h = Fnv(h, list.size());
  for (const GroupRecord& r : list) {
    h = Fnv(h, uint64_t(r.key) | uint64_t(r.suit) << 8 | uint64_t(r.count) << 16 | uint64_t(r.fourth) << 24);
    for (CardId c : r.cards) h = Fnv(h, c);
  }
  return h;
}

// All hints and leads over fixed seeded deals, on one rules object from deal to
// deal as the table and the bots use theirs; the tables are played as the
// meant type reads them. The deals come from std::mt19937 through the standard
// library's distributions, so compare signatures built with the same library.
inline uint64_t BehaviourSignature() {
  static const PlayType kMeant[] = {PlayType::Single,      PlayType::Pair,         PlayType::Triple,
                                    PlayType::PairRun,     PlayType::TripleRun,    PlayType::FiveTenKing,
                                    PlayType::Bomb,        PlayType::BombChain,    PlayType::SevenOfAKind,
                                    PlayType::EightOfAKind, PlayType::FourJokers,  PlayType::Empty};
  CardRules rules;
  Generator gen(20251219);
  uint64_t h = 1469598103934665603ull;
  for (int deal = 0; deal < 3000; ++deal) {
    Shoe shoe;
    PlayType meant = kMeant[deal % 12];
    Cards table = gen.MakePlay(shoe, meant);
    Cards hand = deal % 2 ? gen.MakeRichHand(shoe) : gen.MakeHand(shoe, 27);
    CardArray t = ToArray(table), hd = ToArray(hand);
    PlayInfo read = rules.ClassifyPlay(t.data(), int(table.size()), meant, nullptr);
    h = Fnv(h, uint64_t(int64_t(read.type)) << 40 | uint64_t(read.count) << 32 | read.value);
    rules.BuildHandGroups(hd.data());
    HintList out;
    rules.FindHints(t.data(), read.type, out);
    h = HashRecords(h, out);
    rules.ChooseLead(out);
    h = HashRecords(h, out);
  }
  return h;
}

}  // namespace playgen
