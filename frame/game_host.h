// What the room frame offers the game at its table: the users and seats, the
// mapping between seats and views, lines in the chat view, quitting, sending
// game data, a few settings, the frame's controls and the layout adjustments
// of the frame's parts. The game reaches it only through GetHostInterface();
// all of it runs on the UI thread.
//
// Also here: the records the frame hands the game by value (UserRecord,
// TableRecord), the seat/view arithmetic, and the small text helpers shared by
// the frame and the table (TextBuffer, FormatText, Format, MakeUserId).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

class GUI;
class uiEditCtrl;

// ---- records handed to the game -----------------------------------------------

// The frame's record of one user (328 bytes, passed by value to the game).
// A seat is occupied when either half of the user id is non-zero.
struct UserRecord {
  static constexpr size_t kNameSize = 264;
  char name[kNameSize] = {};
  uint32_t idLow = 0;
  uint32_t idHigh = 0;
  uint8_t seat = 0;
  uint8_t member = 0;
  uint8_t padding[2] = {};
  uint32_t sex = 0;
  uint32_t value280 = 0;           // passed on from the player record (offset 33)
  uint32_t value284 = 0;           // passed on from the player record (offset 25)
  uint32_t scoreLow = 0;           // low 32 bits of the score
  uint32_t wealthLow = 0;          // low 32 bits of the wealth
  uint32_t value296 = 0;           // passed on from the player record (offset 54)
  uint32_t zero300 = 0;
  uint32_t zero304 = 0;
  uint32_t wins = 0;
  uint32_t losses = 0;
  uint32_t draws = 0;
  uint32_t escapes = 0;
  uint32_t status = 0;             // 0 empty seat; the player record's status; 2 after a ready message

  bool Occupied() const { return idLow != 0 || idHigh != 0; }
  uint64_t Id() const { return (uint64_t(idHigh) << 32) | idLow; }
};
static_assert(sizeof(UserRecord) == 328, "UserRecord is 328 bytes");

// The table's record of room code 5, kept whole (221 bytes) as it came.
struct TableRecord {
  static constexpr size_t kSize = 221;
  uint8_t bytes[kSize] = {};

  bool RoundRunning() const { return bytes[0] != 0; }
  uint32_t TableNumber() const {
    return uint32_t(bytes[13]) | uint32_t(bytes[14]) << 8 | uint32_t(bytes[15]) << 16 | uint32_t(bytes[16]) << 24;
  }
};

// ---- seats and views ------------------------------------------------------------
// Seats are the server's numbering 0..n-1; views are the table's, where view 0
// is the own seat s0 and the others follow in seat order. Out-of-range input
// maps to 0. The own seat comes from the server unchecked; both maps take it
// modulo the seat count, so a view is always below the seat count.
inline uint8_t SeatToViewOf(uint8_t seat, uint8_t ownSeat, uint8_t seatCount) {
  if (seatCount == 0 || seat >= seatCount) return 0;
  int d = (int(seat) - int(ownSeat)) % int(seatCount);
  return uint8_t(d >= 0 ? d : d + seatCount);
}
inline uint8_t ViewToSeatOf(uint8_t view, uint8_t ownSeat, uint8_t seatCount) {
  if (seatCount == 0 || view >= seatCount) return 0;
  return uint8_t(((seatCount + view) % seatCount + ownSeat) % seatCount);
}

// ---- colour kinds of AddSystemLine and the frame's control ids ---------------------
enum SystemLineKind : int {
  kLineNormal = 0, kLineSystem = 1, kLineAlert = 2, kLineBlue = 3, kLineBlue4 = 4,
  kLineSpeech = 5, kLineSpeechHighlight = 6,
};
inline uint32_t SystemLineColour(int kind) {
  switch (kind) {
    case 0: case 5: return 0xFF433D32u;
    case 1: return 0xFF966400u;
    case 2: case 6: return 0xFFFF0000u;
    case 3: case 4: return 0xFF0000FFu;
    default: return 0xFF000000u;
  }
}

enum FrameButtonId : int {
  kSetUpButton = 1, kHelpButton = 2, kShopButton = 3, kEmoteButton = 4, kPayButton = 5,
  kChatButton = 6, kCloseButton = 7, kRestoreButton = 8, kMaxButton = 9, kMinButton = 10,
  kJokeButton = 11,
};
constexpr int kFrameEditChat = 2;          // GetFrameEdit: the chat input line
constexpr int kFrameImageChatInput = 14;   // GetFrameImage: the chat input's background

// ---- the interface ----------------------------------------------------------------
class GameHostInterface {
 public:
  virtual ~GameHostInterface() = default;

