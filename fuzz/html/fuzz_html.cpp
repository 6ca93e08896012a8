// Documents written in pieces as the chat view and the pages write them, from
// a vocabulary the input's bytes choose from (html_ops.h): tags opened and
// closed in any order, attributes with odd values, entities whole and cut,
// GBK characters whole and cut, raw bytes; pieces end where the input says, documents are
// closed and opened again, laid out at random widths, drawn, read back and
// clicked. Nothing may crash, hang or overrun.
#include "engine/html/html_container.h"
#include "engine/html/html_document.h"
#include "fuzz/html/html_ops.h"

#include "platform/base/log.h"
#include "platform/plat.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace fuzz_html;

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
      case kWrite:
        if (print) std::fprintf(stderr, "write [%s]\n", piece.c_str());
        doc.Write(piece);
        piece.clear();
        break;
      case kOpen: piece += std::string("<") + kTags[next() % std::size(kTags)] + ">"; break;
      case kClose: piece += std::string("</") + kTags[next() % std::size(kTags)] + ">"; break;
      case kTagAttr: {
        piece += std::string("<") + kTags[next() % std::size(kTags)];
        piece += kAttrs[next() % std::size(kAttrs)];
        if (op & 0x80) piece += kAttrs[next() % std::size(kAttrs)];
        piece += (op & 0x40) ? "/>" : ">";
        break;
      }
      case kEntity: piece += kEntities[next() % std::size(kEntities)]; break;
      case kGbkChar: piece += kGbk[next() % std::size(kGbk)]; break;
      case kLeadByte: piece += char(0x81 + next() % 0x7E); break;   // a lead byte alone: a cut character
      case kLess: piece += "<"; break;
      case kDocument: (op & 0x10) ? doc.Close() : doc.Open(); break;
      case kWidth: doc.SetWidth(1 + next() * 3); break;
      case kDraw: {
        doc.Draw(target.get(), next() * 4, 120);
        std::string text = doc.Text();
        (void)text;
        break;
      }
      case kClick: {
        int x = next(), y = next() * 8;
        doc.MouseMove(x, y);
        doc.LButtonDown(x, y);
        doc.LButtonUp(x, y);
        break;
      }
      default: {
        size_t n = op % 16 - kRaw + 1;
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
