// Texture: the buffer, clipping, the primitives and the blits.
#include "engine/graphics/texture.h"

#include "engine/graphics/blend.h"
#include "engine/graphics/blend_pixel.h"
#include "engine/graphics/rect.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

bool SideOk(uint32_t v) { return v >= 1 && v <= kMaxTextureSide; }

// A rectangle in 64 bits, so sums never wrap.
struct Span {
  int64_t left, top, right, bottom;
};

// Where a blit lands after both rectangles are clipped: every cut moves the
// other rectangle's start by the same amount.
struct BlitArea {
  int32_t dx, dy, sx, sy, w, h;
};

bool ClipBlit(const Texture* dst, const Texture* src, int32_t x, int32_t y, int32_t sx, int32_t sy,
              int32_t w, int32_t h, BlitArea* out) {
  if (!dst || !src || !dst->Pixels() || !src->Pixels()) return false;
  int64_t W = src->Width(), H = src->Height();
  int64_t sx0 = sx, sy0 = sy, dx0 = x, dy0 = y;
  // A zero side means "up to the source's edge".
  int64_t ww = w != 0 ? w : W - std::max<int64_t>(sx0, 0);
  int64_t hh = h != 0 ? h : H - std::max<int64_t>(sy0, 0);
  if (ww < 1 || hh < 1) return false;
  // Source rectangle against the source image, destination moved along.
  if (sx0 < 0) { ww += sx0; dx0 -= sx0; sx0 = 0; }
  if (sy0 < 0) { hh += sy0; dy0 -= sy0; sy0 = 0; }
  ww = std::min(ww, W - sx0);
  hh = std::min(hh, H - sy0);
  // Destination rectangle against the destination image, source moved along.
  int64_t DW = dst->Width(), DH = dst->Height();
  if (dx0 < 0) { ww += dx0; sx0 -= dx0; dx0 = 0; }
  if (dy0 < 0) { hh += dy0; sy0 -= dy0; dy0 = 0; }
  ww = std::min(ww, DW - dx0);
  hh = std::min(hh, DH - dy0);
  if (ww < 1 || hh < 1) return false;
  *out = {int32_t(dx0), int32_t(dy0), int32_t(sx0), int32_t(sy0), int32_t(ww), int32_t(hh)};
  return true;
}

void RunRect(Texture* dst, const Texture* src, const BlitArea& a, blend::RectFn fn, uint32_t arg) {
  fn(dst->Row(uint32_t(a.dy)) + a.dx, dst->Pitch(), src->Row(uint32_t(a.sy)) + a.sx, src->Pitch(), a.w, a.h, arg);
}

}  // namespace

// ---- clipping -----------------------------------------------------------------

bool ClipRect(int32_t W, int32_t H, int32_t& x, int32_t& y, int32_t& w, int32_t& h) {
  int64_t xx = x, yy = y, ww = w, hh = h;
  if (xx < 0) { ww += xx; if (ww < 1) return false; xx = 0; }
  if (yy < 0) { hh += yy; if (hh < 1) return false; yy = 0; }
  if (xx >= W || yy >= H) return false;
  if (xx + ww > W) ww = W - xx;
  if (yy + hh > H) hh = H - yy;
  if (ww == 0) ww = W - xx;
  if (hh == 0) hh = H - yy;
  if (ww < 0 || hh < 0) return false;
  x = int32_t(xx); y = int32_t(yy); w = int32_t(ww); h = int32_t(hh);
  return true;
}

void BlendPixel(uint32_t* pixel, uint32_t colour) { blend::pixel::Alpha(pixel, colour, 255); }

// ---- construction -------------------------------------------------------------

Texture::Texture(uint32_t width, uint32_t height, uint32_t fill) {
  if (!SideOk(width) || !SideOk(height)) throw 0;
  uint32_t pitch = TexturePitchFor(width);
  size_t count = size_t(pitch) * height;
  // Zero pixels come from calloc: a large buffer is then fresh pages that are
  // only touched where drawn, instead of all of them being written at once.
  pixels_ = static_cast<uint32_t*>(fill == 0 ? std::calloc(count, sizeof(uint32_t))
                                             : std::malloc(count * sizeof(uint32_t)));
  if (!pixels_) throw 0;
  ownsPixels_ = 1;
  width_ = width; height_ = height; pitch_ = pitch; pitchBytes_ = pitch * 4;
  if (fill != 0) Fill(fill);
}

