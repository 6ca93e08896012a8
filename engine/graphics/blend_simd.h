// The vector kernels, written once over a traits type V (SSE2: 4 pixels a
// step, AVX2: 8) and included by blend_sse2.cpp and blend_avx2.cpp. Each
// computes the same integers as the scalar rules: every product of a channel
// and an alpha is below 2^16, so 16-bit lanes hold it exactly, and
// s*A + d*(255-A) <= 255*255. A group whose pixels are all transparent is
// skipped, a group all opaque at full alpha is stored as it is; the tail of
// a row goes to the next narrower step (AVX2 to 128 bits), then pixel by
// pixel to the scalar rules.
#pragma once

#include "engine/graphics/blend.h"
#include "engine/graphics/blend_pixel.h"

#include <cstdint>
#include <type_traits>

namespace blend {
namespace simd {

// Source colours for mode 0: the pixel itself, its tinted form or its grey form.
enum class Src { Plain, Tint, Grey };

// The constants of one rectangle, set up once before its rows.
template <typename V>
struct Consts {
  using T = typename V::T;
  T zero = V::zero();
  T one = V::set1_32(1);
  T k255 = V::set1_32(255);
  T k255w = V::set1_16(255);
  T alphaMask = V::set1_32(0xFF000000u);
  T rbMask = V::set1_32(0x00FF00FFu);
  T gMask = V::set1_32(0x0000FF00u);
  T k85 = V::set1_64(0x0000005500550055ull);          // B, G, R weights 85; alpha 0
  T vD, tint;
  uint32_t D, rgb;
  Consts(uint32_t d, uint32_t colour) : vD(V::set1_32(d)), tint(V::set1_32(colour)), D(d), rgb(colour) {}
  template <typename W>
  explicit Consts(const Consts<W>& wide) : Consts(wide.D, wide.rgb) {}
};

// The step that finishes a row's tail: the next narrower traits, or the
// traits themselves where there is none (then never used).
template <typename V>
using HalfOf = std::conditional_t<std::is_void_v<typename V::Half>, V, typename V::Half>;

template <typename V>
__attribute__((always_inline)) inline typename V::T Greyed(typename V::T s, const Consts<V>& k) {
  using T = typename V::T;
  T lo = V::madd16(V::unpacklo8(s, k.zero), k.k85);      // per pixel: 85B + 85G, 85R
  T hi = V::madd16(V::unpackhi8(s, k.zero), k.k85);
  lo = V::srli32(V::add32(lo, V::srli64(lo, 32)), 8);    // g in the low half of each 64 bits
  hi = V::srli32(V::add32(hi, V::srli64(hi, 32)), 8);
  T g = V::unpacklo64(V::pick02(lo), V::pick02(hi));     // one g per 32-bit lane, in pixel order
  g = V::or_(g, V::or_(V::slli32(g, 8), V::slli32(g, 16)));
  return V::or_(g, V::and_(s, k.alphaMask));
}

// (c * A + d * (255 - A)) >> 8 for B, G and R of each pixel, alpha from d.
// Blue and red sit in the two 16-bit halves of a pixel once masked, green and
// alpha once shifted down by 8, so four multiplies cover eight channels each
// without unpacking.
template <typename V>
__attribute__((always_inline)) inline typename V::T MixGroup(typename V::T c, typename V::T d, typename V::T A,
                                                             const Consts<V>& k) {
  using T = typename V::T;
  T a16 = V::or_(A, V::slli32(A, 16));
  T ia16 = V::sub16(k.k255w, a16);
  T rb = V::add16(V::mullo16(V::and_(c, k.rbMask), a16), V::mullo16(V::and_(d, k.rbMask), ia16));
  T ga = V::add16(V::mullo16(V::srli16(c, 8), a16), V::mullo16(V::srli16(d, 8), ia16));
  return V::or_(V::or_(V::srli16(rb, 8), V::and_(ga, k.gMask)), V::and_(d, k.alphaMask));
}

// Mode 0 over n pixels; k.D is the draw alpha (255 when fullD), k.rgb the
// tint colour (Src::Tint); kh the same constants for the tail's narrower step.
template <typename V, Src kind, bool fullD>
__attribute__((always_inline)) inline void Mode0(uint32_t* dst, const uint32_t* src, int n, const Consts<V>& k,
                                                 const Consts<HalfOf<V>>& kh) {
  using T = typename V::T;
  constexpr int P = V::kPixels;
  auto colour = [&](T s) {
    return kind == Src::Plain ? s : kind == Src::Tint ? V::or_(V::and_(s, k.alphaMask), k.tint) : Greyed<V>(s, k);
  };
  int i = 0;
  while (i + P <= n) {
    T s = V::load(src + i);
    T sa = V::srli32(s, 24);
    T A, full;
    if (fullD) {
      A = sa;
      full = V::cmpeq32(A, k.k255);
      const uint32_t mFull = V::mask(full);
      if (mFull == V::kAll) {
        // An opaque run: copied two groups a step while it lasts.
        V::store(dst + i, colour(s));
        i += P;
        while (i + 2 * P <= n) {
          T s0 = V::load(src + i), s1 = V::load(src + i + P);
          if (!V::all(V::cmpeq32(V::and_(V::and_(s0, s1), k.alphaMask), k.alphaMask))) break;
          V::store(dst + i, colour(s0));
          V::store(dst + i + P, colour(s1));
          i += 2 * P;
        }
        continue;
      }
      const uint32_t mNone = V::mask(V::cmpeq32(sa, k.zero));
      if (mNone == V::kAll) { i += P; continue; }
      if ((mFull | mNone) == V::kAll) {
        // Only transparent and opaque pixels (coverage of one-bit glyphs,
        // cut-outs): each is either kept or copied, nothing to mix.
        V::store(dst + i, V::select(full, colour(s), V::load(dst + i)));
        i += P;
        continue;
      }
    } else {
      if (V::all(V::cmpeq32(sa, k.zero))) { i += P; continue; }
      A = V::srli32(V::mullo16(V::add32(sa, k.one), k.vD), 8);
      full = k.zero;                                     // A < 255 whenever D < 255
    }
    T c = colour(s);
    T d = V::load(dst + i);
    T out = V::select(V::cmpeq32(A, k.zero), d, MixGroup<V>(c, d, A, k));  // A 0: transparent or faded out
    if (fullD) out = V::select(full, c, out);
    V::store(dst + i, out);
    i += P;
  }
  if constexpr (!std::is_void_v<typename V::Half>) {
    using H = typename V::Half;
    if (n - i >= H::kPixels) {
      Mode0<H, kind, fullD>(dst + i, src + i, n - i, kh, kh);
      return;
    }
  }
  for (; i < n; ++i) {
    if (kind == Src::Plain) pixel::Alpha(dst + i, src[i], k.D);
    else if (kind == Src::Tint) pixel::Tint(dst + i, src[i], k.D, k.rgb);
    else pixel::Grey(dst + i, src[i], k.D);
  }
}

// Modes 1 and 2 over n pixels: d +/- (c * A) >> 8 per channel, saturating;
// the alpha byte gets nothing added or taken.
template <typename V, bool add, bool tinted>
__attribute__((always_inline)) inline void AddSub(uint32_t* dst, const uint32_t* src, int n, const Consts<V>& k,
                                                  const Consts<HalfOf<V>>& kh) {
  using T = typename V::T;
  int i = 0;
  for (; i + V::kPixels <= n; i += V::kPixels) {
    T s = V::load(src + i);
    T sa = V::srli32(s, 24);
    // sA = 0 gives A = D >> 8 = 0: such pixels add nothing.
    T A = V::srli32(V::mullo16(V::add32(sa, k.one), k.vD), 8);
    if (V::all(V::cmpeq32(A, k.zero))) continue;
    T c = tinted ? k.tint : s;
    // (c * A) >> 8 per colour channel, the alpha byte 0 (see MixGroup).
    T a16 = V::or_(A, V::slli32(A, 16));
    T rb = V::srli16(V::mullo16(V::and_(c, k.rbMask), a16), 8);
    T g = V::and_(V::mullo16(V::srli16(c, 8), a16), k.gMask);
    T part = V::or_(rb, g);
    T d = V::load(dst + i);
    V::store(dst + i, add ? V::addsu8(d, part) : V::subsu8(d, part));
  }
  if constexpr (!std::is_void_v<typename V::Half>) {
    using H = typename V::Half;
    if (n - i >= H::kPixels) {
      AddSub<H, add, tinted>(dst + i, src + i, n - i, kh, kh);
      return;
    }
  }
  for (; i < n; ++i) {
    if (tinted) (add ? pixel::TintAdd : pixel::TintSubtract)(dst + i, src[i], k.D, k.rgb);
    else (add ? pixel::Add : pixel::Subtract)(dst + i, src[i], k.D);
  }
}

// Narrowest rectangle, in pixels, whose rows are prefetched ahead.
constexpr int kPrefetchWidth = 128;

// The rectangle forms: one call per blit, the constants set up once.
template <typename V>
struct Table {
  template <Src kind, bool fullD>
  static void M0(uint32_t* d, size_t dp, const uint32_t* s, size_t sp, int w, int h, uint32_t D, uint32_t rgb) {
    const Consts<V> k(fullD ? 255 : D, rgb);
    const Consts<HalfOf<V>> kh(k);
    // Rows lie a page or more apart, which the hardware's streams do not
    // follow: in a wide rectangle the start of the row after next is asked
    // for now. A narrow one (a sprite, a glyph) is mostly in the cache
    // already, and there the hint costs more than it saves.
    const bool ahead = w >= kPrefetchWidth;
    for (int r = 0; r < h; ++r, d += dp, s += sp) {
      if (ahead && r + 2 < h) {
        __builtin_prefetch(d + 2 * dp, 1, 3);
        __builtin_prefetch(s + 2 * sp, 0, 3);
      }
      Mode0<V, kind, fullD>(d, s, w, k, kh);
    }
  }
  template <Src kind>
  static void M0Any(uint32_t* d, size_t dp, const uint32_t* s, size_t sp, int w, int h, uint32_t D, uint32_t rgb) {
    if (D == 255) M0<kind, true>(d, dp, s, sp, w, h, 255, rgb);   // the common case
    else M0<kind, false>(d, dp, s, sp, w, h, D, rgb);
  }
  template <bool add, bool tinted>
  static void AS(uint32_t* d, size_t dp, const uint32_t* s, size_t sp, int w, int h, uint32_t D, uint32_t rgb) {
    const Consts<V> k(D, rgb);
    const Consts<HalfOf<V>> kh(k);
    for (int r = 0; r < h; ++r, d += dp, s += sp) AddSub<V, add, tinted>(d, s, w, k, kh);
  }
  static void Alpha(uint32_t* d, size_t dp, const uint32_t* s, size_t sp, int w, int h, uint32_t D) {
    M0Any<Src::Plain>(d, dp, s, sp, w, h, D, 0);
  }
  static void Grey(uint32_t* d, size_t dp, const uint32_t* s, size_t sp, int w, int h, uint32_t D) {
    M0Any<Src::Grey>(d, dp, s, sp, w, h, D, 0);
  }
  static void Tint(uint32_t* d, size_t dp, const uint32_t* s, size_t sp, int w, int h, uint32_t C) {
    M0Any<Src::Tint>(d, dp, s, sp, w, h, C >> 24, C & 0x00FFFFFFu);
  }
  static void Add(uint32_t* d, size_t dp, const uint32_t* s, size_t sp, int w, int h, uint32_t D) {
    AS<true, false>(d, dp, s, sp, w, h, D, 0);
  }
  static void Sub(uint32_t* d, size_t dp, const uint32_t* s, size_t sp, int w, int h, uint32_t D) {
    AS<false, false>(d, dp, s, sp, w, h, D, 0);
  }
  static void TintAdd(uint32_t* d, size_t dp, const uint32_t* s, size_t sp, int w, int h, uint32_t C) {
    AS<true, true>(d, dp, s, sp, w, h, C >> 24, C & 0x00FFFFFFu);
  }
  static void TintSub(uint32_t* d, size_t dp, const uint32_t* s, size_t sp, int w, int h, uint32_t C) {
    AS<false, true>(d, dp, s, sp, w, h, C >> 24, C & 0x00FFFFFFu);
  }
  static constexpr Kernels kKernels = {Alpha, Add, Sub, Grey, Tint, TintAdd, TintSub};
};

}  // namespace simd
}  // namespace blend
