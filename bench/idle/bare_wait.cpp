// bench_idle_wait [SECONDS]: the second reference of bench_idle, a program
// that does nothing but wake 30 times a second from one blocking wait (an
// empty epoll set with the frame's time as the timeout), as the client's loop
// must. What it costs is what waking at the frame rate costs on this machine,
// before any work of the client's own.
#include <sys/epoll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 600;
  const int set = epoll_create1(EPOLL_CLOEXEC);
  if (set < 0) return 1;
  using Clock = std::chrono::steady_clock;
  const auto frame = std::chrono::microseconds(1000000 / 30);
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  auto due = Clock::now() + frame;
  epoll_event event{};
  while (Clock::now() < end) {
    // Rounded up: a wait that ends short of the due time would be spun out.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
    if (left > 0) epoll_wait(set, &event, 1, int(left));
    if (Clock::now() >= due) due += frame;
  }
  close(set);
  return 0;
}
