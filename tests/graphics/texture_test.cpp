// Texture: construction, clipping, the pixel rules of every mode, paired
// blit clipping, tiling, lines and outlines, raw pixel loading.
#include "engine/graphics/texture.h"
#include "graphics_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace {

using gfxtest::Numbered;
using gfxtest::Solid;

// Checks Texture and its free drawing functions on small images whose results can be worked out by
// hand. Most tests keep inputs and wanted results in a table, draw onto a fresh texture for each
// row and then look at the pixels around the drawing as well as those in it. The wanted pixels
// come either from fixed values or from a simple per-pixel rule written out in the test, so the
// clipping and the shortcuts in the drawing code are held against something plainer. The last
// tests cover copying raw pixel rows into a texture, including the sizes it must refuse.
TEST(Texture, PitchRuleAndConstruction) {
  // The pitch, counted in pixels, is the width rounded up to a multiple of 4 plus 4 more: 5
  // becomes 8 and then 12. Even a width of 4 gets spare columns, giving 8.
  struct Case { uint32_t w, pitch; } cases[] = {{1, 8}, {3, 8}, {4, 8}, {5, 12}, {1024, 1028}};
  for (const Case& c : cases) {
    Texture t(c.w, 2, 0xABCDEF01u);
    EXPECT_EQ(t.Pitch(), c.pitch) << c.w;
    EXPECT_EQ(t.PitchBytes(), c.pitch * 4);
    EXPECT_TRUE(t.OwnsPixels());
    EXPECT_EQ(t.Row(1)[c.pitch - 1], 0xABCDEF01u) << "padding filled";
  }
  // The constructor reports a bad size by throwing an int, while Create turns it into a null
  // pointer.
  EXPECT_THROW(Texture(0, 5, 0), int);
  EXPECT_THROW(Texture(5, 0, 0), int);
  EXPECT_THROW(Texture(kMaxTextureSide + 1, 1, 0), int);
  EXPECT_EQ(Texture::Create(0, 1, 0), nullptr);
  uint32_t buf[2 * 6] = {};
  // A texture over a caller's buffer takes the pitch it is given, here 6 pixels, in place of the
  // rounding rule, and does not own the memory.
  Texture wrap(5, 2, buf, 6);
  EXPECT_FALSE(wrap.OwnsPixels());
  EXPECT_EQ(wrap.Row(1), buf + 6);
}

// Fills set exactly their pixels: a rectangle after clipping, a whole own
// buffer with its spare columns, and of a texture over another's pixels only
// its own, whatever lies beside or after it in the buffer.
TEST(Texture, FillsSetTheirPixelsAndNoOthers) {
  constexpr uint32_t kOld = 0xFF000000u, kNew = 0xFF12AB34u;
  // A zero side means up to the edge, so {4, 0, 1, 0} fills the last column over its full height
  // and {0, 2, 0, 1} the whole last row. {-2, -1, 4, 3} shrinks to 2 x 2 at the origin.
  struct Case { int x, y, w, h; } rects[] = {
      {0, 0, 0, 0}, {1, 1, 3, 2}, {-2, -1, 4, 3}, {3, 2, 10, 10}, {4, 0, 1, 0}, {0, 2, 0, 1}, {9, 0, 2, 2}};
  for (const Case& c : rects) {
    Texture t(5, 3, kOld);
    int32_t x = c.x, y = c.y, w = c.w, h = c.h;
    // The wanted area comes from ClipRect, so this test relies on that function's own table
    // further down.
    const bool inside = ClipRect(5, 3, x, y, w, h);
    EXPECT_EQ(t.FillRect(c.x, c.y, c.w, c.h, kNew), inside);
    for (uint32_t py = 0; py < 3; ++py)
      for (uint32_t px = 0; px < t.Pitch(); ++px) {
        const bool set = inside && int(px) >= x && int(px) < x + w && int(py) >= y && int(py) < y + h;
        EXPECT_EQ(t.Row(py)[px], set ? kNew : kOld) << c.x << "," << c.y << " " << c.w << "x" << c.h << " at " << px
                                                     << "," << py;
      }
  }
  Texture own(5, 3, kOld);
  own.Fill(kNew);
  for (uint32_t py = 0; py < 3; ++py)
    for (uint32_t px = 0; px < own.Pitch(); ++px) EXPECT_EQ(own.Row(py)[px], kNew) << px << "," << py;
  // A 3 x 2 view at the bottom right of a 6 x 4 buffer, rows 6 apart.
  std::vector<uint32_t> buf(6 * 4, kOld);
  // The view starts at element 15 and its second row at 21. Filling a full pitch of 6 there would
  // reach element 26, past the 24 in the buffer, so only the 3 visible columns may be written.
  Texture view(3, 2, buf.data() + 2 * 6 + 3, 6);
  view.Fill(kNew);
  for (int py = 0; py < 4; ++py)
    for (int px = 0; px < 6; ++px)
      EXPECT_EQ(buf[size_t(py * 6 + px)], px >= 3 && py >= 2 ? kNew : kOld) << px << "," << py;
}

