#include "net/net_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace net {
namespace {

void StderrSink(int level, const char* text) { std::fprintf(stderr, "[net:%d] %s\n", level, text); }

std::atomic<LogSink> g_sink{&StderrSink};

}  // namespace

void SetLogSink(LogSink sink) { g_sink.store(sink ? sink : &StderrSink); }

void Log(int level, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  g_sink.load()(level, text);
}

}  // namespace net
