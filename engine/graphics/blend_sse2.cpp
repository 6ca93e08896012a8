// SSE2 kernels: four pixels a step.
#include "engine/graphics/blend.h"
#include "engine/graphics/blend_simd.h"
#include "engine/graphics/blend_sse2_traits.h"

namespace blend {

const Kernels& Sse2Kernels() { return simd::Table<simd::Sse2>::kKernels; }

}  // namespace blend
