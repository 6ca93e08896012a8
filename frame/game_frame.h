// GameFrame: the room window every game of the lobby shares. One control that
// fills the application window, the connection to the lobby server, and the
// host interface the game at its table talks to, at once. One per process.
//
// It starts from the lobby's start record (named on the command line), logs
// into the lobby server, takes the room and game messages that arrive in the
// tunnel one per frame update, keeps the users and seats, hands game messages
// to the game's queue, drives the game's clocks and the auto-close countdowns,
// and leaves cleanly when the window closes.
#pragma once

#include "engine/graphics/handles.h"
#include "engine/script/lua_host.h"
#include "engine/ui/gui.h"
#include "frame/game_base.h"
#include "frame/game_host.h"
#include "frame/lobby_link.h"
#include "net/room_records.h"
#include "net/server_session.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

class uiTextCtrl;
class ChatLineView;

// Window timers of the application window.
constexpr uintptr_t kAutoCloseTimer = 10;
constexpr uintptr_t kOnlookerTimer = 12;
constexpr int kClockTimerBase = 100;

class GameFrame : public GUI, public ServerSession, public GameHostInterface {
  GUI_DECLARE_CLASS()

 public:
  static constexpr uint32_t kRoomProtocolVersion = 2012060501;

  GameFrame();
  ~GameFrame() override;

  bool CreateControl(int ignored, int w, int h);

