// The table's voice and effect rules, as pure functions: which voice a play
// speaks (by its type and key card), how a seat's voice resource is named,
// which picture effect a play shows, and the display order of a play that
// holds jokers. The table calls them from its play handling; they touch no
// control, sound or clock, so every rule is tested on its own.
#pragma once

#include "game/rules/card_rules.h"

#include <cstdint>
#include <functional>
#include <string>

namespace table_voice {

// The point of a key card: 1 for an ace, 2..13 for the others (the id 1..13
// of the same weight); a joker counts as a three; 0 when no point matches.
int KeyPoint(CardId key);

// The voice name of a classified play ("one_7", "twostr_ka", "bomb_normal"),
// or "" when the play has none. *always tells whether it is spoken on every
// play, not only when the play opens a trick.
std::string PlayVoiceName(PlayType type, int count, uint32_t value, bool* always);

// "game.snd_m_<seat+1>_" for a male voice, "game.snd_g_<seat+1>_" otherwise.
std::string SeatPrefix(bool male, int seat);

// A generator of the C library's range (0..32767); the default is the engine's.
using Random = std::function<int()>;
int DefaultRandom();

// What a play speaks: the seat's voice of the play when it opens a trick or
// is spoken always; otherwise one time in eight (random() % 8 == 0) the
// seat's "ya", else the plain "game.snd_out". "" when the play has no voice.
std::string PlayVoiceResource(PlayType type, int count, uint32_t value, int seat, bool male, bool leading,
                              const Random& random);

// The picture effect of a play.
enum class PlayEffect { None, Plane, Hema, BombChain, Rocket, FiveTenKing, Bomb, Knife };
const char* PlayEffectName(PlayEffect e);
// From the play's classification and its count; a run of triples announced
// as a run of pairs is treated as a run of pairs. Runs of pairs with a voice
// of their own (678, 789, 9-10, 10-J, Q-K, K-A) show no knife.
PlayEffect EffectForPlay(PlayType classified, PlayType announced, int count, uint32_t value);

// Classifies a play's cards for its voice and effect with the announced type
// preferred, so the two agree with the table's reading of the play.
PlayInfo ClassifyForVoice(const CardRules& rules, const CardId* cards, int n, PlayType announced);

// The display order of a play with jokers (4 <= n <= 27): each joker takes the
// weight of the card it stands for (the map's pairs applied in order, each to
// the first joker of its code still unassigned), and the cards are ordered by
// that weight, ascending, by an exchange sort. Nothing changes unless the
// map's jokers are as many as the play's, and at least one.
void OrderPlayByJokers(CardId* cards, int n, const JokerMap* map);

}  // namespace table_voice
