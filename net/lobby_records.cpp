/*
 * Turns lobby packet bodies into records and back, one field at a time in wire order, over a
 * ByteStream whose bounds checks throw when the body or buffer runs out. Lengths and counts taken
 * from the wire are checked before they drive a copy or a loop, because the stream knows its own
 * bounds but not those of the record's arrays. Each reader and its writer must keep the same field
 * order. A reader that throws leaves the fields read so far in the record.
 */
#include "net/lobby_records.h"

#include <cstring>

// GBK bytes of "系统提示", spelled out so the text does not depend on the
// compiler's execution character set.
const char kDefaultNoticeTitle[] = "\xCF\xB5\xCD\xB3\xCC\xE1\xCA\xBE";

namespace {

// A bounded text field: check the prefix, read the run, terminate after it.
void ReadText(ByteStream& s, char* field, uint32_t limit) {
  // ReadBlob has no bound on its destination, so the prefix is checked first; the peek leaves the
  // cursor on the prefix for ReadBlob to consume.
  uint32_t n = PeekBlobLength(s, limit);
  s.ReadBlob(reinterpret_cast<uint8_t*>(field));
  // The field needs at least limit + 1 bytes: a 100-byte title puts its terminator in title[100],
  // the last element.
  field[n] = 0;
}

void WriteText(ByteStream& s, const char* field, uint32_t limit) {
  // The scan stops at the limit, so a field with no terminator is cut there and the result still
  // passes the check in ReadText.
  s.WriteBlob(field, uint32_t(strnlen(field, limit)));
}

}  // namespace

void TunnelRecord::Clear() {
  code = 0;
  length = 0;
  std::memset(data, 0, sizeof data);
}

void ReadEmptyRecord(ByteStream& s, EmptyRecord* r) {
  *r = EmptyRecord{};
  s.ReadU8(&r->value);
}

void ReadU16Record(ByteStream& s, U16Record* r) {
  *r = U16Record{};
  s.ReadU16(&r->value);
}

void ReadU32Record(ByteStream& s, U32Record* r) {
  *r = U32Record{};
  s.ReadU32(&r->value);
}

void ReadKeyRecord(ByteStream& s, KeyRecord* r) {
  *r = KeyRecord{};
  s.ReadU8(&r->length);
  // Checked before the copy, so a length of 33 throws with the key still all zero.
  if (r->length > sizeof r->key) throw biosexception{3};
  s.Read(r->key, r->length);
}

void ReadTextRecord(ByteStream& s, TextRecord* r) {
  *r = TextRecord{};
  s.ReadU8(&r->flag).ReadU32(&r->value1).ReadU32(&r->value2).ReadU32(&r->value3);
  ReadText(s, r->text, TextRecord::kTextLimit);
}

// Each text is overwritten only up to its new terminator, so bytes of an earlier, longer text stay
// behind it. Callers wanting a blank record clear it first, as ReadLoginReply does.
void ReadNoticeRecord(ByteStream& s, NoticeRecord* r) {
  s.ReadU8(&r->flag);
  ReadText(s, r->title, NoticeRecord::kTitleLimit);
  ReadText(s, r->text, NoticeRecord::kTextLimit);
  s.ReadU32(&r->value1).ReadU8(&r->value2).ReadU32(&r->value3);
  ReadText(s, r->extra, NoticeRecord::kExtraLimit);
  s.ReadU8(&r->value4);
}

void ReadNoticeMessage(ByteStream& s, NoticeRecord* r) {
  *r = NoticeRecord{};
  // Copies 9 bytes, terminator included. An empty title makes ReadText store a zero in title[0],
  // which damages this default, so the copy is repeated after the read.
  std::memcpy(r->title, kDefaultNoticeTitle, sizeof kDefaultNoticeTitle);
  ReadNoticeRecord(s, r);
  // An empty title keeps the default; a received one replaces it whole.
  if (r->title[0] == 0) std::memcpy(r->title, kDefaultNoticeTitle, sizeof kDefaultNoticeTitle);
}

void ReadLoginReply(ByteStream& s, LoginReply* r) {
  *r = LoginReply{};
  s.ReadU8(&r->result).ReadU32(&r->serverVersion);
  // For results outside 1..3 the reader stops after five bytes and the notice stays zeroed.
  if (r->result >= 1 && r->result <= 3) ReadNoticeRecord(s, &r->notice);
}

void ReadCountedListsRecord(ByteStream& s, CountedListsRecord* r) {
  *r = CountedListsRecord{};
  s.ReadU8(&r->flag).ReadU32(&r->value1).ReadU32(&r->value2).ReadU32(&r->value3);
  s.ReadU8(&r->count1);
  // Each count is checked before its loop, since an entry past the array would overwrite the
  // fields that follow.
  if (r->count1 > 10) throw agproexception{2};
  for (int i = 0; i < r->count1; ++i) s.ReadU32(&r->list1[i]);
  s.ReadU8(&r->count2);
  if (r->count2 > 99) throw agproexception{2};
  // The wire interleaves the two arrays: a[0], b[0], a[1], b[1] and so on.
  for (int i = 0; i < r->count2; ++i) s.ReadU32(&r->list2a[i]).ReadU32(&r->list2b[i]);
  s.ReadU8(&r->count3);
  if (r->count3 > 10) throw agproexception{2};
  for (int i = 0; i < r->count3; ++i) s.ReadU32(&r->list3a[i]).ReadU32(&r->list3b[i]);
}

