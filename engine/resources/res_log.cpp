/*
 * Forwards printf-style messages, as a va_list, to the platform log's resources channel.
 */
#include "engine/resources/res_log.h"

#include "platform/base/log.h"

namespace res {

void Log(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  plat::LogV(plat::LogChannel::kResources, level, format, args);
  va_end(args);
}

}  // namespace res