TEST(ClipRect, Table) {
  // A side of 0 asks for everything up to the edge, but a side that clipping brings down to 0 is a
  // miss: x -10 with width 10 fails. The cases near the largest int32 would wrap if x + w were
  // added in 32 bits.
  struct Case { int32_t x, y, w, h; bool ok; int32_t ox, oy, ow, oh; } cases[] = {
      {-10, 0, 20, 5, true, 0, 0, 10, 5},
      {-10, 0, 10, 5, false, 0, 0, 0, 0},
      {0, -3, 5, 4, true, 0, 0, 5, 1},
      {90, 90, 0, 0, true, 90, 90, 10, 10},      // zero side: to the edge
      {100, 0, 5, 5, false, 0, 0, 0, 0},
      {0, 100, 5, 5, false, 0, 0, 0, 0},
      {95, 98, 10, 10, true, 95, 98, 5, 2},
      {10, 10, -5, 5, false, 0, 0, 0, 0},
      {std::numeric_limits<int32_t>::max() - 1, 0, 10, 10, false, 0, 0, 0, 0},
      {50, 50, std::numeric_limits<int32_t>::max(), 1, true, 50, 50, 50, 1},
  };
  for (const Case& c : cases) {
    int32_t x = c.x, y = c.y, w = c.w, h = c.h;
    ASSERT_EQ(ClipRect(100, 100, x, y, w, h), c.ok) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    // The rectangle's values after a failed clip are left open.
    if (c.ok) {
      EXPECT_EQ(x, c.ox); EXPECT_EQ(y, c.oy); EXPECT_EQ(w, c.ow); EXPECT_EQ(h, c.oh);
    }
  }
}

// One source pixel over one destination pixel, by each operation.
enum Op { kBlit, kBlend, kAdd, kSub, kGrey, kTint, kTintAdd, kTintSub, kTintGrey };

uint32_t Apply(Op op, uint32_t src, uint32_t dst, uint32_t arg) {
  Texture s(1, 1, src), d(1, 1, dst);
  // The argument is a draw alpha for the plain modes, which see only its low byte, and a full ARGB
  // colour for the tints. Blit ignores it.
  uint8_t D = uint8_t(arg);
  switch (op) {
    case kBlit: d.Blit(0, 0, &s, 0, 0, 1, 1); break;
    case kBlend: d.BlendBlit(0, 0, &s, 0, 0, 1, 1, D); break;
    case kAdd: d.AddBlit(0, 0, &s, 0, 0, 1, 1, D); break;
    case kSub: d.SubtractBlit(0, 0, &s, 0, 0, 1, 1, D); break;
    case kGrey: d.GreyBlit(0, 0, &s, 0, 0, 1, 1, D); break;
    case kTint: d.TintBlit(0, 0, &s, 0, 0, 1, 1, arg); break;
    case kTintAdd: d.TintAddBlit(0, 0, &s, 0, 0, 1, 1, arg); break;
    case kTintSub: d.TintSubtractBlit(0, 0, &s, 0, 0, 1, 1, arg); break;
    case kTintGrey: d.TintGreyBlit(0, 0, &s, 0, 0, 1, 1, arg); break;
  }
  return d.At(0, 0);
}

