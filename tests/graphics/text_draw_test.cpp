// Drawn text against the glyphs blitted one by one through the scalar tint
// rules: random glyph shapes, positions, clips, colours and modes.
#include "engine/graphics/blend.h"
#include "engine/graphics/xfont.h"
#include "platform/gbk.h"
#include "platform/glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Draws random strings through XFont and compares the pixels with a second, slower drawing made
// from the same glyphs. ShapeOf derives a glyph from its character code and mode alone;
// RandomGlyphs hands it to the font and Reference builds it again for itself, so no bitmap passes
// between the two sides. Both take their metrics from here, which keeps their pens in step. The
// test installs the glyph source before creating the font, then draws each trial onto two textures
// that start with the same pixels.
constexpr plat::GlyphMetrics kMetrics{14, 11, 7, 14};

// A random shape per code, the same every time it is asked for; a space has none.
bool ShapeOf(uint32_t code, bool antialias, plat::GlyphBitmap* out) {
  if (code == ' ') return false;
  // The mode is part of the seed, so a font that asked for the wrong one would show quite
  // different shapes, not just different edges.
  std::mt19937 rng(code * 7919u + (antialias ? 1u : 0u));
  // Widths run from 1 to 20 and originX from -2 to 3, so glyphs can overlap their neighbours and
  // the order of blending counts.
  out->width = int32_t(rng() % 20) + 1;
  out->height = int32_t(rng() % 14) + 1;
  out->originX = int32_t(rng() % 6) - 2;
  out->originY = int32_t(rng() % 14);
  out->cellIncX = out->width;
  out->cellIncY = 0;
  out->coverage.resize(size_t(out->width) * size_t(out->height));
  // Antialiased coverage lies in 0 to 64, with the two ends favoured; one-bit coverage is 0 or 1.
  for (auto& c : out->coverage) c = uint8_t(antialias ? (rng() % 3 == 0 ? rng() % 65 : rng() % 2 * 64) : rng() % 2);
  return true;
}

class RandomGlyphs : public plat::GlyphSource {
 public:
  explicit RandomGlyphs(bool antialias) : antialias_(antialias) {}
  plat::GlyphMetrics Metrics() const override { return kMetrics; }
  bool Render(uint32_t code, plat::GlyphBitmap* out) override { return ShapeOf(code, antialias_, out); }

 private:
  bool antialias_;
};

// The text as its glyphs would land, each through the scalar kernel of the mode.
void Reference(Texture* target, int32_t x, int32_t y, const std::string& text, const plat::RECT* clip,
               bool antialias, uint32_t colour, blend::RectFn blend::Kernels::*kernel) {
  plat::RECT c{0, 0, int32_t(target->Width()), int32_t(target->Height())};
  // The clip can only shrink the target's own area. An empty or inverted result is caught by the
  // test just before the blit.
  if (clip) c = {std::max(c.left, clip->left), std::max(c.top, clip->top), std::min(c.right, clip->right),
                 std::min(c.bottom, clip->bottom)};
  int64_t penX = x, penY = y;
  for (const char* p = text.c_str(); *p;) {
    const uint8_t b = uint8_t(*p);
    // CR and LF each start a new line, so the pair together would move down two. Other control
    // bytes, tab among them, are dropped without moving the pen.
    if (b == 13 || b == 10) { penX = x; penY += kMetrics.height; ++p; continue; }
    if (b < 32) { ++p; continue; }
    size_t n = 0;
    const uint32_t code = plat::gbk::CodeAt(p, &n);
    p += n;
    plat::GlyphBitmap bm;
    // A space or a colour of alpha 0 draws nothing, but the pen still moves on.
    if (ShapeOf(code, antialias, &bm) && (colour >> 24) != 0) {
      Texture g(uint32_t(bm.width), uint32_t(bm.height), 0u);
      for (int32_t gy = 0; gy < bm.height; ++gy)
        for (int32_t gx = 0; gx < bm.width; ++gx) {
          uint32_t cov = bm.coverage[size_t(gy) * size_t(bm.width) + size_t(gx)];
          // Coverage becomes the alpha byte of a black pixel, as the tint brings its own colour.
          // Coverage 32 gives 128, while 64 would give 256 and spill out of the byte, hence the
          // cap at 255.
          g.Row(uint32_t(gy))[gx] = (antialias ? std::min<uint32_t>(255, 4 * cov) : cov ? 255u : 0u) << 24;
        }
      // The pen marks the top of the line, so the ascent leads down to the baseline and originY
      // back up. With penX 10 and originX -2 the glyph starts at 8; a clip starting at 9 then
      // skips its first column in source and target alike.
      const int64_t tl = penX + bm.originX, tt = penY + kMetrics.ascent - bm.originY;
      const int64_t il = std::max<int64_t>(tl, c.left), it = std::max<int64_t>(tt, c.top);
      const int64_t ir = std::min<int64_t>(tl + bm.width, c.right), ib = std::min<int64_t>(tt + bm.height, c.bottom);
      if (il < ir && it < ib)
        (blend::ScalarKernels().*kernel)(target->Row(uint32_t(it)) + il, target->Pitch(),
                                         g.Row(uint32_t(it - tt)) + (il - tl), g.Pitch(), int(ir - il), int(ib - it),
                                         colour);
    }
    // Code 128 itself still gets the narrow advance; wide characters start at 129.
    penX += code > 128 ? kMetrics.maxCharWidth : kMetrics.aveCharWidth;
  }
}

