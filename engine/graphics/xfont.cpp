// XFont: glyphs from the platform's glyph source, cached as small textures
// (colour 0, coverage in alpha) the first time each code is drawn, and
// blitted tinted from the cache. Text is GBK: a lead byte takes the next byte
// as its trail, except right before the terminator, where it stands alone.
#include "engine/graphics/xfont.h"

#include "engine/graphics/blend.h"

#include "platform/gbk.h"
#include "platform/glyphs.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// Walks a GBK text the way drawing and measuring both read it: CR and LF
// break the line, other control bytes are skipped, every other character
// (one or two bytes) is handed over by its code.
template <class OnChar, class OnBreak>
void WalkText(const char* text, OnChar onChar, OnBreak onBreak) {
  for (const char* p = text; *p;) {
    const uint8_t b = uint8_t(*p);
    if (b == 13 || b == 10) {
      onBreak();
      ++p;
      continue;
    }
    if (b < 32) {
      ++p;
      continue;
    }
    size_t n = 0;
    const uint32_t code = plat::gbk::CodeAt(p, &n);
    p += n;
    onChar(code);
  }
}

constexpr uint32_t kGlyphSlots = 65535;   // single bytes and lead * 256 + trail

// Whether a character GBK does not hold takes a wide cell (the East Asian
// wide and full-width characters), as GBK's double-byte ones do.
bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xD7B0 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE10 && c <= 0xFE19) || (c >= 0xFE30 && c <= 0xFE6F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
         (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

// A horizontal run of fully covered pixels of a glyph: row y, columns [x0, x1).
struct Run {
  int32_t y, x0, x1;
};

struct Glyph {
  std::unique_ptr<Texture> texture;
  // Set when every coverage is 0 or 255 (one-bit glyphs): the covered pixels
  // as runs, top row first. An opaque tint draws such a glyph as fills.
  bool runsOnly = false;
  std::vector<Run> runs;
  int32_t width = 0, height = 0;          // black box
  int32_t originX = 0;
  int32_t top = 0;                        // ascent minus the box's origin y: offset below the text top
  int32_t cellIncX = 0, cellIncY = 0;
  bool missing = false;                   // nothing rendered: the font has no glyph for it
};

// The cache by character code, in pages of 256 made when a code of the page is
// first cached: a font that draws a few hundred characters keeps a few pages,
// not a slot for every code.
class GlyphTable {
 public:
  Glyph* Get(uint32_t code) const {
    if (code >= kGlyphSlots) return nullptr;
    const Page* page = pages_[code >> 8].get();
    return page ? (*page)[code & 0xFF].get() : nullptr;
  }
  void Set(uint32_t code, std::unique_ptr<Glyph> g) {
    if (code >= kGlyphSlots) return;
    std::unique_ptr<Page>& page = pages_[code >> 8];
    if (!page) page = std::make_unique<Page>();
    (*page)[code & 0xFF] = std::move(g);
  }
  void Clear() {
    for (auto& page : pages_) page.reset();
  }

 private:
  using Page = std::array<std::unique_ptr<Glyph>, 256>;
  std::array<std::unique_ptr<Page>, (kGlyphSlots >> 8) + 1> pages_;
};

// The tinted kernel of a draw mode. Glyph boxes are clipped to the target
// here, so each glyph goes straight to the kernel.
using BlitFn = blend::RectFn blend::Kernels::*;

}  // namespace

struct XFont::Impl {
  std::mutex lock;                        // guards filling the cache
  GlyphTable glyphs;
  std::unique_ptr<plat::GlyphSource> source;
  plat::GlyphMetrics metrics;
  LogFont logFont;
  uint32_t format = 1;                    // 1 one-bit glyphs, 6 antialiased
  uint32_t colour = 0xFF000000u;
  int32_t charSpacing = 0;
  int32_t lineSpacing = 0;

  Impl() {
    static const char kDefaultFace[] = "宋体";
    std::memcpy(logFont.faceName, kDefaultFace, sizeof kDefaultFace);
  }

  int32_t advance(uint32_t code) const {
    return charSpacing + (code > 128 ? metrics.maxCharWidth : metrics.aveCharWidth);
  }
  // A character that no face has takes no room.
  int32_t unicodeAdvance(char32_t c, const Glyph* g) const {
    if (!g || g->missing) return 0;
    return charSpacing + (IsWide(c) ? metrics.maxCharWidth : metrics.aveCharWidth);
  }

  void cacheGlyph(uint32_t code);
  const Glyph* unicodeGlyph(char32_t c);
  // The glyph of a rendered bitmap, or a blank cell when nothing was rendered; null when out of memory.
  std::unique_ptr<Glyph> makeGlyph(bool rendered, const plat::GlyphBitmap& bm) const;
  void draw(Texture* target, int32_t x, int32_t y, const char* text, const plat::RECT* clip, BlitFn blit);
  void drawUnicode(Texture* target, int32_t x, int32_t y, const char32_t* text, const plat::RECT* clip, BlitFn blit);
  // walk(onGlyph(glyph, advance), onBreak) hands over the text's glyphs.
  template <class Walk>
  void drawGlyphs(Texture* target, int32_t x, int32_t y, const plat::RECT* clip, BlitFn blit, Walk walk);

  std::unordered_map<char32_t, std::unique_ptr<Glyph>> unicode;   // characters GBK does not hold
};

void XFont::Impl::cacheGlyph(uint32_t code) {
  if (code >= kGlyphSlots || !source) return;
  std::lock_guard<std::mutex> hold(lock);
  if (glyphs.Get(code)) return;
  plat::GlyphBitmap bm;
  const bool rendered = source->Render(code, &bm);
  if (std::unique_ptr<Glyph> g = makeGlyph(rendered, bm)) glyphs.Set(code, std::move(g));  // else tried again next time
}

const Glyph* XFont::Impl::unicodeGlyph(char32_t c) {
  if (!source) return nullptr;
  std::lock_guard<std::mutex> hold(lock);
  auto it = unicode.find(c);
  if (it != unicode.end()) return it->second.get();
  if (unicode.size() >= 4096) unicode.clear();   // a page of rare characters keeps no more than this
  plat::GlyphBitmap bm;
  const bool rendered = source->RenderUnicode(c, &bm);
  std::unique_ptr<Glyph> g = makeGlyph(rendered, bm);
  return g ? unicode.emplace(c, std::move(g)).first->second.get() : nullptr;
}

std::unique_ptr<Glyph> XFont::Impl::makeGlyph(bool rendered, const plat::GlyphBitmap& bm) const {
  auto g = std::make_unique<Glyph>();
  if (rendered && bm.width > 0 && bm.height > 0 && bm.coverage.size() == size_t(bm.width) * size_t(bm.height)) {
    g->texture.reset(Texture::Create(uint32_t(bm.width), uint32_t(bm.height), 0));
    if (g->texture) {
      const bool grey = format == 6;
      bool runsOnly = true;
      for (int32_t y = 0; y < bm.height; ++y) {
        uint32_t* row = g->texture->Row(uint32_t(y));
        const uint8_t* cov = bm.coverage.data() + size_t(y) * size_t(bm.width);
        for (int32_t x = 0; x < bm.width; ++x) {
          uint32_t a = grey ? std::min<uint32_t>(255, 4u * cov[x]) : (cov[x] ? 255u : 0u);
          row[x] = a << 24;
          runsOnly = runsOnly && (a == 0 || a == 255);
        }
      }
      if (runsOnly) {
        for (int32_t y = 0; y < bm.height; ++y) {
          const uint32_t* row = g->texture->Row(uint32_t(y));
          for (int32_t x = 0; x < bm.width;) {
            if (row[x] == 0) { ++x; continue; }
            int32_t end = x;
            while (end < bm.width && row[end] != 0) ++end;
            g->runs.push_back(Run{y, x, end});
            x = end;
          }
        }
        g->runsOnly = true;
      }
      g->width = bm.width;
      g->height = bm.height;
      g->originX = bm.originX;
      g->top = metrics.ascent - bm.originY;
      g->cellIncX = bm.cellIncX;
      g->cellIncY = bm.cellIncY;
      return g;
    }
  }
  // A character without a visible glyph (a space) or one that failed: a blank cell.
  g = std::make_unique<Glyph>();
  g->width = metrics.aveCharWidth;
  g->height = metrics.height;
  g->texture.reset(Texture::Create(uint32_t(std::max(1, g->width)), uint32_t(std::max(1, g->height)), 0));
  g->runsOnly = true;                     // nothing covered: no runs
  g->missing = !rendered;
  return g->texture ? std::move(g) : nullptr;
}

void XFont::Impl::draw(Texture* target, int32_t x, int32_t y, const char* text, const plat::RECT* clip,
                       BlitFn blit) {
  if (!text) return;
  drawGlyphs(target, x, y, clip, blit, [&](auto onGlyph, auto onBreak) {
    WalkText(text, [&](uint32_t code) {
      const Glyph* g = glyphs.Get(code);
      if (!g && code < kGlyphSlots) {
        cacheGlyph(code);
        g = glyphs.Get(code);
      }
      onGlyph(g, advance(code));
    }, onBreak);
  });
}

void XFont::Impl::drawUnicode(Texture* target, int32_t x, int32_t y, const char32_t* text, const plat::RECT* clip,
                              BlitFn blit) {
  if (!text) return;
  drawGlyphs(target, x, y, clip, blit, [&](auto onGlyph, auto onBreak) {
    for (const char32_t* p = text; *p; ++p) {
      if (*p == 13 || *p == 10) {
        onBreak();
      } else if (*p >= 32) {
        const Glyph* g = unicodeGlyph(*p);
        onGlyph(g, unicodeAdvance(*p, g));
      }
    }
  });
}

template <class Walk>
void XFont::Impl::drawGlyphs(Texture* target, int32_t x, int32_t y, const plat::RECT* clip, BlitFn blit, Walk walk) {
  if (!target) return;
  plat::RECT bounds{0, 0, int32_t(target->Width()), int32_t(target->Height())};
  plat::RECT c = bounds;
  if (clip) {
    c.left = std::max(clip->left, bounds.left);
    c.top = std::max(clip->top, bounds.top);
    c.right = std::min(clip->right, bounds.right);
    c.bottom = std::min(clip->bottom, bounds.bottom);
  }
  // A tint of alpha 0 draws nothing (glyphs are still cached).
  const blend::RectFn fn = (colour >> 24) != 0 ? blend::Active().*blit : nullptr;
  const bool visible = fn && c.left < c.right && c.top < c.bottom;
  // The mode-0 tint of a fully covered pixel at draw alpha 255 is the colour
  // itself, alpha included, and an uncovered one is kept: one-bit glyphs are
  // then filled run by run.
  const bool fillRuns = blit == &blend::Kernels::tint && (colour >> 24) == 255;
  int64_t penX = x, penY = y;
  auto lineBreak = [&] {
    penX = x;
    penY += metrics.height + lineSpacing;
  };
  walk([&](const Glyph* g, int32_t advance) {
    if (visible && g && g->texture) {
      const Texture& gt = *g->texture;
      const int64_t tl = penX + g->originX, tt = penY + g->top;
      const int64_t il = std::max<int64_t>(tl, c.left), it = std::max<int64_t>(tt, c.top);
      const int64_t ir = std::min<int64_t>(tl + gt.Width(), c.right);
      const int64_t ib = std::min<int64_t>(tt + gt.Height(), c.bottom);
      if (il >= ir || it >= ib) {
        // Nothing of this glyph is inside.
      } else if (fillRuns && g->runsOnly) {
        for (const Run& r : g->runs) {
          const int64_t ry = tt + r.y;
          if (ry < it) continue;
          if (ry >= ib) break;
          const int64_t lo = std::max<int64_t>(tl + r.x0, il), hi = std::min<int64_t>(tl + r.x1, ir);
          if (lo < hi) std::fill(target->Row(uint32_t(ry)) + lo, target->Row(uint32_t(ry)) + hi, colour);
        }
      } else {
        fn(target->Row(uint32_t(it)) + il, target->Pitch(), gt.Row(uint32_t(it - tt)) + (il - tl), gt.Pitch(),
           int(ir - il), int(ib - it), colour);
      }
    }
    penX += advance;
  }, lineBreak);
}

XFont::XFont() : impl_(std::make_unique<Impl>()) {}
XFont::~XFont() = default;

bool XFont::Create(const LogFont* font, uint32_t style, uint32_t reserved) {
  (void)reserved;
  Impl& m = *impl_;
  if (font) m.logFont = *font;
  if (style != 0) {
    if (style & XFONT_HEAVY) m.logFont.weight = 900;
    else if (style & XFONT_BOLD) m.logFont.weight = 700;
    else if (style & XFONT_LIGHT) m.logFont.weight = 300;
    m.logFont.italic = (style & XFONT_ITALIC) ? 1 : 0;
    m.logFont.underline = (style & XFONT_UNDERLINE) ? 1 : 0;
  }
  plat::GlyphFontSpec spec;
  m.logFont.faceName[sizeof m.logFont.faceName - 1] = 0;
  spec.face = m.logFont.faceName;
  spec.height = m.logFont.height;
  spec.weight = m.logFont.weight;
  spec.italic = m.logFont.italic != 0;
  spec.antialias = (style & XFONT_ANTIALIAS) != 0;
  m.source = plat::CreateGlyphSource(spec);
  if (!m.source) return false;
  m.glyphs.Clear();
  m.metrics = m.source->Metrics();
  m.format = spec.antialias ? 6 : 1;
  m.charSpacing = 0;
  m.lineSpacing = 0;
  m.colour = 0xFF000000u;
  return true;
}

void XFont::CacheGlyph(uint32_t code) { impl_->cacheGlyph(code); }

void XFont::SetColour(uint32_t argb) { impl_->colour = argb; }
const LogFont* XFont::GetLogFont() const { return &impl_->logFont; }
int32_t XFont::GetHeight() const { return impl_->metrics.height; }

plat::SIZE XFont::MeasureText(const char* text) const {
  const Impl& m = *impl_;
  int64_t width = 0, line = 0, height = m.metrics.height;
  WalkText(text ? text : "", [&](uint32_t code) { line += m.advance(code); },
           [&] {
             height += m.metrics.height + m.lineSpacing;
             width = std::max(width, line);
             line = 0;
           });
  width = std::max(width, line);
  plat::SIZE out;
  out.cx = int32_t(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX));
  out.cy = int32_t(std::clamp<int64_t>(height, INT32_MIN, INT32_MAX));
  return out;
}