TEST(PixelRules, EveryModeAndTintOnATableOfPixels) {
  // The wanted values follow from dividing by 256 and dropping the fraction: 255 * 128 / 256 gives
  // 0x7F for the source, and 255 * 127 / 256 gives 0x7E for what shows through. Full alpha would
  // therefore lose one step, so the blending modes copy the pixel at 255 instead. Add has no such
  // copy: 0x40 at full alpha adds 0x3F, and 0x10 becomes 0x4F. Source alpha and draw alpha combine
  // first; 0xFE with 1 comes to 0, and the pixel is skipped.
  struct Case { const char* what; Op op; uint32_t src, dst, arg, want; } cases[] = {
      {"source alpha 128", kBlit, 0x80FF0000u, 0xFF0000FFu, 0, 0xFF7F007Eu},
      {"source alpha 255 copies all four bytes", kBlit, 0xFF123456u, 0x00ABCDEFu, 0, 0xFF123456u},
      {"mode 0, D 128, white over black", kBlend, 0xFFFFFFFFu, 0xFF000000u, 128, 0xFF7F7F7Fu},
      {"mode 0 keeps the destination alpha", kBlend, 0xFFFFFFFFu, 0x40000000u, 128, 0x407F7F7Fu},
      {"mode 0, D 255 is the source-alpha rule", kBlend, 0x80FF0000u, 0xFF0000FFu, 255, 0xFF7F007Eu},
      {"mode 1 saturates", kAdd, 0xFFC8C8C8u, 0xFF646464u, 255, 0xFFFFFFFFu},
      {"mode 1 scales by the effective alpha", kAdd, 0x80FFFFFFu, 0x20000000u, 255, 0x207F7F7Fu},
      {"mode 1 never copies the pixel", kAdd, 0xFF000000u, 0x00102030u, 255, 0x00102030u},
      {"mode 2 saturates at 0", kSub, 0xFFC8C8C8u, 0xFF646464u, 255, 0xFF000000u},
      {"mode 2 partial", kSub, 0xFF202020u, 0x80646464u, 128, 0x80545454u},
      {"mode 3 greys before copying", kGrey, 0xFF1E3C5Au, 0xFF000000u, 255, 0xFF3B3B3Bu},
      {"mode 3 then blends", kGrey, 0xFF1E3C5Au, 0xFF000000u, 128, 0xFF1D1D1Du},
      {"tint, full coverage copies the tinted pixel", kTint, 0xFF000000u, 0xFF0000FFu, 0xFF00FF00u, 0xFF00FF00u},
      {"tint, source colour is ignored", kTint, 0xFF123456u, 0xFF0000FFu, 0xFF00FF00u, 0xFF00FF00u},
      {"tint at half alpha", kTint, 0xFF000000u, 0xFF0000FFu, 0x80FF0000u, 0xFF7F007Eu},
      {"tint at half coverage", kTint, 0x80000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFF7F7F7Fu},
      {"tinted add", kTintAdd, 0xFF000000u, 0xFF101010u, 0xFF404040u, 0xFF4F4F4Fu},
      {"tinted subtract keeps the destination alpha", kTintSub, 0xFF000000u, 0x7F101010u, 0xFF404040u, 0x7F000000u},
      {"tinted grey blends as mode 0, colour not greyed", kTintGrey, 0xFF000000u, 0xFF000000u, 0xFFFF0000u, 0xFFFF0000u},
      {"tint of alpha 0 draws nothing", kTint, 0xFF000000u, 0xFF0000FFu, 0x00FFFFFFu, 0xFF0000FFu},
      {"tinted add of alpha 0 draws nothing", kTintAdd, 0xFF000000u, 0xFF0000FFu, 0x00FFFFFFu, 0xFF0000FFu},
      {"draw alpha 0 draws nothing", kBlend, 0xFFFFFFFFu, 0xFF000000u, 0, 0xFF000000u},
      {"effective alpha 0 is skipped, not darkened", kBlend, 0xFEFFFFFFu, 0xFF808080u, 1, 0xFF808080u},
  };
  for (const Case& c : cases) EXPECT_EQ(Apply(c.op, c.src, c.dst, c.arg), c.want) << c.what;
}

