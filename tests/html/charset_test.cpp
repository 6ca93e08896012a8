// A page is read in the character set it declares (a byte-order mark, a
// meta charset or a meta Content-Type), GBK when it declares none: loaded
// from a file or written through the browser, it draws exactly what the
// same page in GBK draws.
#include "html_fixture.h"

#include "platform/encoding.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Every occurrence of `what` in s replaced by `with`.
std::string Replaced(std::string s, const std::string& what, const std::string& with) {
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
  return s;
}

// UTF-8 of the basic plane as UTF-16, little or big end first, with its byte-order mark.
std::string Utf16(const std::string& utf8, bool little) {
  std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
  for (size_t i = 0; i < utf8.size();) {
    unsigned c = uint8_t(utf8[i]);
    unsigned cp = c;
    size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : 3;
    if (len == 2) cp = ((c & 0x1F) << 6) | (uint8_t(utf8[i + 1]) & 0x3F);
    if (len == 3) cp = ((c & 0x0F) << 12) | ((uint8_t(utf8[i + 1]) & 0x3F) << 6) | (uint8_t(utf8[i + 2]) & 0x3F);
    char lo = char(cp & 0xFF), hi = char(cp >> 8);
    out += little ? lo : hi;
    out += little ? hi : lo;
    i += len;
  }
  return out;
}

class CharsetTest : public HtmlTest {
 protected:
  void SetUp() override {
    HtmlTest::SetUp();
    MakeBrowser(0, 0, kW, kH, nullptr, 12);
    std::string dir = plat::ProgramPath();
    name = "html_pages/charset_" + std::to_string(getpid()) + ".html";
    path = dir.substr(0, dir.rfind('/') + 1) + name;
  }
  void TearDown() override {
    std::remove(path.c_str());
    HtmlTest::TearDown();
  }
  std::vector<uint32_t> Presented() {
    Pump();
    int w = 0, h = 0;
    return plat::headless::Presented(host, &w, &h);
  }
  // The page as the browser shows it from a file in the program's folder.
  std::vector<uint32_t> FromFile(const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    browser->Navigate(name.c_str());
    return Presented();
  }
  // The page written through the browser: loaded whole, or written in pieces
  // into an open document.
  std::vector<uint32_t> Loaded(const std::string& bytes) {
    browser->LoadHtml(bytes.c_str());
    return Presented();
  }
  std::vector<uint32_t> Written(const std::vector<std::string>& pieces) {
    browser->LoadHtml("");
    for (const std::string& p : pieces) browser->WriteHtml(p.c_str(), 0);
    return Presented();
  }
  int Dark(const std::vector<uint32_t>& px) {
    int n = 0;
    for (uint32_t p : px) n += (p & 0xFFFFFFu) == 0;
    return n;
  }

  std::string name, path;
};

// The page's text, with {nbsp} for a no-break space and {O} for a letter GBK lacks.
const char kTitle[] = "<title>标题</title>";
const char kBody[] =
    "<body style=\"margin:2px;color:#000000;background-color:#ffffff;font-size:12px\">中文 <b>粗体</b> "
    "x{nbsp}y「引号」<br>第二行 é {O}l</body></html>";

std::string GbkPage(const std::string& meta) {
  return "<html><head>" + meta + kTitle + "</head>" +
         Replaced(Replaced(kBody, "{nbsp}", "&nbsp;"), "{O}", "O");
}
std::string Utf8Page(const std::string& meta) {
  return plat::GbkToUtf8("<html><head>" + meta + kTitle + "</head>") +
         Replaced(Replaced(plat::GbkToUtf8(kBody), "{nbsp}", "\xC2\xA0"), "{O}", "\xC3\x96");
}