Texture::Texture(uint32_t width, uint32_t height, uint32_t* pixels, uint32_t pitch) {
  if (!SideOk(width) || !SideOk(height) || !pixels || pitch < width) throw 0;
  ownsPixels_ = 0;
  width_ = width; height_ = height; pitch_ = pitch; pitchBytes_ = pitch * 4;
  pixels_ = pixels;
}

Texture::~Texture() {
  if (ownsPixels_) std::free(pixels_);
}

Texture* Texture::Create(uint32_t width, uint32_t height, uint32_t fill) {
  try {
    return new (std::nothrow) Texture(width, height, fill);
  } catch (int) {
    return nullptr;
  }
}

bool Texture::Intersects(int32_t x, int32_t y, int32_t w, int32_t h) const {
  return ClipRect(int32_t(width_), int32_t(height_), x, y, w, h);
}

// ---- primitives ---------------------------------------------------------------

namespace {

// Sets `w` pixels of each of `h` rows `pitch` apart: the first row pixel by
// pixel, every further row as a copy of it (a checked build checks a copy once,
// not pixel by pixel).
void FillRows(uint32_t* first, size_t pitch, size_t w, size_t h, uint32_t colour) {
  if (w == 0 || h == 0) return;
  std::fill_n(first, w, colour);
  for (size_t r = 1; r < h; ++r) std::memcpy(first + r * pitch, first, w * sizeof *first);
}

}  // namespace

void Texture::Fill(uint32_t colour) {
  // A buffer of its own is filled with its spare columns; a texture over
  // someone else's pixels fills only its own, the columns beside it are theirs.
  FillRows(pixels_, pitch_, ownsPixels_ ? pitch_ : width_, height_, colour);
}

bool Texture::FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  if (!ClipRect(int32_t(width_), int32_t(height_), x, y, w, h)) return false;
  FillRows(Row(uint32_t(y)) + x, pitch_, size_t(w), size_t(h), colour);
  return true;
}

bool Texture::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour,
                       const plat::RECT* clip) {
  Span area{0, 0, width_, height_};
  if (clip) area = RectIntersect(area, Span{clip->left, clip->top, clip->right, clip->bottom});
  if (RectEmpty(area)) return true;
  // Nothing of the line's box inside: no pixel can be drawn.
  Span box{std::min(x1, x2), std::min(y1, y2), int64_t(std::max(x1, x2)) + 1, int64_t(std::max(y1, y2)) + 1};
  if (RectEmpty(RectIntersect(box, area))) return true;

  auto plot = [&](int64_t px, int64_t py) {
    if (px >= area.left && px < area.right && py >= area.top && py < area.bottom)
      BlendPixel(Row(uint32_t(py)) + px, colour);
  };
  int64_t ax = std::llabs(2 * (int64_t(x2) - x1)), ay = std::llabs(2 * (int64_t(y2) - y1));
  int64_t sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  int64_t x = x1, y = y1;
  // The walk starts at the first major step inside the drawable range. After
  // k major steps the minor coordinate has moved m = (d0 + (k-1)*minor +
  // major) / major times, so the state there is known without walking.
  auto skip = [](int64_t pos, int64_t dir, int64_t lo, int64_t hi) -> int64_t {
    if (dir > 0 && pos < lo) return lo - pos;
    if (dir < 0 && pos >= hi) return pos - (hi - 1);
    return 0;
  };
  auto advance = [](int64_t d0, int64_t k, int64_t minor, int64_t major, int64_t* d) -> int64_t {
    __int128 m = k == 0 ? 0 : (__int128(d0) + __int128(k - 1) * minor + major) / major;
    if (m < 0) m = 0;
    *d = int64_t(__int128(d0) + __int128(k) * minor - m * major);
    return int64_t(m);
  };
  if (ax <= ay) {
    int64_t d = ax - ay / 2;
    int64_t k = std::min<int64_t>(skip(y, sy, area.top, area.bottom), std::llabs(int64_t(y2) - y1));
    if (k > 0) { x += sx * advance(d, k, ax, ay, &d); y += sy * k; }
    for (;;) {
      plot(x, y);
      if (y == y2) break;
      // Past the far edge of the drawable rows: nothing more can land.
      if ((sy > 0 && y >= area.bottom) || (sy < 0 && y < area.top)) break;
      if (d >= 0) { x += sx; d -= ay; }
      y += sy; d += ax;
    }
  } else {
    int64_t d = ay - ax / 2;
    int64_t k = std::min<int64_t>(skip(x, sx, area.left, area.right), std::llabs(int64_t(x2) - x1));
    if (k > 0) { y += sy * advance(d, k, ay, ax, &d); x += sx * k; }
    for (;;) {
      plot(x, y);
      if (x == x2) break;
      if ((sx > 0 && x >= area.right) || (sx < 0 && x < area.left)) break;
      if (d >= 0) { y += sy; d -= ax; }
      x += sx; d += ay;
    }
  }
  return true;
}

