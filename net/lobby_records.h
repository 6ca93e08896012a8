// Lobby records: the bodies of lobby packets, with their readers and writers
// over a ByteStream. Every reader starts from a zero-filled record (except
// ReadNoticeRecord, see below), reads exactly its fields, ignores any bytes
// after them, and throws when the body is short (biosexception 1) or a length
// or count is larger than its field (biosexception 3 for the key,
// agproexception 2 otherwise). Both directions are here so that the client and
// the test server share one encoding. Records are decoded field by field.
#pragma once

#include "net/byte_stream.h"

#include <cstdint>

// ---- lobby codes ---------------------------------------------------------------
enum LobbyCode : uint16_t {
  kLobbyHello = 1,                 // C->S U32Record {1}; S->C body not read
  kLobbyHeartbeat = 2,             // C->S U16Record {1}
  kLobbyAnswer = 11,               // C->S empty, answer to the server hello
  kLobbyKey = 12,                  // S->C KeyRecord
  kLobbyText = 107,                // S->C TextRecord
  kLobbyVersion = 113,             // C->S U32Record {game version}
  kLobbyLoginReply = 114,          // S->C LoginReply
  kLobbyCountedLists = 11051,      // S->C CountedListsRecord
  kLobbyEnterRoom = 11100,         // C->S EnterRoomRecord
  kLobbyLeave = 11101,             // C->S empty
  kLobbyLoginError = 11103,        // S->C EmptyRecord {error code}
  kLobbyNotice = 11104,            // S->C NoticeRecord (default title)
  kLobbyTunnelIn = 11200,          // S->C TunnelRecord
  kLobbyTunnelOut = 11201,         // C->S TunnelRecord
};

// ---- records (constructed zero-filled) -----------------------------------------
struct EmptyRecord { uint8_t value = 0; };
struct U16Record { uint16_t value = 0; };
struct U32Record { uint32_t value = 0; };

struct KeyRecord {
  uint8_t length = 0;              // 0..32
  uint8_t key[32] = {};
};

struct TextRecord {
  static constexpr uint32_t kTextLimit = 500;
  uint8_t flag = 0;
  uint32_t value1 = 0, value2 = 0, value3 = 0;
  char text[504] = {};             // NUL-terminated after reading
};

struct NoticeRecord {
  static constexpr uint32_t kTitleLimit = 100, kTextLimit = 250, kExtraLimit = 100;
  uint8_t flag = 0;
  char title[101] = {};
  char text[254] = {};
  uint32_t value1 = 0;
  uint8_t value2 = 0;
  uint32_t value3 = 0;
  char extra[101] = {};
  uint8_t value4 = 0;
};

struct LoginReply {
  uint8_t result = 0;              // 0 accepted, 1 accepted with notice, 2/3 refused with notice
  uint32_t serverVersion = 0;
  NoticeRecord notice;             // read only for results 1..3
};

struct CountedListsRecord {
  uint8_t flag = 0;
  uint32_t value1 = 0, value2 = 0, value3 = 0;
  uint8_t count1 = 0;
  uint32_t list1[10] = {};
  uint8_t count2 = 0;
  uint32_t list2a[99] = {};
  uint32_t list2b[99] = {};
  uint8_t count3 = 0;
  uint32_t list3a[10] = {};
  uint32_t list3b[10] = {};
};

// Memory order as the frame fills it; the wire order is text, high, low, value.
// The enter text is a credential: never log it.
struct EnterRoomRecord {
  static constexpr uint32_t kWireSize = 44;
  uint32_t value = 0;
  uint32_t idHigh = 0;
  uint32_t idLow = 0;
  char enterText[32] = {};
};

struct TunnelRecord {
  static constexpr int16_t kMaxData = 3072;
  uint16_t code = 0;               // room code 1..18 or game code 20 and above
  int16_t length = 0;              // 0..3072
  uint8_t data[3072] = {};
  void Clear();
};

// The default title of a notice read with ReadNoticeMessage: "系统提示" in GBK.
extern const char kDefaultNoticeTitle[];

// ---- readers -----------------------------------------------------------------
void ReadEmptyRecord(ByteStream& s, EmptyRecord* r);        // one byte (an empty body throws)
void ReadU16Record(ByteStream& s, U16Record* r);
void ReadU32Record(ByteStream& s, U32Record* r);
void ReadKeyRecord(ByteStream& s, KeyRecord* r);            // length > 32: biosexception 3
void ReadTextRecord(ByteStream& s, TextRecord* r);          // text > 500: agproexception 2
// Reads into r as it stands (no zeroing); each text is terminated after its
// last byte. Title > 100, text > 250, extra > 100: agproexception 2.
void ReadNoticeRecord(ByteStream& s, NoticeRecord* r);
void ReadNoticeMessage(ByteStream& s, NoticeRecord* r);     // zeroed, default title, then ReadNoticeRecord
void ReadLoginReply(ByteStream& s, LoginReply* r);
void ReadCountedListsRecord(ByteStream& s, CountedListsRecord* r);  // a count above its array: agproexception 2
void ReadEnterRoomRecord(ByteStream& s, EnterRoomRecord* r);
void ReadTunnelRecord(ByteStream& s, TunnelRecord* r);      // length outside 0..3072: agproexception 2

// ---- writers (biosexception 2 when the stream is too small) --------------------
inline void WriteEmptyRecord(ByteStream&, const EmptyRecord&) {}   // writes nothing
void WriteU16Record(ByteStream& s, const U16Record& r);
void WriteU32Record(ByteStream& s, const U32Record& r);
void WriteKeyRecord(ByteStream& s, const KeyRecord& r);     // length byte, then min(length, 32) bytes
void WriteTextRecord(ByteStream& s, const TextRecord& r);
void WriteNoticeRecord(ByteStream& s, const NoticeRecord& r);
void WriteLoginReply(ByteStream& s, const LoginReply& r);   // the notice only for results 1..3
void WriteCountedListsRecord(ByteStream& s, const CountedListsRecord& r);  // counts clamped to the arrays
void WriteEnterRoomRecord(ByteStream& s, const EnterRoomRecord& r);        // 44 bytes
// false, and nothing written, for a length outside 0..3072.
bool WriteTunnelRecord(ByteStream& s, const TunnelRecord& r);

// The lobby server's port as the start record gives it: 1 to 5 decimal
// digits (the text ends at its zero or after 32 bytes) for 1..65535. False
// for anything else, and *port is left as it was.
bool ParsePortText(const char* text, uint16_t* port);
