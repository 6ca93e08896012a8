// The engine's log file: a text file beside the program, rolled over after a
// fixed number of flushes. Where the program's folder cannot be written, the
// log goes to the user's state folder ($XDG_STATE_HOME, else ~/.local/state,
// in a folder of the program's name), and the terminal and the log's first
// line say where; CARD_LOG_DIR, when set, is the one folder used. A file that
// another running client writes is never taken: the next free name is, and
// the terminal and the first line say so. The file keeps the program's GBK
// text, with paths in their GBK form; the console mirror is in the terminal's
// character set. While it is open it is the sink
// of every channel of the program's log (platform/base/log.h), so the lines of
// graphics, resources and the network land in it too. Level 0 writes the file
// only, level 1 also shows a "Warning" box, 2 and above an "Error" box.
// Thread-safe.
#pragma once

#include "platform/base/terminal.h"

#include <cstdint>
#include <cstdio>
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
// The file the log is written to, or was last written to by this process;
// "" when no log was made.
std::string LastLogPath();
// For a terminal line that sends the user to the log: "see the log file
// <path>", or, when the log could not be made, "no log file could be created
// (<file>: <reason>; ...)" naming every file tried.
plat::TerminalText SeeTheLogText();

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
  // After a failed Init: the files tried, each with its reason.
  plat::TerminalText Failure() const { return failure_; }

 private:
  // The flush itself, with the lock held. A rollover file that cannot be made
  // stops the log (the program goes on); the box that says so is shown by
  // Flush or Log once the lock is released.
  void FlushLocked();
  bool TakeBrokenNotice();
  std::string FileName() const;   // the name of the next file to open
  FILE* OpenFreeFile(std::string* path);


  struct Impl;
  Impl* impl_;
  std::string path_;
  plat::TerminalText failure_;
};
