// The network library's lines: the network channel of the program's log
// (platform/base/log.h). Never pass packet bodies, keys or the enter text to
// these functions.
#pragma once

#include "platform/base/log.h"

#include <cstdint>
#include <string>
#include <vector>

namespace net {

// A kind of line that a peer can make repeat at will (a refused packet or
// key, a full queue), with a count for each text it is logged with: a text
// that differs (another code, another reason) is counted apart. The first
// occurrence of a text is written at once; the ones that follow within a
// second are counted, and when the second is over the last of them is
// written with the count, " (N times since the last line)": by the next
// occurrence, by WriteDueRepeatedLines when the alarm rings (the burst is
// over), or when the RepeatedLine goes (at close). So a flood writes one line
// a second of each text, and the end of a burst is never lost. At most
// kMaxKinds texts are counted apart within a second; the occurrences of any
// other text share one count, written as "N lines with other texts since the
// last line, the last of them: TEXT".
// Time is the platform clock's. Thread-safe.
class RepeatedLine {
 public:
  static constexpr int32_t kIntervalMs = 1000;
  static constexpr int kMaxKinds = 32;

  explicit RepeatedLine(plat::LogChannel channel = plat::LogChannel::kNetwork);
  ~RepeatedLine();   // writes the counts still waiting
  RepeatedLine(const RepeatedLine&) = delete;
  RepeatedLine& operator=(const RepeatedLine&) = delete;

  // One occurrence (printf rules, level 0). True when it was written now.
  bool Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Writes the counts still waiting at once, and the next occurrence of
  // every text is written as a first one (what the lines are about has
  // started anew).
  void Restart();

 private:
  friend struct RepeatedLineAccess;
  // The state of one text, or of the texts beyond the bound.
  struct Count {
    std::string text;           // the text; for the others, the last of them
    uint64_t sinceMs = 0;       // when its line was last written (the others: when counting began)
    uint32_t waiting = 0;       // occurrences counted since then
  };
  plat::LogChannel channel_;
  std::vector<Count> kinds_;    // the texts written within the last second or with a count waiting
  Count others_;
};

// Writes the count of every RepeatedLine whose second is over.
void WriteDueRepeatedLines();
// Milliseconds until the next count is due (0: due now); false when no
// RepeatedLine has a count waiting.
bool NextRepeatedLineDue(uint32_t* ms);
// Called when a RepeatedLine starts counting a burst, on the thread that
// logs: the owner of the message loop sets a timer for NextRepeatedLineDue
// that calls WriteDueRepeatedLines. Null: no alarm (the counts are then
// written by the next occurrence or at close).
using RepeatedLineAlarm = void (*)();
void SetRepeatedLineAlarm(RepeatedLineAlarm alarm);

// level as the engine's log: 0 = a line only
void Log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace net
