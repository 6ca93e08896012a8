// Shared test pieces: a judge that knows only singles, and a table output that
// records what every seat (and an onlooker) would receive.
#pragma once

#include <array>
#include <vector>

#include "game/rules/card_rules.h"
#include "tools/testserver/engine.h"

namespace ts::test {

inline int Weight(u8 c) { return CardRules::CardWeight(c); }

// Singles only: enough to drive the table's flow with a rule set that is
// obvious from the test itself.
class SinglesJudge : public PlayJudge {
 public:
  PlayCheck Check(const Cards& last, i32, const Cards& sel, bool leading) override {
    PlayCheck c;
    if (sel.size() != 1) return c;
    c.ok = leading || (last.size() == 1 && Weight(sel[0]) > Weight(last[0]));
    c.type = kSingle;
    return c;
  }
  bool Beats(const Cards& a, i32, const Cards& b, i32) override {
    return a.size() == 1 && b.size() == 1 && Weight(b[0]) > Weight(a[0]);
  }
  Cards ChooseLead(const Cards& hand) override {
    if (hand.empty()) return {};
    u8 low = hand[0];
    for (u8 c : hand) if (Weight(c) < Weight(low)) low = c;
    return {low};
  }
  std::vector<Cards> Hints(const Cards& hand, const Cards& last, i32) override {
    std::vector<Cards> h;
    for (u8 c : hand) if (last.size() == 1 && Weight(c) > Weight(last[0])) h.push_back({c});
    return h;
  }
};

struct Delivered { u16 code; Bytes body; };

class RecordingOutput : public TableOutput {
 public:
  std::array<std::vector<Delivered>, kSeats> seat;   // what each player receives
  std::vector<Delivered> onlooker;                   // what an onlooker receives
  void ToAll(u16 code, const Bytes& b) override {
    for (auto& v : seat) v.push_back({code, b});
    onlooker.push_back({code, b});
  }
  void ToSeat(int s, u16 code, const Bytes& b) override { seat[s].push_back({code, b}); }
  void ToAllBut(int s, u16 code, const Bytes& b) override {
    for (int k = 0; k < kSeats; ++k) if (k != s) seat[k].push_back({code, b});
    onlooker.push_back({code, b});
  }
  void Clear() { for (auto& v : seat) v.clear(); onlooker.clear(); }
};

}  // namespace ts::test
