// What a page asks for through its attributes and what the master style
// sheet decides: the colours of the old presentational attributes, hidden
// content, and characters the fonts cannot draw.
#include "html_fixture.h"

#include "engine/html/html_container.h"
#include "engine/html/html_document.h"
#include "engine/html/html_elements.h"

#include <cstring>
#include <memory>

namespace {

// Each test draws a page into its own texture and then counts exact colours in it. The container
// and the last page's background belong to the fixture, so a test that reads the background must
// do so before it renders another page.
class PresentationTest : public HtmlTest {
 protected:
  // The page laid out at 200 pixels and drawn as the view draws it: over its background.
  std::unique_ptr<Texture> Render(const std::string& page, int w = 200, int h = 120) {
    // The document lives only for this call and the container outlives it; the texture returned
    // holds all that the checks need.
    HtmlDocument doc(&container);
    doc.Write(page);
    doc.SetWidth(w);
    // Taken after the page is written and given its width, and before the texture is made, because
    // the texture starts out filled with it. A body's bgcolor therefore shows in the pixel counts
    // even where nothing is drawn.
    background = doc.Background();
    std::unique_ptr<Texture> t(Texture::Create(uint32_t(w), uint32_t(h), background));
    doc.Draw(t.get(), 0, w);
    return t;
  }
  // Alpha is forced to opaque on both sides, so just red, green and blue are compared. The match
  // is exact: a glyph edge blended with the background does not count, which is why thresholds for
  // text are low.
  static int CountOf(const Texture& t, uint32_t colour) {
    int n = 0;
    for (uint32_t y = 0; y < t.Height(); ++y)
      for (uint32_t x = 0; x < t.Width(); ++x) n += (t.At(x, y) | 0xFF000000u) == (colour | 0xFF000000u);
    return n;
  }
  HtmlContainer container;
  uint32_t background = 0;
};

// Most cases name two colours: the one asked for, and the one that would show if the attribute
// were ignored or won wrongly, such as black for body text. A page background must fill 150 * 100
// = 15,000 of the 200 * 120 = 24,000 pixels, far more than a line of text could.
TEST_F(PresentationTest, PresentationalAttributesGiveTheirColours) {
  struct Case {
    const char* name;
    std::string page;
    uint32_t colour;       // must be drawn
    int atLeast;           // pixels of it (a cell is a line high: the height attributes are not mapped)
    uint32_t absent;       // must not be drawn (0: no such colour)
  } cases[] = {
      {"body text", "<body text=\"#433D32\">文字 text</body>", 0xFF433D32u, 20, 0xFF000000u},
      {"body bgcolor", "<body bgcolor=\"#FFF8E6\">x</body>", 0xFFFFF8E6u, 150 * 100, 0xFFFFFFFFu},
      {"bgcolor without its #", "<body bgcolor=\"FFF8E6\">x</body>", 0xFFFFF8E6u, 150 * 100, 0xFFFFFFFFu},
      {"bgcolor by name", "<body bgcolor=\"navy\">x</body>", 0xFF000080u, 150 * 100, 0xFFFFFFFFu},
      {"body link", "<body link=\"#00AA00\"><a href=\"x.html\">链接 link</a></body>", 0xFF00AA00u, 20, 0xFF0000CCu},
      {"font color", "<font color=\"#CC0000\">红色 red</font>", 0xFFCC0000u, 20, 0},
      {"font color without its #", "<font color=\"CC0000\">红色 red</font>", 0xFFCC0000u, 20, 0xFF000000u},
      {"row bgcolor", "<table><tr bgcolor=\"#00FF00\"><td width=60>x</td></tr></table>", 0xFF00FF00u, 50 * 12, 0},
      {"table bgcolor", "<table bgcolor=\"#00FF00\" width=100 height=40><tr><td>x</td></tr></table>", 0xFF00FF00u,
       100 * 12, 0},
      {"cell bgcolor",
       "<table><tr><td bgcolor=\"#0000FF\" width=60 height=30>x</td><th bgcolor=\"#FF00FF\" width=60>y</th></tr></table>",
       0xFF0000FFu, 50 * 12, 0},
      {"header cell bgcolor", "<table><tr><th bgcolor=\"#FF00FF\" width=60 height=30>y</th></tr></table>", 0xFFFF00FFu,
       50 * 12, 0},
      // A style sheet of the page wins over an attribute.
      {"a style sheet over bgcolor", "<style>body{background-color:#00FFFF}</style><body bgcolor=\"#FF0000\">x</body>",
       0xFF00FFFFu, 150 * 100, 0xFFFF0000u},
      {"a style sheet over link", "<style>a{color:#FF8000}</style><body link=\"#00AA00\"><a href=\"x\">link</a></body>",
       0xFFFF8000u, 10, 0xFF00AA00u},
      {"a style attribute over text", "<body text=\"#00AA00\" style=\"color:#FF8000\">text</body>", 0xFFFF8000u, 10,
       0xFF00AA00u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = Render(c.page);
    EXPECT_GE(CountOf(*t, c.colour), c.atLeast);
    // Black is written 0xFF000000, which is not zero, so it is still checked.
    if (c.absent) {
      EXPECT_EQ(CountOf(*t, c.absent), 0);
    }
  }
}

// Without a #, digits that are not hexadecimal count as 0 and the value is padded to three equal
// parts: "fc0" gives 0f, 0c, 00, while "#fc0" doubles its digits. "chucknorris" becomes c00c 0000
// 0000 and keeps two digits of each part, c00000. In "000100020003" the shared leading zeros go
// first, leaving 01, 02, 03. An empty result means no colour.
TEST(LegacyColours, ValuesAsTheOldAttributesReadThem) {
  for (auto [value, want] : std::initializer_list<std::pair<const char*, const char*>>{
           {"#FFF8E6", "#fff8e6"}, {"FFF8E6", "#fff8e6"}, {" #433d32 ", "#433d32"}, {"#fc0", "#ffcc00"},
           {"fc0", "#0f0c00"}, {"chucknorris", "#c00000"}, {"1", "#010000"}, {"#12345678", "#124578"},
           {"123456789abc", "#12569a"}, {"000100020003", "#010203"},
           {"zz", "#000000"}, {"", ""}, {"  ", ""}, {"transparent", ""}})
    EXPECT_EQ(LegacyColour(value), want) << value;
  std::string navy = LegacyColour("Navy");
  // The case of a named colour's digits is left open. The cast matters because tolower is
  // undefined for negative char values.
  for (char& c : navy) c = char(std::tolower(uint8_t(c)));
  EXPECT_EQ(navy, "#000080");
}

TEST_F(PresentationTest, TheChatPageShowsItsOwnColours) {
  // The room's chat page as it is written, then a line.
  auto t = Render(
      "<html><head><meta charset=\"gbk\"></head><body bgcolor=\"#FFF8E6\" text=\"#433D32\" "
      "style=\"font-size:12px;margin:2px\">"
      "玩家 说：你好<BR>");
  EXPECT_EQ(background, 0xFFFFF8E6u);
  // This point lies well below the single line of text, so it shows bare background.
  EXPECT_EQ(t->At(100, 100), 0xFFFFF8E6u);
  EXPECT_GT(CountOf(*t, 0xFF433D32u), 20);
  // Black text would mean the body's text colour was lost.
  EXPECT_EQ(CountOf(*t, 0xFF000000u), 0);
}

// The hidden parts carry colours used nowhere else on the page, so a single such pixel proves that
// they were drawn.
TEST_F(PresentationTest, HiddenContentIsNotShown) {
  auto t = Render("<div hidden style=\"background-color:#00FF00;height:40px\">x</div>"
                  "<p>shown <span hidden style=\"color:#FF0000\">gone</span></p>");
  EXPECT_EQ(CountOf(*t, 0xFF00FF00u), 0);
  EXPECT_EQ(CountOf(*t, 0xFFFF0000u), 0);
  // It takes no room either.
  HtmlDocument with(&container), without(&container);
  with.Write("<p hidden>gone</p><div hidden><b>also gone</b></div><p>shown</p>");
  without.Write("<p>shown</p>");
  with.SetWidth(200);
  without.SetWidth(200);
  // Equal heights show that neither the hidden blocks nor their margins are laid out.
  EXPECT_EQ(with.Height(), without.Height());
  EXPECT_EQ(with.Text(), "shown");
}

TEST_F(PresentationTest, CharactersTheFontsCannotHoldAreNeverQuestionMarks) {
  // Each page draws exactly as its plain form: a nearest character, or nothing.
  struct Case {
    const char* name;
    const char* page;
    const char* plain;
  } cases[] = {
      {"no-break space", "a&nbsp;b&#160;c", "a b c"},
      {"other spaces", "a&#8194;b&#8201;c&#8239;d", "a b c d"},
      {"zero-width characters", "a&#8203;b&#8288;c&#65279;d&shy;e", "abcde"},
      {"letters with marks GBK lacks", "&Ouml;l &ntilde;o &aring;", "Ol no a"},
      {"a bullet", "&bull;", "·"},
      {"no face has them", "a&#x378;b&#x10FFFD;c", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both pages get the same prefix, so their text starts at the same place and can be compared
    // pixel for pixel.
    const std::string style = "<body style=\"margin:0;color:#000000\">";
    auto got = Render(style + c.page), want = Render(style + c.plain);
    int differing = 0;
    // Counts rows that differ, not pixels; a pixel is four bytes.
    for (uint32_t y = 0; y < got->Height(); ++y)
      differing += std::memcmp(got->Row(y), want->Row(y), got->Width() * 4) != 0;
    EXPECT_EQ(differing, 0);
    // Two blank pages would also be equal, so the plain form must really draw something.
    EXPECT_GT(CountOf(*want, 0xFF000000u), 0);
  }
}

}  // namespace
