// The start block the lobby leaves for the client: a record for the given
// port on this machine and the user idLow (the ticket, the title and the
// room's name filled in), written to the shared block named block, whose name
// becomes the process's command line as the lobby passes it.
#pragma once

#include "frame/lobby_link.h"
#include "platform/shm.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

inline void WriteStartBlock(const std::string& block, const std::string& port, uint32_t idLow = 10001) {
  LobbyRecord r;
  r.size = LobbyRecord::kSize;
  r.host = "127.0.0.1";
  r.port = port;
  r.value = 7;
  r.idHigh = 0;
  r.idLow = idLow;
  std::memcpy(r.enterText, "ticket", 6);
  r.title = "标题";
  r.roomName = "测试房间";
  uint8_t bytes[LobbyRecord::kSize];
  r.Write(bytes);
  plat::shm::Remove(block.c_str());
  int h = plat::shm::Create(block.c_str(), LobbyRecord::kSize, 0);
  ASSERT_NE(h, -1);
  std::memcpy(plat::shm::GetWritableData(h), bytes, sizeof bytes);
  plat::shm::Close(h);
  SetProcessCommandLine({"cardclient", block});
}
