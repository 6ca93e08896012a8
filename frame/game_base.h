// GameBase: the base class of a game's table object, the seam between the room
// frame and a game. A control of the tree with empty video-chat events; it
// keeps the queue of game messages that the frame fills as they arrive and
// hands them to the game one per frame update, the frame's view of the own
// user, and forwarders to the frame's host interface. UI thread only.
#pragma once

#include "engine/ui/gui.h"
#include "frame/game_host.h"
#include "net/room_records.h"
#include "net/queued_packet.h"
#include "video/video_chat_events.h"

#include <cstdint>
#include <list>
#include <mutex>
#include <string>

// The video login data of room code 15, as the game reads it.
using VideoLoginRecord = proto::VideoLoginRecord;

class GameBase : public GUI, public VideoChatEvents {
 public:
  static constexpr size_t kOwnNameSize = 256;

  GameBase();
  ~GameBase() override;

  // ---- video-chat events: empty by default --------------------------------------------
  void OnConnect(bool ok) override {}
  void OnLinkClose() override {}
  void OnLogin(uint32_t userId, uint32_t error) override {}
  void OnCameraState(uint32_t userId, uint32_t state) override {}
  void OnUserVideoReady(uint32_t userId, uint32_t error) override {}
  void OnUserVideoGone(uint32_t userId, uint32_t zero) override {}
  void OnFirstFrame(uint32_t userId, uint32_t zero) override {}

  // ---- the game's operations, called by the frame (after GUI's) ------------------------
  virtual void OnGameMessage(uint16_t code, const uint8_t* data, uint16_t length) = 0;  // 40
  virtual bool Create(const char* name, int w, int h);                                  // 41
  virtual void SetStartCountdown(uint8_t view, int seconds) {}                           // 42
  virtual void OnClock(int clockId, int secondsLeft) {}                                  // 43
  virtual bool OnReset() { return true; }                                                // 44
  // 45: may the window close; mayAsk false (the program is told to end) closes it without a question.
  virtual bool QueryClose(bool mayAsk) { return true; }
  virtual void ShowSettings() {}                                                         // 46
  virtual void OpenUrl(const char* url) {}                                               // 47
  virtual void ResetRoundDisplay() {}                                                    // 48
  virtual void OnAllUsersCleared() {}                                                    // 49
  virtual void OnUserSit(UserRecord user, bool isSelf) {}                                // 50
  virtual void OnUserLeave(UserRecord user, bool isSelf) {}                              // 51
  virtual void OnUserUpdate(UserRecord user) {}                                          // 52
  virtual void OnUserStatus(UserRecord user) {}                                          // 53
  virtual void GetSeatRect(UserRecord user, RECT* out);                                  // 54: all zero
  virtual void ShowMessage(const char* caption, const char* text);                       // 55: a box, then Quit
  virtual void ShowWebPage(std::string url, int kind) {}                                 // 56
  virtual void EnableStart(bool enable) {}                                               // 57

  // ---- the game-message queue -----------------------------------------------------------
  // Copies the message into the queue. An empty message, or one longer than
  // an entry holds (2048 bytes), is refused (false).
  bool PostGameMessage(uint16_t code, const uint8_t* data, uint16_t length);
  // Hands the oldest queued message to OnGameMessage and recycles its entry;
  // nothing when the queue is empty. Always true.
  bool DispatchOneMessage();
  QueuedPacket* TakeBuffer();                  // a spare entry or a new one, zero-filled
  void ReturnBuffer(QueuedPacket* entry);      // back to the spare list
  size_t QueuedMessageCount() const { return queue_.size(); }

  // Back to the values of a game just made, for a frame that is used again:
  // the queue emptied and its entries freed with the spares (none is handed
  // to the game), the own user, the table and the video login cleared. A
  // derived game's own state is its own.
  void ResetFrameView();

  // ---- the own user, as the frame reports it ----------------------------------------------
  void SetOwnStatus(uint8_t status) { ownStatus_ = status; }
  uint8_t GetOwnStatus() const { return ownStatus_; }      // 0 unknown, 1 seated, 2 ready, 3 onlooker
  void SetOwnSeat(uint8_t seat) { ownSeat_ = seat; }
  uint8_t GetOwnSeat() const { return ownSeat_; }
  void SetOwnName(const char* name);                       // cut to 255 bytes
  const char* GetOwnName() const { return ownName_; }
  void SetOwnId(uint32_t low, uint32_t high) { ownIdLow_ = low; ownIdHigh_ = high; }
  uint32_t GetOwnIdLow() const { return ownIdLow_; }
  uint32_t GetOwnIdHigh() const { return ownIdHigh_; }
  uint64_t GetOwnId() const { return MakeUserId(ownIdHigh_, ownIdLow_); }
  void SetOwnSex(uint8_t sex) { ownSex_ = sex; }
  uint8_t GetOwnSex() const { return ownSex_; }
  void SetTableRecord(TableRecord record) { table_ = record; }
  const TableRecord& GetTableRecord() const { return table_; }
  void SetVideoLoginRecord(VideoLoginRecord record) { videoLogin_ = std::move(record); }
  const VideoLoginRecord& GetVideoLoginRecord() const { return videoLogin_; }

  // For a derived game; the base never takes it.
  std::mutex& Lock() { return lock_; }

  // ---- forwarders to the host (nothing, and 0, without one) -----------------------------------
  void AddSystemLine(const char* text, int colourKind);
  void SetStartMaximized(bool on);
  void SetGameVersion(uint32_t version);
  void SetFrameLocked(bool on);
  void SetExtraFlag(uint32_t value);
  void SetRoomNameColour(uint32_t argb);
  void IgnoreValue(uint32_t value);
  GUI* GetFrameButton(int id);
  uiEditCtrl* GetFrameEdit(int id);
  GUI* GetFrameImage(int id);
  uiEditCtrl* GetChatEdit();
  void CreateLogo(const char* resourceName, int x, int y, int w, int h);
  void SetRoomNameText(const char* text);
  void SetRoomNamePos(int x, int y);
  void SetPlayerListPos(int x, int y);
  void SetPlayerListSizeAdjust(int dw, int dh);
  void SetHScrollPosAdjust(int dx, int dy);
  void SetHScrollSizeAdjust(int dw, int dh);
  void SetVScrollPosAdjust(int dx, int dy);
  void SetVScrollSizeAdjust(int dw, int dh);
  void SetAdAreaOffset(int x, int y);
  void SetAdAreaAdjust(int a, int b);
  void SetChatEditOffset(int dx, int dy);
  void SetChatEditSizeAdjust(int dw, int dh);

 private:
  void FreeEntries();   // the queued and the spare entries

  std::mutex lock_;
  std::list<QueuedPacket*> queue_;
  std::list<QueuedPacket*> spare_;
  uint8_t ownStatus_ = 0;
  uint8_t ownSeat_ = 0;
  char ownName_[kOwnNameSize] = {};
  uint32_t ownIdLow_ = 0;
  uint32_t ownIdHigh_ = 0;
  uint8_t ownSex_ = 0;
  TableRecord table_;
  VideoLoginRecord videoLogin_;
};
