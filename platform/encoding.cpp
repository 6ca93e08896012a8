#include "platform/encoding.h"

#include "platform/base/iconv_loop.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <memory>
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

// An unconvertible byte is replaced, so a damaged text still shows.
std::string Replacing(iconv_t cd, const std::string& in, const std::string& replacement) {
  return IconvConvert(cd, in, [&](const char*, size_t, std::string& out) {
    out += replacement;
    return size_t(1);
  });
}

std::string EncodeUtf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += char(c);
  } else if (c < 0x800) {
    s += char(0xC0 | (c >> 6));
    s += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += char(0xE0 | (c >> 12));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  } else {
    s += char(0xF0 | (c >> 18));
    s += char(0x80 | ((c >> 12) & 0x3F));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  }
  return s;
}

// The nearest character GBK holds for one it does not; 0: leave it out.
char32_t NearestForm(char32_t c) {
  // The accented Latin letters without a GBK form lose their marks.
  static const char kLatin[] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
  if (c >= 0xC0 && c <= 0xFF) return char32_t(uint8_t(kLatin[c - 0xC0]));
  if (c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F) return ' ';
  if ((c >= 0x2010 && c <= 0x2015) || c == 0x2212) return '-';
  if (c == 0x2022 || c == 0x2219) return 0xB7;
  return 0;                               // zero-width marks, soft hyphens, scripts the fonts lack
}

}  // namespace

size_t DecodeUtf8(const unsigned char* p, size_t left, char32_t* out) {
  if (left == 0) return 0;
  const unsigned c = p[0];
  const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || len > left) return 0;
  char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  static const char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  *out = cp;
  return len;
}

std::string GbkToUtf8(const std::string& gbk) { return Replacing(GbkToUtf8Converter(), gbk, "?"); }

std::string Utf8ToGbk(const std::string& utf8) {
  iconv_t cd = Utf8ToGbkConverter();
  // A character GBK lacks takes its nearest form, or is left out; bytes
  // that are no character become one '?'.
  return IconvConvert(cd, utf8, [cd](const char* src, size_t left, std::string& out) {
    char32_t c = 0;
    size_t len = DecodeUtf8(reinterpret_cast<const unsigned char*>(src), left, &c);
    if (len == 0) {
      out += '?';
      len = 1;
      while (len < left && len < 4 && (uint8_t(src[len]) & 0xC0) == 0x80) ++len;
    } else if (char32_t near = NearestForm(c)) {
      std::string one = EncodeUtf8(near);
      char* p = one.data();
      size_t oneLeft = one.size();
      char tmp[8];
      char* d = tmp;
      size_t dLeft = sizeof tmp;
      if (iconv(cd, &p, &oneLeft, &d, &dLeft) != (size_t)-1) out.append(tmp, size_t(d - tmp));
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return len;
  });
}

bool CharsetToUtf8(const std::string& text, const char* charset, std::string* utf8) {
  // The converter of the set asked for last is kept for the next text.
  thread_local std::string name;
  thread_local std::unique_ptr<Converter> last;
  if (!charset) return false;
  if (!last || name != charset) {
    last = std::make_unique<Converter>("UTF-8", charset);
    name = charset;
  }
  if (last->cd == (iconv_t)-1) return false;
  if (utf8) *utf8 = Replacing(Reset(last->cd), text, "?");
  return true;
}

std::u32string GbkToUtf32(const std::string& gbk) {
  std::string raw = Replacing(GbkToUtf32Converter(), gbk, std::string("?\0\0\0", 4));
  std::u32string out;
  for (size_t i = 0; i + 4 <= raw.size(); i += 4) {
    out += char32_t(uint8_t(raw[i]) | (uint8_t(raw[i + 1]) << 8) | (uint8_t(raw[i + 2]) << 16) |
                    (uint32_t(uint8_t(raw[i + 3])) << 24));
  }
  return out;
}

}  // namespace plat