  // ---- GUI operations -----------------------------------------------------------
  bool OnCreate(int width, int height) override;
  bool Update(float elapsed) override;
  void OnSize(int width, int height) override;
  bool Paint(int absX, int absY, int width, int height) override;
  void OnLButton(int x, int y, int kind) override {}
  void OnRButton(int x, int y, int kind) override {}
  void OnMButton(int x, int y, int kind) override {}
  LRESULT OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM lp) override { return 0; }
  LRESULT WindowProc(uint32_t msg, WPARAM wp, LPARAM lp) override;   // the frame's window procedure

  // ---- closing ---------------------------------------------------------------------
  bool RequestClose();            // may the window close
  void SendLeave();               // lobby code 11101
  void SendHeartbeat();           // lobby code 2 {1}
  bool IsAutoCloseRunning() const { return autoCloseCount_ < 10; }

  bool AddChatLine(uint32_t argb, const char* text);
  int GetWindowWidth() const;
  int GetWindowHeight() const;

  // ---- start and lobby protocol ----------------------------------------------------------
  bool StartFromCommandLine();
  void OnConnectResult(WPARAM wp, LPARAM lp);
  void OnPacketMessage(WPARAM wp, LPARAM lp);
  void OnDisconnected(WPARAM wp, LPARAM lp);
  void OnLobbyMessage(uint16_t code, const uint8_t* data, int length);

  // ---- room messages ----------------------------------------------------------------------
  void PollRoomMessages();
  void OnRoomMessage(uint16_t code, const uint8_t* data, uint16_t length);
  void PostToGame(uint16_t code, const uint8_t* data, uint16_t length);
  bool ResetTable();
  void SetUserReady(uint8_t seat);
  void AddUser(const UserRecord* user);
  void RemoveUser(uint32_t idLow, uint32_t idHigh);

  // ---- timers --------------------------------------------------------------------------------
  LRESULT OnAutoCloseTimer(uintptr_t timerId);

  // ---- the host interface ---------------------------------------------------------------------
  UserRecord* GetUserByView(uint8_t view) override;
  UserRecord* GetUser(uint8_t seat) override;
  void OnSeatsCleared() override {}
  bool SendReady() override;
  uint32_t IsRoundRunning() override { return roundRunning_; }
  bool SetClock(int id, int seconds) override;
  void SetSeatCount(uint8_t n) override;
  void SetExtraValue(uint32_t value) override { extraValue_ = value; }
  uint8_t GetSeatCount() override { return seatCount_; }
  int32_t GetSeatedUserCount() override { return seatedCount_; }
  uint8_t SeatToView(uint8_t seat) override;
  uint8_t ViewToSeat(uint8_t view) override;
  void AddSystemLine(const char* text, int kind) override;
  void Quit() override;
  bool QuitLater(int seconds) override;
  bool IsMaximized() override { return true; }
  bool SendGameData(uint16_t code, const void* data, uint16_t length) override;
  void SetStartMaximized(bool on) override { startMaximized_ = on; }
  void SetGameVersion(uint32_t version) override { gameVersion_ = version; }
  void SetFrameLocked(bool on) override { frameLocked_ = on; }
  void SetExtraFlag(uint32_t value) override { extraFlag_ = value; }
  void SetRoomNameColour(uint32_t argb) override;
  void IgnoreValue(uint32_t) override {}
  GUI* GetFrameButton(int id) override;
  uiEditCtrl* GetFrameEdit(int id) override { return nullptr; }
  GUI* GetFrameImage(int id) override { return nullptr; }
  uiEditCtrl* GetChatEdit() override { return nullptr; }
  void CreateLogo(const char* image, int x, int y, int w, int h) override;
  void SetRoomNameText(const char* text) override;
  void SetRoomNamePos(int x, int y) override;
  void SetPlayerListPos(int x, int y) override {}
  void SetPlayerListSizeAdjust(int dw, int dh) override {}
  void SetHScrollPosAdjust(int dx, int dy) override {}
  void SetHScrollSizeAdjust(int dw, int dh) override {}
  void SetVScrollPosAdjust(int dx, int dy) override {}
  void SetVScrollSizeAdjust(int dw, int dh) override {}
  void SetAdAreaOffset(int x, int y) override { adOffset_[0] = x; adOffset_[1] = y; }
  void SetAdAreaAdjust(int a, int b) override { adAdjust_[0] = a; adAdjust_[1] = b; }
  void SetChatEditOffset(int dx, int dy) override { chatEditOffset_[0] = dx; chatEditOffset_[1] = dy; }
  void SetChatEditSizeAdjust(int dw, int dh) override { chatEditSize_[0] = dw; chatEditSize_[1] = dh; }

  // ---- state, for the room's controls and for tests ------------------------------------------------
  GameBase* Game() const { return game_; }
  ChatLineView* ChatView() const { return chatView_; }
  uiTextCtrl* RoomName() const { return roomName_; }
  const LobbyRecord& GetLobbyRecord() const { return lobbyRecord_; }
  const TableRecord& GetTableRecord() const { return tableRecord_; }
  const std::deque<UserRecord>& Onlookers() const { return users_; }
  uint32_t GetTableNumber() const { return tableNumber_; }
  bool HasEntered() const { return entered_; }
  uint32_t GameVersion() const { return gameVersion_; }
  const std::string& WebUrl(int kind) const { return webUrls_[kind & 3]; }
  int32_t ChatInterval() const { return chatInterval_; }
  int32_t EmoteInterval() const { return emoteInterval_; }
  int AutoCloseCount() const { return autoCloseCount_; }
  int OnlookerCount() const { return onlookerCount_; }
  const std::map<int, int>& Clocks() const { return clocks_; }
  // The player-list status the frame last gave each user id (the list itself is a later control).
  const std::map<uint64_t, uint32_t>& ListStatus() const { return listStatus_; }
  uint64_t OwnListId() const { return ownListId_; }

  // The script interpreter kept ready for the frame's lifetime; nothing runs in it.
  LuaHost* Lua() { return &lua_; }

  // Installs a game object without the factory (tests); the frame owns it.
  bool AttachGame(GameBase* game);

 private:
  void FillUser(UserRecord* user, const proto::PlayerRecord& r, bool entering) const;
  void OnPlayerRecord(const proto::PlayerRecord& r);
  void OnRoomText(const uint8_t* data, uint16_t length);
  void StartAutoClose();
  uint64_t NowSeconds() const;
  void RaiseWindow();
  void ApplyWindowTitle();

  LuaHost lua_;

  // Controls (children of the frame).
  GameBase* game_ = nullptr;
  ChatLineView* chatView_ = nullptr;
  uiTextCtrl* roomName_ = nullptr;
  GUI* logo_ = nullptr;
  HXFONT font_ = 0;

  // Room state.
  LobbyLink lobbyLink_;
  LobbyRecord lobbyRecord_;
  TableRecord tableRecord_;
  std::vector<UserRecord> seatUsers_;
  std::deque<UserRecord> users_;
  uint8_t seatCount_ = 4;
  uint8_t descriptorSeatCount_ = 4;
  int32_t seatedCount_ = 0;
  uint32_t roundRunning_ = 0;
  uint32_t ownStatus_ = 0;
  uint8_t ownSeat_ = 0;
  char ownName_[256] = {};
  bool entered_ = false;
  uint32_t tableNumber_ = 0;
  uint32_t extraValue_ = 1;
  uint32_t extraFlag_ = 0;
  std::string webUrls_[4];
  std::map<uint64_t, uint32_t> listStatus_;
  uint64_t ownListId_ = 0;

  // Settings from the game.
  bool startMaximized_ = false;
  uint32_t gameVersion_ = 0;
  bool frameLocked_ = false;
  int adOffset_[2] = {}, adAdjust_[2] = {}, chatEditOffset_[2] = {}, chatEditSize_[2] = {};

  // Flood limits: intervals in seconds and the gates' reopening times.
  int32_t chatInterval_ = 0, emoteInterval_ = 0;
  bool chatGate_ = true, emoteGate_ = true;
  uint64_t chatReopen_ = 0, emoteReopen_ = 0;

  // Timers and clocks.
  uint64_t nextHeartbeat_ = 0;
  bool heartbeatDue_ = true;      // the first heartbeat goes with the first update after entering
  int autoCloseCount_ = 10;
  int onlookerCount_ = 3;
  std::map<int, int> clocks_;     // timer id (clock id + 100) -> seconds left
};

// The frame, or null while none exists.
GameFrame* GetGameFrame();

// Room messages of the client: through the frame's game-data sender. False
// without a frame.
bool SendReadyRecord(const uint8_t* record);     // room code 9, 9 bytes (byte 0 = own seat)
bool SendEmoteRecord(const uint8_t* record);     // room code 13, 5 bytes
bool SendChatRecord(const uint8_t* record);      // room code 17, 331 bytes
