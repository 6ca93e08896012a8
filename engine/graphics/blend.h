// Kernels of the blits: a rectangle of src onto dst, by the exact integer
// rules of the four blend modes. Every level (scalar, SSE2, AVX2) gives the
// same bits; the scalar kernels are the reference the others are tested
// against. Internal to the graphics core, the benchmark and the tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace blend {

// Each kernel draws a w x h rectangle: dst and src point at its first pixel,
// dstPitch and srcPitch are the row lengths in pixels. D is the draw alpha
// (0..255), C a tint colour (ARGB, its alpha is the draw alpha). Source pixels
// of alpha 0 and pixels whose effective alpha (sA * D + D) >> 8 is 0 leave
// the destination as it is.
using RectFn = void (*)(uint32_t* dst, size_t dstPitch, const uint32_t* src, size_t srcPitch, int w, int h,
                        uint32_t arg);

struct Kernels {
  RectFn alpha;                                // mode 0 (D 255 = source alpha)
  RectFn add;                                  // mode 1
  RectFn subtract;                             // mode 2
  RectFn grey;                                 // mode 3
  RectFn tint;                                 // mode 0 tinted, arg = C
  RectFn tintAdd;                              // mode 1 tinted
  RectFn tintSubtract;                         // mode 2 tinted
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
