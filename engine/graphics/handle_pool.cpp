// The handle pools.
#include "engine/graphics/handle_pool.h"

#include "engine/graphics/handles.h"

#include <new>

// Hands out slot numbers of a fixed table as handles. Init must size a pool before Add can
// succeed, and Release returns it to the unsized state, after which Init works again. Both arrays
// are allocated before any member changes, so a failed Init leaves the pool as it was.
bool HandlePool::Init(uint32_t capacity) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (entries_ || capacity < kMinCapacity || capacity > kMaxCapacity) return false;
  std::unique_ptr<void*[]> entries(new (std::nothrow) void*[capacity]());
  std::unique_ptr<uint8_t[]> flags(new (std::nothrow) uint8_t[capacity]());
  if (!entries || !flags) return false;
  entries_ = std::move(entries);
  flags_ = std::move(flags);
  capacity_ = capacity;
  count_ = 0;
  next_ = 1;
  return true;
}

void HandlePool::Release() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  entries_.reset();
  flags_.reset();
  capacity_ = 0;
  count_ = 0;
  next_ = 1;
}

uint32_t HandlePool::Add(void* object) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // Slot 0 is never given out, so capacity 256 holds 255 objects. Refusing a full table here also
  // guarantees that the loop below finds a free slot.
  if (!object || !entries_ || count_ + 1 >= capacity_) return kRefused;
  for (;;) {
    uint32_t s = next_;
    // Wraps to 1, not 0: with capacity 256, slot 255 is followed by 1.
    next_ = s + 1 >= capacity_ ? 1 : s + 1;
    if (!entries_[s]) {
      entries_[s] = object;
      flags_[s] = 0;
      ++count_;
      return s;
    }
  }
}

bool HandlePool::Remove(uint32_t handle) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (handle == 0 || handle >= capacity_ || !entries_[handle]) return false;
  entries_[handle] = nullptr;
  flags_[handle] = 0;
  next_ = handle;
  if (count_ > 0) --count_;
  return true;
}

bool HandlePools::Init() {
  if (!texture.Init(65536)) { GraphicsLog(0, "ERROR: POOL_HTEXTURE."); return false; }
  if (!scene.Init(256)) { GraphicsLog(0, "ERROR: POOL_HSCENE."); return false; }
  if (!font.Init(256)) { GraphicsLog(0, "ERROR: POOL_HXFONT."); return false; }
  if (!show.Init(256)) { GraphicsLog(0, "ERROR: POOL_HSHOW."); return false; }
  return true;
}

void HandlePools::Release() {
  texture.Release();
  scene.Release();
  font.Release();
  show.Release();
}

HandlePools& GlobalHandlePools() {
  static HandlePools pools;
  return pools;
}
