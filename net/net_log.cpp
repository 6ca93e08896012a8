#include "net/net_log.h"

#include "platform/base/clock.h"
#include "platform/base/log.h"

namespace net {

void Log(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  plat::LogV(plat::LogChannel::kNetwork, level, format, args);
  va_end(args);
}

bool RepeatedLine::Take(uint32_t* count) {
  ++count_;
  const uint32_t now = plat::GetTickCount();
  if (written_ && plat::TickDiff(now, lastMs_) < kIntervalMs) return false;
  written_ = true;
  lastMs_ = now;
  *count = count_;
  count_ = 0;
  return true;
}

std::string RepeatedLine::Times(uint32_t count) {
  return count > 1 ? " (" + std::to_string(count) + " times since the last line)" : std::string();
}

}  // namespace net
