// The network library's lines: the network channel of the program's log
// (platform/base/log.h). Never pass packet bodies, keys or the enter text to
// these functions.
#pragma once

namespace net {

// level as the engine's log: 0 = a line only
void Log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace net
