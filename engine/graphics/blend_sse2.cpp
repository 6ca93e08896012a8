#include "engine/graphics/blend.h"
namespace blend { const Kernels& Sse2Kernels() { return ScalarKernels(); } }
