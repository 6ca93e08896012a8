// Picks the row kernels once: AVX2 where the processor has it, else SSE2
// (the x86-64 baseline).
#include "engine/graphics/blend.h"

#include <atomic>

namespace blend {

// Chooses a kernel table at run time and keeps the choice in two atomics. Active fills them on
// first use through SetActiveLevel, and a later SetActiveLevel replaces the choice; a request for
// AVX2 falls back to SSE2 where the processor lacks it.
bool CpuHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

Level BestLevel() { return CpuHasAvx2() ? Level::AVX2 : Level::SSE2; }

const Kernels& KernelsFor(Level level) {
  if (level == Level::AVX2 && !CpuHasAvx2()) level = Level::SSE2;
  switch (level) {
    case Level::AVX2: return Avx2Kernels();
    case Level::SSE2: return Sse2Kernels();
    default: return ScalarKernels();
  }
}

namespace {
std::atomic<const Kernels*> g_active{nullptr};
std::atomic<int> g_level{-1};
}  // namespace

const Kernels& Active() {
  const Kernels* k = g_active.load(std::memory_order_acquire);
  if (!k) {
    SetActiveLevel(BestLevel());
    k = g_active.load(std::memory_order_acquire);
  }
  return *k;
}

void SetActiveLevel(Level level) {
  if (level == Level::AVX2 && !CpuHasAvx2()) level = Level::SSE2;
  // Stored before the pointer's release store, so a thread that acquires the table never reads the
  // initial -1 here.
  g_level.store(int(level));
  g_active.store(&KernelsFor(level), std::memory_order_release);
}

Level ActiveLevel() {
  Active();
  return Level(g_level.load());
}

}  // namespace blend
