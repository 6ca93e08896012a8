// The engine's log file: a text file beside the program (or in CARD_LOG_DIR),
// rolled over after a fixed number of flushes. While it is open it is the sink
// of every channel of the program's log (platform/base/log.h), so the lines of
// graphics, resources and the network land in it too. Level 0 writes the file
// only, level 1 also shows a "Warning" box, 2 and above an "Error" box.
// Thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Formats (printf rules, at most 8191 bytes) and logs one line to the engine
// channel; it reaches the file while the log is open (stderr while no sink is).
void EngineLog(uint8_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Opens the log once (a second call answers true) and installs it as the
// sink. baseName null or empty = the program file's name without extension.
bool InitLogSystem(const char* baseName, bool console, bool dated);
// Closes and deletes the log and gives the sink back to what it replaced
// (EngineShutdown calls it last).
void CloseLogSystem();
bool IsLogOpen();
// The full path of the file being written ("" when closed).
std::string CurrentLogPath();

class Logger {
 public:
  static constexpr int kFlushesPerFile = 3600;
  static constexpr size_t kBufferSize = 1048576;

  Logger();
  ~Logger();
  // module unused here (the program's folder is taken); dated adds date and time to file names.
  bool Init(void* module, const char* baseName, bool dated, bool console, bool flushEveryLine);
  void Log(uint8_t level, const char* text);
  void Flush();
  int OpenNewFile();          // index of the file just opened, -1 on failure
  void Close();
  std::string Path() const { return path_; }

 private:
  // The flush itself, with the lock held. A rollover file that cannot be made
  // stops the log (the program goes on); the box that says so is shown by
  // Flush or Log once the lock is released.
  void FlushLocked();
  bool TakeBrokenNotice();

  struct Impl;
  Impl* impl_;
  std::string path_;
};