TEST(PixelRules, TransparentSourceNeverChangesTheDestination) {
  // The source is white under its zero alpha, so any colour that leaked through would show. For
  // the plain modes 0x80123456 acts as a draw alpha of 0x56.
  const Op ops[] = {kBlit, kBlend, kAdd, kSub, kGrey, kTint, kTintAdd, kTintSub, kTintGrey};
  for (Op op : ops)
    for (uint32_t arg : {1u, 128u, 255u, 0xFFFFFFFFu, 0x80123456u})
      EXPECT_EQ(Apply(op, 0x00FFFFFFu, 0x80402010u, arg), 0x80402010u) << "op " << op << " arg " << arg;
}

TEST(PixelRules, BlendPixelFollowsTheSourceAlpha) {
  uint32_t p = 0xFF0000FFu;
  BlendPixel(&p, 0x00FFFFFFu);
  EXPECT_EQ(p, 0xFF0000FFu);
  // Each call works on the result of the one before. The first must leave the pixel as it was, or
  // this half-blend would come out differently.
  BlendPixel(&p, 0x80FF0000u);
  EXPECT_EQ(p, 0xFF7F007Eu);
  BlendPixel(&p, 0xFF010203u);
  EXPECT_EQ(p, 0xFF010203u);
}

// Every pixel (px, py) of an 8 x 8 destination either shows the source pixel
// the blit put there or the background: the pair of rectangles never slips.
TEST(BlitClipping, SourceMovesWithTheDestinationAtEveryEdge) {
  // In "both at once" the destination loses 2 columns and the source 1. The larger cut wins, they
  // do not add up: destination columns 0 to 2 show source columns 1 to 3.
  struct Case { const char* what; int32_t dx, dy, sx, sy, w, h; bool drawn; } cases[] = {
      {"inside", 2, 2, 0, 0, 4, 4, true},
      {"left", -2, 1, 0, 0, 4, 4, true},
      {"top", 1, -3, 0, 0, 4, 4, true},
      {"right", 6, 1, 0, 0, 4, 4, true},
      {"bottom", 1, 6, 0, 0, 4, 4, true},
      {"all four", -1, -1, 0, 0, 12, 12, true},
      {"source left and top", 3, 3, -1, -2, 4, 4, true},
      {"source right and bottom", 0, 0, 2, 3, 4, 4, true},
      {"both at once", -2, 0, -1, 0, 6, 4, true},
      {"wholly left", -4, 0, 0, 0, 4, 4, false},
      {"wholly below", 0, 8, 0, 0, 4, 4, false},
      {"source outside", 0, 0, 4, 0, 4, 4, false},
      {"negative size", 0, 0, 0, 0, -3, 4, false},
  };
  // The comparison below needs opaque source pixels, as Blit would mix others with the background.
  auto src = Numbered(4, 4);
  const uint32_t bg = 0xFF777777u;
  for (const Case& c : cases) {
    Texture dst(8, 8, bg);
    EXPECT_EQ(dst.Blit(c.dx, c.dy, src.get(), c.sx, c.sy, c.w, c.h), c.drawn) << c.what;
    for (int py = 0; py < 8; ++py)
      for (int px = 0; px < 8; ++px) {
        int ux = px - c.dx, uy = py - c.dy;        // offset inside the requested rectangle
        int qx = c.sx + ux, qy = c.sy + uy;        // the source pixel that belongs there
        bool covered = ux >= 0 && uy >= 0 && ux < c.w && uy < c.h && qx >= 0 && qy >= 0 && qx < 4 && qy < 4;
        uint32_t want = covered ? src->At(uint32_t(qx), uint32_t(qy)) : bg;
        ASSERT_EQ(dst.At(uint32_t(px), uint32_t(py)), want) << c.what << " at " << px << "," << py;
      }
    // Width 8 has a pitch of 12, so column 8 is the first spare one, where a blit over the right
    // edge would land.
    EXPECT_EQ(dst.Row(0)[8], bg) << c.what << ": padding untouched";
  }
}

