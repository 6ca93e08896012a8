#include "platform/encoding.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace plat {
namespace {

// One converter each way per thread, opened at first use and reset before
// each conversion: opening one costs more than most conversions.
struct Converter {
  iconv_t cd;
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Converter() {
    if (cd != iconv_t(-1)) iconv_close(cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
};

iconv_t Reset(iconv_t cd) {
  if (cd != iconv_t(-1)) iconv(cd, nullptr, nullptr, nullptr, nullptr);
  return cd;
}

iconv_t GbkToUtf8Converter() {
  thread_local Converter c("UTF-8", "GBK");
  return Reset(c.cd);
}

iconv_t Utf8ToGbkConverter() {
  thread_local Converter c("GBK", "UTF-8");
  return Reset(c.cd);
}

iconv_t GbkToUtf32Converter() {
  thread_local Converter c("UTF-32LE", "GBK");
  return Reset(c.cd);
}

// Converts with iconv; an unconvertible input sequence is replaced by '?'
// (one input byte skipped), so a damaged text still shows.
std::string Convert(iconv_t cd, const std::string& in, size_t skipOnError, const std::string& replacement) {
  if (cd == (iconv_t)-1) return in;
  std::string out;
  std::vector<char> buf(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  while (srcLeft > 0) {
    char* dst = buf.data();
    size_t dstLeft = buf.size();
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buf.data(), size_t(dst - buf.data()));
    if (r == (size_t)-1) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (truncated tail): replace and skip.
      out += replacement;
      size_t skip = skipOnError < srcLeft ? skipOnError : srcLeft;
      src += skip;
      srcLeft -= skip;
    }
  }
  return out;
}

}  // namespace

std::string GbkToUtf8(const std::string& gbk) { return Convert(GbkToUtf8Converter(), gbk, 1, "?"); }

std::string Utf8ToGbk(const std::string& utf8) {
  // Skip a whole UTF-8 sequence on failure so one character gives one '?'.
  iconv_t cd = Utf8ToGbkConverter();
  if (cd == (iconv_t)-1) return utf8;
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned char c = (unsigned char)utf8[i];
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + len > utf8.size()) len = utf8.size() - i;
    char* src = const_cast<char*>(utf8.data() + i);
    size_t srcLeft = len;
    char buf[8];
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == (size_t)-1 || srcLeft != 0) {
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      out += '?';
    } else {
      out.append(buf, size_t(dst - buf));
    }
    i += len;
  }
  return out;
}

std::u32string GbkToUtf32(const std::string& gbk) {
  std::string raw = Convert(GbkToUtf32Converter(), gbk, 1, std::string("?\0\0\0", 4));
  std::u32string out;
  for (size_t i = 0; i + 4 <= raw.size(); i += 4) {
    out += char32_t(uint8_t(raw[i]) | (uint8_t(raw[i + 1]) << 8) | (uint8_t(raw[i + 2]) << 16) |
                    (uint32_t(uint8_t(raw[i + 3])) << 24));
  }
  return out;
}

}  // namespace plat
