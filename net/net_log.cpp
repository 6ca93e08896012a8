#include "net/net_log.h"

#include "platform/base/log.h"

namespace net {

void Log(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  plat::LogV(plat::LogChannel::kNetwork, level, format, args);
  va_end(args);
}

}  // namespace net
