// The table's effects and voices: a play's picture effect and voice, the
// effect operations, and the display order of plays with jokers. The rules
// are table_voice's, the movements table_effects'.
#include "engine/core/engine_module.h"
#include "engine/ui/ui_flash_ctrl.h"
#include "game/table/effects.h"
#include "game/table/game_table.h"
#include "game/table/voices.h"

// Hands out a reference to one function-local static, so assigning through it changes the random
// source for every table at once. While it is empty, PlayVoice uses table_voice::Random() instead.
std::function<int()>& GameTable::VoiceRandom() {
  static std::function<int()> random;
  return random;
}

// The seat check must come first, because the seat picks the view that indexes m_bMaleVoice. The
// voice flags are kept by view, while the resource name is built from the seat itself. An empty
// name means this play has no voice.
void GameTable::PlayVoice(PlayType type, int count, uint32_t value, int seat, bool leading) {
  if (seat < 0 || seat > 3) return;
  std::string res = table_voice::PlayVoiceResource(type, count, value, seat, m_bMaleVoice[ViewOfSeat(seat)] != 0,
                                                   leading, VoiceRandom() ? VoiceRandom() : table_voice::Random());
  if (!res.empty()) Sound(res.c_str());
}

// The choice weighs both the classified play and the type announced by the sender, and at most one
// effect runs for a play.
void GameTable::PlayPlayEffect(const PlayInfo& info, int32_t announced) {
  using table_voice::PlayEffect;
  switch (table_voice::EffectForPlay(info.type, PlayTypeFromWire(announced), int(info.count), info.value)) {
    case PlayEffect::Plane: PlayPlaneEffect(); break;
    case PlayEffect::Hema: PlayHemaEffect(); break;
    case PlayEffect::BombChain: PlayBombChainEffect(); break;
    case PlayEffect::Rocket: PlayRocketEffect(); break;
    case PlayEffect::FiveTenKing: Play510kEffect(); break;
    case PlayEffect::Bomb: PlayBombEffect(); break;
    case PlayEffect::Knife: PlayDaoEffect(); break;
    case PlayEffect::None: break;
  }
}

// The sound goes through Sound, so the sound observer hears effects too. The movement is worked
// out from the table's size at this moment.
void GameTable::PlayPlaneEffect() {
  Sound("game.snd_plane");
  table_effects::StartPlane(m_pPlaneAnim, Width(), Height());
}
void GameTable::PlayRocketEffect() {
  Sound("game.snd_rocket");
  table_effects::StartRocket(m_pRocketAnim, Width(), Height());
}
void GameTable::PlayJiefengEffect() {
  Sound("game.snd_jiefeng");
  table_effects::StartJiefeng(m_pJiefengAnim, Width(), Height());
}
void GameTable::PlayBombChainEffect() {
  Sound("game.snd_lianzha");
  table_effects::StartBombChain(m_pBombChainAnim, Width(), Height());
}
void GameTable::PlayChickEffect() {
  Sound("game.snd_chick");
  table_effects::StartCentred(m_pChickAnim, Width(), Height());
}
void GameTable::Play510kEffect() {
  Sound("game.snd_510k");
  table_effects::StartCentred(m_p510kAnim, Width(), Height());
}
void GameTable::PlayHemaEffect() {
  Sound("game.snd_hema");
  table_effects::StartCentred(m_pHemaAnim, Width(), Height());
}
// No sound is requested here, unlike in the other effect methods.
void GameTable::PlayDaoEffect() {
  // Without a movie player the knife animation stands in (and the control stays hidden).
  table_effects::StartKnife(m_pDaoFlash, GetFullPath("flash\\dao.swf"), m_pDaoAnim, Width(), Height());
}
void GameTable::PlayBombEffect() {
  Sound("game.snd_bomb1");
  table_effects::StartBomb(m_pBombAnim);
}

// jokerMap must hold eight bytes, two for each of four pairs: pair 3 is read from bytes 6 and 7.
// Without a map the cards keep their order.
void GameTable::OrderPlayByJokers(uint8_t* cards, int n, const uint8_t* jokerMap) {
  if (!jokerMap) return;
  JokerMap map;
  for (int i = 0; i < 4; ++i) map.pair[i] = JokerPair{jokerMap[2 * i], jokerMap[2 * i + 1]};
  table_voice::OrderPlayByJokers(cards, n, &map);
}
