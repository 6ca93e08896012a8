// Traits of the 128-bit kernels: SSE2 on its own, and the tail step of the
// AVX2 kernels (compiled there with VEX encoding).
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace blend {
namespace simd {
// Internal to each file that includes it: the copies compiled for AVX2 and
// for SSE2 must never be merged by the linker.
namespace {

struct Sse2 {
  using Half = void;                       // nothing narrower; the scalar rules finish
  using T = __m128i;
  static constexpr int kPixels = 4;
  static T load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void store(uint32_t* p, T v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static T zero() { return _mm_setzero_si128(); }
  static T set1_32(uint32_t v) { return _mm_set1_epi32(int(v)); }
  static T set1_16(uint16_t v) { return _mm_set1_epi16(short(v)); }
  static T set1_64(uint64_t v) { return _mm_set1_epi64x(int64_t(v)); }
  static T and_(T a, T b) { return _mm_and_si128(a, b); }
  static T or_(T a, T b) { return _mm_or_si128(a, b); }
  static T andnot(T m, T b) { return _mm_andnot_si128(m, b); }   // ~m & b
  static T cmpeq32(T a, T b) { return _mm_cmpeq_epi32(a, b); }
  static bool all(T m) { return _mm_movemask_epi8(m) == 0xFFFF; }
  static T add32(T a, T b) { return _mm_add_epi32(a, b); }
  static T srli32(T a, int n) { return _mm_srli_epi32(a, n); }
  static T slli32(T a, int n) { return _mm_slli_epi32(a, n); }
  static T srli64(T a, int n) { return _mm_srli_epi64(a, n); }
  static T add16(T a, T b) { return _mm_add_epi16(a, b); }
  static T sub16(T a, T b) { return _mm_sub_epi16(a, b); }
  static T mullo16(T a, T b) { return _mm_mullo_epi16(a, b); }
  static T srli16(T a, int n) { return _mm_srli_epi16(a, n); }
  static T madd16(T a, T b) { return _mm_madd_epi16(a, b); }
  static T unpacklo8(T a, T b) { return _mm_unpacklo_epi8(a, b); }
  static T unpackhi8(T a, T b) { return _mm_unpackhi_epi8(a, b); }
  static T unpacklo32(T a, T b) { return _mm_unpacklo_epi32(a, b); }
  static T unpackhi32(T a, T b) { return _mm_unpackhi_epi32(a, b); }
  static T unpacklo64(T a, T b) { return _mm_unpacklo_epi64(a, b); }
  static T pick02(T a) { return _mm_shuffle_epi32(a, _MM_SHUFFLE(3, 3, 2, 0)); }
  static T packus16(T a, T b) { return _mm_packus_epi16(a, b); }
  static T addsu8(T a, T b) { return _mm_adds_epu8(a, b); }
  static T subsu8(T a, T b) { return _mm_subs_epu8(a, b); }
};


}  // namespace
}  // namespace simd
}  // namespace blend