TEST(BlitClipping, ZeroSizeReachesTheSourceEdge) {
  auto src = Numbered(4, 3);
  Texture dst(8, 8, 0);
  // From (1, 1) in a 4 x 3 source, size 0 leaves 3 x 2 pixels. The checks take the last pixel
  // drawn and the first ones beyond it to the right and below.
  EXPECT_TRUE(dst.Blit(0, 0, src.get(), 1, 1, 0, 0));
  EXPECT_EQ(dst.At(2, 1), src->At(3, 2));
  EXPECT_EQ(dst.At(3, 0), 0u);
  EXPECT_EQ(dst.At(0, 2), 0u);
}

TEST(TiledBlit, CutsTilesAtTheAreaAndTheClip) {
  auto tile = Numbered(10, 10);
  const uint32_t bg = 0xFF000000u;
  struct Case { const char* what; int32_t x, y, aw, ah; bool clip; plat::RECT c; } cases[] = {
      {"25 x 10 area: three tiles, the last 5 wide", 2, 3, 25, 10, false, {}},
      {"8 x 8 area: the tile's top-left once", 4, 4, 8, 8, false, {}},
      {"two rows and a clip", 0, 0, 30, 25, true, {5, 7, 23, 21}},
      {"area off the left and top edge", -13, -4, 40, 20, false, {}},
  };
  for (const Case& c : cases) {
    Texture dst(40, 30, bg);
    // The result is false even though tiles are drawn, so it cannot be read as a sign of success.
    EXPECT_FALSE(TiledBlit(&dst, c.x, c.y, c.aw, c.ah, tile.get(), 0, 0, 10, 10, 255, c.clip ? &c.c : nullptr));
    for (int py = 0; py < 30; ++py)
      for (int px = 0; px < 40; ++px) {
        bool in = px >= c.x && py >= c.y && px < c.x + c.aw && py < c.y + c.ah;
        if (c.clip) in = in && px >= c.c.left && px < c.c.right && py >= c.c.top && py < c.c.bottom;
        // The pattern is anchored at the area's corner, not at the clip or the image edge. With x
        // at -13, image column 0 shows tile column 13 % 10 = 3.
        uint32_t want = in ? tile->At(uint32_t((px - c.x) % 10), uint32_t((py - c.y) % 10)) : bg;
        ASSERT_EQ(dst.At(uint32_t(px), uint32_t(py)), want) << c.what << " at " << px << "," << py;
      }
  }
}

TEST(TiledBlit, UsesTheSourceRectangleAndTheAlpha) {
  auto src = Numbered(6, 6);
  Texture dst(9, 3, 0xFF000000u);
  // A 2 x 2 tile from (3, 1); a tile reaching past the source's edge is cut there.
  TiledBlit(&dst, 0, 0, 5, 3, src.get(), 3, 1, 2, 2, 255, nullptr);
  EXPECT_EQ(dst.At(0, 0), src->At(3, 1));
  EXPECT_EQ(dst.At(3, 1), src->At(4, 2));
  EXPECT_EQ(dst.At(4, 2), src->At(3, 1));
  EXPECT_EQ(dst.At(5, 0), 0xFF000000u);
  // The source is 6 wide, so a 2-wide tile from column 5 has only one real column. The tile step
  // stays 2, which leaves a gap at column 7.
  TiledBlit(&dst, 6, 0, 3, 3, src.get(), 5, 0, 2, 2, 255, nullptr);
  EXPECT_EQ(dst.At(6, 0), src->At(5, 0));
  EXPECT_EQ(dst.At(7, 0), 0xFF000000u) << "the column past the source edge is left out";
  EXPECT_EQ(dst.At(8, 0), src->At(5, 0)) << "the next tile starts a full tile width on";
  // Alpha below 255 is the mode-0 rule with that draw alpha.
  Texture white(2, 2, 0xFFFFFFFFu), d2(4, 1, 0xFF000000u);
  TiledBlit(&d2, 0, 0, 4, 1, &white, 0, 0, 2, 2, 128, nullptr);
  for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(d2.At(x, 0), 0xFF7F7F7Fu);
  // The pixels still hold the grey of the call before, so a draw alpha of 0 taken as opaque would
  // turn them white.
  TiledBlit(&d2, 0, 0, 4, 1, &white, 0, 0, 2, 2, 0, nullptr);
  EXPECT_EQ(d2.At(0, 0), 0xFF7F7F7Fu) << "alpha 0 draws nothing";
}

