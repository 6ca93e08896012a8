// A host for a table outside the frame: every call does nothing and reports
// success, four seats are taken and a round is running. Seats map to views
// around ownSeat. Tests, benchmarks and fuzz targets derive from it and
// override only what they record or steer.
#pragma once

#include "frame/game_host.h"

#include <cstdint>

class NullGameHost : public GameHostInterface {
 public:
  UserRecord* GetUserByView(uint8_t) override { return nullptr; }
  UserRecord* GetUser(uint8_t) override { return nullptr; }
  void OnSeatsCleared() override {}
  bool SendReady() override { return true; }
  uint32_t IsRoundRunning() override { return 1; }
  bool SetClock(int, int) override { return true; }
  void SetSeatCount(uint8_t) override {}
  void SetExtraValue(uint32_t) override {}
  uint8_t GetSeatCount() override { return 4; }
  int32_t GetSeatedUserCount() override { return 4; }
  uint8_t SeatToView(uint8_t seat) override { return SeatToViewOf(seat, ownSeat, 4); }
  uint8_t ViewToSeat(uint8_t view) override { return ViewToSeatOf(view, ownSeat, 4); }
  void AddSystemLine(const char*, int) override {}
  void Quit() override {}
  bool QuitLater(int) override { return true; }
  bool IsMaximized() override { return true; }
  bool SendGameData(uint16_t, const void*, uint16_t) override { return true; }
  void SetStartMaximized(bool) override {}
  void SetGameVersion(uint32_t) override {}
  void SetFrameLocked(bool) override {}
  void SetExtraFlag(uint32_t) override {}
  void SetRoomNameColour(uint32_t) override {}
  void IgnoreValue(uint32_t) override {}
  GUI* GetFrameButton(int) override { return nullptr; }
  uiEditCtrl* GetFrameEdit(int) override { return nullptr; }
  GUI* GetFrameImage(int) override { return nullptr; }
  uiEditCtrl* GetChatEdit() override { return nullptr; }
  void CreateLogo(const char*, int, int, int, int) override {}
  void SetRoomNameText(const char*) override {}
  void SetRoomNamePos(int, int) override {}
  void SetPlayerListPos(int, int) override {}
  void SetPlayerListSizeAdjust(int, int) override {}
  void SetHScrollPosAdjust(int, int) override {}
  void SetHScrollSizeAdjust(int, int) override {}
  void SetVScrollPosAdjust(int, int) override {}
  void SetVScrollSizeAdjust(int, int) override {}
  void SetAdAreaOffset(int, int) override {}
  void SetAdAreaAdjust(int, int) override {}
  void SetChatEditOffset(int, int) override {}
  void SetChatEditSizeAdjust(int, int) override {}

  uint8_t ownSeat = 0;
};
