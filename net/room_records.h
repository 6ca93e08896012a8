// Room messages (codes 1 to 18) and game messages (codes 20 to 39) as plain
// records with explicit little-endian codecs.
//
// Every record has kCode, kSize (the exact body length on the wire), a
// Write(u8* out) that fills exactly kSize bytes and a static Read(in, len, out)
// that refuses any body whose length is not kSize. Nothing here casts a struct
// onto wire bytes; all offsets are written out field by field. The room text
// (code 12) is the one record without a fixed length.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "net/byte_stream.h"

namespace proto {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
using i64 = std::int64_t;
using u64 = std::uint64_t;
using Bytes = std::vector<u8>;

// ---- offset helpers ----------------------------------------------------------
// Little-endian values at byte offsets, on the byte stream's helpers.
inline void put_u16(u8* p, size_t off, u16 v) { write_u16_le(p + off, v); }
inline void put_u32(u8* p, size_t off, u32 v) { write_u32_le(p + off, v); }
inline void put_u64(u8* p, size_t off, u64 v) { put_u32(p, off, u32(v)); put_u32(p, off + 4, u32(v >> 32)); }
inline u16 get_u16(const u8* p, size_t off) { return read_u16_le(p + off); }
inline u32 get_u32(const u8* p, size_t off) { return read_u32_le(p + off); }
inline u64 get_u64(const u8* p, size_t off) { return get_u32(p, off) | u64(get_u32(p, off + 4)) << 32; }
// A text field of `size` bytes: at most size-1 bytes of text, zero-filled.
void put_text(u8* p, size_t off, size_t size, const std::string& text);
// Reads a text field that may lack its terminator: stops at the first zero or at `size`.
std::string get_text(const u8* p, size_t off, size_t size);

// Encodes any fixed-size record into a fresh body.
template <class R> Bytes Encode(const R& r) { Bytes b(R::kSize, 0); r.Write(b.data()); return b; }

// Every message code with its exact length, 0 for "any" and -1 for unknown codes.
int ExpectedLength(u16 code);
const char* MessageName(u16 code);   // "PlayerRecord", "Play", ...; "?" when unknown

// ---- room messages -------------------------------------------------------------
// Inner codes of the tunnel: 1..18 room messages, 20 and above game messages.
enum RoomCode : u16 {
  kRoomVersionCode = 1, kRoomResetCode = 2, kRoomCountdownCode = 3, kRoomPlayerCode = 4, kRoomTableCode = 5,
  kRoomReadyCode = 9, kRoomRoundStartCode = 10, kRoomRunningCode = 11, kRoomTextCode = 12,
  kRoomEmoteCode = 13, kRoomFloodLimitsCode = 14, kRoomVideoLoginCode = 15, kRoomStartPermissionCode = 16,
  kRoomChatCode = 17, kRoomWebPageCode = 18,
  kLastRoomCode = 18, kFirstGameCode = 20,
};

constexpr u32 kRoomProtocolVersion = 2012060501;

struct RoomVersion { static constexpr u16 kCode = 1, kSize = 4;
  u32 version = kRoomProtocolVersion;
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, RoomVersion& r); };

struct RoomReset { static constexpr u16 kCode = 2, kSize = 2;
  u8 seat = 0;                                  // own seat (or the watched seat of an onlooker)
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, RoomReset& r); };

struct CountdownRecord { static constexpr u16 kCode = 3, kSize = 9;
  u8 seat = 0; u32 seconds = 0;
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, CountdownRecord& r); };

struct PlayerRecord { static constexpr u16 kCode = 4, kSize = 135;
  enum Action : u8 { kEnter = 0, kLeave = 1, kUpdate = 2, kClearAll = 3 };
  static constexpr u32 kOnlooker = 5;           // kind (and status) of an onlooker
  u8 action = kEnter; u32 kind = 0; u32 wins = 0, losses = 0, draws = 0, value17 = 0, escapes = 0;
  u32 value25 = 0, sex = 0, value33 = 0; u8 member = 0; i64 wealth = 0, score = 0; u32 value54 = 0;
  std::string name;                             // at most 58 bytes
  i16 seat = 0; u32 idHigh = 0, idLow = 0; u8 ready = 0; u16 status = 0; u8 isSelf = 0;
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, PlayerRecord& r); };

