// The voice and effect rules: a table of plays (cards, announced type,
// leading, the random draw) with the voice resource each speaks and the
// effect each shows; the display order of plays with jokers.
#include "game/table/voices.h"

#include <gtest/gtest.h>

#include <vector>

using table_voice::PlayEffect;

namespace {

// Card ids: suit 1 is 1..13 (A..K), suit 2 14..26, hearts 27..39, spades 40..52.
constexpr CardId S1(int p) { return CardId(p); }
// Suit 2 starts after the 13 ids of suit 1, so S2(1) is 14 and S2(13) is 26. The helpers don't
// check p: S2(14) would quietly be 27, the ace of hearts.
constexpr CardId S2(int p) { return CardId(13 + p); }
constexpr CardId H(int p) { return CardId(26 + p); }
constexpr CardId S4(int p) { return CardId(39 + p); }
constexpr CardId kSJ = kSmallJoker, kBJ = kBigJoker;

// One row: the play, how it was announced, and the sound and effect that must come out.
struct PlayCase {
  const char* name;
  std::vector<CardId> cards;
  // Used twice: as the hint for the classification and as the type it must return. A row therefore
  // only fits a play whose cards can be read as announced.
  PlayType announced;
  bool leading;
  // The rows for a following seven differ only here: 16, a multiple of 8, gives the "ya" sound,
  // and 17 gives the plain one.
  int draw;                   // what the generator gives
  const char* voice;          // "" = nothing plays
  PlayEffect effect;
};

// Each row runs the whole chain: the cards are classified with the announcement, then the
// resulting type, count and value choose both the voice and the effect.
TEST(TableVoices, EachPlaySpeaksItsVoiceAndShowsItsEffect) {
  // Several rows sit on either side of a limit. Four eights have no effect but a fifth card brings
  // the bomb; six cards of triples show the hippo and nine the plane; 3-3-4-4-5-5 gets the knife
  // while 6-6-7-7-8-8 has a voice of its own and no effect.
  const PlayCase cases[] = {
      {"a single seven opening a trick", {S1(7)}, PlayType::Single, true, 3, "game.snd_g_2_one_7", PlayEffect::None},
      {"the same single following, one draw in eight", {S1(7)}, PlayType::Single, false, 16, "game.snd_g_2_ya", PlayEffect::None},
      {"the same single following, the other draws", {S1(7)}, PlayType::Single, false, 17, "game.snd_out", PlayEffect::None},
      {"a single king following is always spoken", {S2(13)}, PlayType::Single, false, 3, "game.snd_g_2_one_13", PlayEffect::None},
      {"a single ace following is always spoken", {S1(1)}, PlayType::Single, false, 3, "game.snd_g_2_one_1", PlayEffect::None},
      {"a single joker opening speaks a three", {kBJ}, PlayType::Single, true, 3, "game.snd_g_2_one_3", PlayEffect::None},
      {"a pair of fives", {S1(5), H(5)}, PlayType::Pair, false, 3, "game.snd_g_2_two_5", PlayEffect::None},
      {"three fours following", {S1(4), S2(4), H(4)}, PlayType::Triple, false, 5, "game.snd_out", PlayEffect::None},
      {"five-ten-king of hearts", {H(5), H(10), H(13)}, PlayType::FiveTenKing, false, 3, "game.snd_g_2_bomb_hongk105", PlayEffect::FiveTenKing},
      {"five-ten-king of spades", {S4(5), S4(10), S4(13)}, PlayType::FiveTenKing, false, 3, "game.snd_g_2_bomb_heik105", PlayEffect::FiveTenKing},
      {"a mixed five-ten-king", {S1(5), S2(10), H(13)}, PlayType::FiveTenKing, false, 3, "game.snd_g_2_bomb_k105", PlayEffect::FiveTenKing},
      {"K-K-A-A has its own voice and no knife", {S1(13), S2(13), S1(1), S2(1)}, PlayType::PairRun, false, 3, "game.snd_g_2_twostr_ka", PlayEffect::None},
      {"9-9-10-10", {S1(9), S2(9), S1(10), S2(10)}, PlayType::PairRun, false, 3, "game.snd_g_2_twostr_910", PlayEffect::None},
      {"6-6-7-7-8-8", {S1(6), S2(6), S1(7), S2(7), S1(8), S2(8)}, PlayType::PairRun, false, 3, "game.snd_g_2_twostr_678", PlayEffect::None},
      {"3-3-4-4-5-5 cuts with the knife", {S1(3), S2(3), S1(4), S2(4), S1(5), S2(5)}, PlayType::PairRun, false, 3, "game.snd_g_2_twostr_normal", PlayEffect::Knife},
      {"Q-Q-K-K: the Q-K voice, no knife", {S1(12), S2(12), S1(13), S2(13)}, PlayType::PairRun, false, 3, "game.snd_g_2_twostr_qk", PlayEffect::None},
      {"a six-card run of triples: the hippo", {S1(3), S2(3), H(3), S1(4), S2(4), H(4)}, PlayType::TripleRun, false, 3, "game.snd_g_2_threestr_1", PlayEffect::Hema},
      {"a nine-card run of triples: the plane", {S1(3), S2(3), H(3), S1(4), S2(4), H(4), S1(5), S2(5), H(5)}, PlayType::TripleRun, false, 3, "game.snd_g_2_threestr_2", PlayEffect::Plane},
      {"a bomb of four: no effect", {S1(8), S2(8), H(8), S4(8)}, PlayType::Bomb, false, 3, "game.snd_g_2_bomb_normal", PlayEffect::None},
      {"a bomb of five", {S1(8), S2(8), H(8), S4(8), kSJ}, PlayType::Bomb, false, 3, "game.snd_g_2_bomb_normal", PlayEffect::Bomb},
      {"a chain of two bombs", {S1(3), S2(3), H(3), S4(3), S1(4), S2(4), H(4), S4(4)}, PlayType::BombChain, false, 3, "game.snd_g_2_bomb_str", PlayEffect::BombChain},
      {"four jokers: the rocket", {kSJ, kSJ, kBJ, kBJ}, PlayType::FourJokers, false, 3, "game.snd_g_2_bomb_kingbomb", PlayEffect::Rocket},
  };
  CardRules rules;
  for (const PlayCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlayInfo info = table_voice::ClassifyForVoice(rules, c.cards.data(), int(c.cards.size()), c.announced);
    // A wrong type ends the test here, because the voice and effect checks below would only repeat
    // the same error with a misleading message.
    ASSERT_EQ(info.type, c.announced);
    int draw = c.draw;
    // Seat 1 with the flag false gives the prefix "game.snd_g_2_" seen in the rows. The plain
    // "game.snd_out" comes back without a seat prefix.
    std::string voice = table_voice::PlayVoiceResource(info.type, int(info.count), info.value, 1, false, c.leading,
                                                       [draw] { return draw; });
    EXPECT_EQ(voice, c.voice);
    // Comparing names instead of enum values makes a failure readable.
    EXPECT_EQ(table_voice::PlayEffectName(table_voice::EffectForPlay(info.type, c.announced, int(info.count), info.value)),
              std::string(table_voice::PlayEffectName(c.effect)));
  }
}

// The two jokers allow both readings: as two fives they give the pairs 3-3, 4-4, 5-5, and as a
// three and a four they give 3-3-3, 4-4-4.
TEST(TableVoices, APairRunReadAsATripleRunSpeaksAndCutsAsAPairRun) {
  // 3-3-4-4 with two jokers: as announced, three pairs up to five (a knife);
  // read without the announcement it would be a run of triples.
  std::vector<CardId> cards = {S1(3), S2(3), S1(4), S2(4), kSJ, kBJ};
  CardRules rules;
  // ClassifyPlay gets a copy, so whatever it does to its array, the second reading starts from the
  // same cards in the same order.
  std::vector<CardId> copy = cards;
  PlayInfo plain = rules.ClassifyPlay(copy.data(), 6, PlayType::Empty, nullptr);
  ASSERT_EQ(plain.type, PlayType::TripleRun);   // the reading that made voice and effect disagree
  PlayInfo announced = table_voice::ClassifyForVoice(rules, cards.data(), 6, PlayType::PairRun);
  ASSERT_EQ(announced.type, PlayType::PairRun);
  // This is the bare voice name, without the seat prefix. The null generator shows that a pair run
  // takes no random draw.
  EXPECT_EQ(table_voice::PlayVoiceName(announced.type, 6, announced.value, nullptr), "twostr_normal");
  EXPECT_EQ(table_voice::EffectForPlay(announced.type, PlayType::PairRun, 6, announced.value), PlayEffect::Knife);
  // Either way the effect follows the announcement.
  EXPECT_EQ(table_voice::EffectForPlay(PlayType::TripleRun, PlayType::PairRun, 6, plain.value), PlayEffect::Knife);
}

// Seats count from 0, so seat 1 speaks as 2 and seat 3 as 4; the flag switches between the "g" and
// "m" sets.
TEST(TableVoices, SeatPrefixesUseTheSeatPlusOneAndTheVoiceSet) {
  EXPECT_EQ(table_voice::SeatPrefix(false, 1) + "pass", "game.snd_g_2_pass");
  EXPECT_EQ(table_voice::SeatPrefix(true, 3), "game.snd_m_4_");
  // A bomb is always spoken, even when following, so it too needs no generator.
  EXPECT_EQ(table_voice::PlayVoiceResource(PlayType::Bomb, 4, S1(9), 0, true, false, nullptr), "game.snd_m_1_bomb_normal");
  // Types without a voice play nothing, not even the plain sound.
  EXPECT_EQ(table_voice::PlayVoiceResource(PlayType::Invalid, 3, 0, 0, true, false, [] { return 0; }), "");
  // A single does have a voice, but value 0 names no card, so even an opening play stays silent.
  EXPECT_EQ(table_voice::PlayVoiceResource(PlayType::Single, 1, 0, 0, true, true, [] { return 0; }), "");
}

// A joker is placed by the card it stands for, not by its own weight: in the first row the small
// joker stands for a four and ends up beside the real one.
TEST(TableVoices, OrderPlayByJokersPutsEachJokerWhereItsCardWouldBe) {
  struct Case {
    const char* name;
    std::vector<CardId> cards;
    // Entry order matters when a play holds two jokers of one kind. In the third row the small
    // jokers stand for a 6 and a 4, so one goes before the fives and the other after them.
    JokerMap map;
    std::vector<CardId> want;
  };
  // Each pair is the joker first, then the card it stands for. Entries fill from index 0 without a
  // bounds check; the longest map here has four.
  auto map = [](std::vector<std::pair<CardId, CardId>> pairs) {
    JokerMap m;
    for (size_t i = 0; i < pairs.size(); ++i) m.pair[i] = {pairs[i].first, pairs[i].second};
    return m;
  };
  // The last three rows must come back exactly as given. The one without jokers starts with a nine
  // before a three, so it would show an unwanted sort of ordinary cards.
  const Case cases[] = {
      {"one joker as a four", {S1(3), S2(3), kSJ, S2(4)}, map({{kSJ, 4}}), {S1(3), S2(3), S2(4), kSJ}},
      {"two jokers as the threes", {kBJ, kSJ, S1(4), S2(4)}, map({{kSJ, 3}, {kBJ, 3}}), {kSJ, kBJ, S1(4), S2(4)}},
      {"three jokers, two of one kind in the map's order",
       {S1(5), kSJ, kSJ, kBJ, S2(5)}, map({{kSJ, 6}, {kSJ, 4}, {kBJ, 6}}), {kSJ, S1(5), S2(5), kBJ, kSJ}},
      {"four jokers standing for four sixes", {kBJ, kSJ, kBJ, kSJ, S1(7), S2(7)},
       map({{kSJ, 6}, {kSJ, 6}, {kBJ, 6}, {kBJ, 6}}), {kSJ, kBJ, kSJ, kBJ, S1(7), S2(7)}},
      {"a map with fewer jokers than the play changes nothing", {S1(3), kSJ, kBJ, S2(4)}, map({{kSJ, 3}}),
       {S1(3), kSJ, kBJ, S2(4)}},
      {"no jokers changes nothing", {S2(9), S1(3), S1(4), S2(4)}, map({}), {S2(9), S1(3), S1(4), S2(4)}},
      {"fewer than four cards change nothing", {kSJ, S1(3), S2(3)}, map({{kSJ, 2}}), {kSJ, S1(3), S2(3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The ordering works in place, so it gets a copy and the row stays intact.
    std::vector<CardId> got = c.cards;
    table_voice::OrderPlayByJokers(got.data(), int(got.size()), &c.map);
    // Cards of one weight may stand in either order; every position's own
    // weight must match, the jokers' included (a small and a big joker differ).
    ASSERT_EQ(got.size(), c.want.size());
    // Comparing sorted ids proves that no card was lost, doubled or swapped for another of equal
    // weight, such as S1(4) for S2(4), which the weight check below would let through.
    std::vector<CardId> sortedGot = got, sortedWant = c.want;
    std::sort(sortedGot.begin(), sortedGot.end());
    std::sort(sortedWant.begin(), sortedWant.end());
    EXPECT_EQ(sortedGot, sortedWant);
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(CardRules::CardWeight(got[i]), CardRules::CardWeight(c.want[i])) << i;
  }
}

}  // namespace