TEST(TiledBlit, AreaTooWideToRepeatAtOnceIsDrawnRowByRow) {
  // 300 tile rows across 16384 columns are more than one repetition strip holds.
  auto tile = Numbered(2, 300);
  Texture dst(kMaxTextureSide, 3, 0xFF000000u);
  // The area is only 2 rows high, so just the first 2 of the tile's 300 rows are drawn.
  TiledBlit(&dst, 0, 0, int32_t(kMaxTextureSide), 2, tile.get(), 0, 0, 2, 300, 255, nullptr);
  // The step is odd, so the samples fall on both columns of the 2-wide tile in turn.
  for (uint32_t x = 0; x < kMaxTextureSide; x += 997)
    for (uint32_t y = 0; y < 2; ++y) ASSERT_EQ(dst.At(x, y), tile->At(x % 2, y)) << x << "," << y;
  EXPECT_EQ(dst.At(kMaxTextureSide - 1, 1), tile->At(1, 1));
  EXPECT_EQ(dst.At(5, 2), 0xFF000000u);
}

// Lists the pixels that differ from opaque black, row by row, so it suits only images that start
// out in that colour.
std::vector<std::pair<int, int>> Marked(const Texture& t) {
  std::vector<std::pair<int, int>> out;
  for (uint32_t y = 0; y < t.Height(); ++y)
    for (uint32_t x = 0; x < t.Width(); ++x)
      if (t.At(x, y) != 0xFF000000u) out.emplace_back(int(x), int(y));
  return out;
}