  virtual UserRecord* GetUserByView(uint8_t view) = 0;                       // 0
  virtual UserRecord* GetUser(uint8_t seat) = 0;                             // 1: null when seat >= seat count
  virtual void OnSeatsCleared() = 0;                                         // 2
  virtual bool SendReady() = 0;                                              // 3: room code 9 for the own seat
  virtual uint32_t IsRoundRunning() = 0;                                     // 4
  virtual bool SetClock(int id, int seconds) = 0;                            // 5: a one-second clock of the game
  virtual void SetSeatCount(uint8_t n) = 0;                                  // 6
  virtual void SetExtraValue(uint32_t value) = 0;                            // 7
  virtual uint8_t GetSeatCount() = 0;                                        // 8
  virtual int32_t GetSeatedUserCount() = 0;                                  // 9
  virtual uint8_t SeatToView(uint8_t seat) = 0;                              // 10
  virtual uint8_t ViewToSeat(uint8_t view) = 0;                              // 11
  virtual void AddSystemLine(const char* text, int kind) = 0;                // 12
  virtual void Quit() = 0;                                                   // 13: leave, then end the loop
  virtual bool QuitLater(int seconds) = 0;                                   // 14: leave, then count down
  virtual bool IsMaximized() = 0;                                            // 15
  // 16: a tunnel packet (lobby code 11201). A length that cannot go out
  // whole (above 2040 data bytes) is refused.
  virtual bool SendGameData(uint16_t code, const void* data, uint16_t length) = 0;
  virtual void SetStartMaximized(bool on) = 0;                               // 17
  virtual void SetGameVersion(uint32_t version) = 0;                         // 18
  virtual void SetFrameLocked(bool on) = 0;                                  // 19
  virtual void SetExtraFlag(uint32_t value) = 0;                             // 20
  virtual void SetRoomNameColour(uint32_t argb) = 0;                         // 21
  virtual void IgnoreValue(uint32_t value) = 0;                              // 22
  virtual GUI* GetFrameButton(int id) = 0;                                   // 23
  virtual uiEditCtrl* GetFrameEdit(int id) = 0;                              // 24
  virtual GUI* GetFrameImage(int id) = 0;                                    // 25
  virtual uiEditCtrl* GetChatEdit() = 0;                                     // 26
  virtual void CreateLogo(const char* image, int x, int y, int w, int h) = 0;  // 27
  virtual void SetRoomNameText(const char* text) = 0;                        // 28
  virtual void SetRoomNamePos(int x, int y) = 0;                             // 29
  virtual void SetPlayerListPos(int x, int y) = 0;                           // 30
  virtual void SetPlayerListSizeAdjust(int dw, int dh) = 0;                  // 31
  virtual void SetHScrollPosAdjust(int dx, int dy) = 0;                      // 32
  virtual void SetHScrollSizeAdjust(int dw, int dh) = 0;                     // 33
  virtual void SetVScrollPosAdjust(int dx, int dy) = 0;                      // 34
  virtual void SetVScrollSizeAdjust(int dw, int dh) = 0;                     // 35
  virtual void SetAdAreaOffset(int x, int y) = 0;                            // 36
  virtual void SetAdAreaAdjust(int a, int b) = 0;                            // 37
  virtual void SetChatEditOffset(int dx, int dy) = 0;                        // 38
  virtual void SetChatEditSizeAdjust(int dw, int dh) = 0;                    // 39
};

// The frame's host interface, or null while no frame exists.
GameHostInterface* GetHostInterface();
// Installs the host that GetHostInterface answers (the frame does this for
// itself and clears it when it goes; tests may install a fake). Returns the
// previous one.
GameHostInterface* SetHostInterface(GameHostInterface* host);

// ---- text helpers ---------------------------------------------------------------------
// A zeroed 1024-byte text buffer.
struct TextBuffer {
  static constexpr size_t kSize = 1024;
  char text[kSize] = {};
  const char* c_str() const { return text; }
  operator const char*() const { return text; }
};

// Prints into the buffer; a longer text is cut at a GBK character boundary.
int FormatText(TextBuffer& buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Prints into one process-wide 10240-byte buffer (UI thread only) and returns
// it; each call overwrites the previous text. A longer text is cut at a GBK
// character boundary.
char* Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints into any buffer, cut at a GBK character boundary to fit it.
int FormatInto(char* out, size_t size, const char* format, va_list args);

inline uint64_t MakeUserId(uint32_t high, uint32_t low) { return (uint64_t(high) << 32) | low; }
