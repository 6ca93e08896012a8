// StandInGame: the table object the client registers until the card table
// exists. It shows nothing of its own, logs the game messages it is handed,
// and, as a player would, asks for the start as soon as the room allows it.
#pragma once

#include "frame/game_base.h"

class StandInGame : public GameBase {
 public:
  static constexpr uint32_t kGameVersion = 120090702;
  bool OnCreate(int width, int height) override;
  void OnGameMessage(uint16_t code, const uint8_t* data, uint16_t length) override;
  void EnableStart(bool enable) override;
  int MessagesHandled() const { return handled_; }

 private:
  int handled_ = 0;
};
