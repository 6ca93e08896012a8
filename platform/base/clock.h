// The clock: a monotonic tick count and performance counter, and the local
// wall-clock time. The monotonic clock comes from the platform backend once
// plat::Init has run (the headless one is injected); before that, and in
// programs without a window such as the test server, it reads 0. Part of the
// bottom library, so the window-free layers may use it.
#pragma once

#include <cstdint>

namespace plat {

uint32_t GetTickCount();                   // u32 ms, wraps; compare with TickDiff
inline int32_t TickDiff(uint32_t later, uint32_t earlier) { return int32_t(later - earlier); }
int64_t QueryPerformanceCounter();
int64_t QueryPerformanceFrequency();
struct LocalTime { int year, month, day, hour, minute, second, millis; };
LocalTime GetLocalTime();                  // the real wall clock, never injected

namespace detail {
// The monotonic source in microseconds; set by plat::Init.
void SetClockSource(uint64_t (*micros)());
uint64_t ClockMicros();
}  // namespace detail

}  // namespace plat
