// Logging of the network library. Until the engine's log is wired in, lines
// go to stderr; the program installs its own sink with SetLogSink. Never pass
// packet bodies, keys or the enter text to these functions.
#pragma once

namespace net {

using LogSink = void (*)(int level, const char* text);  // level as the engine's log: 0 = file only

void SetLogSink(LogSink sink);                 // nullptr = back to stderr
void Log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace net
