// A page is read in the character set it declares (a byte-order mark, a
// meta charset or a meta Content-Type), GBK when it declares none: loaded
// from a file or written through the browser, it draws exactly what the
// same page in GBK draws.
#include "html_fixture.h"

#include "platform/encoding.h"

#include <unistd.h>

#include <algorithm>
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

// Text given through the browser is GBK, whatever the page it writes
// declares: the chat view's page may name any set, its lines stay GBK.
TEST_F(CharsetTest, TextWrittenThroughTheBrowserIsGbkWhateverThePageDeclares) {
  const std::string head = "<html><head>{meta}</head><body style=\"margin:2px;color:#000000;font-size:12px\">";
  auto chat = [&](const std::string& first) {
    std::vector<std::string> pieces = {first};
    for (int i = 0; i < 24; ++i) {
      pieces.push_back("<FONT COLOR=\"#000000\">[玩家] 你好 第" + std::to_string(i) + "行</FONT>");
      pieces.push_back("<BR>");
    }
    return pieces;
  };
  const std::vector<uint32_t> want = Written(chat(Replaced(head, "{meta}", "")));
  ASSERT_GT(Dark(want), 100);
  const std::string wantText = browser->View()->Document().Text();
  const std::vector<uint32_t> wantWhole = Loaded(Replaced(head, "{meta}", "") + "中文「引号」");
  struct Case {
    const char* name;
    std::string first;   // what the page's first write holds before its body
  } cases[] = {
      {"meta charset utf-8", "<meta charset=\"utf-8\">"},
      {"meta Content-Type utf-8", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"},
      {"meta charset big5", "<meta charset=\"big5\">"},
      {"meta charset gbk", "<meta charset=\"gbk\">"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Written(chat(Replaced(head, "{meta}", c.first))), want) << "written in pieces";
    EXPECT_EQ(browser->View()->Document().Text(), wantText);
    EXPECT_EQ(Loaded(Replaced(head, "{meta}", c.first) + "中文「引号」"), wantWhole) << "loaded whole";
  }
  // A byte-order mark given through the browser is GBK text too: the page
  // shows it, and every line after it as written.
  Written(chat("\xEF\xBB\xBF" + Replaced(head, "{meta}", "")));
  const std::string text = browser->View()->Document().Text();
  EXPECT_NE(text.find("[玩家] 你好 第0行"), std::string::npos) << text;
  EXPECT_NE(text.find("[玩家] 你好 第23行"), std::string::npos) << text;
  EXPECT_EQ(text.compare(0, 2, "锘"), 0) << text;
  // The same bytes read from a file are the page's own: the mark decides.
  EXPECT_EQ(FromFile("\xEF\xBB\xBF" + plat::GbkToUtf8(Replaced(head, "{meta}", "") + "中文「引号」")), wantWhole);
}

// Labels are read by the table browsers read them by: trimmed at their ends
// only, in any case; a label it does not hold counts for nothing.
TEST_F(CharsetTest, LabelsAreReadAsBrowsersReadThem) {
  const std::string style = "<body style=\"margin:2px;color:#000000;font-size:12px\">";
  struct Case {
    const char* name;
    std::string page, gbk;   // the page, and the page without a declaration that must draw the same
  } cases[] = {
      // A set browsers refuse: what it would decode into markup stays text.
      {"utf-7 is unknown", "<meta charset=\"utf-7\">" + style + "+ADw-b+AD4-x+ADw-/b+AD4-",
       style + "+ADw-b+AD4-x+ADw-/b+AD4-"},
      {"utf-7 in a Content-Type", "<meta http-equiv=content-type content=\"text/html; charset=UTF-7\">" + style +
                                     "+ADw-b+AD4-x", style + "+ADw-b+AD4-x"},
      {"a label with blanks at its ends", "<meta charset=\" \tUTF-8\n \">" + style + plat::GbkToUtf8("中文"),
       style + "中文"},
      {"a label with blanks inside is unknown", "<meta charset=\"utf - 8\">" + style + plat::GbkToUtf8("中文"),
       style + plat::GbkToUtf8("中文")},
      {"a name only the system converter knows", "<meta charset=\"cp850\">" + style + "caf\x82 x",
       style + "caf\x82 x"},
      {"x-sjis is Windows-31J", "<meta charset=\"x-sjis\">" + style + "a\\b~c \x87\x40 \x93\xFA\x96\x7B",
       style + "a\\b~c ① 日本"},
      {"shift_jis is Windows-31J", "<meta charset=\"Shift_JIS\">" + style + "a\\b~c \x87\x40", style + "a\\b~c ①"},
      {"a UTF-16 label in a page read as ASCII is UTF-8", "<meta charset=\"utf-16le\">" + style + plat::GbkToUtf8("中文"),
       style + "中文"},
      {"x-user-defined is read as windows-1252", "<meta charset=\"x-user-defined\">" + style + "caf\xE9 \x93q\x94",
       style + "café “q”"},
      {"a later declaration when the first is unknown",
       "<meta charset=\"utf-7\"><meta charset=\"utf-8\">" + style + plat::GbkToUtf8("中文"), style + "中文"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint32_t> want = FromFile(c.gbk);
    ASSERT_GT(Dark(want), 20);
    EXPECT_EQ(FromFile(c.page), want);
  }
  // The sets whose escapes could hide markup decode as one replacement
  // character: nothing of the page shows.
  const std::vector<uint32_t> read = FromFile(style + "+ADw-b+AD4-x");
  ASSERT_GT(Dark(read), 20);
  for (const char* label : {"iso-2022-kr", "hz-gb-2312", "ISO-2022-CN"}) {
    SCOPED_TRACE(label);
    EXPECT_EQ(Dark(FromFile("<meta charset=\"" + std::string(label) + "\">" + style + "+ADw-b+AD4-x")), 0);
  }
}

// Text that GBK cannot hold draws as the page holds it, through the font's
// own character map (a face of the system that has the character when the
// page's face lacks it), and takes the room of a character of its width.
TEST_F(CharsetTest, TextGbkCannotHoldDrawsAsThePageHoldsIt) {
  const std::string style = "<meta charset=\"utf-8\"><body style=\"margin:2px;color:#000000;font-size:12px\">";
  auto redAfter = [&](const std::string& utf8) {
    FromFile(style + utf8 + "<span style=\"color:#ff0000\">X</span>");
    std::vector<int> columns;
    for (int x = 0; x < 60; ++x) columns.push_back(Count(0xFFFF0000u, x, 0, 1, 20));
    return columns;
  };
  struct Case {
    const char* name;
    std::string text, other, sameWidth;   // UTF-8: the text, other text of it, GBK text as wide
  } cases[] = {
      {"Hangul", "\xED\x95\x9C\xEA\xB5\xAD", "\xEA\xB5\xAD\xED\x95\x9C", plat::GbkToUtf8("中文")},
      {"Hebrew", "\xD7\xA9\xD7\x9C", "\xD7\x9C\xD7\xA9", "ab"},
      {"in a word with GBK letters", "a\xD7\xA9" "b", "a\xD7\x9C" "b", "axb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint32_t> text = FromFile(style + c.text);
    EXPECT_GT(Dark(text), 10);
    EXPECT_NE(FromFile(style + c.other), text) << "each character its own glyph";
    std::vector<int> red = redAfter(c.text);
    EXPECT_GT(std::count_if(red.begin(), red.end(), [](int n) { return n > 0; }), 2);
    EXPECT_EQ(red, redAfter(c.sameWidth)) << "what follows stands after it as after text as wide";
  }
}

}  // namespace
