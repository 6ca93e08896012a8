/*
 * Supplies time, repeatable random numbers, log lines and listening sockets to the rest of the
 * test server. The pieces are independent, except that the stderr sink stamps its lines from a
 * Clock.
 */
#include "tools/testserver/support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace ts {

std::uint64_t SteadyClock::NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::uint64_t(t.tv_sec) * 1000u + std::uint64_t(t.tv_nsec) / 1000000u;
}

std::uint64_t Rng::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint32_t Rng::Below(std::uint32_t n) {
  // Rejection keeps the result uniform.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
  // For n = 10 the limit is 18446744073709551610, a multiple of 10; the six values from there up
  // are drawn again.
  std::uint64_t v;
  do { v = Next(); } while (v >= limit);
  return std::uint32_t(v % n);
}

void Log::Line(const char* fmt, ...) {
  if (!sink_) return;
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  // Text beyond 1023 characters is cut.
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  sink_(buf);
}

Log::Sink StderrSink(Clock& clock) {
  // The clock is held by reference and must outlive the sink.
  return [&clock](const std::string& line) {
    std::uint64_t ms = clock.NowMs();
    std::fprintf(stderr, "[%llu.%03llu] %s\n", (unsigned long long)(ms / 1000),
                 (unsigned long long)(ms % 1000), line.c_str());
  };
}

bool SetNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL, 0);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

int ListenLoopback(std::uint16_t port, int backlog, std::uint16_t* bound) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);   // loopback only
  a.sin_port = htons(port);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, backlog) != 0 || !SetNonBlocking(fd)) {
    // close may overwrite errno, which callers print.
    int err = errno;
    close(fd);
    errno = err;
    return -1;
  }
  socklen_t len = sizeof a;
  // Port 0 lets the system choose, so the real port has to be asked for.
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  *bound = ntohs(a.sin_port);
  return fd;
}

}  // namespace ts
