// lobby-launch: stands in for the desktop lobby. It creates a named shared
// block, writes the client's 660-byte start record into it (server host and
// port, the user id, the enter text, the window title and the room name),
// starts the client with the block's name as its first argument, forwards
// SIGTERM and SIGINT to it, waits for it and removes the block.
//
//   lobby-launch --host 127.0.0.1 --port 4000 [options] -- ./cardclient [args]
//
// Texts given on the command line are UTF-8 and are written as GBK.
#include "frame/lobby_link.h"
#include "net/lobby_records.h"
#include "platform/encoding.h"
#include "platform/shm.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

volatile sig_atomic_t g_child = 0;

void Forward(int sig) {
  if (g_child > 0) kill(pid_t(g_child), sig);
}

void Usage() {
  std::fprintf(stderr,
               "usage: lobby-launch --host HOST --port PORT [--id-high N] [--id-low N] [--value N]\n"
               "                    [--enter-text TEXT] [--title TEXT] [--room-name TEXT] [--block NAME]\n"
               "                    [--keep-block] -- CLIENT [ARGS...]\n");
}

bool ParseU32(const char* text, uint32_t* out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(text, &end, 0);
  if (errno || *end || v > 0xFFFFFFFFull) return false;
  *out = uint32_t(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  LobbyRecord record;
  record.size = LobbyRecord::kSize;
  record.idHigh = 0;
  record.idLow = 10001;
  record.title = "四人纸牌";
  record.roomName = "测试房间";
  std::string enterText = "local-enter";
  const std::string ownBlock = "cardlobby-" + std::to_string(getpid());
  std::string block = ownBlock;
  bool keepBlock = false;
  int clientAt = -1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "lobby-launch: %s needs a value\n", name);
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--") {
      clientAt = i + 1;
      break;
    } else if (a == "--host") {
      record.host = value("--host");
    } else if (a == "--port") {
      record.port = value("--port");
    } else if (a == "--id-high" || a == "--id-low" || a == "--value") {
      uint32_t v = 0;
      if (!ParseU32(value(a.c_str()), &v)) {
        std::fprintf(stderr, "lobby-launch: %s is not a 32-bit number\n", a.c_str());
        return 2;
      }
      (a == "--id-high" ? record.idHigh : a == "--id-low" ? record.idLow : record.value) = v;
    } else if (a == "--enter-text") {
      enterText = value("--enter-text");
    } else if (a == "--title") {
      record.title = plat::Utf8ToGbk(value("--title"));
    } else if (a == "--room-name") {
      record.roomName = plat::Utf8ToGbk(value("--room-name"));
    } else if (a == "--block") {
      block = value("--block");
    } else if (a == "--keep-block") {
      keepBlock = true;
    } else {
      Usage();
      return 2;
    }
  }
  if (clientAt < 0 || clientAt >= argc || record.host.empty()) {
    Usage();
    return 2;
  }
  if (record.host.size() > 31) {
    std::fprintf(stderr, "lobby-launch: the host name is longer than 31 bytes\n");
    return 2;
  }
  uint16_t port = 0;
  if (!ParsePortText(record.port.c_str(), &port)) {
    std::fprintf(stderr, "lobby-launch: the port must be a number from 1 to 65535\n");
    return 2;
  }
  if (!plat::shm::IsValidName(block.c_str())) {
    std::fprintf(stderr, "lobby-launch: a block name is letters, digits, '.', '_' and '-' only\n");
    return 2;
  }
  std::memset(record.enterText, 0, sizeof record.enterText);
  std::memcpy(record.enterText, enterText.data(), std::min(enterText.size(), sizeof record.enterText));

  int h = plat::shm::Create(block.c_str(), LobbyRecord::kSize, 0);
  if (h == -1 && errno == EEXIST && block == ownBlock) {
    // A block named after this process's id was left by an earlier process
    // of the same id that was killed before removing it: nobody else can
    // own it, so it goes.
    plat::shm::Remove(block.c_str());
    h = plat::shm::Create(block.c_str(), LobbyRecord::kSize, 0);
  }
  if (h == -1) {
    std::fprintf(stderr, "lobby-launch: can't create the block %s: %s\n", block.c_str(), std::strerror(errno));
    return 1;
  }
  record.Write(plat::shm::GetWritableData(h));
  plat::shm::Close(h);

  std::vector<char*> args;
  args.push_back(argv[clientAt]);
  args.push_back(block.data());
  for (int i = clientAt + 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);

  struct sigaction sa = {};
  sa.sa_handler = Forward;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);

  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) {
    std::fprintf(stderr, "lobby-launch: can't start %s: %s\n", args[0], std::strerror(rc));
    if (!keepBlock) plat::shm::Remove(block.c_str());
    return 1;
  }
  g_child = pid;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  g_child = 0;
  if (!keepBlock) plat::shm::Remove(block.c_str());
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}