TEST(TextDraw, EveryModeMatchesTheGlyphsBlittedByTheScalarRules) {
  using Draw = void (XFont::*)(Texture*, int32_t, int32_t, const char*, const plat::RECT*);
  struct Mode { const char* name; Draw draw; blend::RectFn blend::Kernels::*kernel; } modes[] = {
      {"blend", &XFont::DrawTextBlend, &blend::Kernels::tint},
      {"grey (blends as mode 0)", &XFont::DrawText, &blend::Kernels::tint},
      {"add", &XFont::DrawTextAdd, &blend::Kernels::tintAdd},
      {"subtract", &XFont::DrawTextSubtract, &blend::Kernels::tintSubtract},
  };
  // The lone bytes at the end can run into whatever piece follows them, which tests how the font
  // splits malformed text.
  const char* pieces[] = {"A", "g", "W", " ", "\n", "\t", "牌", "局", "中", "\x81\x40", "\xFE\xFE", "\x80", "\xFF"};
  std::mt19937 rng(1219);
  for (bool antialias : {false, true}) {
    // The mode comes from the spec, so the flag given to Create has to reach the glyph source for
    // the two drawings to agree.
    plat::SetGlyphSourceFactory([](const plat::GlyphFontSpec& spec) -> std::unique_ptr<plat::GlyphSource> {
      return std::make_unique<RandomGlyphs>(spec.antialias);
    });
    XFont font;
    ASSERT_TRUE(font.Create(nullptr, antialias ? int(XFONT_ANTIALIAS) : 0, 0));
    for (int trial = 0; trial < 400; ++trial) {
      const Mode& m = modes[rng() % 4];
      std::string text;
      for (int i = int(rng() % 12) + 1; i > 0; --i) text += pieces[rng() % (sizeof pieces / sizeof *pieces)];
      // Opaque colours most often (the common case), else any alpha, 0 included.
      const uint32_t alphas[] = {255, 255, 0, 1, 128, uint32_t(rng() & 0xFF)};
      const uint32_t colour = alphas[rng() % 6] << 24 | (rng() & 0x00FFFFFFu);
      const int32_t x = int32_t(rng() % 80) - 20, y = int32_t(rng() % 60) - 15;
      // The clip may be empty, hang over an edge or miss the target altogether.
      plat::RECT clip{int32_t(rng() % 70) - 10, int32_t(rng() % 50) - 10, 0, 0};
      clip.right = clip.left + int32_t(rng() % 80);
      clip.bottom = clip.top + int32_t(rng() % 60);
      const bool clipped = rng() % 3 != 0;

      std::unique_ptr<Texture> got(Texture::Create(64, 48, 0));
      for (uint32_t r = 0; r < 48; ++r)
        for (uint32_t i = 0; i < 64; ++i) got->Row(r)[i] = rng();
      std::unique_ptr<Texture> want(Texture::Create(64, 48, 0));
      for (uint32_t r = 0; r < 48; ++r) std::copy(got->Row(r), got->Row(r) + 64, want->Row(r));

      font.SetColour(colour);
      (font.*m.draw)(got.get(), x, y, text.c_str(), clipped ? &clip : nullptr);
      Reference(want.get(), x, y, text, clipped ? &clip : nullptr, antialias, colour, m.kernel);
      // Comparing the whole image also catches stray pixels outside the text or the clip.
      for (uint32_t r = 0; r < 48; ++r)
        for (uint32_t i = 0; i < 64; ++i)
          ASSERT_EQ(got->At(i, r), want->At(i, r))
              << m.name << (antialias ? " antialiased" : " one-bit") << " trial " << trial << " at " << i << ","
              << r << " colour " << std::hex << colour;
    }
    plat::SetGlyphSourceFactory(nullptr);
  }
}

}  // namespace
