#include "platform/gbk.h"
#include "platform/glyphs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace plat;

TEST(Gbk, WalksCharactersAndNeverPassesTheEnd) {
  struct Case { std::string text; std::vector<uint32_t> codes; } cases[] = {
      {"AB", {'A', 'B'}},
      {"中文", {0xD6D0, 0xCEC4}},                    // GBK bytes of the literal
      {"a\xD6", {'a', 0xD6}},                         // lone lead before the terminator: one byte
      {"\x80x", {0x80, 'x'}},                         // 0x80 is no lead byte
      {"\xFF\xFE\x41", {0xFF, 0xFE41}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> got;
    for (const char* p = c.text.c_str(); *p;) {
      size_t n = 0;
      got.push_back(gbk::CodeAt(p, &n));
      ASSERT_GE(n, 1u);
      p += n;
    }
    EXPECT_EQ(got, c.codes) << c.text;
  }
  const std::string s = "ab中c";
  EXPECT_EQ(gbk::CutAtBoundary(s.data(), s.size(), 3), 2u);   // never half a character
  EXPECT_EQ(gbk::CutAtBoundary(s.data(), s.size(), 4), 4u);
  EXPECT_EQ(gbk::Prev(s.c_str(), s.c_str() + 4), s.c_str() + 2);
  EXPECT_EQ(gbk::CharLength(s.c_str() + 2, 1), 1u);           // counted: the trail is beyond the end
}

TEST(Gbk, BoundedCopyKeepsWholeCharactersAndZeroesTheField) {
  struct Case { const char* text; size_t len; size_t field; const char* want; };
  const Case cases[] = {
    {"\xB0\xA1\xB0\xA2", 4, 4, "\xB0\xA1"},  // the second character does not fit after the terminator
    {"\xB0\xA1\xB0\xA2", 4, 5, "\xB0\xA1\xB0\xA2"},
    {"\xB0\xA1\xB0", 3, 8, "\xB0\xA1"},        // a lead byte whose trail was cut off is dropped
    {"ab\0cd", 5, 8, "ab"},                     // the text ends at its first zero byte
    {"abcdef", 3, 8, "abc"},                     // or after len bytes, terminator or not
  };
  for (const Case& c : cases) {
    char field[8];
    std::memset(field, 'x', sizeof field);
    size_t n = gbk::CopyBounded(field, c.field, c.text, c.len);
    EXPECT_STREQ(field, c.want) << c.field;
    EXPECT_EQ(n, std::strlen(c.want));
    for (size_t i = n; i < c.field; ++i) EXPECT_EQ(field[i], 0) << "byte " << i << " of a field of " << c.field;
  }
}

TEST(Gbk, SingleCodesToUnicode) {
  char32_t u = 0;
  EXPECT_TRUE(gbk::CodeToUnicode(0xD6D0, &u));
  EXPECT_EQ(u, U'中');
  EXPECT_TRUE(gbk::CodeToUnicode('A', &u));
  EXPECT_EQ(u, U'A');
  EXPECT_FALSE(gbk::CodeToUnicode(0xFF, &u));
  EXPECT_FALSE(gbk::CodeToUnicode(0x10000, &u));
}

TEST(Glyphs, SongFaceGivesTheTwelvePixelGridAndRealGlyphs) {
  int index = -1;
  EXPECT_NE(FindFontFile("宋体", &index).find("uming"), std::string::npos);
  EXPECT_NE(FindFontFile("黑体", &index).find("zenhei"), std::string::npos);
  EXPECT_FALSE(FindFontFile("SomeFaceNobodyHas", &index).empty());

  GlyphFontSpec spec;
  spec.face = "宋体";
  spec.height = 12;
  auto src = CreateGlyphSource(spec);
  ASSERT_NE(src, nullptr);
  GlyphMetrics m = src->Metrics();
  EXPECT_EQ(m.height, 12);
  EXPECT_EQ(m.aveCharWidth, 6);
  EXPECT_EQ(m.maxCharWidth, 12);
  EXPECT_GT(m.ascent, 6);
  EXPECT_LE(m.ascent, 12);

  GlyphBitmap g;
  ASSERT_TRUE(src->Render(0xD6D0, &g));                       // 中
  EXPECT_GT(g.width, 4);
  EXPECT_GT(g.height, 4);
  ASSERT_EQ(g.coverage.size(), size_t(g.width * g.height));
  int set = 0;
  for (uint8_t v : g.coverage) {
    EXPECT_LE(v, 1);
    set += v;
  }
  EXPECT_GT(set, 10);
  EXPECT_FALSE(src->Render(' ', &g));                          // a space has no black box
  EXPECT_FALSE(src->Render(0xFF, &g));                         // not a character

  spec.antialias = true;
  spec.height = 24;
  spec.weight = 700;
  auto aa = CreateGlyphSource(spec);
  ASSERT_NE(aa, nullptr);
  ASSERT_TRUE(aa->Render(0xD6D0, &g));
  uint8_t top = 0;
  for (uint8_t v : g.coverage) top = std::max(top, v);
  EXPECT_GT(top, 1);
  EXPECT_LE(top, 64);

  spec.height = 257;
  EXPECT_EQ(CreateGlyphSource(spec), nullptr);
}
