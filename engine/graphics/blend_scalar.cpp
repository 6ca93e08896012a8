// The reference kernels: the blend rules written out channel by channel
// (blue and red share one 32-bit multiply, each product below 2^16).
#include "engine/graphics/blend.h"

namespace blend {
namespace {

inline uint32_t EffectiveAlpha(uint32_t sa, uint32_t D) { return ((sa + 1) * D) >> 8; }

// d.c = (s.c * A + d.c * (255 - A)) >> 8 for B, G, R; alpha from d.
inline uint32_t Mix(uint32_t s, uint32_t d, uint32_t A) {
  uint32_t ia = 255 - A;
  uint32_t rb = (((s & 0x00FF00FFu) * A + (d & 0x00FF00FFu) * ia) >> 8) & 0x00FF00FFu;
  uint32_t g = ((((s >> 8) & 0xFFu) * A + ((d >> 8) & 0xFFu) * ia) >> 8) & 0xFFu;
  return (d & 0xFF000000u) | rb | (g << 8);
}

// Per channel c of s scaled by A, then added to or taken from d, saturating.
inline uint32_t AddScaled(uint32_t s, uint32_t d, uint32_t A) {
  uint32_t out = d & 0xFF000000u;
  for (int sh = 0; sh < 24; sh += 8) {
    uint32_t v = ((d >> sh) & 0xFFu) + ((((s >> sh) & 0xFFu) * A) >> 8);
    out |= (v > 255 ? 255u : v) << sh;
  }
  return out;
}
inline uint32_t SubScaled(uint32_t s, uint32_t d, uint32_t A) {
  uint32_t out = d & 0xFF000000u;
  for (int sh = 0; sh < 24; sh += 8) {
    int32_t v = int32_t((d >> sh) & 0xFFu) - int32_t((((s >> sh) & 0xFFu) * A) >> 8);
    out |= uint32_t(v < 0 ? 0 : v) << sh;
  }
  return out;
}

inline uint32_t GreyOf(uint32_t s) {
  uint32_t g = ((((s >> 16) & 0xFFu) + ((s >> 8) & 0xFFu) + (s & 0xFFu)) * 85) >> 8;
  return (s & 0xFF000000u) | (g << 16) | (g << 8) | g;
}

void AlphaRow(uint32_t* d, const uint32_t* s, int n, uint32_t D) {
  for (int i = 0; i < n; ++i) {
    uint32_t p = s[i], sa = p >> 24;
    if (sa == 0) continue;
    uint32_t A = EffectiveAlpha(sa, D);
    if (A == 255) d[i] = p;
    else if (A != 0) d[i] = Mix(p, d[i], A);
  }
}

void AddRow(uint32_t* d, const uint32_t* s, int n, uint32_t D) {
  for (int i = 0; i < n; ++i) {
    uint32_t p = s[i], sa = p >> 24;
    if (sa == 0) continue;
    uint32_t A = EffectiveAlpha(sa, D);
    if (A != 0) d[i] = AddScaled(p, d[i], A);
  }
}

void SubtractRow(uint32_t* d, const uint32_t* s, int n, uint32_t D) {
  for (int i = 0; i < n; ++i) {
    uint32_t p = s[i], sa = p >> 24;
    if (sa == 0) continue;
    uint32_t A = EffectiveAlpha(sa, D);
    if (A != 0) d[i] = SubScaled(p, d[i], A);
  }
}

void GreyRow(uint32_t* d, const uint32_t* s, int n, uint32_t D) {
  for (int i = 0; i < n; ++i) {
    uint32_t p = s[i], sa = p >> 24;
    if (sa == 0) continue;
    uint32_t A = EffectiveAlpha(sa, D);
    if (A == 255) d[i] = GreyOf(p);
    else if (A != 0) d[i] = Mix(GreyOf(p), d[i], A);
  }
}

void TintRow(uint32_t* d, const uint32_t* s, int n, uint32_t C) {
  uint32_t D = C >> 24, rgb = C & 0x00FFFFFFu;
  for (int i = 0; i < n; ++i) {
    uint32_t sa = s[i] >> 24;
    if (sa == 0) continue;
    uint32_t A = EffectiveAlpha(sa, D);
    if (A == 255) d[i] = (sa << 24) | rgb;
    else if (A != 0) d[i] = Mix(rgb, d[i], A);
  }
}

void TintAddRow(uint32_t* d, const uint32_t* s, int n, uint32_t C) {
  uint32_t D = C >> 24, rgb = C & 0x00FFFFFFu;
  for (int i = 0; i < n; ++i) {
    uint32_t sa = s[i] >> 24;
    if (sa == 0) continue;
    uint32_t A = EffectiveAlpha(sa, D);
    if (A != 0) d[i] = AddScaled(rgb, d[i], A);
  }
}

void TintSubtractRow(uint32_t* d, const uint32_t* s, int n, uint32_t C) {
  uint32_t D = C >> 24, rgb = C & 0x00FFFFFFu;
  for (int i = 0; i < n; ++i) {
    uint32_t sa = s[i] >> 24;
    if (sa == 0) continue;
    uint32_t A = EffectiveAlpha(sa, D);
    if (A != 0) d[i] = SubScaled(rgb, d[i], A);
  }
}

const Kernels kScalar = {AlphaRow, AddRow, SubtractRow, GreyRow, TintRow, TintAddRow, TintSubtractRow};

}  // namespace

const Kernels& ScalarKernels() { return kScalar; }

}  // namespace blend
