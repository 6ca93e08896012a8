// The clock of the bottom library (see clock.h).
#include "platform/base/clock.h"

#include <atomic>
#include <ctime>

namespace plat {
namespace {
std::atomic<uint64_t (*)()> g_source{nullptr};
}  // namespace

namespace detail {
void SetClockSource(uint64_t (*micros)()) { g_source.store(micros); }
uint64_t ClockMicros() {
  // Loaded once, so the pointer tested is the pointer called even if another thread replaces it in
  // between.
  uint64_t (*source)() = g_source.load();
  return source ? source() : 0;
}
}  // namespace detail

// The cast keeps the low 32 bits, so 4294967296 ms (about 49.7 days) reads 0 again.
uint32_t GetTickCount() { return uint32_t(detail::ClockMicros() / 1000); }
int64_t QueryPerformanceCounter() { return int64_t(detail::ClockMicros()); }
// Must match the microsecond unit of the counter above.
int64_t QueryPerformanceFrequency() { return 1000000; }

LocalTime GetLocalTime() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tmv;
  localtime_r(&ts.tv_sec, &tmv);
  // struct tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
  return LocalTime{tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour, tmv.tm_min, tmv.tm_sec,
                   int(ts.tv_nsec / 1000000)};
}

}  // namespace plat
