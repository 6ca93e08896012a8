// The vector kernels, written once over a traits type V (SSE2: 4 pixels a
// step, AVX2: 8) and included by blend_sse2.cpp and blend_avx2.cpp. Each
// computes the same integers as the scalar rules: every product of a channel
// and an alpha is below 2^16, so 16-bit lanes hold it exactly, and
// s*A + d*(255-A) <= 255*255. A group whose pixels are all transparent is
// skipped, a group all opaque at full alpha is stored as it is; the tail of
// a row goes to the scalar kernels.
#pragma once

#include "engine/graphics/blend.h"

#include <cstdint>

namespace blend {
namespace simd {

// Source colours for mode 0: the pixel itself, its tinted form or its grey form.
enum class Src { Plain, Tint, Grey };

template <typename V>
inline typename V::T Greyed(typename V::T s) {
  using T = typename V::T;
  const T zero = V::zero();
  const T k85 = V::set1_64(0x0000005500550055ull);     // B, G, R weights 85; alpha 0
  T lo = V::madd16(V::unpacklo8(s, zero), k85);         // per pixel: 85B + 85G, 85R
  T hi = V::madd16(V::unpackhi8(s, zero), k85);
  lo = V::srli32(V::add32(lo, V::srli64(lo, 32)), 8);   // g in the low half of each 64 bits
  hi = V::srli32(V::add32(hi, V::srli64(hi, 32)), 8);
  T g = V::unpacklo64(V::pick02(lo), V::pick02(hi));    // one g per 32-bit lane, in pixel order
  g = V::or_(g, V::or_(V::slli32(g, 8), V::slli32(g, 16)));
  return V::or_(g, V::and_(s, V::set1_32(0xFF000000u)));
}

// Mode 0 over n pixels; D is the draw alpha, rgb the tint colour (Src::Tint).
template <typename V, Src kind>
inline void Mode0(uint32_t* dst, const uint32_t* src, int n, uint32_t D, uint32_t rgb) {
  using T = typename V::T;
  const T zero = V::zero();
  const T vD = V::set1_32(D);
  const T one = V::set1_32(1);
  const T k255 = V::set1_32(255);
  const T k255w = V::set1_16(255);
  const T alphaMask = V::set1_32(0xFF000000u);
  const T colourMask = V::set1_32(0x00FFFFFFu);
  const T tint = V::set1_32(rgb);
  int i = 0;
  for (; i + V::kPixels <= n; i += V::kPixels) {
    T s = V::load(src + i);
    T sa = V::srli32(s, 24);
    T none = V::cmpeq32(sa, zero);
    if (V::all(none)) continue;
    T A = D == 255 ? sa : V::srli32(V::mullo16(V::add32(sa, one), vD), 8);
    T full = V::cmpeq32(A, k255);
    T c = kind == Src::Plain ? s
        : kind == Src::Tint  ? V::or_(V::and_(s, alphaMask), tint)
                             : Greyed<V>(s);
    if (V::all(full)) {
      V::store(dst + i, c);
      continue;
    }
    T d = V::load(dst + i);
    T a16 = V::or_(A, V::slli32(A, 16));
    T aLo = V::unpacklo32(a16, a16), aHi = V::unpackhi32(a16, a16);
    T iaLo = V::sub16(k255w, aLo), iaHi = V::sub16(k255w, aHi);
    T rLo = V::srli16(V::add16(V::mullo16(V::unpacklo8(c, zero), aLo), V::mullo16(V::unpacklo8(d, zero), iaLo)), 8);
    T rHi = V::srli16(V::add16(V::mullo16(V::unpackhi8(c, zero), aHi), V::mullo16(V::unpackhi8(d, zero), iaHi)), 8);
    T mixed = V::or_(V::and_(V::packus16(rLo, rHi), colourMask), V::and_(d, alphaMask));
    T skip = V::cmpeq32(A, zero);                       // transparent, or effective alpha 0
    T out = V::or_(V::and_(skip, d), V::andnot(skip, mixed));
    out = V::or_(V::and_(full, c), V::andnot(full, out));
    V::store(dst + i, out);
  }
  if (i < n) {
    const Kernels& k = ScalarKernels();
    if (kind == Src::Plain) k.alpha(dst + i, src + i, n - i, D);
    else if (kind == Src::Tint) k.tint(dst + i, src + i, n - i, (D << 24) | rgb);
    else k.grey(dst + i, src + i, n - i, D);
  }
}

// Modes 1 and 2 over n pixels: d +/- (c * A) >> 8 per channel, saturating;
// the alpha byte gets nothing added or taken.
template <typename V, bool add, bool tinted>
inline void AddSub(uint32_t* dst, const uint32_t* src, int n, uint32_t D, uint32_t rgb) {
  using T = typename V::T;
  const T zero = V::zero();
  const T vD = V::set1_32(D);
  const T one = V::set1_32(1);
  const T colourMask = V::set1_32(0x00FFFFFFu);
  const T tint = V::set1_32(rgb);
  int i = 0;
  for (; i + V::kPixels <= n; i += V::kPixels) {
    T s = V::load(src + i);
    T sa = V::srli32(s, 24);
    // sA = 0 gives A = D >> 8 = 0: such pixels add nothing.
    T A = V::srli32(V::mullo16(V::add32(sa, one), vD), 8);
    if (V::all(V::cmpeq32(A, zero))) continue;
    T c = tinted ? tint : s;
    T a16 = V::or_(A, V::slli32(A, 16));
    T aLo = V::unpacklo32(a16, a16), aHi = V::unpackhi32(a16, a16);
    T pLo = V::srli16(V::mullo16(V::unpacklo8(c, zero), aLo), 8);
    T pHi = V::srli16(V::mullo16(V::unpackhi8(c, zero), aHi), 8);
    T part = V::and_(V::packus16(pLo, pHi), colourMask);
    T d = V::load(dst + i);
    V::store(dst + i, add ? V::addsu8(d, part) : V::subsu8(d, part));
  }
  if (i < n) {
    const Kernels& k = ScalarKernels();
    if (tinted) (add ? k.tintAdd : k.tintSubtract)(dst + i, src + i, n - i, (D << 24) | rgb);
    else (add ? k.add : k.subtract)(dst + i, src + i, n - i, D);
  }
}

template <typename V>
struct Table {
  static void Alpha(uint32_t* d, const uint32_t* s, int n, uint32_t D) { Mode0<V, Src::Plain>(d, s, n, D, 0); }
  static void Grey(uint32_t* d, const uint32_t* s, int n, uint32_t D) { Mode0<V, Src::Grey>(d, s, n, D, 0); }
  static void Tint(uint32_t* d, const uint32_t* s, int n, uint32_t C) {
    Mode0<V, Src::Tint>(d, s, n, C >> 24, C & 0x00FFFFFFu);
  }
  static void Add(uint32_t* d, const uint32_t* s, int n, uint32_t D) { AddSub<V, true, false>(d, s, n, D, 0); }
  static void Sub(uint32_t* d, const uint32_t* s, int n, uint32_t D) { AddSub<V, false, false>(d, s, n, D, 0); }
  static void TintAdd(uint32_t* d, const uint32_t* s, int n, uint32_t C) {
    AddSub<V, true, true>(d, s, n, C >> 24, C & 0x00FFFFFFu);
  }
  static void TintSub(uint32_t* d, const uint32_t* s, int n, uint32_t C) {
    AddSub<V, false, true>(d, s, n, C >> 24, C & 0x00FFFFFFu);
  }
  static constexpr Kernels kKernels = {Alpha, Add, Sub, Grey, Tint, TintAdd, TintSub};
};

}  // namespace simd
}  // namespace blend
