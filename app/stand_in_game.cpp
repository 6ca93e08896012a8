/*
 * Takes the table's place without playing: it sets the game version on creation, counts and logs
 * each message without reading its payload, and sends ready once starting is enabled and a host
 * exists.
 */
#include "app/stand_in_game.h"

#include "engine/core/engine_log.h"
#include "frame/game_host.h"
#include "net/room_records.h"

bool StandInGame::OnCreate(int, int) {
  SetGameVersion(kGameVersion);   // the version the lobby server expects of this game
  return true;
}

void StandInGame::OnGameMessage(uint16_t code, const uint8_t* data, uint16_t length) {
  ++handled_;
  EngineLog(0, "game message %u (%s), %u bytes", unsigned(code), proto::MessageName(code), unsigned(length));
}

void StandInGame::EnableStart(bool enable) {
  if (!enable) return;
  if (GameHostInterface* host = GetHostInterface()) {
    if (host->SendReady()) EngineLog(0, "ready sent for seat %u", unsigned(GetOwnSeat()));
  }
}
