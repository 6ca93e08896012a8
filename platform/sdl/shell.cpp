// The desktop's opener, started without a shell: the address is one argument
// of xdg-open. A middle process exits at once so that the opener is adopted
// by init and leaves no zombie behind.
#include "platform/shell.h"

#include <cerrno>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plat::detail {

bool SpawnUrlOpener(const char* url) {
  pid_t middle = fork();
  if (middle < 0) return false;
  if (middle == 0) {
    pid_t opener = fork();
    if (opener == 0) {
      char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url), nullptr};
      execvp("xdg-open", argv);
      _exit(127);
    }
    _exit(opener < 0 ? 1 : 0);
  }
  int status = 0;
  while (waitpid(middle, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace plat::detail
