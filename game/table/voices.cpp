/*
 * Turns a play on the table into the names of its voice and picture effect, and orders a play with
 * jokers for display. ClassifyForVoice reads the cards first; the type and value it yields are
 * what PlayVoiceResource and EffectForPlay expect, with the card count beside them. The value is
 * packed: its low byte is the key card, and for a FiveTenKing the next byte picks the variant.
 * KeyPoint gives both paths the same point for that key, and nothing is kept between calls.
 */
#include "game/table/voices.h"

#include "engine/core/engine_module.h"

#include <cstdio>

namespace table_voice {

int KeyPoint(CardId key) {
  if (CardRules::IsJoker(key)) return 3;
  // Key 0 means no card, so it is answered before any weight is looked up.
  if (key == 0) return 0;
  int w = CardRules::CardWeight(key);
  for (CardId id = 1; id <= 13; ++id)
    if (CardRules::CardWeight(id) == w) return id;
  return 0;
}

namespace {
// The remaining points, 3, 4 and 6 to 9, are spoken for certain only when the play leads. A joker
// key counts as 3 and so falls in that group.
bool PointAlwaysSpoken(int p) { return p == 1 || p == 2 || p == 5 || p >= 10; }
}  // namespace

std::string PlayVoiceName(PlayType type, int count, uint32_t value, bool* always) {
  // Lets the code below write through one reference even when the caller passes no flag.
  bool dummy;
  bool& a = always ? *always : dummy;
  a = true;
  CardId key = CardId(value & 0xFF);
  int p = KeyPoint(key);
  switch (type) {
    case PlayType::Single:
    case PlayType::Pair:
    case PlayType::Triple: {
      // The comma expression clears the flag first and then returns the empty name.
      if (p == 0) return a = false, "";
      a = PointAlwaysSpoken(p);
      const char* stem = type == PlayType::Single ? "one_" : type == PlayType::Pair ? "two_" : "three_";
      return stem + std::to_string(p);
    }
    case PlayType::PairRun:
      // The count is in cards and the key is the run's highest card: 6 cards with point 8 are 66
      // 77 88, and 4 cards with point 1 are the run from king to ace. EffectForPlay repeats this
      // list of runs, so the two must change together.
      if (count == 6 && p == 8) return "twostr_678";
      if (count == 6 && p == 9) return "twostr_789";
      if (count == 4 && p == 10) return "twostr_910";
      if (count == 4 && p == 11) return "twostr_10j";
      if (count == 4 && p == 13) return "twostr_qk";
      if (count == 4 && p == 1) return "twostr_ka";
      return "twostr_normal";
    case PlayType::TripleRun: return count == 6 ? "threestr_1" : "threestr_2";
    case PlayType::FiveTenKing:
      // The second byte selects the variant: 0x0305 gives 3 and so "bomb_hongk105", while 0 or
      // anything above 4 gives the plain name.
      switch ((value >> 8) & 0xFF) {
        case 1: return "bomb_fangk105";
        case 2: return "bomb_meik105";
        case 3: return "bomb_hongk105";
        case 4: return "bomb_heik105";
        default: return "bomb_k105";
      }
    case PlayType::Bomb: return "bomb_normal";
    case PlayType::BombChain: return "bomb_str";
    case PlayType::SevenOfAKind: return "bomb_7xi";
    case PlayType::EightOfAKind: return "bomb_8xi";
    case PlayType::FourJokers: return "bomb_kingbomb";
    default: return a = false, "";
  }
}

std::string SeatPrefix(bool male, int seat) {
  char prefix[32];
  // Seats count from 0 but resources from 1, so a male voice at seat 0 gets "game.snd_m_1_".
  std::snprintf(prefix, sizeof prefix, male ? "game.snd_m_%d_" : "game.snd_g_%d_", seat + 1);
  return prefix;
}

int DefaultRandom() { return int(RandomInt(0, 32767)); }

std::string PlayVoiceResource(PlayType type, int count, uint32_t value, int seat, bool male, bool leading,
                              const Random& random) {
  bool always = false;
  std::string name = PlayVoiceName(type, count, value, &always);
  if (name.empty()) return "";
  // Returning here draws no random number, so the generator advances only for plays left to
  // chance. A following pair of sevens from a male seat 0 gives "game.snd_m_1_ya" for a draw of 16
  // and "game.snd_out" for 17.
  if (leading || always) return SeatPrefix(male, seat) + name;
  int r = random ? random() : DefaultRandom();
  return r % 8 == 0 ? SeatPrefix(male, seat) + "ya" : "game.snd_out";
}

const char* PlayEffectName(PlayEffect e) {
  switch (e) {
    case PlayEffect::Plane: return "plane";
    case PlayEffect::Hema: return "hema";
    case PlayEffect::BombChain: return "bomb chain";
    case PlayEffect::Rocket: return "rocket";
    case PlayEffect::FiveTenKing: return "510k";
    case PlayEffect::Bomb: return "bomb";
    case PlayEffect::Knife: return "knife";
    default: return "none";
  }
}

PlayEffect EffectForPlay(PlayType classified, PlayType announced, int count, uint32_t value) {
  PlayType t = classified;
  // Only the effect is switched here; PlayVoiceName knows nothing of the announced type and goes
  // by the type it is given.
  if (t == PlayType::TripleRun && announced == PlayType::PairRun) t = PlayType::PairRun;
  switch (t) {
    case PlayType::TripleRun:
      if (count >= 9) return PlayEffect::Plane;
      return count == 6 ? PlayEffect::Hema : PlayEffect::None;
    case PlayType::BombChain: return PlayEffect::BombChain;
    case PlayType::FourJokers: return PlayEffect::Rocket;
    case PlayType::FiveTenKing: return PlayEffect::FiveTenKing;
    // A bomb of four cards still has its voice but shows no picture.
    case PlayType::Bomb: return count >= 5 ? PlayEffect::Bomb : PlayEffect::None;
    case PlayType::PairRun: {
      int p = KeyPoint(CardId(value & 0xFF));
      bool ownVoice = (count == 6 && (p == 8 || p == 9)) || (count == 4 && (p == 10 || p == 11 || p == 13 || p == 1));
      return ownVoice ? PlayEffect::None : PlayEffect::Knife;
    }
    default: return PlayEffect::None;
  }
}

PlayInfo ClassifyForVoice(const CardRules& rules, const CardId* cards, int n, PlayType announced) {
  // The classifier works on a local copy, so the caller's cards stay as they are. A count outside
  // 0 to kHandSize is clamped to fit that copy.
  CardId copy[kHandSize] = {};
  if (n < 0) n = 0;
  if (n > kHandSize) n = kHandSize;
  for (int i = 0; i < n; ++i) copy[i] = cards[i];
  PlayType preferred = announced > PlayType::Empty ? announced : PlayType::Empty;
  PlayInfo info = rules.ClassifyPlay(copy, n, preferred, nullptr);
  // The announced reading is kept only when the cards allow it.
  if (preferred != PlayType::Empty && info.type != preferred) {
    // Refilled so that nothing the first attempt did to the copy reaches the second.
    for (int i = 0; i < n; ++i) copy[i] = cards[i];
    info = rules.ClassifyPlay(copy, n, PlayType::Empty, nullptr);
  }
  return info;
}

void OrderPlayByJokers(CardId* cards, int n, const JokerMap* map) {
  if (!cards || !map || n < 4 || n > kHandSize) return;
  int inPlay = 0, inMap = 0;
  for (int i = 0; i < n; ++i) inPlay += CardRules::IsJoker(cards[i]);
  for (const JokerPair& p : map->pair) inMap += CardRules::IsJoker(p.joker);
  if (inMap == 0 || inMap != inPlay) return;
  CardId represented[kHandSize];
  for (int i = 0; i < n; ++i) represented[i] = cards[i];
  for (const JokerPair& p : map->pair) {
    if (!CardRules::IsJoker(p.joker)) continue;
    for (int i = 0; i < n; ++i)
      if (represented[i] == p.joker) {
        represented[i] = p.standsFor;
        break;
      }
  }
  // Equal weights are swapped too, so the sort is not stable: four cards a b c d of one weight
  // come out as d c b a.
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (CardRules::CardWeight(represented[i]) >= CardRules::CardWeight(represented[j])) {
        std::swap(represented[i], represented[j]);
        std::swap(cards[i], cards[j]);
      }
}

}  // namespace table_voice
