// The program's one log: every layer writes lines to a named channel, and one
// sink receives them all. The engine installs its log file as the sink when
// it opens the log (engine/core/engine_log.h); while no sink is installed,
// lines go to stderr, in the terminal's character set (terminal.h). Part of
// the bottom library, so the window-free layers (graphics, resources, the
// protocol library) log the same way.
//
// Levels are the engine log's: 0 a line only, 1 a warning, 2 and up an error
// (the engine's log file shows a "Warning" or an "Error" box for them).
// Never pass packet bodies, keys, passwords or chat text.
#pragma once

#include <cstdarg>
#include <cstdint>

namespace plat {

enum class LogChannel : uint8_t {
  kEngine,     // life cycle, application, controls
  kGraphics,   // handle pools, textures, scenes, fonts
  kResources,  // files, packs, resource descriptions, animations
  kNetwork,    // sockets, sessions, records
  kSound,
  kMovie,
  kHtml,
  kVideo,
  kFrame,      // the room
  kTable,      // the card table
};
constexpr int kLogChannelCount = 10;

// "engine", "graphics", "resources", "network", "sound", "movie", "html",
// "video", "frame", "table".
const char* LogChannelName(LogChannel channel);

class LogSink {
 public:
  // Called on the thread that logs; the sink serialises what it must and
  // never logs or installs a sink itself.
  virtual void Write(LogChannel channel, int level, const char* text) = 0;

 protected:
  ~LogSink() = default;
};

// Installs the sink (null: stderr) and returns the one it replaces. The sink
// must stay alive until it is replaced; replacing waits for lines in flight.
LogSink* SetLogSink(LogSink* sink);
LogSink* CurrentLogSink();
// A sink that drops every line (fuzz targets, quiet tools).
LogSink* QuietLogSink();

// Formats by printf rules (at most 8191 bytes are kept) and writes one line.
void Log(LogChannel channel, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
void LogV(LogChannel channel, int level, const char* format, va_list args);
void LogText(LogChannel channel, int level, const char* text);

}  // namespace plat
