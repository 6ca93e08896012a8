// The resource code's lines: the resources channel of the program's log
// (platform/base/log.h).
#pragma once

namespace res {

void Log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));  // bounded to 8192 bytes

}  // namespace res
