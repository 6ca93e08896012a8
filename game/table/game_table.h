// GameTable: the card game's table. One control that fills the frame's game
// area and owns every control of the table (buttons, the four seats with their
// hands, card areas, signs and video frames, the clock, panels and effect
// pictures), the round state and the card rules. The frame feeds it game
// messages one per frame update and room events; it answers through the host
// interface. UI thread only.
#pragma once

#include "engine/graphics/handles.h"
#include "frame/game_base.h"
#include "game/rules/card_rules.h"
#include "game/table/cards.h"
#include "net/net_log.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class uiButton;
class uiFlashCtrl;
class uiTextCtrl;
class ClockCtrl;
class GameNumberPanel;
class SmallCardRow;
class GameInfoPanel;
class HintPanel;
class AwardPanel;
class EndPanel;
class PromptDialog;
class RequestDialog;
class SettingsDialog;
class HistoryBox;
class MediaStrip;
class VideoChat;
class VideoView;

// A frame picture whose children are drawn only inside its inner rectangle.
class VideoFrameCtrl : public GUI {
 public:
  void SetInner(int x, int y, int w, int h) { inner_ = RECT{x, y, w, h}; }
  const RECT& Inner() const { return inner_; }   // x, y, width, height
  bool Paint(int absX, int absY, int w, int h) override;
  void CenterChild(GUI* child);

 private:
  RECT inner_{0, 0, 0, 0};
};

// Clock ids the table asks the frame to run.
enum : int { kClockTurn = 1, kClockLastTrick = 1001, kClockEndPanel = 1002, kClockSeeAnswer = 1003, kClockStart = 1004 };
// The own status as the frame reports it.
enum : uint8_t { kStatusSeated = 1, kStatusReady = 2, kStatusOnlooker = 3 };

// A hint: the faces of one suggested play.
struct HintRecord {
  uint8_t count = 0;
  CardFace faces[kMaxHand] = {};
};

class GameTable : public GameBase {
 public:
  static GameBase* CreateInstance();
  static std::array<HXFONT, 3> SharedFonts();   // the 12-pixel font and the two 16-pixel ones

  GameTable();
  ~GameTable() override;

