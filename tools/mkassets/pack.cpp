// The main pack: every staged file in a zip with traditional encryption under
// the pack password, made by the zip program (run directly, without a shell).
// The password is never printed.
#include "tools/mkassets/mkassets.h"

#include <cstdio>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace mkassets {

bool MakePack(const Output& out, const std::string& packName, const char* password) {
  std::string target = out.program + packName;
  std::string temp = target + ".tmp";
  std::error_code ec;
  fs::remove(temp, ec);
  std::vector<std::string> args = {"zip", "-q", "-X", "-9", "-P", password, temp};
  for (const std::string& f : out.files) args.push_back(f);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) return Fail("cannot start zip");
  if (pid == 0) {
    if (chdir(out.stage.c_str()) != 0) _exit(126);
    execvp("zip", argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return Fail("zip failed (status %d); is the zip program installed?", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  fs::rename(temp, target, ec);
  return !ec || Fail("cannot move the pack to %s", target.c_str());
}

}  // namespace mkassets
