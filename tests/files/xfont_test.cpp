/*
 * Tests XFont's measuring, placing, clipping, blending and caching with a fake glyph source whose
 * glyphs are plain boxes, so each expected pixel can be worked out by hand. The fixture installs a
 * factory that XFont::Create calls; it records the requested font and returns the fake, or null to
 * simulate a failure. Drawn text is then compared with a list of boxes over the whole texture. The
 * last test drops the fake and uses an installed face, so it checks only bounds and sizes.
 */
#include "engine/graphics/xfont.h"
#include "platform/glyphs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Glyphs of a fixed shape: single bytes 4 x 8, double-byte codes 10 x 8, the box
// one pixel right of the pen and one below the text top; a space has none.
class FakeGlyphs : public plat::GlyphSource {
public:
  explicit FakeGlyphs(uint8_t level) : level_(level) {}
  plat::GlyphMetrics Metrics() const override { return {12, 10, 6, 12}; }
  bool Render(uint32_t code, plat::GlyphBitmap* out) override {
    // Counted before the refusal below, so failed attempts show up in the total too.
    ++renders;
    if (code == ' ' || code == '?') return false;
    out->width = code > 0xFF ? 10 : 4;
    out->height = 8;
    out->originX = 1;
    out->originY = 9;            // top = ascent 10 - 9 = 1
    out->cellIncX = out->width;
    // Coverage is one byte per pixel with no padding between rows, and every pixel of the box has
    // the same level.
    out->coverage.assign(size_t(out->width) * 8, level_);
    return true;
  }
  int renders = 0;

private:
  uint8_t level_;
};

// The factory captures this fixture by pointer, so TearDown must remove it before the fixture is
// destroyed. The fields are read at each Create; changing them does not affect fonts that already
// exist.
class XFontTest : public ::testing::Test {
protected:
  void SetUp() override {
    plat::SetGlyphSourceFactory([this](const plat::GlyphFontSpec& spec) -> std::unique_ptr<plat::GlyphSource> {
      last_spec = spec;
      if (fail) return nullptr;
      // Full coverage is 64 for antialiased glyphs but 1 for plain ones, so the level field
      // matters only when antialiasing is asked for.
      return std::make_unique<FakeGlyphs>(spec.antialias ? level : 1);
    });
  }
  void TearDown() override { plat::SetGlyphSourceFactory(nullptr); }

  std::unique_ptr<XFont> font(uint32_t style = 0) {
    auto f = std::make_unique<XFont>();
    // ASSERT cannot be used in a function that returns a value, so a failed Create is recorded and
    // the font is still returned.
    EXPECT_TRUE(f->Create(nullptr, style, 0));
    return f;
  }

  plat::GlyphFontSpec last_spec;
  bool fail = false;
  uint8_t level = 64;
};

constexpr uint32_t kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u;

// The picture expected after drawing boxes of colour c at the given (x, y, w, h).
struct Box { int x, y, w, h; };
void expect_boxes(const Texture& t, const std::vector<Box>& boxes, uint32_t colour, uint32_t background,
                  const std::string& what) {
  for (uint32_t y = 0; y < t.Height(); ++y)
    for (uint32_t x = 0; x < t.Width(); ++x) {
      bool in = false;
      // Boxes are half-open and may overlap. Pixels outside them must keep the background, so
      // stray drawing is caught as well.
      for (const Box& b : boxes) in |= int(x) >= b.x && int(x) < b.x + b.w && int(y) >= b.y && int(y) < b.y + b.h;
      ASSERT_EQ(t.At(x, y), in ? colour : background) << what << " at " << x << "," << y;
    }
}

}  // namespace

TEST_F(XFontTest, MeasureFollowsTheTwoWidthGrid) {
  auto f = font();
  // Narrow characters are 6 wide, double-byte ones 12, and a line is 12 high. The width is that of
  // the widest line: "A\r\nB" makes three lines of at most one character, 6 x 36. "A\xD6" gives 6
  // + 12 = 18.
  struct Case { const char* text; int cx, cy; } cases[] = {
      {"AB", 12, 12},
      {"中文", 24, 12},
      {"A\r\nB", 6, 36},          // CR and LF each move down a line
      {"AB\nC", 12, 24},
      {" ", 6, 12},
      {"\t", 0, 12},
      {"", 0, 12},
      {"\x80", 6, 12},            // code 128 is still the narrow width
      {"\xFF", 12, 12},
      {"A\xD6", 18, 12},          // a lone lead byte before the end is one character
  };
  for (const Case& c : cases) {
    plat::SIZE s = f->MeasureText(c.text);
    EXPECT_EQ(s.cx, c.cx) << c.text;
    EXPECT_EQ(s.cy, c.cy) << c.text;
  }
  EXPECT_EQ(f->GetHeight(), 12);
}

