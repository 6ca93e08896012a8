/*
 * Picks a bot's cards and decides its roar: a lead comes from the judge's ChooseLead, an answer is
 * the first hint the judge's own check accepts, and an empty result stands for a pass.
 */
#include "tools/testserver/judge.h"

#include "game/rules/card_rules.h"
#include "tools/testserver/engine.h"

namespace ts {

Cards PlayJudge::FirstPlayableHint(const Cards& hand, const Cards& last, i32 lastType) {
  for (Cards& hint : Hints(hand, last, lastType)) {
    if (hint.empty()) continue;
    if (Check(last, lastType, hint, false).ok) return std::move(hint);
  }
  return {};
}

Cards ChooseBotPlay(PlayJudge& judge, const Cards& hand, const Cards& last, i32 lastType, bool leading) {
  if (hand.empty()) return {};
  if (leading) return judge.ChooseLead(hand);
  return judge.FirstPlayableHint(hand, last, lastType);
}

bool BotWantsToRoar(const Cards& hand) {
  int counts[16] = {};
  int jokers = 0;
  for (u8 c : hand) {
    CardInfo info;
    CardRules::DecodeCard(c, info);
    if (CardRules::IsJoker(c)) ++jokers;
    else ++counts[info.point];
  }
  int bombs = 0;
  // Each point counts once, so eight cards of one point are still one bomb.
  for (int p = 1; p <= 13; ++p) bombs += counts[p] >= 4;
  return jokers == 4 || (bombs >= 3 && jokers >= 2);
}

}  // namespace ts