bool Texture::DrawRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour,
                       const plat::RECT* clip) {
  if (!ClipRect(int32_t(width_), int32_t(height_), x, y, w, h)) return false;
  int32_t r = x + w - 1, b = y + h - 1;
  DrawLine(x, y, r, y, colour, clip);
  DrawLine(r, y, r, b, colour, clip);
  DrawLine(r, b, x, b, colour, clip);
  DrawLine(x, b, x, y, colour, clip);
  return true;
}

// ---- blits ------------------------------------------------------------------------

bool Texture::Blit(int32_t x, int32_t y, const Texture* src, int32_t sx, int32_t sy, int32_t w, int32_t h) {
  BlitArea a;
  if (!ClipBlit(this, src, x, y, sx, sy, w, h, &a)) return false;
  RunRect(this, src, a, blend::Active().alpha, 255);
  return true;
}

bool Texture::BlendBlit(int32_t x, int32_t y, const Texture* src, int32_t sx, int32_t sy, int32_t w, int32_t h,
                        uint8_t D) {
  BlitArea a;
  if (!ClipBlit(this, src, x, y, sx, sy, w, h, &a)) return false;
  if (D != 0) RunRect(this, src, a, blend::Active().alpha, D);
  return true;
}

bool Texture::AddBlit(int32_t x, int32_t y, const Texture* src, int32_t sx, int32_t sy, int32_t w, int32_t h,
                      uint8_t D) {
  BlitArea a;
  if (!ClipBlit(this, src, x, y, sx, sy, w, h, &a)) return false;
  if (D != 0) RunRect(this, src, a, blend::Active().add, D);
  return true;
}

bool Texture::SubtractBlit(int32_t x, int32_t y, const Texture* src, int32_t sx, int32_t sy, int32_t w,
                           int32_t h, uint8_t D) {
  BlitArea a;
  if (!ClipBlit(this, src, x, y, sx, sy, w, h, &a)) return false;
  if (D != 0) RunRect(this, src, a, blend::Active().subtract, D);
  return true;
}

bool Texture::GreyBlit(int32_t x, int32_t y, const Texture* src, int32_t sx, int32_t sy, int32_t w, int32_t h,
                       uint8_t D) {
  BlitArea a;
  if (!ClipBlit(this, src, x, y, sx, sy, w, h, &a)) return false;
  if (D != 0) RunRect(this, src, a, blend::Active().grey, D);
  return true;
}

bool Texture::TintBlit(int32_t x, int32_t y, const Texture* src, int32_t sx, int32_t sy, int32_t w, int32_t h,
                       uint32_t C) {
  BlitArea a;
  if (!ClipBlit(this, src, x, y, sx, sy, w, h, &a)) return false;
  if (C >> 24) RunRect(this, src, a, blend::Active().tint, C);
  return true;
}

bool Texture::TintAddBlit(int32_t x, int32_t y, const Texture* src, int32_t sx, int32_t sy, int32_t w,
                          int32_t h, uint32_t C) {
  BlitArea a;
  if (!ClipBlit(this, src, x, y, sx, sy, w, h, &a)) return false;
  if (C >> 24) RunRect(this, src, a, blend::Active().tintAdd, C);
  return true;
}