TEST_F(XFontTest, DrawPlacesGlyphsOnTheGrid) {
  auto f = font();
  f->SetColour(kRed);
  // Text starts at (2, 3) and a glyph sits one pixel in and one down, so the first box is at (3,
  // 4). In "A B" the B is two cells on: 2 + 12 + 1 = 15. The lone lead byte measures 12 wide but
  // draws the narrow 4-pixel glyph.
  struct Case { const char* text; std::vector<Box> boxes; } cases[] = {
      {"A B", {{3, 4, 4, 8}, {15, 4, 4, 8}}},       // the space draws nothing but advances
      {"A\nA", {{3, 4, 4, 8}, {3, 16, 4, 8}}},      // a line break moves down one line
      {"\tA", {{3, 4, 4, 8}}},                       // a tab neither draws nor advances
      {"中A", {{3, 4, 10, 8}, {15, 4, 4, 8}}},
      {"A\xD6", {{3, 4, 4, 8}, {9, 4, 4, 8}}},      // the lone lead draws as one byte, nothing more is read
  };
  for (const Case& c : cases) {
    std::unique_ptr<Texture> t(Texture::Create(40, 30, kWhite));
    f->DrawTextBlend(t.get(), 2, 3, c.text, nullptr);
    expect_boxes(*t, c.boxes, kRed, kWhite, c.text);
  }
}

TEST_F(XFontTest, ClipCutsGlyphsAndEdgesAreSafe) {
  auto f = font();
  f->SetColour(kRed);
  std::unique_ptr<Texture> t(Texture::Create(40, 30, kWhite));
  // The right and bottom edges match the texture, so only the left edge cuts here.
  plat::RECT clip{5, 0, 40, 30};
  f->DrawTextBlend(t.get(), 2, 3, "A", &clip);                  // box 3..6: only 5 and 6 remain
  expect_boxes(*t, {{5, 4, 2, 8}}, kRed, kWhite, "left cut");

  std::unique_ptr<Texture> u(Texture::Create(10, 10, kWhite));
  // The A covers x from -2 to 1 and y from -5 to 2, which leaves 2 x 3 pixels at the corner; the B
  // starts at -3 + 6 + 1 = 4 and loses only its upper rows.
  f->DrawTextBlend(u.get(), -3, -6, "AB", nullptr);              // off the top-left corner
  // The first box begins at (9, 9), so a single pixel shows, and the B lies wholly outside.
  f->DrawTextBlend(u.get(), 8, 8, "AB", nullptr);                // off the bottom-right
  expect_boxes(*u, {{0, 0, 2, 3}, {4, 0, 4, 3}, {9, 9, 1, 1}}, kRed, kWhite, "edges");
}

TEST_F(XFontTest, EachModeUsesItsBlit) {
  auto f = font();
  const uint32_t grey = 0xFF808080u, colour = 0xFFFF0040u;
  f->SetColour(colour);
  using Draw = void (XFont::*)(Texture*, int32_t, int32_t, const char*, const plat::RECT*);
  // Blue tells the modes apart: the results fit 0x40 scaled to 64 * 255 >> 8 = 63, giving 128 + 63
  // = 0xBF when added and 128 - 63 = 0x41 when subtracted. Red would pass 255 or fall below 0 and
  // is held at the limit.
  struct Case { const char* what; Draw draw; uint32_t r, b; } cases[] = {
      {"blend", &XFont::DrawTextBlend, 0xFF, 0x40},
      {"grey (blends as mode 0)", &XFont::DrawText, 0xFF, 0x40},
      {"add", &XFont::DrawTextAdd, 0xFF, 0xBF},
      {"subtract", &XFont::DrawTextSubtract, 0x00, 0x41},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Texture> t(Texture::Create(20, 20, grey));
    (f.get()->*c.draw)(t.get(), 0, 0, "A", nullptr);
    // (2, 2) lies inside the glyph box, which spans 1 to 4 across and 1 to 8 down; (10, 10) lies
    // outside and must stay untouched.
    uint32_t p = t->At(2, 2);
    EXPECT_EQ((p >> 16) & 0xFF, c.r) << c.what;
    EXPECT_EQ(p & 0xFF, c.b) << c.what;
    EXPECT_EQ(t->At(10, 10), grey) << c.what;
  }
}

