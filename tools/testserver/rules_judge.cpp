// The judge over CardRules: the server's validation and the bots' choices use
// the same rules as the client.
#include <algorithm>
#include <array>
#include <cstdint>

#include "game/rules/card_rules.h"
#include "tools/testserver/judge.h"

namespace ts {
namespace {

CardArray ToArray(const Cards& cards) {
  CardArray a{};
  std::copy_n(cards.begin(), std::min(cards.size(), a.size()), a.begin());
  return a;
}

std::array<u8, 8> MapBytes(const JokerMap& m) {
  std::array<u8, 8> b{};
  for (int i = 0; i < 4; ++i) { b[2 * i] = m.pair[i].joker; b[2 * i + 1] = m.pair[i].standsFor; }
  return b;
}

class RulesJudge : public PlayJudge {
 public:
  // The table checks a bot's play again right after the bot chose it with
  // the same check: the last answer is kept and given again for the same
  // question (the rules' check reads nothing but its arguments).
  PlayCheck Check(const Cards& last, i32 lastType, const Cards& selection, bool leading) override {
    if (asked_.valid && asked_.leading == leading && asked_.lastType == lastType && asked_.selection == selection &&
        asked_.last == last)
      return asked_.answer;
    PlayCheck c = CheckOnce(last, lastType, selection, leading);
    asked_.valid = true;
    asked_.leading = leading;
    asked_.lastType = lastType;
    asked_.last = last;
    asked_.selection = selection;
    asked_.answer = c;
    return c;
  }

  bool Beats(const Cards& a, i32 aType, const Cards& b, i32 bType) override {
    CardArray aa = ToArray(a), bb = ToArray(b);
    PlayInfo table = rules_.ReadTablePlay(aa.data(), PlayTypeFromWire(aType));
    PlayInfo play = rules_.ClassifyPlay(bb.data(), int(b.size()), PlayTypeFromWire(aType), nullptr);
    if (play.type != PlayTypeFromWire(bType)) return false;
    return CardRules::Beats(table, play);
  }

  Cards ChooseLead(const Cards& hand) override {
    HintList list;
    if (!GroupsOf(hand).ChooseLead(list) || list.empty()) return {};
    return std::move(list.front().cards);
  }

  std::vector<Cards> Hints(const Cards& hand, const Cards& last, i32 lastType) override {
    CardArray l = ToArray(last);
    GroupsOf(hand).FindHints(l.data(), PlayTypeFromWire(lastType), hints_);
    std::vector<Cards> out;
    out.reserve(hints_.size());
    for (GroupRecord& r : hints_) out.push_back(std::move(r.cards));
    return out;
  }

  // The hints in the rules' order, checked one by one until one passes; the
  // rest are never copied out.
  Cards FirstPlayableHint(const Cards& hand, const Cards& last, i32 lastType) override {
    CardArray l = ToArray(last);
    GroupsOf(hand).FindHints(l.data(), PlayTypeFromWire(lastType), hints_);
    for (GroupRecord& r : hints_) {
      if (r.cards.empty()) continue;
      if (Check(last, lastType, r.cards, false).ok) return std::move(r.cards);
    }
    return {};
  }

  // The groups of an empty hand hold no cards; the lists keep their room.
  // What the hint searches and the last check kept is given back.
  void Forget() override {
    for (Held& h : held_) {
      h.rules.BuildHandGroups(CardArray{}.data());
      h.rules.ReleaseHintBuffers();
      h.lastUse = 0;
    }
    hints_ = {};
    asked_ = {};
  }

 private:
  PlayCheck CheckOnce(const Cards& last, i32 lastType, const Cards& selection, bool leading) {
    PlayCheck c;
    if (selection.empty() || selection.size() > size_t(::kHandSize)) return c;
    CardArray lastArr = ToArray(last), sel = ToArray(selection);
    if (CardRules::ValidateCards(sel.data(), ::kHandSize) != CardCheck::Ok) return c;
    PlayType out = PlayType::Empty;
    JokerMap map;
    PlayType tableType = leading ? PlayType::Empty : PlayTypeFromWire(lastType);
    c.ok = rules_.CanPlay(leading ? nullptr : lastArr.data(), sel.data(), tableType, out, leading, &map);
    c.type = i32(out);
    c.jokerMap = MapBytes(map);
    return c;
  }

  // The groups of the last few hands asked about. The seats of a table ask in
  // turn, and a seat that passed asks again with the same hand: its groups
  // are still here. The hand least recently asked about makes room.
  struct Held {
    CardArray hand{};
    CardRules rules;
    std::uint64_t lastUse = 0;                 // 0: holds no hand
  };

  CardRules& GroupsOf(const Cards& hand) {
    const CardArray h = ToArray(hand);
    Held* oldest = &held_[0];
    for (Held& held : held_) {
      if (held.lastUse && held.hand == h) {
        held.lastUse = ++uses_;
        return held.rules;
      }
      if (held.lastUse < oldest->lastUse) oldest = &held;
    }
    oldest->hand = h;
    oldest->rules.BuildHandGroups(h.data());
    oldest->lastUse = ++uses_;
    return oldest->rules;
  }

  CardRules rules_;                            // the checks: they read no groups
  HintList hints_;                             // the last hint search; kept until Forget
  struct Asked {                               // the last check and its answer
    bool valid = false, leading = false;
    i32 lastType = 0;
    Cards last, selection;
    PlayCheck answer;
  } asked_;
  std::array<Held, 4> held_;
  std::uint64_t uses_ = 0;
};

}  // namespace

std::unique_ptr<PlayJudge> MakeRulesJudge() { return std::make_unique<RulesJudge>(); }

}  // namespace ts