bool Texture::TintSubtractBlit(int32_t x, int32_t y, const Texture* src, int32_t sx, int32_t sy, int32_t w,
                               int32_t h, uint32_t C) {
  BlitArea a;
  if (!ClipBlit(this, src, x, y, sx, sy, w, h, &a)) return false;
  if (C >> 24) RunRect(this, src, a, blend::Active().tintSubtract, C);
  return true;
}

bool Texture::TintGreyBlit(int32_t x, int32_t y, const Texture* src, int32_t sx, int32_t sy, int32_t w,
                           int32_t h, uint32_t C) {
  return TintBlit(x, y, src, sx, sy, w, h, C);
}

// ---- raw image data -----------------------------------------------------------------

bool Texture::LoadPixels(const void* source, size_t sourceBytes, uint32_t sourcePitchBytes, int32_t w,
                         int32_t h, uint32_t bitsPerPixel, bool flip) {
  if (!source || !pixels_) return false;
  if (bitsPerPixel != 24 && bitsPerPixel != 32) return false;
  int64_t rows = std::llabs(int64_t(h));
  if (w < 1 || uint32_t(w) > width_ || rows < 1 || rows > int64_t(height_)) return false;
  size_t rowBytes = size_t(w) * (bitsPerPixel / 8);
  if (sourcePitchBytes < rowBytes) return false;
  // The last row needs only its own pixels, not a whole pitch.
  if (sourceBytes < size_t(sourcePitchBytes) * size_t(rows - 1) + rowBytes) return false;
  const uint8_t* base = static_cast<const uint8_t*>(source);
  for (int64_t r = 0; r < rows; ++r) {
    const uint8_t* in = base + size_t(flip ? rows - 1 - r : r) * sourcePitchBytes;
    uint32_t* out = Row(uint32_t(r));
    if (bitsPerPixel == 32) {
      std::memcpy(out, in, rowBytes);
    } else {
      for (int32_t i = 0; i < w; ++i, in += 3)
        out[i] = 0xFF000000u | (uint32_t(in[2]) << 16) | (uint32_t(in[1]) << 8) | in[0];
    }
  }
  return true;
}

// ---- tiling ------------------------------------------------------------------------

