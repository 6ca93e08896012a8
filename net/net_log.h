// The network library's lines: the network channel of the program's log
// (platform/base/log.h). Never pass packet bodies, keys or the enter text to
// these functions.
#pragma once

#include <cstdint>
#include <string>

namespace net {

// A line that a peer can make repeat at will (a refused packet, a full
// queue): the first is written, the next ones are counted, and a line goes
// out again at most once a second, with the count since the last one.
class RepeatedLine {
 public:
  static constexpr int32_t kIntervalMs = 1000;
  // True when the line may be written now; *count is then the number of
  // occurrences since the last written line, this one included.
  bool Take(uint32_t* count);
  // " (N times since the last line)" for a count above 1, else "".
  static std::string Times(uint32_t count);

 private:
  bool written_ = false;
  uint32_t lastMs_ = 0;
  uint32_t count_ = 0;
};

// level as the engine's log: 0 = a line only
void Log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace net
