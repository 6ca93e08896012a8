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
#include "engine/html/web_browser.h"
#include "engine/script/lua_host.h"
#include "engine/ui/gui.h"
#include "frame/game_base.h"
#include "frame/exit_status.h"
#include "frame/game_host.h"
#include "frame/lobby_link.h"
#include "frame/room_data.h"
#include "net/room_records.h"
#include "net/server_session.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

class uiTextCtrl;
class uiEditCtrl;
class uiButton;
class uiFlashCtrl;
class uiRichView;
class uiTitleBar;
class uiUserList;
class uiStyleCtrl;
class EmoteUI;
class txtButton;
class IniFile;

// Window timers of the application window.
constexpr uintptr_t kAutoCloseTimer = 10;
constexpr uintptr_t kLoginTimer = 11;      // the login's bound, once, from the connect on
constexpr uintptr_t kOnlookerTimer = 12;
// The counts of ended bursts of repeated lines are written on this timer; the
// id lies above every clock's (SetClock refuses ids past INT32_MAX).
constexpr uintptr_t kRepeatedLinesTimer = uintptr_t(INT32_MAX) + 1;
// A peer that has sent no well-formed lobby packet by then is a failed
// connect: it does not speak the lobby protocol.
constexpr uint32_t kLoginBoundMs = 15000;
constexpr int kClockTimerBase = 100;

constexpr int kFrameButtonCount = 12;     // buttons by FrameButtonId, 1..10; entries 0 and 11 stay null

// A flood gate of the room (chat, quick phrases): open, or closed by an
// attempt until the first second past its reopening second. Seconds are the
// frame's (whole seconds of the platform clock, 64 bits: no interval wraps).
struct FloodGate {
  bool open = true;
  uint64_t reopen = 0;   // the last second a closed gate stays closed

  // Opens a closed gate whose time has come (each update, and each attempt).
  void OpenIfDue(uint64_t now) {
    if (now > reopen) open = true;
  }
  // The first second at which the gate has work (a closed gate opens); UINT64_MAX while open.
  uint64_t OpensAt() const { return open ? UINT64_MAX : reopen + 1; }
  // An attempt at second now under an interval in seconds (below 1: no
  // limit): false while the gate is closed; otherwise the attempt goes and
  // the gate closes until now + interval.
  bool Pass(uint64_t now, int32_t interval) {
    if (interval < 1) open = true;
    else OpenIfDue(now);
    if (!open) return false;
    open = false;
    reopen = now + uint64_t(interval < 0 ? 0 : interval);
    return true;
  }
};

class GameFrame : public GUI, public ServerSession, public GameHostInterface {
  GUI_DECLARE_CLASS()

 public:
  static constexpr uint32_t kRoomProtocolVersion = proto::kRoomProtocolVersion;

  GameFrame();
  ~GameFrame() override;

  bool CreateControl(int ignored, int w, int h);