bool TiledBlit(Texture* dst, int32_t x, int32_t y, int32_t areaW, int32_t areaH, const Texture* src,
               int32_t sx, int32_t sy, int32_t tileW, int32_t tileH, uint8_t alpha, const plat::RECT* clip) {
  if (!dst || !src || !dst->Pixels() || !src->Pixels() || alpha == 0) return false;
  if (areaW < 1 || areaH < 1 || tileW < 1 || tileH < 1) return false;
  Span R{x, y, int64_t(x) + areaW, int64_t(y) + areaH};
  if (clip) R = RectIntersect(R, Span{clip->left, clip->top, clip->right, clip->bottom});
  R = RectIntersect(R, Span{0, 0, dst->Width(), dst->Height()});
  if (RectEmpty(R)) return false;
  // Offsets within a tile whose source pixels lie inside the source image.
  int64_t colLo = std::max<int64_t>(0, -int64_t(sx)), colHi = std::min<int64_t>(tileW, int64_t(src->Width()) - sx);
  int64_t rowLo = std::max<int64_t>(0, -int64_t(sy)), rowHi = std::min<int64_t>(tileH, int64_t(src->Height()) - sy);
  if (colLo >= colHi || rowLo >= rowHi) return false;

  // Tiles do not overlap, so the result does not depend on the order of the
  // pixels: the area is drawn in runs of rows that share tile rows, each run
  // with one kernel call, from the source itself when the visible part lies
  // within one tile column, else from a strip of the tile rows repeated
  // across the whole width (columns outside the source are transparent and
  // so draw nothing).
  blend::RectFn fn = blend::Active().alpha;
  const int64_t width = R.right - R.left;
  const int64_t tx0 = (R.left - x) % tileW;
  const uint32_t* base;                      // tile row rowLo, at the first drawn column
  size_t pitch;
  int64_t dx = R.left, w = width;
  thread_local std::vector<uint32_t> strip;
  if (tx0 + width <= tileW) {
    int64_t lo = std::max(tx0, colLo), hi = std::min(tx0 + width, colHi);
    if (lo >= hi) return false;
    dx = R.left + (lo - tx0);
    w = hi - lo;
    base = src->Row(uint32_t(sy + rowLo)) + (sx + lo);
    pitch = src->Pitch();
  } else {
    // One period of a tile row (tileW pixels from phase tx0), then that
    // doubled until the width is covered.
    const int64_t period = std::min<int64_t>(tileW, width);
    auto expand = [&](int64_t ty, uint32_t* out) {
      const uint32_t* srow = src->Row(uint32_t(sy + ty)) + sx;
      for (int64_t c = 0; c < period; ++c) {
        int64_t t = (tx0 + c) % tileW;
        out[c] = t >= colLo && t < colHi ? srow[t] : 0;
      }
      for (int64_t done = period; done < width; done *= 2)
        std::memcpy(out + done, out, size_t(std::min(done, width - done)) * 4);
    };
    size_t rows = size_t(rowHi - rowLo);
    if (rows * size_t(width) > (size_t(1) << 20) || R.bottom - R.top < int64_t(rows)) {
      // Too many tile rows to repeat at once, or more than the area shows:
      // one destination row at a time.
      strip.resize(size_t(width));
      for (int64_t yy = R.top; yy < R.bottom; ++yy) {
        int64_t ty = (yy - y) % tileH;
        if (ty < rowLo || ty >= rowHi) continue;
        expand(ty, strip.data());
        fn(dst->Row(uint32_t(yy)) + dx, dst->Pitch(), strip.data(), size_t(width), int(w), 1, alpha);
      }
      return false;
    }
    strip.resize(rows * size_t(width));
    for (size_t r = 0; r < rows; ++r) expand(rowLo + int64_t(r), &strip[r * size_t(width)]);
    base = strip.data();
    pitch = size_t(width);
  }
  for (int64_t yy = R.top; yy < R.bottom;) {
    int64_t ty = (yy - y) % tileH;
    int64_t run = std::min(tileH - ty, R.bottom - yy);
    int64_t lo = std::max(ty, rowLo), hi = std::min(ty + run, rowHi);
    if (lo < hi)
      fn(dst->Row(uint32_t(yy + (lo - ty))) + dx, dst->Pitch(), base + size_t(lo - rowLo) * pitch, pitch, int(w),
         int(hi - lo), alpha);
    yy += run;
  }
  return false;
}

// ---- presentation ----------------------------------------------------------------------

bool PresentToWindow(plat::HWND window, const Texture* tex, int32_t dx, int32_t dy, int32_t sx, int32_t sy,
                     int32_t w, int32_t h) {
  if (!window || !tex || !tex->Pixels()) return false;
  int32_t W = int32_t(tex->Width()), H = int32_t(tex->Height());
  int32_t ox = sx, oy = sy;
  if (!ClipRect(W, H, sx, sy, w, h)) return false;
  dx += sx - ox; dy += sy - oy;
  int32_t odx = dx, ody = dy;
  if (!ClipRect(W, H, dx, dy, w, h)) return false;
  sx += dx - odx; sy += dy - ody;
  if (dx == sx && dy == sy) {
    plat::RECT r{sx, sy, sx + w, sy + h};
    return plat::PresentRect(window, tex->Pixels(), W, H, int32_t(tex->PitchBytes()), r);
  }
  // Another position than the source's: stage the rectangle where it goes.
  std::vector<uint32_t> staged(size_t(dx + w) * size_t(dy + h));
  size_t spitch = size_t(dx + w);
  for (int32_t r = 0; r < h; ++r)
    std::memcpy(&staged[size_t(dy + r) * spitch + dx], tex->Row(uint32_t(sy + r)) + sx, size_t(w) * 4);
  plat::RECT r{dx, dy, dx + w, dy + h};
  return plat::PresentRect(window, staged.data(), dx + w, dy + h, int32_t(spitch * 4), r);
}
