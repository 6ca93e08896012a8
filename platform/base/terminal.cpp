#include "platform/base/terminal.h"

#include "platform/base/iconv_loop.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cstring>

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
  // A character the set cannot show, or a broken sequence: one '?' for it.
  std::string out = IconvConvert(cd, gbk, [](const char* src, size_t left, std::string& text) {
    text += '?';
    return CharacterLength(reinterpret_cast<const unsigned char*>(src), left);
  });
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
