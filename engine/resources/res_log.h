// The resource code's log line. Until the engine log is linked in, lines go to
// a replaceable sink (stderr by default) so tests can read them.
#pragma once

#include <functional>
#include <string>

namespace res {

void Log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));  // bounded to 8192 bytes
void SetLogSink(std::function<void(int level, const std::string& line)> sink);       // null = stderr

}  // namespace res
