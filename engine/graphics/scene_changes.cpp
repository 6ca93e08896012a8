/*
 * Two process-wide counters that a reader compares with an earlier reading to learn whether
 * anything changed.
 */
#include "engine/graphics/scene_changes.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {
// Relaxed ordering is enough for counting, but a new count does not make other data written by
// that thread visible.
std::atomic<uint64_t> g_changes{1}, g_tickChanges{1};
}  // namespace

void NoteSceneChange() {
  g_tickChanges.fetch_add(1, std::memory_order_relaxed);
  g_changes.fetch_add(1, std::memory_order_relaxed);
}
void NoteDrawChange() { g_changes.fetch_add(1, std::memory_order_relaxed); }
void NoteTickChange() { g_tickChanges.fetch_add(1, std::memory_order_relaxed); }
uint64_t SceneChangeCount() { return g_changes.load(std::memory_order_relaxed); }
uint64_t TickChangeCount() { return g_tickChanges.load(std::memory_order_relaxed); }

namespace {
std::atomic<bool>& QuietFrameCheck() {
  // The environment is read once, at the first call; after that only SetQuietFrameCheck changes
  // the value.
  static std::atomic<bool> on{[] {
    const char* v = std::getenv("CARD_CHECK_QUIET_FRAMES");
    return v && *v && std::strcmp(v, "0") != 0;
  }()};
  return on;
}
}  // namespace

bool CheckingQuietFrames() { return QuietFrameCheck().load(std::memory_order_relaxed); }
void SetQuietFrameCheck(bool on) { QuietFrameCheck().store(on, std::memory_order_relaxed); }
