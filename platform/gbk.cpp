#include "platform/gbk.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace plat::gbk {
namespace {

// One converter per thread, opened at first use.
struct Converters {
  iconv_t to_utf32 = iconv_open("UTF-32LE", "GBK");
  ~Converters() {
    if (to_utf32 != iconv_t(-1)) iconv_close(to_utf32);
  }
};

Converters& conv() {
  thread_local Converters c;
  return c;
}

bool convert(iconv_t cd, const char* in, size_t len, std::string* out) {
  out->clear();
  if (cd == iconv_t(-1)) return false;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in);
  size_t left = len;
  char buf[1024];
  while (left > 0) {
    char* dst = buf;
    size_t room = sizeof buf;
    size_t rc = iconv(cd, &src, &left, &dst, &room);
    out->append(buf, size_t(dst - buf));
    if (rc == size_t(-1) && errno != E2BIG) return false;
  }
  char* dst = buf;
  size_t room = sizeof buf;
  iconv(cd, nullptr, nullptr, &dst, &room);
  out->append(buf, size_t(dst - buf));
  return true;
}

}  // namespace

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
  char in[2];
  size_t len;
  if (code < 0x80) {
    *out = char32_t(code);
    return true;
  }
  if (code < 0x100) {
    in[0] = char(code);
    len = 1;
  } else if (code <= 0xFFFF) {
    in[0] = char(code >> 8);
    in[1] = char(code);
    len = 2;
  } else {
    return false;
  }
  std::string u32;
  if (!convert(conv().to_utf32, in, len, &u32) || u32.size() != 4) return false;
  *out = char32_t(uint8_t(u32[0]) | uint8_t(u32[1]) << 8 | uint8_t(u32[2]) << 16 | uint32_t(uint8_t(u32[3])) << 24);
  return true;
}

}  // namespace plat::gbk
