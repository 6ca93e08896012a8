// AVX2 kernels: eight pixels a step. This file alone is compiled for AVX2;
// its kernels are reached only where the processor has it.
#include "engine/graphics/blend.h"

#include <immintrin.h>

#include "engine/graphics/blend_simd.h"
#include "engine/graphics/blend_sse2_traits.h"

namespace blend {
namespace {

// The unpack, pack and shuffle steps work within each 128-bit half, in the
// same order, so the eight pixels come out where they went in.
struct Avx2 {
  using T = __m256i;
  using Half = simd::Sse2;                 // the last four to seven pixels of a row
  static constexpr int kPixels = 8;
  static T load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void store(uint32_t* p, T v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static T zero() { return _mm256_setzero_si256(); }
  static T set1_32(uint32_t v) { return _mm256_set1_epi32(int(v)); }
  static T set1_16(uint16_t v) { return _mm256_set1_epi16(short(v)); }
  static T set1_64(uint64_t v) { return _mm256_set1_epi64x(int64_t(v)); }
  static T and_(T a, T b) { return _mm256_and_si256(a, b); }
  static T or_(T a, T b) { return _mm256_or_si256(a, b); }
  static T andnot(T m, T b) { return _mm256_andnot_si256(m, b); }
  static T cmpeq32(T a, T b) { return _mm256_cmpeq_epi32(a, b); }
  static bool all(T m) { return uint32_t(_mm256_movemask_epi8(m)) == 0xFFFFFFFFu; }
  static T add32(T a, T b) { return _mm256_add_epi32(a, b); }
  static T srli32(T a, int n) { return _mm256_srli_epi32(a, n); }
  static T slli32(T a, int n) { return _mm256_slli_epi32(a, n); }
  static T srli64(T a, int n) { return _mm256_srli_epi64(a, n); }
  static T add16(T a, T b) { return _mm256_add_epi16(a, b); }
  static T sub16(T a, T b) { return _mm256_sub_epi16(a, b); }
  static T mullo16(T a, T b) { return _mm256_mullo_epi16(a, b); }
  static T srli16(T a, int n) { return _mm256_srli_epi16(a, n); }
  static T madd16(T a, T b) { return _mm256_madd_epi16(a, b); }
  static T unpacklo8(T a, T b) { return _mm256_unpacklo_epi8(a, b); }
  static T unpackhi8(T a, T b) { return _mm256_unpackhi_epi8(a, b); }
  static T unpacklo32(T a, T b) { return _mm256_unpacklo_epi32(a, b); }
  static T unpackhi32(T a, T b) { return _mm256_unpackhi_epi32(a, b); }
  static T unpacklo64(T a, T b) { return _mm256_unpacklo_epi64(a, b); }
  static T pick02(T a) { return _mm256_shuffle_epi32(a, _MM_SHUFFLE(3, 3, 2, 0)); }
  static T packus16(T a, T b) { return _mm256_packus_epi16(a, b); }
  static T addsu8(T a, T b) { return _mm256_adds_epu8(a, b); }
  static T subsu8(T a, T b) { return _mm256_subs_epu8(a, b); }
};

}  // namespace

const Kernels& Avx2Kernels() { return simd::Table<Avx2>::kKernels; }

}  // namespace blend
