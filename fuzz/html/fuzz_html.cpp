// Documents written in pieces as the chat view and the pages write them, from
// a vocabulary the input's bytes choose from: tags opened and closed in any
// order, attributes with odd values, entities whole and cut, GBK characters
// whole and cut, raw bytes; pieces end where the input says, documents are
// closed and opened again, laid out at random widths, drawn, read back and
// clicked. Nothing may crash, hang or overrun.
#include "engine/html/html_container.h"
#include "engine/html/html_document.h"

#include "platform/base/log.h"
#include "platform/plat.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

const char* const kTags[] = {"font", "b", "i", "u", "a", "div", "p", "span", "table", "tr", "td", "ul", "ol",
                             "li", "br", "img", "h1", "pre", "center", "style", "script", "title", "html",
                             "head", "body", "big", "small", "sub", "sup", "s", "hr", "th", "tbody", "!--"};
const char* const kEntities[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&nbsp;", "&#20013;", "&#x6587;", "&#0;",
                                 "&#99999999;", "&#x110000;", "&bogus;", "&am", "&#", "&"};
const char* const kAttrs[] = {
    " color=\"#ff0000\"", " COLOR=\"#%06x\"", " color=red", " size=7", " size=-99", " face=\"宋体\"", " href=\"app:12\"",
    " href=\"http://example.com/\"", " href=\"file:///etc/passwd\"", " src=\"missing.png\"", " src=\"../x.png\"",
    " style=\"font-size:300px\"", " style=\"width:-5px;margin:-100px\"", " style=\"background-image:url(x.bmp)\"",
    " style=\"white-space:pre;line-height:0\"", " style=\"float:left;position:absolute;left:-9999px\"",
    " style=\"list-style-type:upper-roman\"", " colspan=0", " rowspan=99999", " width=100%", " bgcolor=#00ff00",
    " class=\"a b\"", " style=\"display:table-cell\"", " style=\"border:99px solid red\""};
// Whole GBK characters, then lead bytes alone.
const char* const kGbk[] = {"\xD6\xD0", "\xCE\xC4", "\xA3\xAC", "\xA1\xA3", "\x81\x40", "\xFE\xFE", "\xA1\xA1"};

}  // namespace

// The font libraries keep caches for the process's life.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libfreetype.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = (plat::SetLogSink(plat::QuietLogSink()), plat::Init("headless"));
  (void)started;
  // FUZZ_HTML_PRINT=1 shows the pieces written (to read a crashing input).
  static const bool print = std::getenv("FUZZ_HTML_PRINT") != nullptr;
  if (size > 8192) return 0;
  // One host serves many documents, as in a view; a fresh one now and then
  // keeps the glyph caches of random faces from filling the memory.
  static std::unique_ptr<HtmlContainer> host;
  static unsigned runs = 0;
  if (!host || ++runs % 256 == 0) host = std::make_unique<HtmlContainer>();
  HtmlContainer& container = *host;
  container.SetViewport(120, 80);
  HtmlDocument doc(&container);
  doc.SetLineCap(48);
  doc.SetWidth(120);
  std::unique_ptr<Texture> target(Texture::Create(120, 80, 0xFFFFFFFFu));
  std::string piece;
  size_t i = 0;
  auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
  while (i < size) {
    const uint8_t op = next();
    switch (op % 16) {
      case 0:
        if (print) std::fprintf(stderr, "write [%s]\n", piece.c_str());
        doc.Write(piece);
        piece.clear();
        break;
      case 1: piece += std::string("<") + kTags[next() % std::size(kTags)] + ">"; break;
      case 2: piece += std::string("</") + kTags[next() % std::size(kTags)] + ">"; break;
      case 3: {
        piece += std::string("<") + kTags[next() % std::size(kTags)];
        piece += kAttrs[next() % std::size(kAttrs)];
        if (op & 0x80) piece += kAttrs[next() % std::size(kAttrs)];
        piece += (op & 0x40) ? "/>" : ">";
        break;
      }
      case 4: piece += kEntities[next() % std::size(kEntities)]; break;
      case 5: piece += kGbk[next() % std::size(kGbk)]; break;
      case 6: piece += char(0x81 + next() % 0x7E); break;   // a lead byte alone: a cut character
      case 7: piece += "<"; break;
      case 8: (op & 0x10) ? doc.Close() : doc.Open(); break;
      case 9: doc.SetWidth(1 + next() * 3); break;
      case 10: {
        doc.Draw(target.get(), next() * 4, 120);
        std::string text = doc.Text();
        (void)text;
        break;
      }
      case 11: {
        int x = next(), y = next() * 8;
        doc.MouseMove(x, y);
        doc.LButtonDown(x, y);
        doc.LButtonUp(x, y);
        break;
      }
      default: {
        size_t n = op % 16 - 11;
        for (size_t k = 0; k < n * 3; ++k) piece += char(next());
        break;
      }
    }
  }
  if (print) std::fprintf(stderr, "write [%s]\n", piece.c_str());
  doc.Write(piece);
  doc.Draw(target.get(), doc.Height() / 2, 120);
  doc.Text();
  return 0;
}
