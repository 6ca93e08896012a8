// HandlePool: one lock-protected table mapping u32 handles to objects. The
// pool does not own its objects; whoever frees a handle deletes the object.
//
// Handle h is valid while 1 <= h < capacity and its entry is set, so a pool
// holds at most capacity - 1 objects. Add gives the slot `next` (1 at first)
// or the first free one after it round the table; Remove makes the freed
// handle the next candidate. Add and Remove lock; Get does not.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

class HandlePool {
 public:
  static constexpr uint32_t kMinCapacity = 256;
  static constexpr uint32_t kMaxCapacity = 65536;
  static constexpr uint32_t kRefused = 0xFFFFFFFFu;   // Add's answer when full or given null

  HandlePool() = default;
  HandlePool(const HandlePool&) = delete;
  HandlePool& operator=(const HandlePool&) = delete;

  bool Init(uint32_t capacity);            // false when sized already or outside 256..65536
  void Release();                          // back to unsized (capacity 0); the objects are not touched
  uint32_t Add(void* object);              // the new handle, or kRefused
  bool Remove(uint32_t handle);            // true when the slot was occupied
  void* Get(uint32_t handle) const {       // null for 0, out of range or free
    return handle < capacity_ ? entries_[handle] : nullptr;
  }

  uint32_t Capacity() const { return capacity_; }
  uint32_t Count() const { return count_; }
  // Renderer's in-use marks (kFlagDrawing while a flush draws from the texture).
  static constexpr uint8_t kFlagDrawing = 0x01;
  uint8_t Flags(uint32_t handle) const { return handle < capacity_ ? flags_[handle] : 0; }
  void SetFlags(uint32_t handle, uint8_t f) { if (handle < capacity_) flags_[handle] = f; }

 private:
  std::recursive_mutex lock_;
  std::unique_ptr<void*[]> entries_;
  std::unique_ptr<uint8_t[]> flags_;
  uint32_t capacity_ = 0;
  uint32_t count_ = 0;
  uint32_t next_ = 1;
};

// The four process-wide pools, sized by InitHandlePools (handles.h).
struct HandlePools {
  HandlePool texture;                      // POOL_HTEXTURE, 65536
  HandlePool scene;                        // POOL_HSCENE, 256
  HandlePool font;                         // POOL_HXFONT, 256
  HandlePool show;                         // POOL_HSHOW, 256
  bool Init();                             // logs the pool that failed
  void Release();                          // all four back to unsized
};

HandlePools& GlobalHandlePools();          // constructed on first use
