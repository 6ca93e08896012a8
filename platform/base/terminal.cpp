#include "platform/base/terminal.h"

#include "platform/base/gbk_bytes.h"
#include "platform/base/iconv_loop.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cstring>

namespace plat {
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
    return gbk::Gb18030Length(reinterpret_cast<const unsigned char*>(src), left);
  });
  iconv_close(cd);
  return out;
}

TerminalText::TerminalText(std::string gbk) {
  if (!gbk.empty()) pieces_.push_back({std::move(gbk), false});
}

TerminalText::TerminalText(const char* gbk) : TerminalText(std::string(gbk ? gbk : "")) {}

TerminalText TerminalText::Path(std::string path) {
  TerminalText t;
  if (!path.empty()) t.pieces_.push_back({std::move(path), true});
  return t;
}

TerminalText& TerminalText::operator+=(const TerminalText& more) {
  for (const Piece& p : more.pieces_) {
    // Neighbouring text is one piece, so no character is converted in halves.
    if (!pieces_.empty() && pieces_.back().path == p.path) pieces_.back().bytes += p.bytes;
    else pieces_.push_back(p);
  }
  return *this;
}

std::string TerminalText::InCharset(const std::string& charset) const {
  std::string out;
  for (const Piece& p : pieces_) out += p.path ? p.bytes : GbkToCharset(p.bytes, charset);
  return out;
}

std::string TerminalText::Gbk(std::string (*pathToGbk)(const std::string&)) const {
  std::string out;
  for (const Piece& p : pieces_) out += p.path && pathToGbk ? pathToGbk(p.bytes) : p.bytes;
  return out;
}

void WriteTerminalText(FILE* stream, const TerminalText& line) {
  if (!stream) return;
  std::string text = line.InCharset(TerminalCharset());
  if (text.empty() || text.back() != '\n') text += '\n';
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace plat
