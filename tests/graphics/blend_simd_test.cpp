// Every vector kernel against the scalar rules, on random rows.
#include "engine/graphics/blend.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using blend::Kernels;
using blend::Level;

using blend::RectFn;

// tint tells how the last kernel argument is packed: a plain draw alpha of 0 to 255 when false, a
// colour with the draw alpha in its top byte when true. The member pointer lets one row pick the
// same kernel out of the reference table and the table under test.
struct Named { const char* name; RectFn Kernels::*fn; bool tint; };
const Named kKernels[] = {
    {"alpha", &Kernels::alpha, false},     {"add", &Kernels::add, false},
    {"subtract", &Kernels::subtract, false}, {"grey", &Kernels::grey, false},
    {"tint", &Kernels::tint, true},        {"tintAdd", &Kernels::tintAdd, true},
    {"tintSubtract", &Kernels::tintSubtract, true},
};

// Pixels as sprites have them: runs of transparent and opaque pixels, edges
// of partial alpha, and now and then anything at all.
uint32_t SpritePixel(std::mt19937& rng, int mode) {
  uint32_t rgb = rng() & 0x00FFFFFFu;
  switch (mode) {
    case 0: return rgb;                                    // transparent
    case 1: return 0xFF000000u | rgb;                      // opaque
    case 2: return (uint32_t(rng() % 254 + 1) << 24) | rgb; // partial
    default: return rng();
  }
}

std::vector<Level> VectorLevels() {
  std::vector<Level> levels{Level::SSE2};
  // AVX2 is added after asking the CPU, because running its instructions on a processor without
  // them faults.
  if (blend::CpuHasAvx2()) levels.push_back(Level::AVX2);
  return levels;
}

TEST(BlendKernels, VectorLevelsMatchTheScalarRulesOnRandomRectangles) {
  std::mt19937 rng(20261219);
  const Kernels& ref = blend::ScalarKernels();
  const uint32_t fixedD[] = {0, 1, 2, 127, 128, 129, 254, 255};
  for (Level level : VectorLevels()) {
    const Kernels& k = blend::KernelsFor(level);
    for (const Named& kn : kKernels) {
      for (int trial = 0; trial < 1500; ++trial) {
        // w runs from 0 to 69 and h from 1 to 4: empty rows occur, and so do widths that leave a
        // tail after whole groups of 4 or 8 pixels.
        int w = int(rng() % 70), h = int(rng() % 4) + 1;
        int offset = int(rng() % 8);                       // unaligned starts
        size_t sp = size_t(w + int(rng() % 5)), dp = size_t(w + int(rng() % 9));
        int runMode = int(rng() % 5);                      // 4 = mixed pixel kinds
        // The 8 spare pixels hold the shift by offset, at most 7; without them the last row could
        // run past the end when its pitch equals w.
        std::vector<uint32_t> src(sp * size_t(h) + 8), a(dp * size_t(h) + 8), b;
        for (auto& p : src) p = SpritePixel(rng, runMode == 4 ? int(rng() % 4) : runMode);
        for (auto& p : a) p = rng();
        // Both runs start from the same destination, and the whole vectors are compared, so a
        // write into the gap between w and the pitch shows as well as a wrong pixel.
        b = a;
        // The first 16 trials walk fixedD twice, so the edge values are met for every kernel and
        // level whatever the generator gives.
        uint32_t arg = trial < 16 ? fixedD[trial % 8] : rng() & 0xFF;
        if (kn.tint) arg = (arg << 24) | (rng() & 0x00FFFFFFu);
        (ref.*kn.fn)(a.data() + offset, dp, src.data() + offset, sp, w, h, arg);
        (k.*kn.fn)(b.data() + offset, dp, src.data() + offset, sp, w, h, arg);
        ASSERT_EQ(a, b) << "level " << int(level) << " kernel " << kn.name << " " << w << "x" << h << " arg "
                        << std::hex << arg;
      }
    }
  }
}

TEST(BlendKernels, ExhaustiveAlphaAndDrawAlphaForOnePixelPair) {
  // Every source alpha against every draw alpha, for a fixed colour pair, in
  // groups as wide as the widest vector.
  const Kernels& ref = blend::ScalarKernels();
  for (Level level : VectorLevels()) {
    const Kernels& k = blend::KernelsFor(level);
    for (const Named& kn : kKernels) {
      for (uint32_t D = 0; D < 256; ++D) {
        std::vector<uint32_t> src(256), a(256, 0x80C0A060u), b;
        // The index is the source alpha, so one row of 256 covers them all for this D.
        for (uint32_t sa = 0; sa < 256; ++sa) src[sa] = (sa << 24) | 0x00F08010u;
        b = a;
        uint32_t arg = kn.tint ? (D << 24) | 0x00305070u : D;
        (ref.*kn.fn)(a.data(), 256, src.data(), 256, 256, 1, arg);
        (k.*kn.fn)(b.data(), 256, src.data(), 256, 256, 1, arg);
        ASSERT_EQ(a, b) << "level " << int(level) << " kernel " << kn.name << " D " << D;
      }
    }
  }
}

TEST(BlendKernels, ActiveLevelCanBeChosenAndFallsBack) {
  // The active level outlives the test, so it is put back below.
  blend::Level was = blend::ActiveLevel();
  blend::SetActiveLevel(Level::Scalar);
  EXPECT_EQ(&blend::Active(), &blend::ScalarKernels());
  blend::SetActiveLevel(Level::AVX2);
  EXPECT_EQ(blend::ActiveLevel(), blend::CpuHasAvx2() ? Level::AVX2 : Level::SSE2);
  blend::SetActiveLevel(was);
  EXPECT_EQ(blend::BestLevel(), blend::CpuHasAvx2() ? Level::AVX2 : Level::SSE2);
}

}  // namespace
