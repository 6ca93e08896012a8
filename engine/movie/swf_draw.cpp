// Drawing a movie frame: each shape's fills are filled scanline by scanline
// (even-odd over the edges that bound each fill, sampled at pixel centres, no
// anti-aliasing), with a solid colour or a bitmap mapped through its matrix,
// and blended (mode 0) over the target.
#include "engine/graphics/blend.h"
#include "engine/graphics/blend_pixel.h"
#include "engine/movie/swf_player.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace swf {

namespace {

struct Segment {
  float x0, y0, x1, y1;                   // y0 < y1
  float slope;                            // dx / dy
};

struct Scratch {
  std::vector<std::vector<Segment>> byFill;
  std::vector<const Segment*> active;
  std::vector<float> xs;
};
Scratch& TheScratch() {
  static thread_local Scratch s;
  return s;
}

// The first pixel whose centre lies at or after v, kept within [lo, hi]. The
// clamp comes before the conversion: an edge far outside the target (a large
// scale) is beyond the range of int.
inline int32_t PixelFrom(double v, int32_t lo, int32_t hi) {
  double c = std::ceil(v - 0.5);
  if (!(c > lo)) return lo;
  if (c >= hi) return hi;
  return int32_t(c);
}

// Pixels whose centre lies in [xa, xb).
inline void SpanOf(float xa, float xb, int32_t left, int32_t right, int32_t* x0, int32_t* x1) {
  *x0 = PixelFrom(xa, left, right);
  *x1 = PixelFrom(xb, left, right);
}

// A row of full coverage: a translucent solid span is the tint kernel's
// colour over it, which is the mode-0 rule with the colour's alpha.
constexpr int kCoverage = 1024;
const uint32_t* FullCoverage() {
  static const std::vector<uint32_t> row(kCoverage, 0xFF000000u);
  return row.data();
}

void SolidSpan(uint32_t* row, int32_t x0, int32_t x1, uint32_t colour) {
  uint32_t a = colour >> 24;
  if (a == 255) {
    std::fill(row + x0, row + x1, colour);
    return;
  }
  const blend::Kernels& k = blend::Active();
  for (int32_t x = x0; x < x1; x += kCoverage)
    k.tint(row + x, 0, FullCoverage(), 0, std::min(kCoverage, x1 - x), 1, colour);
}

struct BitmapFill {
  const Texture* tex;
  Matrix inv;                             // screen to bitmap pixels
  bool repeat;
  uint32_t D;                             // draw alpha from the colour transform
  bool straight;                          // one bitmap pixel per screen pixel, no turn
};

// The bitmap pixel under a sample at v along a side of n pixels: wrapped for
// a repeated fill, the edge pixel beyond the side of a clipped one. A fill
// scaled down and placed far away puts v beyond the range of int, so v is
// brought into the side before the conversion.
inline int32_t BitmapIndex(double v, int32_t n, bool repeat) {
  double p = std::floor(v);
  if (!repeat) {
    if (!(p > 0)) return 0;
    if (p >= n - 1) return n - 1;
    return int32_t(p);
  }
  if (!(std::fabs(p) < 1e9)) {
    if (!std::isfinite(p)) return 0;
    p = std::fmod(p, n);                  // exact: p is a whole number
  }
  int32_t r = int32_t(p) % n;
  return r < 0 ? r + n : r;
}

void BitmapSpan(Texture* target, int32_t y, int32_t x0, int32_t x1, const BitmapFill& f) {
  const Texture* t = f.tex;
  int32_t bw = int32_t(t->Width()), bh = int32_t(t->Height());
  double cy = y + 0.5, cx = x0 + 0.5;
  double u = f.inv.a * cx + f.inv.c * cy + f.inv.tx;
  double v = f.inv.b * cx + f.inv.d * cy + f.inv.ty;
  if (f.straight) {
    double pu = std::floor(u), pv = std::floor(v);
    if (pv >= 0 && pv < bh && pu >= 0 && pu + (x1 - x0) <= bw) {
      // The span lies inside both pictures: straight to the blend kernel.
      blend::Active().alpha(target->Row(uint32_t(y)) + x0, 0, t->Row(uint32_t(pv)) + int32_t(pu), 0, x1 - x0, 1, f.D);
      return;
    }
  }
  uint32_t* row = target->Row(uint32_t(y));
  for (int32_t x = x0; x < x1; ++x, u += f.inv.a, v += f.inv.b) {
    int32_t iu = BitmapIndex(u, bw, f.repeat), iv = BitmapIndex(v, bh, f.repeat);
    blend::pixel::Alpha(row + x, t->At(uint32_t(iu), uint32_t(iv)), f.D);
  }
}

}  // namespace

