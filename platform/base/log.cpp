// The log channels and the one sink (see log.h).
#include "platform/base/log.h"

#include "platform/base/terminal.h"

#include <cstdio>
#include <mutex>
#include <shared_mutex>
#include <string>

namespace plat {
namespace {

// Lines take the lock shared, so they never wait for each other here (a sink
// may show a modal box); installing a sink takes it exclusively, so a replaced
// sink is no longer in use once SetLogSink returns.
std::shared_mutex g_lock;
LogSink* g_sink = nullptr;

}  // namespace

const char* LogChannelName(LogChannel channel) {
  static const char* const kNames[kLogChannelCount] = {"engine", "graphics", "resources", "network", "sound",
                                                       "movie",  "html",     "video",     "frame",   "table"};
  unsigned i = unsigned(channel);
  return i < unsigned(kLogChannelCount) ? kNames[i] : "?";
}

LogSink* SetLogSink(LogSink* sink) {
  std::unique_lock<std::shared_mutex> hold(g_lock);
  LogSink* previous = g_sink;
  g_sink = sink;
  return previous;
}

LogSink* QuietLogSink() {
  struct Quiet final : LogSink {
    void Write(LogChannel, int, const char*) override {}
  };
  static Quiet quiet;
  return &quiet;
}

LogSink* CurrentLogSink() {
  std::shared_lock<std::shared_mutex> hold(g_lock);
  return g_sink;
}

void LogText(LogChannel channel, int level, const char* text) {
  if (!text) text = "";
  std::shared_lock<std::shared_mutex> hold(g_lock);
  if (g_sink) g_sink->Write(channel, level, text);
  else WriteTerminalText(stderr, "[" + std::string(LogChannelName(channel)) + ":" + std::to_string(level) + "] " + text);
}

void LogV(LogChannel channel, int level, const char* format, va_list args) {
  if (!format) return;
  char line[8192];
  std::vsnprintf(line, sizeof line, format, args);
  LogText(channel, level, line);
}

void Log(LogChannel channel, int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogV(channel, level, format, args);
  va_end(args);
}

}  // namespace plat
