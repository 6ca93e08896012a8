// The reference kernels: the one-pixel rules over a rectangle.
#include "engine/graphics/blend.h"
#include "engine/graphics/blend_pixel.h"

namespace blend {
namespace {

// Turns each one-pixel rule into a rectangle kernel by taking it as a template argument, with dp
// and sp stepping rows in pixels, not bytes.
template <void (*rule)(uint32_t*, uint32_t, uint32_t)>
void DrawAlphaRule(uint32_t* d, size_t dp, const uint32_t* s, size_t sp, int w, int h, uint32_t D) {
  for (int r = 0; r < h; ++r, d += dp, s += sp)
    for (int i = 0; i < w; ++i) rule(d + i, s[i], D);
}

template <void (*rule)(uint32_t*, uint32_t, uint32_t, uint32_t)>
void TintRule(uint32_t* d, size_t dp, const uint32_t* s, size_t sp, int w, int h, uint32_t C) {
  // The draw alpha sits above the colour: C = 0x80FF0000 gives D = 128 and rgb = 0xFF0000.
  uint32_t D = C >> 24, rgb = C & 0x00FFFFFFu;
  for (int r = 0; r < h; ++r, d += dp, s += sp)
    for (int i = 0; i < w; ++i) rule(d + i, s[i], D, rgb);
}

// Filled by position, in the same order as Table::kKernels.
const Kernels kScalar = {DrawAlphaRule<pixel::Alpha>, DrawAlphaRule<pixel::Add>, DrawAlphaRule<pixel::Subtract>,
                         DrawAlphaRule<pixel::Grey>,  TintRule<pixel::Tint>,     TintRule<pixel::TintAdd>,
                         TintRule<pixel::TintSubtract>};

}  // namespace

const Kernels& ScalarKernels() { return kScalar; }

}  // namespace blend
