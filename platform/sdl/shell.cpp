// The desktop's opener, started without a shell: the address is one argument
// of xdg-open. A middle process exits at once so that the opener is adopted
// by init and leaves no zombie behind. An opener that is not installed, or
// that cannot be started, is a failed open: logged, and said on the terminal.
#include "platform/shell.h"

#include "platform/base/log.h"
#include "platform/base/terminal.h"
#include "platform/encoding.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plat::detail {
namespace {

constexpr const char* kOpener = "xdg-open";

// The opener's path as the program search would find it; empty when none.
// Looked up before the fork: the child of a program with threads may only
// call async-signal-safe functions, which execv is and execvp is not.
std::string FindOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    size_t end = dirs.find(':', start);
    std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) return std::string();
    start = end + 1;
  }
}

// why may name the opener's path: the terminal shows it as it is, the log in GBK.
void SayNotOpened(const TerminalText& why) {
  Log(LogChannel::kEngine, 0, "web page not opened: %s", why.Gbk(Utf8ToGbk).c_str());
  WriteTerminalText(stderr, "The web page could not be opened: " + why + ".");
}

}  // namespace

bool SpawnUrlOpener(const char* url) {
  const std::string opener = FindOnPath(kOpener);
  if (opener.empty()) {
    SayNotOpened(std::string(kOpener) + " is not installed (it comes with the package xdg-utils)");
    return false;
  }
  // The opener reports a failed exec through this pipe; a successful exec
  // closes its end, and the read below sees the end of the pipe.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  pid_t middle = fork();
  if (middle < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (middle == 0) {
    ::close(report[0]);
    pid_t child = fork();
    if (child == 0) {
      char* const argv[] = {const_cast<char*>(kOpener), const_cast<char*>(url), nullptr};
      execv(opener.c_str(), argv);
      int error = errno;
      ssize_t ignored = ::write(report[1], &error, sizeof error);
      (void)ignored;
      _exit(127);
    }
    _exit(child < 0 ? 1 : 0);
  }
  ::close(report[1]);
  int status = 0;
  while (waitpid(middle, &status, 0) < 0)
    if (errno != EINTR) {
      ::close(report[0]);
      return false;
    }
  int error = 0;
  ssize_t n;
  while ((n = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  if (n == ssize_t(sizeof error)) {
    SayNotOpened(TerminalText::Path(opener) + " could not be started: " + std::strerror(error));
    return false;
  }
  return true;
}

}  // namespace plat::detail
