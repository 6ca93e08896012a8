// The blend rules for one pixel, written out channel by channel (blue and red
// share one 32-bit multiply, each product below 2^16). The scalar kernels are
// made of these, and the vector kernels finish their rows with them.
#pragma once

#include <cstdint>

namespace blend {
namespace pixel {
// Internal to each file that includes it: the AVX2 file's copies must never
// stand in for the others' at link time.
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

// One pixel of each rule; D the draw alpha, rgb the tint colour.
inline void Alpha(uint32_t* d, uint32_t p, uint32_t D) {
  uint32_t sa = p >> 24;
  if (sa == 0) return;
  uint32_t A = EffectiveAlpha(sa, D);
  if (A == 255) *d = p;
  else if (A != 0) *d = Mix(p, *d, A);
}
inline void Add(uint32_t* d, uint32_t p, uint32_t D) {
  uint32_t sa = p >> 24;
  if (sa == 0) return;
  uint32_t A = EffectiveAlpha(sa, D);
  if (A != 0) *d = AddScaled(p, *d, A);
}
inline void Subtract(uint32_t* d, uint32_t p, uint32_t D) {
  uint32_t sa = p >> 24;
  if (sa == 0) return;
  uint32_t A = EffectiveAlpha(sa, D);
  if (A != 0) *d = SubScaled(p, *d, A);
}
inline void Grey(uint32_t* d, uint32_t p, uint32_t D) {
  uint32_t sa = p >> 24;
  if (sa == 0) return;
  uint32_t A = EffectiveAlpha(sa, D);
  if (A == 255) *d = GreyOf(p);
  else if (A != 0) *d = Mix(GreyOf(p), *d, A);
}
inline void Tint(uint32_t* d, uint32_t p, uint32_t D, uint32_t rgb) {
  uint32_t sa = p >> 24;
  if (sa == 0) return;
  uint32_t A = EffectiveAlpha(sa, D);
  if (A == 255) *d = (sa << 24) | rgb;
  else if (A != 0) *d = Mix(rgb, *d, A);
}
inline void TintAdd(uint32_t* d, uint32_t p, uint32_t D, uint32_t rgb) {
  uint32_t sa = p >> 24;
  if (sa == 0) return;
  uint32_t A = EffectiveAlpha(sa, D);
  if (A != 0) *d = AddScaled(rgb, *d, A);
}
inline void TintSubtract(uint32_t* d, uint32_t p, uint32_t D, uint32_t rgb) {
  uint32_t sa = p >> 24;
  if (sa == 0) return;
  uint32_t A = EffectiveAlpha(sa, D);
  if (A != 0) *d = SubScaled(rgb, *d, A);
}

}  // namespace
}  // namespace pixel
}  // namespace blend
