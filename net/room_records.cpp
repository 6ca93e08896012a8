/*
 * Turns room and game messages into packet bodies and back, placing fields at fixed byte offsets.
 * A Write fills a buffer that must hold the record's kSize bytes; the matching Read takes a body
 * of exactly that size, or returns false with the record untouched. RoomTextRecord is the
 * exception: its length varies, so it returns its own bytes and reads them with a moving position.
 * Write and Read spell out their offsets separately, so a layout change must be made in both, and
 * in ExpectedLength. The fixed-size readers check the length alone: seats and counts come out as
 * they were sent.
 */
#include "net/room_records.h"

#include <algorithm>

namespace proto {

// Zero-fills the field, then copies at most size - 1 bytes, so a zero follows the text: in a
// 32-byte field a 40-byte text keeps 31. The cut counts bytes and can split a multibyte character.
// size must be at least 1, because size - 1 would wrap for 0.
void put_text(u8* p, size_t off, size_t size, const std::string& text) {
  std::memset(p + off, 0, size);
  size_t n = std::min(text.size(), size - 1);
  std::memcpy(p + off, text.data(), n);
}

// strnlen stops at the first zero or at the field's end, so a field without a zero yields all its
// size bytes and nothing behind it. A text written with a zero inside comes back cut at that zero.
std::string get_text(const u8* p, size_t off, size_t size) {
  const char* s = reinterpret_cast<const char*>(p + off);
  return std::string(s, strnlen(s, size));
}

namespace {
// A row travels as kHandSize raw bytes however many cards are in use, so the fields behind it keep
// their offsets.
void put_row(u8* p, size_t off, const CardRow& row) { std::memcpy(p + off, row.data(), kHandSize); }
void get_row(const u8* p, size_t off, CardRow& row) { std::memcpy(row.data(), p + off, kHandSize); }
// An exact match: a longer body is refused like a shorter one, and after it a reader can index up
// to kSize without further checks.
template <class R> bool fits(size_t len) { return len == R::kSize; }
}  // namespace

// Body length by message code, without the packet header; -1 marks an unknown code, such as 19 in
// the gap between the room and game ranges. A 0 does not prove an empty body: code 12, the room
// text, varies in length, and RoomTextRecord::Encode makes at least 6 bytes.
int ExpectedLength(u16 code) {
  switch (code) {
    case 1: return 4;    case 2: return 2;    case 3: return 9;    case 4: return 135;
    case 5: return 221;  case 6: case 7: case 8: return 0;     case 9: return 9;
    case 10: return 1;   case 11: return 1;   case 12: return 0;   case 13: return 5;
    case 14: return 8;   case 15: return 166; case 16: return 16;  case 17: return 331;
    case 18: return 260;
    case 20: return 108; case 21: return 10;  case 22: return 30;  case 23: return 3;
    case 24: return 2;   case 25: return 2;   case 26: return 42;  case 27: return 1;
    case 28: return 22;  case 29: return 41;  case 30: return 28;  case 31: return 29;
    case 32: return 2;   case 33: return 4;   case 34: return 6;   case 35: return 16;
    case 36: return 2;   case 37: return 288; case 38: return 9;   case 39: return 190;
    default: return -1;
  }
}

// Room codes index their table directly, with "?" filling slot 0; game codes are shifted by 20, so
// 26 reads slot 6, "Play". An entry's position is its code, so inserting one in the middle renames
// those behind it. The strings are literals and the pointer stays valid.
const char* MessageName(u16 code) {
  static const char* const room[] = {"?", "RoomVersion", "RoomReset", "Countdown", "PlayerRecord",
      "TableRecord", "Room6", "Room7", "Room8", "Ready", "RoundStartFlag", "RunningFlag", "RoomText",
      "Emote", "FloodLimits", "VideoLogin", "StartPermission", "Chat", "WebPage"};
  static const char* const game[] = {"TableSettings", "RoundStart", "SeatCards", "PartnerCard", "Roar",
      "Banker", "Play", "NewTrick", "SeatNumbers", "SeeCards", "WatchedHand", "ShowSeatCards", "Notice",
      "FinishOrder", "SeatVideoId", "SeatVideoIds", "Trustee", "FullState", "Turn", "Settlement"};
  if (code >= 1 && code <= 18) return room[code];
  if (code >= 20 && code <= 39) return game[code - 20];
  return "?";
}

// ---- room ----------------------------------------------------------------------
void RoomVersion::Write(u8* o) const { put_u32(o, 0, version); }
bool RoomVersion::Read(const u8* in, size_t len, RoomVersion& r) {
  if (!fits<RoomVersion>(len)) { return false; } r.version = get_u32(in, 0); return true; }

// The second byte has no field; it is set because no memset runs here and the buffer's old content
// would go out. Read ignores it.
void RoomReset::Write(u8* o) const { o[0] = seat; o[1] = 0; }
bool RoomReset::Read(const u8* in, size_t len, RoomReset& r) {
  if (!fits<RoomReset>(len)) { return false; } r.seat = in[0]; return true; }

// The fields end before byte 5; memset keeps old buffer contents out of the rest.
void CountdownRecord::Write(u8* o) const { std::memset(o, 0, kSize); o[0] = seat; put_u32(o, 1, seconds); }
bool CountdownRecord::Read(const u8* in, size_t len, CountdownRecord& r) {
  if (!fits<CountdownRecord>(len)) { return false; } r.seat = in[0]; r.seconds = get_u32(in, 1); return true; }

// The fields are packed without alignment: the name's 59 bytes from 58 end at 117, where seat
// begins, which leaves 58 for text. Bytes 128 to 131 belong to no field and stay zero from the
// memset. idHigh precedes idLow here, the reverse of SeeCardsMsg.
void PlayerRecord::Write(u8* o) const {
  std::memset(o, 0, kSize);
  o[0] = action; put_u32(o, 1, kind); put_u32(o, 5, wins); put_u32(o, 9, losses); put_u32(o, 13, draws);
  put_u32(o, 17, value17); put_u32(o, 21, escapes); put_u32(o, 25, value25); put_u32(o, 29, sex);
  put_u32(o, 33, value33); o[37] = member; put_u64(o, 38, u64(wealth)); put_u64(o, 46, u64(score));
  put_u32(o, 54, value54); put_text(o, 58, 59, name); put_u16(o, 117, u16(seat));
  put_u32(o, 119, idHigh); put_u32(o, 123, idLow); o[127] = ready; put_u16(o, 132, status); o[134] = isSelf;
}
bool PlayerRecord::Read(const u8* in, size_t len, PlayerRecord& r) {
  if (!fits<PlayerRecord>(len)) { return false; }
  r.action = in[0]; r.kind = get_u32(in, 1); r.wins = get_u32(in, 5); r.losses = get_u32(in, 9);
  r.draws = get_u32(in, 13); r.value17 = get_u32(in, 17); r.escapes = get_u32(in, 21);
  r.value25 = get_u32(in, 25); r.sex = get_u32(in, 29); r.value33 = get_u32(in, 33); r.member = in[37];
  r.wealth = i64(get_u64(in, 38)); r.score = i64(get_u64(in, 46)); r.value54 = get_u32(in, 54);
  // seat is signed but travels as 16 unsigned bits: -1 is sent as 0xFFFF, and the i16 cast
  // restores the sign.
  r.name = get_text(in, 58, 59); r.seat = i16(get_u16(in, 117)); r.idHigh = get_u32(in, 119);
  r.idLow = get_u32(in, 123); r.ready = in[127]; r.status = get_u16(in, 132); r.isSelf = in[134];
  return true;
}

// Only byte 0 and bytes 13 to 16 carry values. Read skips the others, so a body that is read and
// written again comes out with them zeroed.
void TableRecord::Write(u8* o) const { std::memset(o, 0, kSize); o[0] = running; put_u32(o, 13, tableNumber); }
bool TableRecord::Read(const u8* in, size_t len, TableRecord& r) {
  if (!fits<TableRecord>(len)) { return false; } r.running = in[0]; r.tableNumber = get_u32(in, 13); return true; }

void ReadyRecord::Write(u8* o) const { std::memset(o, 0, kSize); o[0] = seat; }
bool ReadyRecord::Read(const u8* in, size_t len, ReadyRecord& r) {
  if (!fits<ReadyRecord>(len)) { return false; } r.seat = in[0]; return true; }

void FlagRecord::Write(u8* o) const { o[0] = flag; }
bool FlagRecord::Read(const u8* in, size_t len, FlagRecord& r) {
  if (len != kSize) { return false; } r.flag = in[0]; return true; }

// Lays out kind, name and text2 with a one-byte length each, text with a two-byte length, then
// highlight. The cuts keep the lengths within what Read accepts. A name "ab", an empty text2 and a
// text "hi" give 1 + 3 + 1 + 4 + 1 = 10 bytes.
Bytes RoomTextRecord::Encode() const {
  // Cut on byte counts the client's fields hold; callers pass whole characters.
  std::string n = name.substr(0, 50), t2 = text2.substr(0, 50), t = text.substr(0, 1023);
  Bytes b;
  b.push_back(kind);
  b.push_back(u8(n.size())); b.insert(b.end(), n.begin(), n.end());
  b.push_back(u8(t2.size())); b.insert(b.end(), t2.begin(), t2.end());
  // The length goes low byte first: 1023 becomes 0xFF, 0x03.
  b.push_back(u8(t.size())); b.push_back(u8(t.size() >> 8)); b.insert(b.end(), t.begin(), t.end());
  b.push_back(highlight);
  return b;
}
// Before each step, take checks that the coming text and the length or flag behind it are present.
// Fields are filled on the way, so unlike the fixed-size readers, a false return can leave r
// partly changed.
bool RoomTextRecord::Read(const u8* in, size_t len, RoomTextRecord& r) {
  size_t pos = 0;
  auto take = [&](size_t n) { return pos + n <= len; };
  if (!take(2)) return false;
  r.kind = in[pos++];
  size_t n = in[pos++];
  // The extra 1 covers text2's length byte, which is read below without its own check; the 2 in
  // the next test does the same for text's length.
  if (n > 50 || !take(n + 1)) return false;
  r.name.assign(reinterpret_cast<const char*>(in + pos), n); pos += n;
  n = in[pos++];
  if (n > 50 || !take(n + 2)) return false;
  r.text2.assign(reinterpret_cast<const char*>(in + pos), n); pos += n;
  i16 tl = i16(get_u16(in, pos)); pos += 2;
  // As a signed value, a length of 0x8000 or more is negative and refused before the cast to
  // size_t could make it huge. The extra 1 is for highlight.
  if (tl < 0 || tl > 1023 || !take(size_t(tl) + 1)) return false;
  r.text.assign(reinterpret_cast<const char*>(in + pos), size_t(tl)); pos += size_t(tl);
  r.highlight = in[pos++];
  // Bytes left behind highlight make the body invalid, even though r is filled by now.
  return pos == len;
}

// zero is carried like the other fields, as the record holds it, and is not forced to 0.
void EmoteMessage::Write(u8* o) const { o[0] = kind; o[1] = seatPlus1; o[2] = zero; o[3] = style; o[4] = index; }
bool EmoteMessage::Read(const u8* in, size_t len, EmoteMessage& r) {
  if (!fits<EmoteMessage>(len)) { return false; }
  r.kind = in[0]; r.seatPlus1 = in[1]; r.zero = in[2]; r.style = in[3]; r.index = in[4]; return true; }

// Signed values pass through u32 and back, so a negative one survives: -1 travels as 0xFFFFFFFF.
void FloodLimitsRecord::Write(u8* o) const { put_u32(o, 0, u32(chatSeconds)); put_u32(o, 4, u32(emoteSeconds)); }
bool FloodLimitsRecord::Read(const u8* in, size_t len, FloodLimitsRecord& r) {
  if (!fits<FloodLimitsRecord>(len)) { return false; }
  r.chatSeconds = i32(get_u32(in, 0)); r.emoteSeconds = i32(get_u32(in, 4)); return true; }

// The fields adjoin (32 + 2 = 34, 34 + 64 = 98, 98 + 64 = 162), so widening one moves all those
// behind it. The texts keep at most 31, 63 and 63 bytes.
void VideoLoginRecord::Write(u8* o) const {
  std::memset(o, 0, kSize);
  put_text(o, 0, 32, server); put_u16(o, 32, port); put_text(o, 34, 64, user);
  put_text(o, 98, 64, password); put_u32(o, 162, room);
}
bool VideoLoginRecord::Read(const u8* in, size_t len, VideoLoginRecord& r) {
  if (!fits<VideoLoginRecord>(len)) { return false; }
  r.server = get_text(in, 0, 32); r.port = get_u16(in, 32); r.user = get_text(in, 34, 64);
  r.password = get_text(in, 98, 64); r.room = get_u32(in, 162); return true;
}

// Both flags sit behind eight bytes without a field, which go out as zero and are passed over by
// Read.
void StartPermissionRecord::Write(u8* o) const { std::memset(o, 0, kSize); put_u32(o, 8, flagA); put_u32(o, 12, flagB); }
bool StartPermissionRecord::Read(const u8* in, size_t len, StartPermissionRecord& r) {
  if (!fits<StartPermissionRecord>(len)) { return false; }
  r.flagA = get_u32(in, 8); r.flagB = get_u32(in, 12); return true; }

// Bytes 1 to 6 have no field and go out as zero. A name is cut to 63 bytes and a text to 254,
// without notice to the caller.
void ChatRecord::Write(u8* o) const {
  std::memset(o, 0, kSize);
  o[0] = flags; put_u32(o, 7, colour); put_text(o, 11, 64, name); put_text(o, 75, 255, text);
}
bool ChatRecord::Read(const u8* in, size_t len, ChatRecord& r) {
  if (!fits<ChatRecord>(len)) { return false; }
  r.flags = in[0]; r.colour = get_u32(in, 7); r.name = get_text(in, 11, 64);
  r.text = get_text(in, 75, 255);     // at most 254 bytes, whatever the sender put there
  return true;
}

// A url above 255 bytes is cut silently, so it must be kept shorter to arrive whole.
void WebPageRecord::Write(u8* o) const { std::memset(o, 0, kSize); put_u32(o, 0, kind); put_text(o, 4, 256, url); }
bool WebPageRecord::Read(const u8* in, size_t len, WebPageRecord& r) {
  if (!fits<WebPageRecord>(len)) { return false; } r.kind = get_u32(in, 0); r.url = get_text(in, 4, 256); return true; }

// ---- game ----------------------------------------------------------------------
void TableSettings::Write(u8* o) const {
  // Clears byte 4 and bytes 6 to 9, which no field covers.
  std::memset(o, 0, kSize);
  put_u32(o, 0, stakeMode); o[5] = startSeconds; o[10] = namesHidden; o[11] = prizeOn;
  put_text(o, 12, 64, prizeUrl); put_text(o, 76, 32, prizePhone);
}
bool TableSettings::Read(const u8* in, size_t len, TableSettings& r) {
  if (!fits<TableSettings>(len)) { return false; }
  r.stakeMode = get_u32(in, 0); r.startSeconds = in[5]; r.namesHidden = in[10]; r.prizeOn = in[11];
  r.prizeUrl = get_text(in, 12, 64); r.prizePhone = get_text(in, 76, 32); return true;
}

// Byte 0 is sent as 0 and ignored by Read; the values start at 1.
void RoundStartMsg::Write(u8* o) const { o[0] = 0; put_u32(o, 1, points); put_u32(o, 5, silver); o[9] = bankerPlus1; }
bool RoundStartMsg::Read(const u8* in, size_t len, RoundStartMsg& r) {
  if (!fits<RoundStartMsg>(len)) { return false; }
  r.points = get_u32(in, 1); r.silver = get_u32(in, 5); r.bankerPlus1 = in[9]; return true; }

// count does not shorten the row: even for a count of 1, all kHandSize slots are sent.
void SeatCardsMsg::Write(u8* o) const { o[0] = op; o[1] = seat; o[2] = count; put_row(o, 3, cards); }
bool SeatCardsMsg::Read(const u8* in, size_t len, SeatCardsMsg& r) {
  if (!fits<SeatCardsMsg>(len)) { return false; }
  r.op = in[0]; r.seat = in[1]; r.count = in[2]; get_row(in, 3, r.cards); return true; }

void PartnerCardMsg::Write(u8* o) const { o[0] = kind; o[1] = card; o[2] = seat; }
bool PartnerCardMsg::Read(const u8* in, size_t len, PartnerCardMsg& r) {
  if (!fits<PartnerCardMsg>(len)) { return false; } r.kind = in[0]; r.card = in[1]; r.seat = in[2]; return true; }

void RoarMsg::Write(u8* o) const { o[0] = seat; o[1] = roar; }
bool RoarMsg::Read(const u8* in, size_t len, RoarMsg& r) {
  if (!fits<RoarMsg>(len)) { return false; } r.seat = in[0]; r.roar = in[1]; return true; }

void BankerMsg::Write(u8* o) const { o[0] = roarerPlus1; o[1] = bankerPlus1; }
bool BankerMsg::Read(const u8* in, size_t len, BankerMsg& r) {
  if (!fits<BankerMsg>(len)) { return false; } r.roarerPlus1 = in[0]; r.bankerPlus1 = in[1]; return true; }

// No memset is needed: type at 3 to 6, a 27-byte row at 7 to 33 and jokerMap at 34 to 41 leave no
// gap. The 34 is a literal, so another kHandSize would need it changed.
void PlayMsg::Write(u8* o) const {
  o[0] = seat; o[1] = count; o[2] = silent; put_u32(o, 3, u32(type)); put_row(o, 7, cards);
  std::memcpy(o + 34, jokerMap.data(), 8);
}
bool PlayMsg::Read(const u8* in, size_t len, PlayMsg& r) {
  if (!fits<PlayMsg>(len)) { return false; }
  r.seat = in[0]; r.count = in[1]; r.silent = in[2]; r.type = i32(get_u32(in, 3)); get_row(in, 7, r.cards);
  std::memcpy(r.jokerMap.data(), in + 34, 8); return true;
}

void NewTrickMsg::Write(u8* o) const { o[0] = leaderPlus1; }
bool NewTrickMsg::Read(const u8* in, size_t len, NewTrickMsg& r) {
  if (!fits<NewTrickMsg>(len)) { return false; } r.leaderPlus1 = in[0]; return true; }

// Seat s has a count byte at 2 + s and a 32-bit score at 6 + 4 * s: seat 3 uses byte 5 and bytes
// 18 to 21.
void SeatNumbersMsg::Write(u8* o) const {
  o[0] = kind; o[1] = partnerNumber;
  for (int s = 0; s < 4; ++s) { o[2 + s] = counts[s]; put_u32(o, 6 + 4 * s, scores[s]); }
}
bool SeatNumbersMsg::Read(const u8* in, size_t len, SeatNumbersMsg& r) {
  if (!fits<SeatNumbersMsg>(len)) { return false; }
  r.kind = in[0]; r.partnerNumber = in[1];
  for (int s = 0; s < 4; ++s) { r.counts[s] = in[2 + s]; r.scores[s] = get_u32(in, 6 + 4 * s); }
  return true;
}

void SeeCardsMsg::Write(u8* o) const {
  std::memset(o, 0, kSize); o[0] = kind; put_u32(o, 1, idLow); put_u32(o, 5, idHigh);
  // Unlike put_text, this reserves no zero: a name of kNameSize bytes fills the field, and
  // get_text still stops at its end. A shorter name is followed by the memset's zeros.
  std::memcpy(o + 9, name.data(), std::min(name.size(), kNameSize));
}
bool SeeCardsMsg::Read(const u8* in, size_t len, SeeCardsMsg& r) {
  if (!fits<SeeCardsMsg>(len)) { return false; }
  r.kind = in[0]; r.idLow = get_u32(in, 1); r.idHigh = get_u32(in, 5); r.name = get_text(in, 9, kNameSize); return true; }

void WatchedHandMsg::Write(u8* o) const { o[0] = count; put_row(o, 1, cards); }
bool WatchedHandMsg::Read(const u8* in, size_t len, WatchedHandMsg& r) {
  if (!fits<WatchedHandMsg>(len)) { return false; } r.count = in[0]; get_row(in, 1, r.cards); return true; }

// The row starts at 2 here, at 1 in WatchedHandMsg and at 3 in SeatCardsMsg, so the three layouts
// are not interchangeable.
void ShowSeatCardsMsg::Write(u8* o) const { o[0] = seat; o[1] = count; put_row(o, 2, cards); }
bool ShowSeatCardsMsg::Read(const u8* in, size_t len, ShowSeatCardsMsg& r) {
  if (!fits<ShowSeatCardsMsg>(len)) { return false; } r.seat = in[0]; r.count = in[1]; get_row(in, 2, r.cards); return true; }

void NoticeMsg::Write(u8* o) const { o[0] = kind; o[1] = seat; }
bool NoticeMsg::Read(const u8* in, size_t len, NoticeMsg& r) {
  if (!fits<NoticeMsg>(len)) { return false; } r.kind = in[0]; r.seat = in[1]; return true; }

void FinishOrderMsg::Write(u8* o) const { std::memcpy(o, order.data(), 4); }
bool FinishOrderMsg::Read(const u8* in, size_t len, FinishOrderMsg& r) {
  if (!fits<FinishOrderMsg>(len)) { return false; } std::memcpy(r.order.data(), in, 4); return true; }

void SeatVideoIdMsg::Write(u8* o) const { o[0] = kind; put_u32(o, 1, videoId); o[5] = seat; }
bool SeatVideoIdMsg::Read(const u8* in, size_t len, SeatVideoIdMsg& r) {
  if (!fits<SeatVideoIdMsg>(len)) { return false; } r.kind = in[0]; r.videoId = get_u32(in, 1); r.seat = in[5]; return true; }

// Position alone tells the seat: seat 2's id lies in bytes 8 to 11.
void SeatVideoIdsMsg::Write(u8* o) const { for (int s = 0; s < 4; ++s) put_u32(o, 4 * s, ids[s]); }
bool SeatVideoIdsMsg::Read(const u8* in, size_t len, SeatVideoIdsMsg& r) {
  if (!fits<SeatVideoIdsMsg>(len)) { return false; } for (int s = 0; s < 4; ++s) r.ids[s] = get_u32(in, 4 * s); return true; }

void TrusteeMsg::Write(u8* o) const { o[0] = seat; o[1] = state; }
bool TrusteeMsg::Read(const u8* in, size_t len, TrusteeMsg& r) {
  if (!fits<TrusteeMsg>(len)) { return false; } r.seat = in[0]; r.state = in[1]; return true; }

// Offsets are absolute, so statement order is free once the memset has run. It clears bytes 16 to
// 19, the gap between declined and disconnected.
void FullStateMsg::Write(u8* o) const {
  std::memset(o, 0, kSize);
  put_u32(o, 0, phase); o[4] = bankerPlus1; o[5] = secondsLeft; o[6] = turnPlus1; o[7] = lastPlayPlus1;
  o[8] = partnerPlus1; o[9] = roarerPlus1; o[10] = partnerCard; o[11] = partnerNumber;
  for (int s = 0; s < 4; ++s) {
    o[12 + s] = declined[s]; o[20 + s] = disconnected[s]; o[24 + s] = trustee[s];
    put_u32(o, 40 + 4 * s, u32(lastResults[s])); put_u32(o, 56 + 4 * s, u32(totals[s]));
    // The rows of the four seats lie one after another, 27 bytes apart: seat 3's previousTrick
    // starts at 72 + 81 = 153 and ends where currentTrick begins, at 180. The literal 27 has to
    // agree with kHandSize, or neighbouring rows would overlap or leave gaps.
    put_row(o, 72 + 27 * s, previousTrick[s]); put_row(o, 180 + 27 * s, currentTrick[s]);
  }
  put_u32(o, 28, points); put_u32(o, 32, silver); put_u32(o, 36, u32(lastPlayType));
}
bool FullStateMsg::Read(const u8* in, size_t len, FullStateMsg& r) {
  if (!fits<FullStateMsg>(len)) { return false; }
  r.phase = get_u32(in, 0); r.bankerPlus1 = in[4]; r.secondsLeft = in[5]; r.turnPlus1 = in[6];
  r.lastPlayPlus1 = in[7]; r.partnerPlus1 = in[8]; r.roarerPlus1 = in[9]; r.partnerCard = in[10];
  r.partnerNumber = in[11];
  for (int s = 0; s < 4; ++s) {
    r.declined[s] = in[12 + s]; r.disconnected[s] = in[20 + s]; r.trustee[s] = in[24 + s];
    // Results and totals can be negative; the i32 casts undo the u32 casts of Write, so -5 comes
    // back as -5.
    r.lastResults[s] = i32(get_u32(in, 40 + 4 * s)); r.totals[s] = i32(get_u32(in, 56 + 4 * s));
    get_row(in, 72 + 27 * s, r.previousTrick[s]); get_row(in, 180 + 27 * s, r.currentTrick[s]);
  }
  r.points = get_u32(in, 28); r.silver = get_u32(in, 32); r.lastPlayType = i32(get_u32(in, 36));
  return true;
}

void TurnMsg::Write(u8* o) const { o[0] = seatPlus1; put_u32(o, 1, seconds); put_u32(o, 5, phase); }
bool TurnMsg::Read(const u8* in, size_t len, TurnMsg& r) {
  if (!fits<TurnMsg>(len)) { return false; }
  r.seatPlus1 = in[0]; r.seconds = get_u32(in, 1); r.phase = get_u32(in, 5); return true; }

// Values are grouped by kind, not by seat: four rows from 6, then won, sevens and eights at 114,
// 118 and 122, then points and silver. For seat 3 the row starts at 87, points at 150 and silver
// at 182, which ends the body at 190.
void SettlementMsg::Write(u8* o) const {
  std::memset(o, 0, kSize);
  o[0] = resultKind; o[1] = flagA; o[2] = flagB; o[3] = flagC; o[4] = fourJokersPlus1; o[5] = factor;
  for (int s = 0; s < 4; ++s) {
    put_row(o, 6 + 27 * s, cardsLeft[s]); o[114 + s] = won[s]; o[118 + s] = sevens[s]; o[122 + s] = eights[s];
    put_u64(o, 126 + 8 * s, u64(points[s])); put_u64(o, 158 + 8 * s, u64(silver[s]));
  }
}
bool SettlementMsg::Read(const u8* in, size_t len, SettlementMsg& r) {
  if (!fits<SettlementMsg>(len)) { return false; }
  r.resultKind = in[0]; r.flagA = in[1]; r.flagB = in[2]; r.flagC = in[3]; r.fourJokersPlus1 = in[4];
  r.factor = in[5];
  for (int s = 0; s < 4; ++s) {
    get_row(in, 6 + 27 * s, r.cardsLeft[s]); r.won[s] = in[114 + s]; r.sevens[s] = in[118 + s];
    // Points and silver are signed 64-bit here, hence the stride of 8; RoundStartMsg carries its
    // own as 32-bit values.
    r.eights[s] = in[122 + s]; r.points[s] = i64(get_u64(in, 126 + 8 * s)); r.silver[s] = i64(get_u64(in, 158 + 8 * s));
  }
  return true;
}

}  // namespace proto
