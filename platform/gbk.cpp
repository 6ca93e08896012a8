/*
 * Steps through GBK text by lead byte and converts single characters. The two CharLength forms set
 * the step for Next, Prev, CutAtBoundary and CodeAt, while WholeLength has its own rule for a
 * final lead byte, which CopyBounded relies on. CodeAt packs a character into the number that
 * CodeToUnicode unpacks.
 */
#include "platform/gbk.h"

#include "platform/encoding.h"

#include <cstring>
#include <string>

namespace plat::gbk {

size_t CharLength(const char* p) {
  if (!p || !*p) return 0;
  return (IsLeadByte(uint8_t(p[0])) && p[1] != 0) ? 2 : 1;
}

size_t CharLength(const char* p, size_t left) {
  if (!p || left == 0) return 0;
  return (IsLeadByte(uint8_t(p[0])) && left >= 2) ? 2 : 1;
}

const char* Next(const char* p) { return p + CharLength(p); }

const char* Prev(const char* start, const char* p) {
  if (!start || !p || p <= start) return start;
  const char* q = start;
  const char* prev = start;
  // Scans forward because a trail byte can look like a lead byte, so stepping back from p would be
  // ambiguous.
  while (q < p && *q) {
    prev = q;
    q = Next(q);
  }
  return prev;
}

size_t CutAtBoundary(const char* s, size_t len, size_t n) {
  size_t at = 0;
  while (at < len) {
    size_t step = CharLength(s + at, len - at);
    if (at + step > n) break;
    at += step;
  }
  return at;
}

size_t WholeLength(const char* s, size_t len) {
  size_t at = 0;
  while (at < len) {
    // Counts 2 even for a last lead byte, so the step overshoots len and the byte is dropped.
    size_t step = IsLeadByte(uint8_t(s[at])) ? 2 : 1;
    if (at + step > len) break;
    at += step;
  }
  return at;
}

size_t CopyBounded(char* out, size_t size, const char* text, size_t len) {
  if (!out || size == 0) return 0;
  std::memset(out, 0, size);
  if (!text) return 0;
  size_t n = strnlen(text, len);
  if (n > size - 1) n = size - 1;
  // With size 4 and two double-byte characters, n goes from 4 to 3 to 2.
  n = WholeLength(text, n);
  std::memcpy(out, text, n);
  return n;
}

uint32_t CodeAt(const char* p, size_t* length) {
  size_t n = CharLength(p);
  if (length) *length = n;
  if (n == 0) return 0;
  if (n == 1) return uint8_t(p[0]);
  return uint32_t(uint8_t(p[0])) << 8 | uint8_t(p[1]);
}

bool CodeToUnicode(uint32_t code, char32_t* out) {
  if (code < 0x80) {
    *out = char32_t(code);
    return true;
  }
  if (code > 0xFFFF) return false;
  std::string in;
  if (code > 0xFF) in += char(code >> 8);
  in += char(code);
  // What is no character converts to '?' (or to more than one).
  const std::u32string u = GbkToUtf32(in);
  // A real '?' has already returned as ASCII, so one here means failure.
  if (u.size() != 1 || u[0] == U'?') return false;
  *out = u[0];
  return true;
}

}  // namespace plat::gbk