plat::SIZE XFont::MeasureUnicode(const char32_t* text) const {
  Impl& m = *impl_;
  int64_t width = 0, line = 0, height = m.metrics.height;
  for (const char32_t* p = text ? text : U""; *p; ++p) {
    if (*p == 13 || *p == 10) {
      height += m.metrics.height + m.lineSpacing;
      width = std::max(width, line);
      line = 0;
    } else if (*p >= 32) {
      line += m.unicodeAdvance(*p, m.unicodeGlyph(*p));
    }
  }
  width = std::max(width, line);
  plat::SIZE out;
  out.cx = int32_t(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX));
  out.cy = int32_t(std::clamp<int64_t>(height, INT32_MIN, INT32_MAX));
  return out;
}

void XFont::DrawUnicodeBlend(Texture* target, int32_t x, int32_t y, const char32_t* text, const plat::RECT* clip) {
  impl_->drawUnicode(target, x, y, text, clip, &blend::Kernels::tint);
}

void XFont::DrawTextBlend(Texture* target, int32_t x, int32_t y, const char* text, const plat::RECT* clip) {
  impl_->draw(target, x, y, text, clip, &blend::Kernels::tint);
}
void XFont::DrawTextAdd(Texture* target, int32_t x, int32_t y, const char* text, const plat::RECT* clip) {
  impl_->draw(target, x, y, text, clip, &blend::Kernels::tintAdd);
}
void XFont::DrawTextSubtract(Texture* target, int32_t x, int32_t y, const char* text, const plat::RECT* clip) {
  impl_->draw(target, x, y, text, clip, &blend::Kernels::tintSubtract);
}
void XFont::DrawText(Texture* target, int32_t x, int32_t y, const char* text, const plat::RECT* clip) {
  impl_->draw(target, x, y, text, clip, &blend::Kernels::tint);  // as TintGreyBlit: blends as mode 0
}