  // ---- GUI slots --------------------------------------------------------------------
  bool OnCreate(int w, int h) override;                                             // 4
  bool Paint(int absX, int absY, int w, int h) override;                            // 7
  void OnSize(int w, int h) override;                                               // 11: Layout
  void OnRButton(int x, int y, int kind) override;                                  // 18
  void OnChildDrag(GUI* child, POINT* pos) override;                                // 31
  LRESULT OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM lp) override;      // 35: OnEvent

  // ---- GameBase slots ---------------------------------------------------------------------
  void OnGameMessage(uint16_t code, const uint8_t* data, uint16_t length) override;  // 40
  void SetStartCountdown(uint8_t view, int seconds) override;                         // 42
  void OnClock(int id, int left) override;                                            // 43
  bool QueryClose(bool mayAsk) override;                                              // 45
  void ShowSettings() override;                                                       // 46
  void OpenUrl(const char* url) override;                                             // 47
  void ResetRoundDisplay() override;                                                  // 48
  void OnAllUsersCleared() override { ClearSeatNames(); }                             // 49
  void OnUserSit(UserRecord user, bool isSelf) override;                              // 50
  void OnUserLeave(UserRecord user, bool isSelf) override;                            // 51
  void OnUserUpdate(UserRecord) override {}                                           // 52
  void OnUserStatus(UserRecord user) override;                                        // 53
  void EnableStart(bool enable) override;                                             // 57
  void ShowWebPage(std::string url, int kind) override;                               // 56 (table_video.cpp)

  // ---- video chat (table_video.cpp) ----------------------------------------------------------
  void OnConnect(bool ok) override;
  void OnLinkClose() override;
  void OnLogin(uint32_t userId, uint32_t error) override;
  void OnCameraState(uint32_t userId, uint32_t state) override;
  void OnUserVideoReady(uint32_t userId, uint32_t error) override;
  void OnUserVideoGone(uint32_t userId, uint32_t reason) override;
  void OnFirstFrame(uint32_t userId, uint32_t zero) override;
  void ToggleOwnVideo();
  void KeepSeatVideoButtons(int view);   // a seated user without a picture: one button shows, both work
  bool OnVideoButton(GUI* sender);             // true when sender is one of the video buttons
  bool CreateVideoChat();                      // OnCreate: the manager and the media strip
  void ConnectVideo();                         // a user sat down
  void ReleaseVideoChat();                     // the destructor
  int VideoViewIndex(uint32_t userId) const;   // the first view showing the user; -1 none (id 0 never)
  VideoView* VideoViewOf(uint32_t userId) const;
  virtual void OnSeatHook(UserRecord) {}                                              // 58: never called

  // The game-message dispatcher: 1 handled, 0 refused (a wrong length, a bad field).
  int HandleGameMessage(uint16_t code, const uint8_t* data, uint16_t length);

  // ---- layout ------------------------------------------------------------------------------
  void Layout(int w, int h);
  void LayoutSeat(int w, int h, int view);   // view 4: every seat
  POINT GetClockPos(int view) const;

  // ---- round flow --------------------------------------------------------------------------
  void ResetRound();
  void ResetTableUi();
  void ClearSeatNames();
  void ApplyStatusButtons(uint8_t status);
  void ApplyTrusteeButtons(bool on);
  void ShowBankerSign(int seatPlus1);
  void ShowPartnerSign(int seatPlus1);
  void ShowFirstOutSign();
  void ShowSecondOutSign();
  void ShowSmallCards(int view, const uint8_t* ids);   // the row of view 1, 2 or 3
  void ShowSmallCardsRight(const uint8_t* ids, int n);
  void ShowSmallCardsTop(const uint8_t* ids, int n);
  void ShowSmallCardsLeft(const uint8_t* ids, int n);
  void SortHand(int view);
  void SortByGroups();
  static void GroupHand(uint8_t* cards, int n);

  // ---- the player's actions ------------------------------------------------------------------
  void StartRound();
  void PlaySelected();
  void NextHint();
  void Pass();
  void Roar();
  void DeclineRoar();
  void Trim();
  void TrusteeOn();
  void TrusteeOff();
  void ShowLastTrick();
  void ToggleSort();
  void RequestSeeCards();
  void PrepareOwnTurn();
  bool CheckSelection(uint8_t ids[kMaxHand], int* count, JokerMap* map, PlayType* type);
  void UpdateOutButton();
  bool OwnPlayTurnShows() const;   // the play phase's own turn, its out button showing
  void FollowSelection();          // the out button follows the raised cards on that turn
  void SetTopmost(bool on);
  // ---- settings in Config.ini, settlement and history (table_settings.cpp, settlement.cpp) ----
  void LoadConfig();
  void SaveConfig();
  void OpenHistory();
  void CloseHistory();

  // ---- effects and voices: call sites for the table's effects -----------------------------------
  // A play was applied at a seat: its classification and the announced type.
  virtual void OnPlayApplied(int view, const PlayInfo& info, int32_t announced, const uint8_t* cards, int n) {}
  // The picture effect of a play (info classified with the announced type preferred).
  void PlayPlayEffect(const PlayInfo& info, int32_t announced);
  // value: the classification's value (key card, five-ten-king suit).
  virtual void PlayVoice(PlayType type, int count, uint32_t value, int seat, bool leading);
  virtual void PlaySeatVoice(const char* name, int seat);
  virtual void PlayChickEffect();
  virtual void PlayJiefengEffect();
  void PlayPlaneEffect();
  void PlayRocketEffect();
  void PlayBombChainEffect();
  void Play510kEffect();
  void PlayDaoEffect();
  void PlayBombEffect();
  void PlayHemaEffect();
  static void OrderPlayByJokers(uint8_t* cards, int n, const uint8_t* jokerMap);
  // The draws of the one-in-eight voice (0..32767); the engine's generator unless set (tests).
  static std::function<int()>& VoiceRandom();

  // Sees every sound name the table plays, before the lookup (tests).
  static std::function<void(const char*)>& SoundObserver();

  // ---- state, readable by tests ------------------------------------------------------------------
  int ViewOfSeat(int seat) const { return ((seat - int(GetOwnSeat())) % 4 + 4) % 4; }
  bool IsOnlooker() const { return GetOwnStatus() == kStatusOnlooker; }
  bool IsOwnTurn() const { return m_nTurnSeat == GetOwnSeat() + 1; }

  // Controls (by view where [4]).
  GUI* m_pBankerSign = nullptr;
  GUI* m_pPartnerSign = nullptr;
  GUI* m_pSexShow[4] = {};
  GUI* m_pRoarSign[4] = {};
  GUI* m_pStartSign[4] = {};
  VideoFrameCtrl* m_pVideoFrame[4] = {};
  GUI* m_pTrusteeSign[4] = {};
  GUI* m_pPassSign[4] = {};
  GUI* m_pLastPassSign[4] = {};
  GUI* m_pFirstOutSign = nullptr;
  GUI* m_pSecondOutSign = nullptr;
  uiTextCtrl* m_pSeatName[4] = {};
  GameNumberPanel* m_pSeatInfo[4] = {};
  ClockCtrl* m_pClock = nullptr;
  HistoryBox* m_pHistoryBox = nullptr;
  EndPanel* m_pEndPanel = nullptr;
  GameInfoPanel* m_pGameInfo = nullptr;
  PromptDialog* m_pExitDialog = nullptr;
  SettingsDialog* m_pSettingsDialog = nullptr;
  RequestDialog* m_pSeeCardsDialog = nullptr;
  uiButton* m_pStartButton = nullptr;
  uiButton* m_pOutButton = nullptr;
  uiButton* m_pPassButton = nullptr;
  uiButton* m_pRoarButton = nullptr;
  uiButton* m_pNoRoarButton = nullptr;
  uiButton* m_pHintButton = nullptr;
  uiButton* m_pTrimButton = nullptr;
  uiButton* m_pSortButton = nullptr;
  uiButton* m_pSeeButton = nullptr;
  uiButton* m_pTrusteeButton = nullptr;
  uiButton* m_pUntrusteeButton = nullptr;
  uiButton* m_pLastTrickButton = nullptr;
  uiButton* m_pVideoButton[4] = {};
  uiButton* m_pVideoOffButton[4] = {};
  uiButton* m_pHistoryOpenButton = nullptr;
  uiButton* m_pHistoryCloseButton = nullptr;
  HintPanel* m_pFriendHint = nullptr;
  HintPanel* m_pPrizeHint = nullptr;
  AwardPanel* m_pAward = nullptr;
  GUI* m_pPlaneAnim = nullptr;
  GUI* m_pRocketAnim = nullptr;
  GUI* m_pJiefengAnim = nullptr;
  GUI* m_pChickAnim = nullptr;
  GUI* m_pBombChainAnim = nullptr;
  GUI* m_pSwingAnim = nullptr;
  GUI* m_pBombAnim = nullptr;
  GUI* m_pBomb2Anim = nullptr;
  GUI* m_p510kAnim = nullptr;
  GUI* m_pDaoAnim = nullptr;
  GUI* m_pHemaAnim = nullptr;
  uiFlashCtrl* m_pDaoFlash = nullptr;   // the knife movie
  GUI* m_pAlarm[4] = {};
  HandCtrl* m_pHand[4] = {};
  HandCtrl* m_pPlayed[4] = {};
  HandCtrl* m_pLastPlayed[4] = {};
  HandCtrl* m_pRemaining[4] = {};
  SmallCardRow* m_pSmallCards[3] = {};
  CardCtrl* m_pBigCard = nullptr;

  HXFONT m_hNameFont = 0;
  CardRules m_Rules;
  std::vector<HintRecord> m_Hints;
  uint8_t m_nHintCursor = 0;

  // Settings.
  uint32_t m_bSound = 1, m_bTopmost = 0, m_bFlashWindow = 1, m_bMaximized = 0;
  // What Config.ini holds of them (SND, WNDTOP, WNDFLASH, MAXWND), and whether
  // the file could be read as settings (a missing file counts as readable).
  uint32_t m_nStoredSettings[4] = {1, 0, 1, 0};
  bool m_bConfigUsable = true;

  // Round state.
  uint32_t m_nPhase = 0;
  uint32_t m_bSeeAnswered = 0;
  uint32_t m_nStakeMode = 0;
  uint32_t m_bNamesHidden = 0;
  char m_szPrizeUrl[64] = {};
  char m_szPrizePhone[32] = {};
  char m_szPrizeDate[32] = {};
  uint8_t m_bPrizeOn = 0;
  uint8_t m_nStartSeconds = 60;
  uint8_t m_nTurnSeat = 0;
  uint8_t m_nLastPlayView = 4;
  uint8_t m_nBankerSeat = 0;
  int32_t m_nPartnerSeat = -1;
  uint8_t m_nShowCardsView = 0;
  uint32_t m_bOwnTrustee = 0;
  uint32_t m_nSeeRequesterLow = 0, m_nSeeRequesterHigh = 0;
  char m_szSeatNames[4][32] = {};
  char m_szRoundNames[4][32] = {};
  int32_t m_nLastResult[4] = {};
  int32_t m_nTotalResult[4] = {};
  uint8_t m_CurrentTrick[4][kMaxHand] = {};
  uint8_t m_PreviousTrick[4][kMaxHand] = {};
  uint8_t m_ShownCards[kMaxHand] = {};
  uint8_t m_bMaleVoice[4] = {};
  uint8_t m_nFirstOut = 0, m_nSecondOut = 0;
  uint32_t m_nVideoUserId[4] = {};
  VideoChat* m_pVideoChat = nullptr;
  std::map<uint32_t, VideoView*> m_VideoViews;
  uint32_t m_nOwnVideoUserId = 0xFFFFFFFFu;   // known after the video login
  bool m_bVideoLinking = false;               // a connect is under way or the link is up
  bool m_bVideoConnectWanted = false;         // a user sat down; connect once the queue is read
  uint32_t m_nVideoConnectAsked = 0;          // the tick of that sit (0 none)
  std::vector<uint32_t> m_PendingVideoReady;  // ready users without a seat while game messages wait
  MediaStrip* m_MediaWindow = nullptr;
  int32_t m_nLastPlayType = 0;
  uint8_t m_nPartnerCard = 0;
  uint8_t m_nSortMode = 0;
  uint8_t m_nStartCountdownView = 4;
  uint8_t m_nReadyCount = 0;

 protected:
  GameHostInterface* Host() const { return GetHostInterface(); }
  bool SendGame(uint16_t code, const uint8_t* body, uint16_t length);
  bool SendPlay(const uint8_t* body);       // message 26, 42 bytes
  bool SendSeeCards(const uint8_t* body);   // message 29, 41 bytes
  void Sound(const char* name);
  // The table's Update (table_video.cpp): the waiting connect and the video
  // readiness looked at again once the queued game messages are read. A
  // subclass with an Update of its own calls it from there to keep it, and
  // answers with VideoWaitQuietUntil: work every frame while either waits.
  void StepVideoWaits();
  int64_t VideoWaitQuietUntil() const;

 private:
  // Private, so that it runs only where no subclass has an Update of its own:
  // the quiet answer is for it alone.
  bool Update(float dt) override;              // 6: a connect waits for the queued game messages
  int64_t QuietUntil() const override;         // while no connect or video readiness waits
  // A refused game message's log line (0 returned): one a second for each
  // code (net::RepeatedLine), as a server can repeat the message at will.
  int Refuse(uint16_t code, const char* why);
  // Message handlers, each (data, length) -> 1 handled, 0 refused.
  int OnTableSettings(const uint8_t* d, uint16_t n);
  int OnRoundStart(const uint8_t* d, uint16_t n);
  int OnDeal(const uint8_t* d, uint16_t n);
  int OnPartnerCard(const uint8_t* d, uint16_t n);
  int OnRoar(const uint8_t* d, uint16_t n);
  int OnBanker(const uint8_t* d, uint16_t n);
  int OnPlay(const uint8_t* d, uint16_t n);
  int OnNewTrick(const uint8_t* d, uint16_t n);
  int OnSeatNumbers(const uint8_t* d, uint16_t n);
  int OnSeeCards(const uint8_t* d, uint16_t n);
  int OnWatchedHand(const uint8_t* d, uint16_t n);
  int OnShowSeatCards(const uint8_t* d, uint16_t n);
  int OnBombNotice(const uint8_t* d, uint16_t n);
  int OnFinishOrder(const uint8_t* d, uint16_t n);
  int OnSeatVideoId(const uint8_t* d, uint16_t n);
  int OnSeatVideoIds(const uint8_t* d, uint16_t n);
  int OnTrustee(const uint8_t* d, uint16_t n);
  int OnRestore(const uint8_t* d, uint16_t n);
  int OnTurn(const uint8_t* d, uint16_t n);
  int OnSettlement(const uint8_t* d, uint16_t n);

  int HostView(int seat) const;   // messages 22, 37 and 38 convert seats through the host
  void MoveClockTo(int view, uint32_t seconds);
  void SendSeeMessage(uint8_t kind, uint32_t low, uint32_t high);   // with the own name
  void AnswerRoar(uint8_t roar);
  void SendTrustee(uint8_t state);
  void SendOwnVideoId(uint8_t kind);   // message 34
  bool MayPass() const;                // the own player may pass the trick
  void EnableSortAndTrim();
  void SetSeatNameText(int view, const char* text);
  std::string SeatNameText(int view) const;   // the view's name field as a text (up to 32 bytes)
  void PlaceSeatName(int view);
  void RefreshHistory();
  SmallCardRow* FillSmallCardRow(int index, int view, int perRow, const uint8_t* ids, int n);
  void EndLastTrickDisplay();
  void PlaceMediaStrip();

  bool created_ = false;
  // The refusal lines of codes 20 to 39, then of every other code.
  struct RefusalLine : net::RepeatedLine {
    RefusalLine() : net::RepeatedLine(plat::LogChannel::kEngine) {}
  };
  RefusalLine m_RefusalLines[21];
};