TEST(DrawLine, BresenhamPixelsInEveryDirection) {
  using P = std::vector<std::pair<int, int>>;
  // The first two cases join the same ends but differ in between. At an exact half the line takes
  // its sideways step at once, seen from its own start: from (0, 0) it goes to (1, 1), while from
  // (4, 2) it goes to (3, 1) and later (1, 0). Swapping the ends to simplify the drawing would
  // break this.
  struct Case { int x1, y1, x2, y2; P want; } cases[] = {
      {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {4, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      {2, 2, 2, 2, {{2, 2}}},
      {0, 4, 3, 4, {{0, 4}, {1, 4}, {2, 4}, {3, 4}}},
      {-3, 1, 1, 1, {{0, 1}, {1, 1}}},                     // off the image: skipped pixel by pixel
  };
  for (const Case& c : cases) {
    Texture t(6, 6, 0xFF000000u);
    EXPECT_TRUE(t.DrawLine(c.x1, c.y1, c.x2, c.y2, 0xFFFFFFFFu));
    P got = Marked(t);
    // Sorted by y and then x, because the table lists the pixels along the line.
    std::sort(got.begin(), got.end(), [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    P want = c.want;
    std::sort(want.begin(), want.end(), [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    EXPECT_EQ(got, want) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
}

TEST(DrawLine, ClipKeepsThePixelsInsideAndHugeLinesFinish) {
  // A clip may hide pixels but must not bend the line, as would happen if its ends were moved to
  // the clip edge and the slope rounded afresh. The lines run shallow, backwards, steeply upwards
  // and from outside to outside.
  const int lines[][4] = {{0, 0, 39, 13}, {39, 0, 0, 29}, {5, 29, 8, 0}, {-50, -20, 60, 45}};
  plat::RECT clip{7, 5, 30, 22};
  for (const auto& l : lines) {
    Texture full(40, 30, 0xFF000000u), cut(40, 30, 0xFF000000u);
    // The colour is half transparent, so a pixel drawn twice in one of the two images would
    // differ.
    full.DrawLine(l[0], l[1], l[2], l[3], 0x80FFFFFFu);
    cut.DrawLine(l[0], l[1], l[2], l[3], 0x80FFFFFFu, &clip);
    for (uint32_t y = 0; y < 30; ++y)
      for (uint32_t x = 0; x < 40; ++x) {
        bool in = int(x) >= clip.left && int(x) < clip.right && int(y) >= clip.top && int(y) < clip.bottom;
        ASSERT_EQ(cut.At(x, y), in ? full.At(x, y) : 0xFF000000u) << x << "," << y;
      }
  }
  // Coordinates at the ends of the i32 range: the same pixels, without walking 2^32 steps.
  Texture t(16, 16, 0xFF000000u), ref(16, 16, 0xFF000000u);
  // hi - lo is 2^32 - 2, which does not fit in 32 bits, so the differences have to be taken in 64.
  const int32_t lo = std::numeric_limits<int32_t>::min() + 1, hi = std::numeric_limits<int32_t>::max();
  t.DrawLine(lo, 5, hi, 5, 0xFFFFFFFFu);
  ref.DrawLine(0, 5, 15, 5, 0xFFFFFFFFu);
  for (uint32_t x = 0; x < 16; ++x) EXPECT_EQ(t.At(x, 5), ref.At(x, 5));
  // Exactly 16 marked pixels means nothing strayed onto another row.
  EXPECT_EQ(Marked(t).size(), 16u);
  Texture s(16, 16, 0xFF000000u);
  s.DrawLine(lo, lo, hi, hi, 0xFFFFFFFFu);  // the diagonal through the image
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(s.At(i, i), 0xFFFFFFFFu) << i;
  EXPECT_EQ(Marked(s).size(), 16u);
}

TEST(DrawLine, SkippingAheadGivesTheWalkedPixels) {
  // A long shallow line whose start lies far left of the image: the pixels
  // inside must be those of the same line walked from its start.
  const int32_t x1 = -100000, y1 = -333, x2 = 40, y2 = 20;
  Texture big(40, 30, 0xFF000000u);
  big.DrawLine(x1, y1, x2, y2, 0xFFFFFFFFu);
  // Reference: walk the same line by hand with the stated rule.
  Texture ref(40, 30, 0xFF000000u);
  // d is twice the distance past the midpoint, scaled by the length. Here ax is 200080 and ay is
  // 706, so d starts at -99334 and first reaches 0 after 141 columns; y moves down on the next
  // pixel.
  int64_t ax = 2 * int64_t(x2 - x1), ay = 2 * int64_t(y2 - y1), d = ay - ax / 2, x = x1, y = y1;
  for (;;) {
    if (x >= 0 && x < 40 && y >= 0 && y < 30) ref.Row(uint32_t(y))[x] = 0xFFFFFFFFu;
    // Leaves only after plotting, so the end point belongs to the line.
    if (x == x2) break;
    if (d >= 0) { ++y; d -= ax; }
    ++x; d += ay;
  }
  for (uint32_t yy = 0; yy < 30; ++yy)
    for (uint32_t xx = 0; xx < 40; ++xx) ASSERT_EQ(big.At(xx, yy), ref.At(xx, yy)) << xx << "," << yy;
  // Two blank images would also be equal, so the line must be seen to cross the image.
  EXPECT_FALSE(Marked(big).empty());
}

TEST(DrawRect, TranslucentCornersAreBlendedTwiceAndTheOutlineFollowsTheCut) {
  Texture t(8, 8, 0xFF000000u);
  EXPECT_TRUE(t.DrawRect(1, 1, 5, 4, 0x80FFFFFFu));
  // The second pass mixes white into the first result: (255 * 128 + 127 * 127) / 256 is 190, or
  // 0xBE. The rectangle spans columns 1 to 5 and rows 1 to 4, so its far corners lie at x + w - 1
  // and y + h - 1.
  const uint32_t once = 0xFF7F7F7Fu, twice = 0xFFBEBEBEu;
  for (auto [x, y] : {std::pair{1, 1}, {5, 1}, {5, 4}, {1, 4}}) EXPECT_EQ(t.At(x, y), twice) << x << "," << y;
  EXPECT_EQ(t.At(3, 1), once);
  EXPECT_EQ(t.At(1, 2), once);
  EXPECT_EQ(t.At(3, 2), 0xFF000000u) << "inside untouched";
  // Cut by the image's right edge: the outline runs along the cut.
  Texture c(8, 8, 0xFF000000u);
  // Clipping comes before the outline is drawn: columns 4 to 13 shrink to 4 to 7, and column 7
  // becomes the right side.
  EXPECT_TRUE(c.DrawRect(4, 2, 10, 3, 0xFFFFFFFFu));
  EXPECT_EQ(c.At(7, 3), 0xFFFFFFFFu);
  EXPECT_FALSE(c.DrawRect(8, 0, 3, 3, 0xFFFFFFFFu));
}

TEST(LoadPixels, FlipsBottomUp24BitRowsWithPaddedStrideAndLeavesTheSourceAlone) {
  // 3 x 2 pixels of 24 bits: rows of 9 bytes padded to 12.
  std::vector<uint8_t> src = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE,
                              10, 11, 12, 13, 14, 15, 16, 17, 18, 0xEE, 0xEE, 0xEE};
  const std::vector<uint8_t> copy = src;
  Texture t(3, 2, 0);
  // The flip puts the second source row on top. Its bytes 10, 11, 12 are blue, green and red,
  // giving 0x0C0B0A, and alpha is set to 255 because 24-bit data has none.
  ASSERT_TRUE(t.LoadPixels(src.data(), src.size(), 12, 3, 2, 24, true));
  EXPECT_EQ(t.At(0, 0), 0xFF0C0B0Au);
  EXPECT_EQ(t.At(2, 0), 0xFF121110u);
  EXPECT_EQ(t.At(0, 1), 0xFF030201u);
  // The flip must happen while copying, not by reordering the caller's buffer.
  EXPECT_EQ(src, copy);
  // 32 bits keep their alpha; top-down without flip.
  const uint32_t px[4] = {0x11223344u, 0x55667788u, 0x99AABBCCu, 0x00DDEEFFu};
  Texture u(2, 2, 0);
  ASSERT_TRUE(u.LoadPixels(px, sizeof px, 8, 2, 2, 32, false));
  EXPECT_EQ(u.At(1, 0), 0x55667788u);
  EXPECT_EQ(u.At(1, 1), 0x00DDEEFFu);
}

TEST(LoadPixels, RefusesBadArgumentsAndShortSources) {
  uint8_t buf[64] = {};
  Texture t(4, 4, 0);
  // Each row is meant to fail for one reason. Five rows of 3 pixels at 24 bits need only 4 * 12 +
  // 9 = 57 bytes, so the buffer is long enough and the height alone is refused; a negative height
  // counts by its size.
  struct Case { const char* what; const void* src; size_t size; uint32_t pitch; int32_t w, h; uint32_t bpp; } cases[] = {
      {"no source", nullptr, 64, 16, 4, 4, 32},
      {"16 bits", buf, 64, 16, 4, 4, 16},
      {"wider than the texture", buf, 64, 20, 5, 3, 32},
      {"taller than the texture", buf, 64, 12, 3, 5, 24},
      {"negative height too tall", buf, 64, 12, 3, -5, 24},
      {"zero width", buf, 64, 16, 0, 4, 32},
      {"pitch shorter than a row", buf, 64, 8, 4, 4, 32},
      {"one byte short", buf, 63, 16, 4, 4, 32},
  };
  for (const Case& c : cases) EXPECT_FALSE(t.LoadPixels(c.src, c.size, c.pitch, c.w, c.h, c.bpp, false)) << c.what;
  // Three full pitches of 16 and a last row of 3 * 4 bytes make exactly 60, so the padding after
  // the last row need not exist.
  EXPECT_TRUE(t.LoadPixels(buf, 60, 16, 3, 4, 32, false)) << "the last row needs only its pixels";
}

}  // namespace
