#include "platform/base/terminal.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace plat {
namespace {

// The bytes of the GB18030 character at in: one for ASCII and for a broken
// sequence, two for a GBK pair, four for a four-byte character.
size_t CharacterLength(const unsigned char* in, size_t left) {
  if (left < 2 || in[0] < 0x81 || in[0] > 0xFE) return 1;
  if (in[1] >= 0x30 && in[1] <= 0x39) return left >= 4 ? 4 : 1;
  return in[1] >= 0x40 && in[1] <= 0xFE && in[1] != 0x7F ? 2 : 1;
}

}  // namespace

std::string TerminalCharset() {
  // A locale object of its own: the process's locale stays as the program set it.
  std::string charset;
  if (locale_t loc = newlocale(LC_CTYPE_MASK, "", locale_t(0))) {
    if (const char* set = nl_langinfo_l(CODESET, loc)) charset = set;
    freelocale(loc);
  }
  if (charset.empty() || charset == "ANSI_X3.4-1968" || charset == "ASCII" || charset == "US-ASCII")
    return "UTF-8";
  return charset;
}

std::string GbkToCharset(const std::string& gbk, const std::string& charset) {
  // The program's literals are compiled as GB18030, of which GBK is the two-byte part.
  iconv_t cd = iconv_open(charset.c_str(), "GB18030");
  if (cd == iconv_t(-1)) return gbk;
  std::string out;
  std::vector<char> buf(gbk.size() * 4 + 16);
  char* src = const_cast<char*>(gbk.data());
  size_t srcLeft = gbk.size();
  while (srcLeft > 0) {
    char* dst = buf.data();
    size_t dstLeft = buf.size();
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buf.data(), size_t(dst - buf.data()));
    if (r != size_t(-1) || errno == E2BIG) continue;
    // A character the set cannot show, or a broken sequence: one '?' for it.
    const size_t skip = CharacterLength(reinterpret_cast<const unsigned char*>(src), srcLeft);
    out += '?';
    src += skip;
    srcLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  // Flush a stateful encoder's closing sequence, if it has one.
  char* dst = buf.data();
  size_t dstLeft = buf.size();
  if (iconv(cd, nullptr, nullptr, &dst, &dstLeft) != size_t(-1)) out.append(buf.data(), size_t(dst - buf.data()));
  iconv_close(cd);
  return out;
}

void WriteTerminalText(FILE* stream, const std::string& gbk) {
  if (!stream) return;
  std::string text = GbkToCharset(gbk, TerminalCharset());
  if (text.empty() || text.back() != '\n') text += '\n';
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace plat
