// Files one process writes at a time (see own_file.h).
#include "platform/base/own_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace plat {

FILE* OpenOwnFile(const std::string& path, bool* inUse) {
  if (inUse) *inUse = false;
  // Not truncated yet: the file may be another's.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    ::close(fd);
    if (inUse) *inUse = true;
    errno = EWOULDBLOCK;
    return nullptr;
  }
  FILE* file = ::ftruncate(fd, 0) == 0 ? ::fdopen(fd, "w") : nullptr;
  if (!file) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return file;
}

}  // namespace plat