struct TableRecord { static constexpr u16 kCode = 5, kSize = 221;
  u8 running = 0; u32 tableNumber = 0;
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, TableRecord& r); };

struct ReadyRecord { static constexpr u16 kCode = 9, kSize = 9;
  u8 seat = 0;
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, ReadyRecord& r); };

struct FlagRecord { static constexpr u16 kSize = 1;   // codes 10 (round start) and 11 (running)
  u8 flag = 0;
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, FlagRecord& r); };
constexpr u16 kRoomRoundStart = 10, kRoomRunning = 11;

struct RoomTextRecord { static constexpr u16 kCode = 12;   // variable length
  u8 kind = 1; std::string name, text2, text; u8 highlight = 0;
  Bytes Encode() const;                         // name and text2 cut to 50 bytes, text to 1023
  static bool Read(const u8* in, size_t len, RoomTextRecord& r); };

struct EmoteMessage { static constexpr u16 kCode = 13, kSize = 5;
  u8 kind = 3; u8 seatPlus1 = 0; u8 zero = 0; u8 style = 0; u8 index = 0;
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, EmoteMessage& r); };

struct FloodLimitsRecord { static constexpr u16 kCode = 14, kSize = 8;
  i32 chatSeconds = 0, emoteSeconds = 0;
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, FloodLimitsRecord& r); };

struct VideoLoginRecord { static constexpr u16 kCode = 15, kSize = 166;
  std::string server; u16 port = 0; std::string user, password; u32 room = 0;
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, VideoLoginRecord& r); };

struct StartPermissionRecord { static constexpr u16 kCode = 16, kSize = 16;
  u32 flagA = 1, flagB = 1;
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, StartPermissionRecord& r); };

struct ChatRecord { static constexpr u16 kCode = 17, kSize = 331;
  u8 flags = 4; u32 colour = 0; std::string name;   // name at most 63 bytes
  std::string text;                                  // at most 254 bytes
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, ChatRecord& r); };

struct WebPageRecord { static constexpr u16 kCode = 18, kSize = 260;
  u32 kind = 0; std::string url;                     // at most 255 bytes
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, WebPageRecord& r); };

// ---- game messages ---------------------------------------------------------------
constexpr int kHandSize = 27;
using CardRow = std::array<u8, kHandSize>;

struct TableSettings { static constexpr u16 kCode = 20, kSize = 108;
  u32 stakeMode = 0; u8 startSeconds = 60; u8 namesHidden = 0; u8 prizeOn = 0;
  std::string prizeUrl, prizePhone;
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, TableSettings& r); };

struct RoundStartMsg { static constexpr u16 kCode = 21, kSize = 10;
  u32 points = 0, silver = 0; u8 bankerPlus1 = 0;
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, RoundStartMsg& r); };

struct SeatCardsMsg { static constexpr u16 kCode = 22, kSize = 30;
  enum Op : u8 { kDeal = 0, kAdd = 1, kRemove = 2, kSet = 3 };
  u8 op = kSet; u8 seat = 0; u8 count = 0; CardRow cards{};
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, SeatCardsMsg& r); };

struct PartnerCardMsg { static constexpr u16 kCode = 23, kSize = 3;
  u8 kind = 1; u8 card = 0; u8 seat = 0;             // kind 1 announce (card), 2 reveal (seat)
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, PartnerCardMsg& r); };

struct RoarMsg { static constexpr u16 kCode = 24, kSize = 2;
  u8 seat = 0; u8 roar = 0;
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, RoarMsg& r); };

struct BankerMsg { static constexpr u16 kCode = 25, kSize = 2;
  u8 roarerPlus1 = 0; u8 bankerPlus1 = 0;
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, BankerMsg& r); };

