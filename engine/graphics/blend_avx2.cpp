#include "engine/graphics/blend.h"
namespace blend { const Kernels& Avx2Kernels() { return ScalarKernels(); } }
