// The resource code's log line. The resource layer sits below the engine, so
// its lines go to a sink the engine installs at start (its log); stderr when
// none is set. Tests install their own to read the lines.
#pragma once

#include <functional>
#include <string>

namespace res {

void Log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));  // bounded to 8192 bytes
void SetLogSink(std::function<void(int level, const std::string& line)> sink);       // null = stderr

}  // namespace res