struct PlayMsg { static constexpr u16 kCode = 26, kSize = 42;
  u8 seat = 0; u8 count = 0; u8 silent = 0; i32 type = 0; CardRow cards{}; std::array<u8, 8> jokerMap{};
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, PlayMsg& r); };

struct NewTrickMsg { static constexpr u16 kCode = 27, kSize = 1;
  u8 leaderPlus1 = 0;
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, NewTrickMsg& r); };

struct SeatNumbersMsg { static constexpr u16 kCode = 28, kSize = 22;
  enum Kind : u8 { kCounts = 1, kScores = 2, kPartnerNumber = 3 };
  u8 kind = kCounts; u8 partnerNumber = 0; std::array<u8, 4> counts{}; std::array<u32, 4> scores{};
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, SeatNumbersMsg& r); };

struct SeeCardsMsg { static constexpr u16 kCode = 29, kSize = 41;
  static constexpr size_t kNameSize = 32;             // a name that fills the field has no terminator
  enum Kind : u8 { kBusy = 1, kRequest = 2, kConsent = 3, kRefusal = 4 };
  u8 kind = kRequest; u32 idLow = 0, idHigh = 0; std::string name;   // its first kNameSize bytes go
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, SeeCardsMsg& r); };

struct WatchedHandMsg { static constexpr u16 kCode = 30, kSize = 28;
  u8 count = 0; CardRow cards{};
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, WatchedHandMsg& r); };

struct ShowSeatCardsMsg { static constexpr u16 kCode = 31, kSize = 29;
  u8 seat = 0; u8 count = 0; CardRow cards{};
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, ShowSeatCardsMsg& r); };

struct NoticeMsg { static constexpr u16 kCode = 32, kSize = 2;
  enum Kind : u8 { kFourJokers = 1, kEight = 2, kSeven = 3, kJiefeng = 4, kChadi = 5 };
  u8 kind = 0; u8 seat = 0;
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, NoticeMsg& r); };

struct FinishOrderMsg { static constexpr u16 kCode = 33, kSize = 4;
  std::array<u8, 4> order{};                          // 1 first out, 2 second out
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, FinishOrderMsg& r); };

struct SeatVideoIdMsg { static constexpr u16 kCode = 34, kSize = 6;
  u8 kind = 1; u32 videoId = 0; u8 seat = 0;
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, SeatVideoIdMsg& r); };

struct SeatVideoIdsMsg { static constexpr u16 kCode = 35, kSize = 16;
  std::array<u32, 4> ids{};
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, SeatVideoIdsMsg& r); };

struct TrusteeMsg { static constexpr u16 kCode = 36, kSize = 2;
  u8 seat = 0; u8 state = 1;                          // 1 on, 2 off
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, TrusteeMsg& r); };

struct FullStateMsg { static constexpr u16 kCode = 37, kSize = 288;
  u32 phase = 0; u8 bankerPlus1 = 0, secondsLeft = 0, turnPlus1 = 0, lastPlayPlus1 = 0;
  u8 partnerPlus1 = 0, roarerPlus1 = 0, partnerCard = 0, partnerNumber = 0;
  std::array<u8, 4> declined{}, disconnected{}, trustee{};
  u32 points = 0, silver = 0; i32 lastPlayType = 0;
  std::array<i32, 4> lastResults{}, totals{};
  std::array<CardRow, 4> previousTrick{}, currentTrick{};
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, FullStateMsg& r); };

struct TurnMsg { static constexpr u16 kCode = 38, kSize = 9;
  u8 seatPlus1 = 0; u32 seconds = 0; u32 phase = 0;   // phase 1 roar, 2 play
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, TurnMsg& r); };

struct SettlementMsg { static constexpr u16 kCode = 39, kSize = 190;
  u8 resultKind = 1; u8 flagA = 0, flagB = 0, flagC = 0; u8 fourJokersPlus1 = 0; u8 factor = 1;
  std::array<CardRow, 4> cardsLeft{}; std::array<u8, 4> won{}, sevens{}, eights{};
  std::array<i64, 4> points{}, silver{};
  void Write(u8* o) const; static bool Read(const u8* in, size_t len, SettlementMsg& r); };

}  // namespace proto
