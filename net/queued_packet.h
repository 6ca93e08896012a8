// One room or game message waiting for the frame (also the game's queue entry).
#pragma once

#include <cstdint>

struct QueuedPacket {
  static constexpr uint16_t kMaxData = 2048;
  uint16_t code = 0;
  uint16_t length = 0;
  uint8_t data[kMaxData] = {};
};