void ReadEnterRoomRecord(ByteStream& s, EnterRoomRecord* r) {
  *r = EnterRoomRecord{};
  // The text comes first on the wire but last in the struct, so the record cannot be copied as one
  // block.
  s.Read(r->enterText, sizeof r->enterText).ReadU32(&r->idHigh).ReadU32(&r->idLow).ReadU32(&r->value);
}

void ReadTunnelRecord(ByteStream& s, TunnelRecord* r) {
  r->Clear();
  uint16_t length = 0;
  s.ReadU16(&r->code).ReadU16(&length);
  // Read as signed, a wire length of 65535 becomes -1 and is refused by the range check.
  int16_t signedLength = int16_t(length);
  if (signedLength < 0 || signedLength > TunnelRecord::kMaxData) throw agproexception{2};
  // Stored only once it has passed, so a refused record keeps length 0 from Clear.
  r->length = signedLength;
  s.Read(r->data, uint32_t(signedLength));
}

void WriteU16Record(ByteStream& s, const U16Record& r) { s.WriteU16(r.value); }

void WriteU32Record(ByteStream& s, const U32Record& r) { s.WriteU32(r.value); }

void WriteKeyRecord(ByteStream& s, const KeyRecord& r) {
  s.WriteU8(r.length).Write(r.key, r.length > 32 ? 32 : r.length);
}

void WriteTextRecord(ByteStream& s, const TextRecord& r) {
  s.WriteU8(r.flag).WriteU32(r.value1).WriteU32(r.value2).WriteU32(r.value3);
  WriteText(s, r.text, TextRecord::kTextLimit);
}

void WriteNoticeRecord(ByteStream& s, const NoticeRecord& r) {
  s.WriteU8(r.flag);
  WriteText(s, r.title, NoticeRecord::kTitleLimit);
  WriteText(s, r.text, NoticeRecord::kTextLimit);
  s.WriteU32(r.value1).WriteU8(r.value2).WriteU32(r.value3);
  WriteText(s, r.extra, NoticeRecord::kExtraLimit);
  s.WriteU8(r.value4);
}

void WriteLoginReply(ByteStream& s, const LoginReply& r) {
  s.WriteU8(r.result).WriteU32(r.serverVersion);
  if (r.result >= 1 && r.result <= 3) WriteNoticeRecord(s, r.notice);
}

void WriteCountedListsRecord(ByteStream& s, const CountedListsRecord& r) {
  s.WriteU8(r.flag).WriteU32(r.value1).WriteU32(r.value2).WriteU32(r.value3);
  // The clamped counts serve both as the bytes written and as the loop bounds, so count and
  // entries agree: a count1 of 12 sends 10 and ten values. With all lists full the body is 928
  // bytes.
  uint8_t c1 = r.count1 > 10 ? 10 : r.count1, c2 = r.count2 > 99 ? 99 : r.count2, c3 = r.count3 > 10 ? 10 : r.count3;
  s.WriteU8(c1);
  for (int i = 0; i < c1; ++i) s.WriteU32(r.list1[i]);
  s.WriteU8(c2);
  for (int i = 0; i < c2; ++i) s.WriteU32(r.list2a[i]).WriteU32(r.list2b[i]);
  s.WriteU8(c3);
  for (int i = 0; i < c3; ++i) s.WriteU32(r.list3a[i]).WriteU32(r.list3b[i]);
}

void WriteEnterRoomRecord(ByteStream& s, const EnterRoomRecord& r) {
  s.Write(r.enterText, sizeof r.enterText).WriteU32(r.idHigh).WriteU32(r.idLow).WriteU32(r.value);
}

bool WriteTunnelRecord(ByteStream& s, const TunnelRecord& r) {
  // Tested before the first write so that a refusal leaves the stream untouched.
  if (r.length < 0 || r.length > TunnelRecord::kMaxData) return false;
  s.WriteU16(r.code).WriteU16(uint16_t(r.length)).Write(r.data, uint32_t(r.length));
  return true;
}

bool ParsePortText(const char* text, uint16_t* port) {
  if (!text || !port) return false;
  size_t n = strnlen(text, 32);
  // Five digits reach at most 99999, so the sum below cannot overflow. Leading zeros count as
  // digits: "00080" gives 80, while "000080" is refused.
  if (n == 0 || n > 5) return false;
  uint32_t value = 0;
  for (size_t i = 0; i < n; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + uint32_t(text[i] - '0');
  }
  // Refuses zero and five-digit values such as 65536, which would become 0 in the cast to 16 bits.
  if (value < 1 || value > 65535) return false;
  *port = uint16_t(value);
  return true;
}