TEST_F(CharsetTest, AUtf8PageDrawsAsTheSamePageInGbk) {
  const std::string gbk = GbkPage("<meta charset=\"gbk\">");
  const std::vector<uint32_t> want = FromFile(gbk);
  ASSERT_GT(Dark(want), 100);
  EXPECT_EQ(FromFile(GbkPage("")), want) << "no declaration: GBK";
  const std::string gbkText = browser->View()->Document().Text();
  struct Case {
    const char* name;
    std::string page;
  } cases[] = {
      {"meta charset", Utf8Page("<meta charset=\"utf-8\">")},
      {"meta charset unquoted, in capitals", Utf8Page("<META CHARSET=UTF-8>")},
      {"meta Content-Type", Utf8Page("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">")},
      {"meta Content-Type, content first",
       Utf8Page("<meta content='text/html;charset=\"UTF-8\"' http-equiv=content-type>")},
      {"a byte-order mark", "\xEF\xBB\xBF" + Utf8Page("")},
      {"a byte-order mark over a declaration of GBK", "\xEF\xBB\xBF" + Utf8Page("<meta charset=\"gbk\">")},
      {"UTF-16, little end first", Utf16(Utf8Page(""), true)},
      {"UTF-16, big end first", Utf16(Utf8Page(""), false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FromFile(c.page), want) << "from a file";
    EXPECT_EQ(browser->View()->Document().Text(), gbkText);
    if (c.page.find('\0') == std::string::npos) {
      EXPECT_EQ(Loaded(c.page), want) << "loaded through the browser";
    }
  }
}

TEST_F(CharsetTest, OtherCharacterSetsAreReadThroughTheSystemConverter) {
  const std::string style = "<body style=\"margin:2px;color:#000000;font-size:12px\">";
  struct Case {
    const char* name;
    std::string page, gbk;
  } cases[] = {
      {"GB18030 holds GBK", "<meta charset=\"gb18030\">" + style + "中文「引号」",
       "<meta charset=\"gbk\">" + style + "中文「引号」"},
      {"GB2312 is read as GBK", "<meta charset=\"GB2312\">" + style + "中文「引号」",
       "<meta charset=\"gbk\">" + style + "中文「引号」"},
      {"Big5", "<meta charset=\"big5\">" + style + "\xA4\xA4\xA4\xE5 x", style + "中文 x"},
      {"Latin-1 as browsers read it", "<meta charset=\"iso-8859-1\">" + style + "caf\xE9 \x93q\x94",
       style + "café “q”"},
      {"a set nobody knows is GBK", "<meta charset=\"x-no-such-set\">" + style + "中文", style + "中文"},
      {"a declaration in a comment counts for nothing",
       "<!-- <meta charset=\"utf-8\"> -->" + style + "中文", style + "中文"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint32_t> want = FromFile(c.gbk);
    ASSERT_GT(Dark(want), 20);
    EXPECT_EQ(FromFile(c.page), want);
  }
}

TEST_F(CharsetTest, ADocumentWrittenInPiecesKeepsTheCharsetItsFirstPartDeclares) {
  const std::string head = "<html><head>{meta}</head><body style=\"margin:2px;color:#000000;font-size:12px\">";
  std::vector<std::string> gbk = {Replaced(head, "{meta}", "")}, utf8 = {Replaced(head, "{meta}", "<meta charset=utf-8>")};
  for (int i = 0; i < 24; ++i) {
    const std::string line = "<FONT COLOR=\"#000000\">第" + std::to_string(i) + "行 x{nbsp}y</FONT>";
    gbk.push_back(Replaced(line, "{nbsp}", "&nbsp;"));
    utf8.push_back(Replaced(plat::GbkToUtf8(line), "{nbsp}", "\xC2\xA0"));
    gbk.push_back("<BR>");
    utf8.push_back("<BR>");
  }
  const std::vector<uint32_t> want = Written(gbk);
  ASSERT_GT(Dark(want), 100);
  EXPECT_EQ(Written(utf8), want);
  EXPECT_GT(browser->View()->Document().SegmentCount(), 1u);   // the lines went into segments
  // The document's text is kept in GBK.
  EXPECT_NE(browser->View()->Document().Source().find("第0行 x y"), std::string::npos);
  // A new page reads its own declaration.
  EXPECT_EQ(Written(gbk), want);
}

}  // namespace
