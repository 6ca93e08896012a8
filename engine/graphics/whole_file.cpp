/*
 * Sizes the buffer once from fstat, then fills it with as many reads as that takes; bytes appended
 * later are not picked up.
 */
#include "engine/graphics/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

void* ReadWholeFile(const char* name, uint32_t* size, bool* opened) {
  if (opened) *opened = false;
  if (!name || !*name) return nullptr;
  const int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  if (opened) *opened = true;
  struct stat st;
  uint8_t* buf = nullptr;
  const bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= UINT32_MAX;
  const size_t want = ok ? size_t(st.st_size) : 0;
  // malloc(0) may return null, which the check below would take for a failure.
  if (ok) buf = static_cast<uint8_t*>(std::malloc(want ? want : 1));
  size_t got = 0;
  while (buf && got < want) {
    const ssize_t n = read(fd, buf + got, want - got);
    if (n < 0 && errno == EINTR) continue;
    // End of file before `want` bytes, as when the file shrank meanwhile, leaves got short and so
    // fails the call.
    if (n <= 0) break;
    got += size_t(n);
  }
  close(fd);
  if (!buf || got != want) {
    std::free(buf);
    return nullptr;
  }
  if (size) *size = uint32_t(want);
  return buf;
}