TEST_F(XFontTest, StyleBitsAndAntialiasedCoverage) {
  // The second row sets both 0x4 and 0x2 and expects 900, not 700. It also expects no underline,
  // so in the first row the underline comes from 0x10.
  struct Case { uint32_t style; int weight; int italic, underline; bool aa; } cases[] = {
      {0x10000000u | 0x10 | 0x2, 700, 0, 1, true},
      {0x4 | 0x2, 900, 0, 0, false},
      {0x1, 300, 0, 0, false},
      {0x8, 400, 1, 0, false},
  };
  for (const Case& c : cases) {
    auto f = font(c.style);
    EXPECT_EQ(f->GetLogFont()->weight, c.weight) << c.style;
    EXPECT_EQ(f->GetLogFont()->italic, c.italic) << c.style;
    EXPECT_EQ(f->GetLogFont()->underline, c.underline) << c.style;
    EXPECT_EQ(last_spec.antialias, c.aa) << c.style;
    // The weight must also reach the glyph source, not just the stored description.
    EXPECT_EQ(last_spec.weight, c.weight) << c.style;
  }
  // Style 0 leaves the description as given.
  LogFont lf;
  lf.weight = 555;
  lf.italic = 1;
  lf.height = -16;
  std::strcpy(lf.faceName, "黑体");
  XFont f;
  ASSERT_TRUE(f.Create(&lf, 0, 0));
  EXPECT_EQ(f.GetLogFont()->weight, 555);
  EXPECT_EQ(f.GetLogFont()->italic, 1);
  EXPECT_EQ(last_spec.face, "黑体");
  EXPECT_EQ(last_spec.height, -16);

  // Grey levels 0..64 become alpha min(255, 4g): 32 gives 128.
  level = 32;
  auto aa = font(0x10000000u);
  aa->SetColour(kWhite);
  std::unique_ptr<Texture> t(Texture::Create(10, 10, 0xFF000000u));
  aa->DrawTextBlend(t.get(), 0, 0, "A", nullptr);
  // White at alpha 128 over black gives 255 * 128 >> 8 = 127; the black background adds nothing.
  EXPECT_EQ(t->At(2, 2) & 0xFF, (255u * 128u) >> 8);

  // From here the factory returns null, and Create must report that as false.
  fail = true;
  XFont none;
  EXPECT_FALSE(none.Create(nullptr, 0, 0));
}

TEST_F(XFontTest, GlyphsAreCachedOnceAndFailuresAreBlank) {
  FakeGlyphs* source = nullptr;
  plat::SetGlyphSourceFactory([&](const plat::GlyphFontSpec&) -> std::unique_ptr<plat::GlyphSource> {
    auto s = std::make_unique<FakeGlyphs>(1);
    // A borrowed pointer: the font owns the fake, so source may be read only while f is alive.
    source = s.get();
    return s;
  });
  XFont f;
  ASSERT_TRUE(f.Create(nullptr, 0, 0));
  f.SetColour(kRed);
  std::unique_ptr<Texture> t(Texture::Create(60, 20, kWhite));
  f.DrawTextBlend(t.get(), 0, 0, "AAA?A", nullptr);            // '?' has no glyph: blank, but it advances
  // One render for the four A's and one for the '?', although five characters were drawn.
  EXPECT_EQ(source->renders, 2);
  // The cells start at 0, 6, 12, 18 and 24. The one at 18 stays empty, and the last box at 25
  // shows that the pen still moved past it.
  expect_boxes(*t, {{1, 1, 4, 8}, {7, 1, 4, 8}, {13, 1, 4, 8}, {25, 1, 4, 8}}, kRed, kWhite, "cache");
}

// The installed Song face on the 12-pixel grid.
TEST(XFontReal, SongFaceMeasuresOnTheGridAndDrawsCjk) {
  // Clears the factory so that Create falls back to the platform's own glyph source.
  plat::SetGlyphSourceFactory(nullptr);
  XFont f;
  ASSERT_TRUE(f.Create(nullptr, 0, 0));                         // default: 宋体 12
  EXPECT_EQ(f.MeasureText("AB").cx, 12);
  EXPECT_EQ(f.MeasureText("AB").cy, 12);
  EXPECT_EQ(f.MeasureText("中文").cx, 24);
  EXPECT_EQ(f.MeasureText("中\n文").cy, 24);

  std::unique_ptr<Texture> t(Texture::Create(40, 30, kWhite));
  f.DrawTextBlend(t.get(), 4, 4, "中", nullptr);
  // The bounds start inverted so that the first changed pixel sets them all. With nothing drawn
  // they would still pass the range checks below, so the count is what proves that a glyph
  // appeared.
  int changed = 0, minx = 99, maxx = -1, miny = 99, maxy = -1;
  for (uint32_t y = 0; y < 30; ++y)
    for (uint32_t x = 0; x < 40; ++x)
      if (t->At(x, y) != kWhite) {
        ++changed;
        minx = std::min(minx, int(x));
        maxx = std::max(maxx, int(x));
        miny = std::min(miny, int(y));
        maxy = std::max(maxy, int(y));
      }
  EXPECT_GT(changed, 15);
  EXPECT_GE(minx, 4);
  // Allows one pixel beyond the 12-pixel cell: drawing at 4, the last column or row may be 16.
  EXPECT_LT(maxx, 4 + 13);
  EXPECT_GE(miny, 4);
  EXPECT_LT(maxy, 4 + 13);
}
