/*
 * Buffers game messages between the frame and a game, and holds the frame's facts about the own
 * user. A message is copied into an entry, waits in queue_, goes to OnGameMessage and then returns
 * to spare_ for the next one. Both lists own what they hold, and an entry being filled or handled
 * is in neither. The forwarders at the end look up the host interface at the time of the call, so
 * the game needs no pointer to the frame.
 */
#include "frame/game_base.h"

#include "engine/graphics/scene_changes.h"
#include "engine/core/engine_log.h"
#include "platform/plat.h"

#include <cstring>

GameBase::GameBase() = default;

GameBase::~GameBase() { FreeEntries(); }

// Clearing the lists after the deletes leaves them ready for use again, which ResetFrameView
// relies on.
void GameBase::FreeEntries() {
  for (QueuedPacket* p : queue_) delete p;
  for (QueuedPacket* p : spare_) delete p;
  queue_.clear();
  spare_.clear();
}

bool GameBase::Create(const char* name, int w, int h) { return GUI::Create(name, w, h, nullptr, 0); }

void GameBase::GetSeatRect(UserRecord user, RECT* out) {
  if (out) *out = RECT{};
}

// Null texts become empty strings for the box. Quit is asked for after the box call, and not at
// all without a host.
void GameBase::ShowMessage(const char* caption, const char* text) {
  plat::MessageBox(Hwnd(), text ? text : "", caption ? caption : "", plat::MB_OK);
  if (GameHostInterface* host = GetHostInterface()) host->Quit();
}

// ---- queue ----------------------------------------------------------------------

QueuedPacket* GameBase::TakeBuffer() { return TakeSpareEntry(spare_); }

void GameBase::ReturnBuffer(QueuedPacket* entry) {
  if (entry) spare_.push_back(entry);
}

bool GameBase::PostGameMessage(uint16_t code, const uint8_t* data, uint16_t length) {
  if (length == 0) return false;
  // A null pointer with a length above zero is refused here as well, before an entry is taken, so
  // a refusal costs no buffer.
  if (length > QueuedPacket::kMaxData || !data) {
    EngineLog(0, "game message %u refused: %u bytes", unsigned(code), unsigned(length));
    return false;
  }
  QueuedPacket* entry = TakeBuffer();
  entry->code = code;
  entry->length = length;
  // The copy lets the caller release its own packet as soon as this returns;
  // GameFrame::PollRoomMessages does so.
  std::memcpy(entry->data, data, length);
  queue_.push_back(entry);
  NoteTickChange();   // the frame's update has a message to hand out
  return true;
}

bool GameBase::DispatchOneMessage() {
  if (queue_.empty()) return true;
  QueuedPacket* entry = queue_.front();
  // The entry leaves the queue before the game sees it. A handler that calls ResetFrameView
  // therefore does not free the data it is reading, and one that posts a message puts it behind
  // those already waiting.
  queue_.pop_front();
  OnGameMessage(entry->code, entry->data, entry->length);
  ReturnBuffer(entry);
  return true;
}

void GameBase::ResetFrameView() {
  FreeEntries();
  ownStatus_ = 0;
  ownSeat_ = 0;
  std::memset(ownName_, 0, sizeof ownName_);
  ownIdLow_ = ownIdHigh_ = 0;
  ownSex_ = 0;
  table_ = TableRecord{};
  videoLogin_ = VideoLoginRecord{};
}

void GameBase::SetOwnName(const char* name) {
  // Zeroing the whole field first supplies the terminator: at most 255 of the 256 bytes are copied
  // over it, and no remains of a longer earlier name stay behind.
  std::memset(ownName_, 0, sizeof ownName_);
  if (!name) return;
  size_t n = strnlen(name, kOwnNameSize - 1);
  std::memcpy(ownName_, name, n);
}

// ---- forwarders ------------------------------------------------------------------

#define FORWARD(call)                                   \
  do {                                                  \
    if (GameHostInterface* host = GetHostInterface()) { \
      host->call;                                       \
    }                                                   \
  } while (0)
// Returns null without a host, so this form fits just the forwarders that return a pointer; the
// void ones use FORWARD.
#define FORWARD_RESULT(call)                            \
  do {                                                  \
    if (GameHostInterface* host = GetHostInterface()) { \
      return host->call;                                \
    }                                                   \
    return nullptr;                                     \
  } while (0)

void GameBase::AddSystemLine(const char* text, int colourKind) { FORWARD(AddSystemLine(text, colourKind)); }
void GameBase::SetStartMaximized(bool on) { FORWARD(SetStartMaximized(on)); }
void GameBase::SetGameVersion(uint32_t version) { FORWARD(SetGameVersion(version)); }
void GameBase::SetFrameLocked(bool on) { FORWARD(SetFrameLocked(on)); }
void GameBase::SetExtraFlag(uint32_t value) { FORWARD(SetExtraFlag(value)); }
void GameBase::SetRoomNameColour(uint32_t argb) { FORWARD(SetRoomNameColour(argb)); }
void GameBase::IgnoreValue(uint32_t value) { FORWARD(IgnoreValue(value)); }
GUI* GameBase::GetFrameButton(int id) { FORWARD_RESULT(GetFrameButton(id)); }
uiEditCtrl* GameBase::GetFrameEdit(int id) { FORWARD_RESULT(GetFrameEdit(id)); }
GUI* GameBase::GetFrameImage(int id) { FORWARD_RESULT(GetFrameImage(id)); }
uiEditCtrl* GameBase::GetChatEdit() { FORWARD_RESULT(GetChatEdit()); }
void GameBase::CreateLogo(const char* resourceName, int x, int y, int w, int h) {
  FORWARD(CreateLogo(resourceName, x, y, w, h));
}
void GameBase::SetRoomNameText(const char* text) { FORWARD(SetRoomNameText(text)); }
void GameBase::SetRoomNamePos(int x, int y) { FORWARD(SetRoomNamePos(x, y)); }
void GameBase::SetPlayerListPos(int x, int y) { FORWARD(SetPlayerListPos(x, y)); }
void GameBase::SetPlayerListSizeAdjust(int dw, int dh) { FORWARD(SetPlayerListSizeAdjust(dw, dh)); }
void GameBase::SetHScrollPosAdjust(int dx, int dy) { FORWARD(SetHScrollPosAdjust(dx, dy)); }
void GameBase::SetHScrollSizeAdjust(int dw, int dh) { FORWARD(SetHScrollSizeAdjust(dw, dh)); }
void GameBase::SetVScrollPosAdjust(int dx, int dy) { FORWARD(SetVScrollPosAdjust(dx, dy)); }
void GameBase::SetVScrollSizeAdjust(int dw, int dh) { FORWARD(SetVScrollSizeAdjust(dw, dh)); }
void GameBase::SetAdAreaOffset(int x, int y) { FORWARD(SetAdAreaOffset(x, y)); }
void GameBase::SetAdAreaAdjust(int a, int b) { FORWARD(SetAdAreaAdjust(a, b)); }
void GameBase::SetChatEditOffset(int dx, int dy) { FORWARD(SetChatEditOffset(dx, dy)); }
void GameBase::SetChatEditSizeAdjust(int dw, int dh) { FORWARD(SetChatEditSizeAdjust(dw, dh)); }