void SwfPlayer::DrawShape(Texture* target, const Shape& s, const Matrix& m, const ColourTransform& t,
                          const plat::RECT& clip) const {
  Scratch& sc = TheScratch();
  size_t styles = s.fills.size();
  if (sc.byFill.size() < styles + 1) sc.byFill.resize(styles + 1);
  for (size_t i = 0; i <= styles; ++i) sc.byFill[i].clear();
  for (const Edge& e : s.edges) {
    float x0 = float(m.a * e.x0 + m.c * e.y0 + m.tx), y0 = float(m.b * e.x0 + m.d * e.y0 + m.ty);
    float x1 = float(m.a * e.x1 + m.c * e.y1 + m.tx), y1 = float(m.b * e.x1 + m.d * e.y1 + m.ty);
    if (!(y0 != y1) || !std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
      continue;                           // horizontal, or off any scale
    if (y0 > y1) std::swap(x0, x1), std::swap(y0, y1);
    Segment seg{x0, y0, x1, y1, (x1 - x0) / (y1 - y0)};
    if (e.fill0 && e.fill0 <= styles) sc.byFill[e.fill0].push_back(seg);
    if (e.fill1 && e.fill1 <= styles) sc.byFill[e.fill1].push_back(seg);
  }
  for (size_t f = 1; f <= styles; ++f) {
    std::vector<Segment>& segs = sc.byFill[f];
    if (segs.size() < 2) continue;
    const FillStyle& style = s.fills[f - 1];
    uint32_t colour = 0;
    BitmapFill bf{};
    if (style.kind == kFillSolid) {
      colour = t.Apply(style.argb);
      if ((colour >> 24) == 0) continue;
    } else {
      auto it = movie_->bitmaps.find(style.bitmap);
      if (it == movie_->bitmaps.end() || !it->second.texture) continue;
      bf.tex = it->second.texture.get();
      if (!(m * style.matrix).Invert(&bf.inv)) continue;
      bf.repeat = style.kind == kFillBitmapRepeat;
      bf.D = t.Apply(0xFF000000u) >> 24;
      if (bf.D == 0) continue;
      bf.straight = std::fabs(bf.inv.a - 1) < 1e-6 && std::fabs(bf.inv.b) < 1e-6;
    }
    std::sort(segs.begin(), segs.end(), [](const Segment& a, const Segment& b) { return a.y0 < b.y0; });
    float ymax = segs[0].y1;
    for (const Segment& g : segs) ymax = std::max(ymax, g.y1);
    int32_t rowFirst = PixelFrom(segs[0].y0, clip.top, clip.bottom);
    int32_t rowEnd = PixelFrom(ymax, clip.top, clip.bottom);
    sc.active.clear();
    size_t next = 0;
    for (int32_t y = rowFirst; y < rowEnd; ++y) {
      float yc = float(y) + 0.5f;
      while (next < segs.size() && segs[next].y0 <= yc) sc.active.push_back(&segs[next++]);
      sc.xs.clear();
      size_t keep = 0;
      for (const Segment* g : sc.active) {
        if (g->y1 <= yc) continue;      // finished above this row
        sc.active[keep++] = g;
        sc.xs.push_back(g->x0 + (yc - g->y0) * g->slope);
      }
      sc.active.resize(keep);
      if (sc.xs.size() < 2) continue;
      if (sc.xs.size() == 2) {
        if (sc.xs[1] < sc.xs[0]) std::swap(sc.xs[0], sc.xs[1]);
      } else {
        std::sort(sc.xs.begin(), sc.xs.end());
      }
      uint32_t* row = target->Row(uint32_t(y));
      for (size_t i = 0; i + 1 < sc.xs.size(); i += 2) {
        int32_t x0, x1;
        SpanOf(sc.xs[i], sc.xs[i + 1], clip.left, clip.right, &x0, &x1);
        if (x0 >= x1) continue;
        if (style.kind == kFillSolid) SolidSpan(row, x0, x1, colour);
        else BitmapSpan(target, y, x0, x1, bf);
      }
    }
  }
}

void SwfPlayer::Draw(Texture* target, int32_t x, int32_t y, int32_t w, int32_t h) const {
  if (!movie_ || !target || w <= 0 || h <= 0) return;
  plat::RECT clip{std::max(0, x), std::max(0, y), int32_t(std::min<int64_t>(int64_t(x) + w, target->Width())),
                  int32_t(std::min<int64_t>(int64_t(y) + h, target->Height()))};
  if (clip.left >= clip.right || clip.top >= clip.bottom) return;
  // Show all: the whole stage, as large as fits, centred.
  double sw = movie_->StageWidth(), sh = movie_->StageHeight();
  double scale = std::min(w / sw, h / sh);
  double ox = x + (w - sw * scale) / 2, oy = y + (h - sh * scale) / 2;
  Matrix stage{scale / 20, 0, 0, scale / 20, ox - movie_->xMin * scale / 20, oy - movie_->yMin * scale / 20};
  for (const auto& [depth, placed] : display_) {
    auto it = movie_->shapes.find(placed.character);
    if (it == movie_->shapes.end()) continue;
    DrawShape(target, it->second, stage * placed.matrix, placed.transform, clip);
  }
}

}  // namespace swf
