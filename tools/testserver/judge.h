// What the server's table needs of the card rules: checking a play against the
// trick, and the choices of a bot. RulesJudge answers it with CardRules; tests
// may put a scripted judge in its place.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "net/room_records.h"

// The test server names the shared wire records as its own.
namespace ts { using namespace proto; }

namespace ts {

using Cards = std::vector<u8>;             // card ids, no empty slots

// Play types as the rules number them (the same numbers travel in message 26).
enum PlayKind : i32 {
  kInvalid = -1, kEmpty = 0, kSingle = 1, kPair = 2, kTriple = 3, kPairRun = 4, kTripleRun = 5,
  kFiveTenKing = 6, kBomb = 7, kBombChain = 8, kSevenOfAKind = 9, kEightOfAKind = 10, kFourJokers = 11,
};

struct PlayCheck {
  bool ok = false;                          // the selection may be played
  i32 type = kInvalid;                      // its type as the rules read it
  std::array<u8, 8> jokerMap{};             // joker substitutions of a run
};

class PlayJudge {
 public:
  virtual ~PlayJudge() = default;
  // Leading: any valid play. Following: the selection must beat `last`, which
  // was played as `lastType`.
  virtual PlayCheck Check(const Cards& last, i32 lastType, const Cards& selection, bool leading) = 0;
  // Whether play `b` (type bType) beats play `a` (type aType); used by the checks of tests.
  virtual bool Beats(const Cards& a, i32 aType, const Cards& b, i32 bType) = 0;
  // The default lead of a hand (empty when the hand is empty).
  virtual Cards ChooseLead(const Cards& hand) = 0;
  // The hints of a hand against the trick, in the rules' order.
  virtual std::vector<Cards> Hints(const Cards& hand, const Cards& last, i32 lastType) = 0;
  // The first of those hints that Check accepts as beating `last`; empty when
  // none does. A judge may answer it without listing every hint.
  virtual Cards FirstPlayableHint(const Cards& hand, const Cards& last, i32 lastType);
  // Lets go of what the judge keeps of the hands it was asked about (kept
  // only to answer the same hand again sooner), so that the heap is as it
  // was before those hands.
  virtual void Forget() {}
};

// The judge over CardRules.
std::unique_ptr<PlayJudge> MakeRulesJudge();

// A bot's move: the lead when leading, else the first hint the check accepts;
// an empty result is a pass.
Cards ChooseBotPlay(PlayJudge& judge, const Cards& hand, const Cards& last, i32 lastType, bool leading);

// A bot roars when its hand is strong: four jokers, or at least three bombs
// (points held four times or more) together with two jokers.
bool BotWantsToRoar(const Cards& hand);

}  // namespace ts