  // ---- GUI operations -----------------------------------------------------------
  bool OnCreate(int width, int height) override;
  void OnSize(int width, int height) override;
  bool Paint(int absX, int absY, int width, int height) override;
  void OnLButton(int x, int y, int kind) override {}
  void OnRButton(int x, int y, int kind) override {}
  void OnMButton(int x, int y, int kind) override {}
  LRESULT OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM lp) override;   // the controls' events
  void OnParentSize(int width, int height) override { SetSize(width, height); }
  LRESULT WindowProc(uint32_t msg, WPARAM wp, LPARAM lp) override;   // the frame's window procedure
  // Keeps a proposed position of a child inside the game's table: at least 10
  // from its left edge and 10 above its bottom, the child whole within it.
  // Nothing without a game or a child (and nothing calls it today).
  virtual void ClampChild(GUI* child, int* x, int* y);

  // ---- closing ---------------------------------------------------------------------
  // May the window close. Asked by the player's close (the window's X): the
  // game may ask first, and a running auto-close lets it go at once. Without
  // a question (mayAsk false: the program is told to end) the room closes as
  // after a yes: the game's settings saved, the leave sent unless it went.
  bool RequestClose(bool mayAsk = true);
  void SendLeave();               // lobby code 11101
  void SendHeartbeat();           // lobby code 2 {1}
  bool IsAutoCloseRunning() const { return m_nAutoCloseCount < 10; }
  // How the client ends when its loop ends now (frame/exit_status.h): a
  // failed connect or a lost link is remembered; the room's own ends are 0.
  int ExitStatus() const { return m_nExitStatus; }

  bool AddChatLine(uint32_t argb, const char* text);

  // ---- chat, quick phrases and the room's buttons ----------------------------------------------
  void SendChat();
  void OnPhrasePicked(int style, int index);
  void SendEmote(uint8_t style, uint8_t index);
  std::string GetChatText() const;
  void OpenPayPage();
  void OpenShopPage();
  void OpenHelpPage();
  void ShowSettings();
  void Minimize();
  void ToggleMaximize();
  void CloseWindow();
  void ShowEmotePanel();
  void ShowDialectPhrases();
  void ShowNormalPhrases();
  void ChooseWindowMode(int screenW, int screenH);   // the starting mode for a screen size
  int GetWindowWidth() const;
  int GetWindowHeight() const;

  // ---- start and lobby protocol ----------------------------------------------------------
  bool StartFromCommandLine();
  void OnConnectResult(WPARAM wp, LPARAM lp);
  void OnPacketMessage(WPARAM wp, LPARAM lp);
  void OnDisconnected(WPARAM wp, LPARAM lp);
  void OnLobbyMessage(uint16_t code, const uint8_t* data, int length);

  // ---- room messages ----------------------------------------------------------------------
  // The frame's Update, which tests and the fuzz target drive without the
  // loop: the waiting room messages, the heartbeat when due, the flood gates
  // reopened when due, and one game message handed to the game. A subclass
  // with an Update of its own calls it from there to keep it, and answers
  // with RoomQuietUntil: the next of its times, while no message waits.
  void UpdateRoom();
  int64_t RoomQuietUntil() const;
  void PollRoomMessages();
  void OnRoomMessage(uint16_t code, const uint8_t* data, uint16_t length);
  void PostToGame(uint16_t code, const uint8_t* data, uint16_t length);
  bool ResetTable();
  void SetUserReady(uint8_t seat);
  void AddUser(const UserRecord* user);
  void RemoveUser(uint32_t idLow, uint32_t idHigh);

  // ---- timers --------------------------------------------------------------------------------
  LRESULT OnAutoCloseTimer(uintptr_t timerId);
  void OnRepeatedLinesTimer();   // writes the counts that are due; set again for the next

  // ---- the host interface ---------------------------------------------------------------------
  UserRecord* GetUserByView(uint8_t view) override;
  UserRecord* GetUser(uint8_t seat) override;
  void OnSeatsCleared() override {}
  bool SendReady() override;
  uint32_t IsRoundRunning() override { return m_bRoundRunning; }
  bool SetClock(int id, int seconds) override;
  void SetSeatCount(uint8_t n) override;
  void SetExtraValue(uint32_t value) override { m_nExtraValue = value; }
  uint8_t GetSeatCount() override { return m_nSeatCount; }
  int32_t GetSeatedUserCount() override { return m_nSeatedCount; }
  uint8_t SeatToView(uint8_t seat) override;
  uint8_t ViewToSeat(uint8_t view) override;
  void AddSystemLine(const char* text, int kind) override;
  void Quit() override;
  bool QuitLater(int seconds) override;
  bool IsMaximized() override;
  bool SendGameData(uint16_t code, const void* data, uint16_t length) override;
  void SetStartMaximized(bool on) override { m_bStartMaximized = on; }
  void SetGameVersion(uint32_t version) override { m_nGameVersion = version; }
  void SetFrameLocked(bool on) override { m_bFrameLocked = on; }
  void SetExtraFlag(uint32_t value) override { m_nExtraFlag = value; }
  void SetRoomNameColour(uint32_t argb) override;
  void IgnoreValue(uint32_t) override {}
  GUI* GetFrameButton(int id) override;
  uiEditCtrl* GetFrameEdit(int id) override;
  GUI* GetFrameImage(int id) override;
  uiEditCtrl* GetChatEdit() override { return m_lpEditCtrl; }
  void CreateLogo(const char* image, int x, int y, int w, int h) override;
  void SetRoomNameText(const char* text) override;
  void SetRoomNamePos(int x, int y) override;
  void SetPlayerListPos(int x, int y) override;
  void SetPlayerListSizeAdjust(int dw, int dh) override;
  void SetHScrollPosAdjust(int dx, int dy) override;
  void SetHScrollSizeAdjust(int dw, int dh) override;
  void SetVScrollPosAdjust(int dx, int dy) override;
  void SetVScrollSizeAdjust(int dw, int dh) override;
  void SetAdAreaOffset(int x, int y) override { m_nAdOffset[0] = x; m_nAdOffset[1] = y; }
  void SetAdAreaAdjust(int a, int b) override { m_nAdAdjust[0] = a; m_nAdAdjust[1] = b; }
  void SetChatEditOffset(int dx, int dy) override { m_nChatEditOffset[0] = dx; m_nChatEditOffset[1] = dy; }
  void SetChatEditSizeAdjust(int dw, int dh) override;

  // ---- state, for the room's controls and for tests ------------------------------------------------
  GameBase* Game() const { return m_pGame; }
  uiRichView* ChatView() const { return m_lpTextView; }
  uiUserList* PlayerList() const { return m_pPlayerList; }
  EmoteUI* Emotes() const { return m_lpEmoteUI; }
  GUI* EmotePanel() const { return m_pEmoteBack; }
  uiButton* EmoteDialectButton() const { return m_pEmoteDialectButton; }
  uiButton* EmoteNormalButton() const { return m_pEmoteNormalButton; }
  txtButton* SayButton() const { return m_lpSayButton; }
  uiTitleBar* TitleBar() const { return m_pTitleBar; }
  uiFlashCtrl* JokeFlash() const { return m_pJokeFlash; }
  uiTextCtrl* ChatName() const { return m_lpChatName; }
  uiStyleCtrl* AdBorder() const { return m_lpAD; }
  uiStyleCtrl* ChatViewBack() const { return m_lpChatViewBack; }
  uiStyleCtrl* FrameBack() const { return m_lpFrameBack9G; }
  GUI* Skin(int i) const;   // 0 back fill, 1 centre logo, 2 alpha fill, 3 chat input,
                                                // 4-6 title left/centre/right, 7-9 player list top/centre/bottom
  AxHostWindow* AdHost() { return &m_AdHost; }
  const std::string& AdAddress() const { return m_AdAddress; }
  const ForbiddenWordList& ForbiddenWords() const { return m_ForbiddenWords; }
  bool FrameLocked() const { return m_bFrameLocked; }
  bool StartMaximized() const { return m_bStartMaximized; }
  uint64_t ChatReopen() const { return m_ChatGate.reopen; }
  bool ChatGateOpen() const { return m_ChatGate.open; }
  bool EmoteGateOpen() const { return m_EmoteGate.open; }
  // The sound of the last phrase shown and the channel it plays on (0: silent).
  const std::string& LastPhraseSound() const { return m_LastPhraseSound; }
  int LastPhraseChannel() const { return m_nLastPhraseChannel; }
  uiTextCtrl* RoomName() const { return m_pRoomName; }
  const LobbyRecord& GetLobbyRecord() const { return m_LobbyRecord; }
  const TableRecord& GetTableRecord() const { return m_TableRecord; }
  const std::deque<UserRecord>& Onlookers() const { return m_Users; }
  uint32_t GetTableNumber() const { return m_nTableNumber; }
  bool HasEntered() const { return m_bEntered; }
  uint32_t GameVersion() const { return m_nGameVersion; }
  const std::string& WebUrl(int kind) const { return m_WebUrls[kind & 3]; }
  int32_t ChatInterval() const { return m_nChatInterval; }
  int32_t EmoteInterval() const { return m_nEmoteInterval; }
  int AutoCloseCount() const { return m_nAutoCloseCount; }
  int OnlookerCount() const { return m_nOnlookerCount; }
  const std::map<int, int>& Clocks() const { return m_Clocks; }
  uint64_t OwnListId() const { return m_nOwnListId; }

  // The script interpreter kept ready for the frame's lifetime; nothing runs in it.
  LuaHost* Lua() { return &m_Lua; }

  // Installs a game object without the factory (tests); the frame owns it.
  bool AttachGame(GameBase* game);

  // ---- reuse ---------------------------------------------------------------------------------------
  // Returns the room to the state its creation left it in, for a frame that
  // is used again without being built anew (the fuzz target's): the room's
  // users, seats, table, flood gates, clocks, countdowns and web addresses,
  // the lines of the chat view, the rows of the player list, the quick-phrase
  // style, the joke animation, the queued room messages and the session key,
  // the game's queue and its view of the own user; then the start's own
  // ResetTable. The frame's timers are stopped and the frame is the process's
  // frame and host again. The controls' places, looks and texts are the
  // caller's (a copy of them taken after creation), as are the clock and the
  // window messages the start posted; what the game set up stays.
  void ResetRoom();
  // Every field the room's messages, timers and controls change, as text:
  // two frames that took the same inputs from the same start give the same.
  std::string RoomStateText();

 private:
  // Private, so that it runs only where no subclass has an Update of its own:
  // the quiet answer is for it alone.
  bool Update(float elapsed) override;
  int64_t QuietUntil() const override { return AnsweredQuiet(RoomQuietUntil()); }

  void FillUser(UserRecord* user, const proto::PlayerRecord& r, bool entering) const;
  void OnPlayerRecord(const proto::PlayerRecord& r);
  void OnRoomText(const uint8_t* data, uint16_t length);
  bool SeatInTable(uint16_t code, int seat);   // false (with a log line) outside 0..seat count-1
  void StartAutoClose();
  void ConnectFailed();       // the failure line, the window raised, the countdown
  void OnLoginBound();        // the login's bound has come
  void OnLobbyAnswer();       // a well-formed lobby packet came: the bound is over
  void EndLoginBound();
  uint64_t NowSeconds() const;
  void RaiseWindow();
  void ApplyWindowTitle();

  bool CreateControls(int width, int height);
  bool CreateSkin(GUI** out, const char* member, const char* name, const char* image, const char* failure,
                  bool hitTestable);
  // A not hit-testable border of the room; member null: failures are silent.
  bool CreateBorder(uiStyleCtrl** out, const char* member, const char* name, const char* image, const char* failure);
  bool CreateFrameButton(int id, const char* member, const char* name, const char* image, const char* failure);
  void PlacePhraseButtons();
  void OnPhraseMessage(const proto::EmoteMessage& e);
  void OnOwnEnterButtons(bool onlooker, uint32_t sex);
  void UpdateWebButtons();
  std::string ConfiguredAdAddress() const;   // Config.ini's, else about:blank
  bool CreateJokeFlash();
  void ClaimProcessFrame();                  // GetGameFrame answers this frame
  LuaHost m_Lua;

  // Controls (children of the frame).
  GameBase* m_pGame = nullptr;
  uiTextCtrl* m_pRoomName = nullptr;
  GUI* m_lpFrameBackFill = nullptr;      // the frame skin, in drawing order
  GUI* m_lpFrameCenterLogo = nullptr;
  GUI* m_lpFrameAlphaFill = nullptr;
  GUI* m_lpFrameChatInput = nullptr;
  GUI* m_lpFrameTitleLeft = nullptr;
  GUI* m_lpFrameTitleCenter = nullptr;
  GUI* m_lpFrameTitleRight = nullptr;
  GUI* m_lpUserListTop = nullptr;        // the player list's frame
  GUI* m_lpUserListCenter = nullptr;
  GUI* m_lpUserListBottom = nullptr;
  uiStyleCtrl* m_lpFrameBack9G = nullptr;
  uiStyleCtrl* m_lpAD = nullptr;
  uiStyleCtrl* m_lpChatViewBack = nullptr;
  uiRichView* m_lpTextView = nullptr;
  uiTextCtrl* m_lpChatName = nullptr;
  uiEditCtrl* m_lpEditCtrl = nullptr;
  uiTitleBar* m_pTitleBar = nullptr;
  uiButton* m_pFrameButton[kFrameButtonCount] = {};
  txtButton* m_lpSayButton = nullptr;
  uiUserList* m_pPlayerList = nullptr;
  GUI* m_pEmoteBack = nullptr;
  uiButton* m_pEmoteDialectButton = nullptr;
  uiButton* m_pEmoteNormalButton = nullptr;
  EmoteUI* m_lpEmoteUI = nullptr;
  uiFlashCtrl* m_pJokeFlash = nullptr;
  AxHostWindow m_AdHost;               // the advertisement area: a child window, not a control
  IniFile* m_pConfig = nullptr;
  std::string m_AdAddress;
  LevelTitleTable m_LevelTitles, m_PositionTitles;
  ForbiddenWordList m_ForbiddenWords;
  std::string m_LastPhraseSound;
  int m_nLastPhraseChannel = 0;
  GUI* m_pLogo = nullptr;
  HXFONT m_hFont = 0;

  // Room state.
  LobbyLink m_LobbyLink;
  LobbyRecord m_LobbyRecord;
  TableRecord m_TableRecord;
  std::vector<UserRecord> m_pSeatUsers;
  std::deque<UserRecord> m_Users;
  uint8_t m_nSeatCount = 4;
  uint8_t m_nDescriptorSeatCount = 4;
  int32_t m_nSeatedCount = 0;
  uint32_t m_bRoundRunning = 0;
  uint32_t m_nOwnStatus = 0;
  uint8_t m_nOwnSeat = 0;
  char m_szOwnName[256] = {};
  bool m_bEntered = false;
  uint32_t m_nTableNumber = 0;
  uint32_t m_nExtraValue = 1;
  uint32_t m_nExtraFlag = 0;
  std::string m_WebUrls[4];
  uint64_t m_nOwnListId = 0;

  // Settings from the game.
  bool m_bStartMaximized = false;
  uint32_t m_nGameVersion = 0;
  bool m_bFrameLocked = false;
  int m_nAdOffset[2] = {}, m_nAdAdjust[2] = {}, m_nChatEditOffset[2] = {}, m_nChatEditSize[2] = {};

  // Flood limits: intervals in seconds and the gates.
  int32_t m_nChatInterval = 0, m_nEmoteInterval = 0;
  FloodGate m_ChatGate, m_EmoteGate;

  // Timers and clocks.
  uint64_t m_nNextHeartbeat = 0;
  bool m_bHeartbeatDue = true;      // the first heartbeat goes with the first update after entering
  int m_nAutoCloseCount = 10;
  int m_nOnlookerCount = 3;
  // The lines a server can make repeat at will, one count for each kind
  // (net::RepeatedLine): dropped lobby and room packets, refused session
  // keys, room messages refused for a seat outside the table and room texts
  // that do not fit.
  DroppedPacketLines m_DroppedLobbyLines, m_DroppedRoomLines;
  net::RepeatedLine m_RefusedKeyLine{plat::LogChannel::kEngine};
  net::RepeatedLine m_RefusedSeatLine{plat::LogChannel::kEngine};
  net::RepeatedLine m_RefusedRoomTextLine{plat::LogChannel::kEngine};
  int m_nExitStatus = kExitClosed;
  bool m_bLeaveSent = false;       // the leave went out: a link closed after it is no failure
  bool m_bLobbyAnswered = false;   // the peer has sent a well-formed lobby packet
  std::map<int, int> m_Clocks;     // timer id (clock id + 100) -> seconds left
};

// Whether the chat view's lines are also written to the log under a backend
// ("headless" only: the window backend keeps players' chat out of the log).
bool ChatGoesToLog(const char* backend);

// The frame, or null while none exists.
GameFrame* GetGameFrame();

// Room messages of the client: through the frame's game-data sender. False
// without a frame.
bool SendReadyRecord(const uint8_t* record);     // room code 9, 9 bytes (byte 0 = own seat)
bool SendEmoteRecord(const uint8_t* record);     // room code 13, 5 bytes
bool SendChatRecord(const uint8_t* record);      // room code 17, 331 bytes
