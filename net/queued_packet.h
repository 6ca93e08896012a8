// One room or game message waiting for the frame (also the game's queue entry).
#pragma once

#include <cstdint>
#include <list>

struct QueuedPacket {
  static constexpr uint16_t kMaxData = 2048;
  uint16_t code = 0;
  uint16_t length = 0;
  uint8_t data[kMaxData] = {};
};

// The last entry of a spare list, or a new one, zero-filled, for the next message.
inline QueuedPacket* TakeSpareEntry(std::list<QueuedPacket*>& spare) {
  QueuedPacket* entry;
  if (!spare.empty()) {
    entry = spare.back();
    spare.pop_back();
  } else {
    entry = new QueuedPacket;
  }
  *entry = QueuedPacket{};
  return entry;
}
