// Shared by the tests of the standard controls: box glyphs of fixed widths, and
// animations whose frames are solid-coloured cells of one texture.
#pragma once

#include "platform/glyphs.h"
#include "tests/ui/ui_fixture.h"

#include <memory>
#include <string>
#include <vector>

// Every character is a solid box filling its cell: 6 x 12 for single bytes,
// 12 x 12 for double-byte characters, so a text covers exactly its extent.
// With `outlines` set, characters cached from then on are only the cell's
// one-pixel border, so what lies behind a text shows inside each character.
class BoxGlyphs : public plat::GlyphSource {
 public:
  static inline bool outlines = false;
  plat::GlyphMetrics Metrics() const override { return {12, 10, 6, 12}; }
  bool Render(uint32_t code, plat::GlyphBitmap* out) override {
    out->width = code > 0xFF ? 12 : 6;
    out->height = 12;
    out->originX = 0;
    out->originY = 10;
    out->cellIncX = out->width;
    out->coverage.assign(size_t(out->width) * 12, 1);
    if (outlines)
      for (int y = 1; y < 11; ++y)
        for (int x = 1; x < out->width - 1; ++x) out->coverage[size_t(y * out->width + x)] = 0;
    return true;
  }
};

class ControlsTest : public UiTest {
 protected:
  void SetUp() override {
    plat::SetGlyphSourceFactory(
        [](const plat::GlyphFontSpec&) -> std::unique_ptr<plat::GlyphSource> { return std::make_unique<BoxGlyphs>(); });
    UiTest::SetUp();
  }
  void TearDown() override {
    UiTest::TearDown();
    BoxGlyphs::outlines = false;
    plat::SetGlyphSourceFactory(nullptr);
  }

  struct Cell {
    int w, h;
    uint32_t colour;
  };
  // A texture "PUBLIC.<name>_tex" with the cells side by side, and an animation
  // "PUBLIC.<name>" with one frame per cell, in order.
  void AddSolidFrames(const std::string& name, const std::vector<Cell>& cells) {
    int width = 0, height = 1;
    for (const Cell& c : cells) {
      width += c.w;
      height = std::max(height, c.h);
    }
    HTEXTURE t = CreateTexture(uint32_t(width), uint32_t(height), 0);
    ASSERT_NE(t, 0u);
    std::vector<AnimFrame> frames;
    std::string tex = "PUBLIC." + name + "_tex";
    int x = 0;
    for (const Cell& c : cells) {
      GetTexture(t)->FillRect(x, 0, c.w, c.h, c.colour);
      frames.push_back(MakeAnimFrame(tex.c_str(), x, 0, c.w, c.h));
      x += c.w;
    }
    auto* e = new ResourceEntry((name + "_tex").c_str());
    e->texture = t;
    ASSERT_TRUE(manager->AddResource(RES_TEXTURE, tex.c_str(), e, true));
    AddAnimation(("PUBLIC." + name).c_str(), frames);
  }
  // The back buffer's pixel at (x, y) after a full redraw.
  uint32_t PixelAt(int x, int y) { return Draw()->At(uint32_t(x), uint32_t(y)); }
};
