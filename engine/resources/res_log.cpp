#include "engine/resources/res_log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace res {
namespace {

std::mutex g_sink_lock;
std::function<void(int, const std::string&)>& sink() {
  static std::function<void(int, const std::string&)> s;
  return s;
}

}  // namespace

void Log(int level, const char* format, ...) {
  char line[8192];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::lock_guard<std::mutex> hold(g_sink_lock);
  if (sink())
    sink()(level, line);
  else
    fprintf(stderr, "[res %d] %s\n", level, line);
}

void SetLogSink(std::function<void(int, const std::string&)> s) {
  std::lock_guard<std::mutex> hold(g_sink_lock);
  sink() = std::move(s);
}

}  // namespace res
