/*
 * Keeps a table from integer handles to mapped POSIX shared-memory objects. Create and Open check
 * the name, map the object and register it; the getters look the handle up, and Close unmaps it
 * and drops the entry. Closing does not unlink the name, so the object can still be opened until
 * Remove is called. The table and the handle counter have no lock.
 */
#include "platform/shm.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>

namespace plat::shm {
namespace {

struct Block {
  int fd = -1;
  void* data = nullptr;
  uint32_t size = 0;
  bool writable = false;
};

std::map<int, Block>& Blocks() {
  static std::map<int, Block> blocks;
  return blocks;
}
// Counts up from 1 and does not reuse the number of a closed handle, so a stale handle does not
// reach a newer block.
int g_nextHandle = 1;

int Register(Block b) {
  int h = g_nextHandle++;
  Blocks()[h] = b;
  return h;
}

}  // namespace

bool IsValidName(const char* name) {
  if (!name) return false;
  // The count stops at NAME_MAX, so a longer name gives exactly NAME_MAX and fails the next test.
  // One character is left for the leading slash.
  size_t n = strnlen(name, NAME_MAX);
  if (n == 0 || n > NAME_MAX - 1) return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = name[i];
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
              c == '-';
    if (!ok) return false;
  }
  return true;
}

int Create(const char* name, uint32_t size, uint32_t) {
  if (!IsValidName(name) || size == 0) return -1;
  std::string path = std::string("/") + name;
  int fd = shm_open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return -1;
  // A new object has no length; growing it fills it with zero bytes. On failure the name is
  // unlinked too, as this call made it.
  if (ftruncate(fd, off_t(size)) != 0) {
    close(fd);
    shm_unlink(path.c_str());
    return -1;
  }
  void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) {
    close(fd);
    shm_unlink(path.c_str());
    return -1;
  }
  return Register(Block{fd, data, size, true});
}

int Open(const char* name) {
  if (!IsValidName(name)) return -1;
  std::string path = std::string("/") + name;
  int fd = shm_open(path.c_str(), O_RDONLY, 0);
  if (fd < 0) return -1;
  struct stat st;
  // The size is kept in 32 bits, so a larger object is refused rather than cut short.
  if (fstat(fd, &st) != 0 || st.st_size < 0 || uint64_t(st.st_size) > UINT32_MAX) {
    close(fd);
    return -1;
  }
  Block b{fd, nullptr, uint32_t(st.st_size), false};
  // mmap refuses a length of zero, so an empty block is registered with null data and still gets a
  // handle.
  if (b.size > 0) {
    void* data = mmap(nullptr, b.size, PROT_READ, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
      close(fd);
      return -1;
    }
    b.data = data;
  }
  return Register(b);
}

uint32_t GetSize(int handle) {
  auto it = Blocks().find(handle);
  return it == Blocks().end() ? 0 : it->second.size;
}

const uint8_t* GetData(int handle) {
  auto it = Blocks().find(handle);
  return it == Blocks().end() ? nullptr : static_cast<const uint8_t*>(it->second.data);
}

uint8_t* GetWritableData(int handle) {
  auto it = Blocks().find(handle);
  // A block from Open is mapped read-only, and a write to it would fault.
  if (it == Blocks().end() || !it->second.writable) return nullptr;
  return static_cast<uint8_t*>(it->second.data);
}

bool Close(int handle) {
  auto it = Blocks().find(handle);
  if (it == Blocks().end()) return false;
  if (it->second.data) munmap(it->second.data, it->second.size);
  if (it->second.fd >= 0) close(it->second.fd);
  Blocks().erase(it);
  return true;
}

bool Remove(const char* name) {
  if (!IsValidName(name)) return false;
  return shm_unlink((std::string("/") + name).c_str()) == 0;
}

}  // namespace plat::shm
