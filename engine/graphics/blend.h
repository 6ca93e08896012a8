// Row kernels of the blits: n pixels of src onto dst, by the exact integer
// rules of the four blend modes. Every level (scalar, SSE2, AVX2) gives the
// same bits; the scalar kernels are the reference the others are tested
// against. Internal to the graphics core, the benchmark and the tests.
#pragma once

#include <cstdint>

namespace blend {

// D is the draw alpha (0..255), C a tint colour (ARGB, its alpha is the draw
// alpha). Source pixels of alpha 0 and pixels whose effective alpha
// (sA * D + D) >> 8 is 0 leave the destination as it is.
struct Kernels {
  void (*alpha)(uint32_t* dst, const uint32_t* src, int n, uint32_t D);      // mode 0 (D 255 = source alpha)
  void (*add)(uint32_t* dst, const uint32_t* src, int n, uint32_t D);        // mode 1
  void (*subtract)(uint32_t* dst, const uint32_t* src, int n, uint32_t D);   // mode 2
  void (*grey)(uint32_t* dst, const uint32_t* src, int n, uint32_t D);       // mode 3
  void (*tint)(uint32_t* dst, const uint32_t* src, int n, uint32_t C);       // mode 0 tinted
  void (*tintAdd)(uint32_t* dst, const uint32_t* src, int n, uint32_t C);    // mode 1 tinted
  void (*tintSubtract)(uint32_t* dst, const uint32_t* src, int n, uint32_t C);  // mode 2 tinted
};

enum class Level { Scalar = 0, SSE2 = 1, AVX2 = 2 };

const Kernels& ScalarKernels();
const Kernels& Sse2Kernels();
const Kernels& Avx2Kernels();                  // only callable where the processor has AVX2
bool CpuHasAvx2();

Level BestLevel();                             // AVX2 where the processor has it, else SSE2
const Kernels& KernelsFor(Level level);        // a level the processor lacks gives the best it has
const Kernels& Active();                       // what the blits use
void SetActiveLevel(Level level);              // tests and the benchmark; default BestLevel()
Level ActiveLevel();

}  // namespace blend
