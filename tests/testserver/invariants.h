// The rules' invariants of one finished round, checked from the engine's record
// of it: every card played once, every trick won by its highest play, the
// settlement consistent with who went out.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tools/testserver/engine.h"

namespace ts::test {

inline void ExpectRoundInvariants(const RoundResult& r, PlayJudge& judge) {
  // Every card of the two packs was dealt once, and is either played once or left in a hand.
  std::map<u8, int> dealt, seen;
  for (const Cards& h : r.dealt) { EXPECT_EQ(h.size(), 27u); for (u8 c : h) ++dealt[c]; }
  for (u8 id = 1; id <= 54; ++id) EXPECT_EQ(dealt[id], 2) << "card " << int(id);
  std::array<Cards, kSeats> held = r.dealt;
  for (const PlayRecord& p : r.plays) {
    for (u8 c : p.cards) ++seen[c];
    EXPECT_TRUE(RemoveCards(held[p.seat], p.cards)) << "seat " << p.seat << " played cards it did not hold";
  }
  for (int s = 0; s < kSeats; ++s) {
    Cards left = FromRow(r.settlement.cardsLeft[s], 27);
    left.erase(std::remove(left.begin(), left.end(), 0), left.end());
    std::sort(left.begin(), left.end());
    Cards expect = held[s];
    std::sort(expect.begin(), expect.end());
    EXPECT_EQ(left, expect) << "cards left of seat " << s;
    for (u8 c : left) ++seen[c];
  }
  EXPECT_EQ(seen, dealt);

  // Tricks: every play after the lead beats the play before it, and the trick
  // goes to its last play.
  std::vector<std::pair<int, Cards>> winners;
  const PlayRecord* best = nullptr;
  for (const PlayRecord& p : r.plays) {
    if (p.leading) {
      if (best) winners.push_back({best->seat, best->cards});
      best = &p;
      continue;
    }
    if (p.cards.empty()) continue;
    ASSERT_NE(best, nullptr);
    EXPECT_TRUE(judge.Beats(best->cards, best->type, p.cards, p.type)) << "a play that does not beat the trick";
    best = &p;
  }
  ASSERT_LE(r.trickWinners.size(), winners.size() + 1);
  for (size_t i = 0; i < r.trickWinners.size() && i < winners.size(); ++i) {
    EXPECT_EQ(r.trickWinners[i].first, winners[i].first) << "trick " << i;
    EXPECT_EQ(r.trickWinners[i].second, winners[i].second) << "trick " << i;
  }

  // The settlement follows from the sides and the finishing order.
  const SettlementMsg& st = r.settlement;
  ASSERT_FALSE(r.finishOrder.empty());
  std::array<bool, kSeats> bankerSide{};
  for (int s = 0; s < kSeats; ++s) bankerSide[s] = s == r.banker || (r.roarer < 0 && s == r.partner);
  std::array<u8, kSeats> won{};
  if (r.roarer >= 0) {
    EXPECT_EQ(r.banker, r.roarer);
    EXPECT_EQ(r.finishOrder.size(), 1u);
    for (int s = 0; s < kSeats; ++s) won[s] = (s == r.roarer) == (r.finishOrder[0] == r.roarer);
  } else {
    ASSERT_GE(r.partner, 0);
    EXPECT_NE(r.partner, r.banker);
    std::array<int, 2> out{};
    for (int s : r.finishOrder) ++out[bankerSide[s] ? 0 : 1];
    int side = out[0] == 2 ? 0 : 1;
    EXPECT_EQ(out[side], 2) << "the round ended before a side was out";
    EXPECT_LT(out[1 - side], 2);
    for (int s = 0; s < kSeats; ++s) won[s] = bankerSide[s] == (side == 0);
    bool twoFirst = bankerSide[r.finishOrder[0]] == bankerSide[r.finishOrder[1]];
    EXPECT_EQ(st.factor, twoFirst ? 2 : 1);
  }
  i64 sum = 0;
  for (int s = 0; s < kSeats; ++s) {
    EXPECT_EQ(st.won[s], won[s]) << "seat " << s;
    EXPECT_EQ(st.points[s] > 0, won[s] != 0) << "seat " << s;
    sum += st.points[s];
    bool out = std::find(r.finishOrder.begin(), r.finishOrder.end(), s) != r.finishOrder.end();
    EXPECT_EQ(out, held[s].empty()) << "seat " << s;
  }
  EXPECT_EQ(sum, 0);
}

}  // namespace ts::test
