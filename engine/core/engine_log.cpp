#include "engine/core/engine_log.h"

#include "engine/core/engine_module.h"
#include "platform/base/log.h"
#include "platform/base/own_file.h"
#include "platform/base/terminal.h"
#include "platform/encoding.h"
#include "platform/plat.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

Logger* g_logger = nullptr;
int g_flushCount = 0;  // flushes since the last rollover; only touched under the logger's lock

// The open log file is the sink of every channel; lines keep their text alone.
class FileSink final : public plat::LogSink {
 public:
  void Write(plat::LogChannel, int level, const char* text) override {
    if (Logger* log = g_logger) log->Log(uint8_t(level), text);
  }
};
FileSink g_fileSink;
plat::LogSink* g_replacedSink = nullptr;  // what the file sink replaced, back when the log closes

// What the last log of the process left: the file it last wrote to (set as
// it closes), and, when none could be made, the files tried with their reasons.
std::string g_lastPath;
plat::TerminalText g_openFailure;

std::string ProgramStem() {
  std::string p = plat::ProgramPath();
  size_t cut = p.find_last_of('/');
  std::string name = cut == std::string::npos ? p : p.substr(cut + 1);
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name.empty() ? std::string("engine") : name;
}

// The user's state folder for the program: $XDG_STATE_HOME (an absolute
// path; any other is not used), else ~/.local/state, then a folder of the
// program's name. "" without either.
std::string StateFolder() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    base = std::string(home) + "/.local/state";
  } else {
    return std::string();
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/" + ProgramStem() + "/";
}

// Makes the folder and the ones above it that are missing, for this user only.
void MakeFolders(const std::string& folder) {
  for (size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1))
    ::mkdir(folder.substr(0, at).c_str(), 0700);
}

}  // namespace

struct Logger::Impl {
  std::recursive_mutex lock;
  FILE* file = nullptr;
  int fileIndex = 0;
  std::string directory, baseName;
  char timeText[32] = "Initializing";
  // Two buffers taken in turns; never cleared, as only the written part is read
  // (the pages of a buffer are only touched as far as lines are written).
  std::unique_ptr<char[]> bufferA, bufferB;
  char* filling = nullptr;
  size_t writePos = 0;
  bool dated = false, useConsole = false, flushEveryLine = true;
  std::vector<std::string> inUse;  // the files of this log's names that other clients held, skipped when opening
  bool broken = false;  // a rollover file could not be made: stop logging, keep the program running
  bool brokenNoticeDue = false;  // the box about it is still to be shown, outside the lock
};

namespace {

constexpr char kLogStoppedText[] = "无法创建日志文件！日志已停止，程序继续运行。";
constexpr char kLogSystemCaption[] = "日志系统";

}  // namespace

// Takes the due notice of a stopped log; call with the lock held, show the box after releasing it.
bool Logger::TakeBrokenNotice() {
  bool due = impl_->brokenNoticeDue;
  impl_->brokenNoticeDue = false;
  return due;
}

Logger::Logger() : impl_(new Impl) {}

Logger::~Logger() {
  Close();
  delete impl_;
}

bool Logger::Init(void*, const char* baseName, bool dated, bool console, bool flushEveryLine) {
  Impl& m = *impl_;
  m.dated = dated;
  m.useConsole = console;
  m.flushEveryLine = flushEveryLine;
  m.baseName = baseName && *baseName ? baseName : ProgramStem();
  std::strcpy(m.timeText, "Initializing");
  if (!m.bufferA) m.bufferA.reset(new (std::nothrow) char[kBufferSize]);
  if (!m.bufferB) m.bufferB.reset(new (std::nothrow) char[kBufferSize]);
  if (!m.bufferA || !m.bufferB) return false;
  m.filling = m.bufferA.get();
  m.writePos = 0;
  failure_ = plat::TerminalText();
  g_flushCount = 0;   // a new log counts its flushes from its first file
  // CARD_LOG_DIR is taken as it is given. Otherwise the log goes beside the
  // program, as it always has; a program folder that cannot be written (an
  // installed, read-only copy) sends it to the user's state folder.
  const char* dir = std::getenv("CARD_LOG_DIR");
  std::vector<std::string> folders;
  if (dir && *dir) {
    folders.push_back(dir);
  } else {
    folders.push_back(ProgramFolder());
    if (std::string state = StateFolder(); !state.empty()) folders.push_back(state);
  }
  for (size_t i = 0; i < folders.size(); ++i) {
    m.directory = folders[i];
    if (!m.directory.empty() && m.directory.back() != '/') m.directory += '/';
    if (i > 0) MakeFolders(m.directory);
    m.fileIndex = 0;   // each folder's names start at ~0; one in use moves it on
    m.inUse.clear();
    const std::string tried = m.directory + FileName();
    if (OpenNewFile() < 0) {
      const int error = errno;
      failure_ += plat::TerminalText(failure_.empty() ? "" : "; ") + plat::TerminalText::Path(tried) + ": " +
                  std::strerror(error);
      continue;
    }
    // The start says where the log went when it is not the usual file, on
    // the terminal and in the log's first lines.
    std::vector<plat::TerminalText> said;
    if (i > 0)
      said.push_back("The log cannot be written beside the program (" + failure_ + "); it is " +
                     plat::TerminalText::Path(path_));
    if (!m.inUse.empty()) {
      plat::TerminalText held;
      for (const std::string& name : m.inUse)
        held += plat::TerminalText(held.empty() ? "" : ", ") + plat::TerminalText::Path(name);
      said.push_back("The log " + held + (m.inUse.size() > 1 ? " are" : " is") +
                     " in use by another running client; this one writes " + plat::TerminalText::Path(path_));
    }
    for (const plat::TerminalText& line : said) {
      plat::WriteTerminalText(stderr, line);
      Log(0, line.Gbk(plat::Utf8ToGbk).c_str());
    }
    return true;
  }
  plat::WriteTerminalText(stderr, "The log file cannot be created: " + failure_);
  plat::MessageBox(nullptr, "无法创建日志文件！程序结束！", kLogSystemCaption, plat::MB_OK);
  return false;
}

std::string Logger::FileName() const {
  const Impl& m = *impl_;
  char name[600];
  if (m.dated) {
    plat::LocalTime t = plat::GetLocalTime();
    std::snprintf(name, sizeof name, "[%02d-%02d-%02d %02d.%02d.%02d]%s~%d.log", t.year % 100, t.month, t.day, t.hour,
                  t.minute, t.second, m.baseName.c_str(), m.fileIndex);
  } else {
    std::snprintf(name, sizeof name, "%s~%d.log", m.baseName.c_str(), m.fileIndex);
  }
  return name;
}

// The next file of the log's names that no other running client holds: a
// file in use is never emptied, the next name is taken. Null, with errno,
// when one cannot be opened at all.
FILE* Logger::OpenFreeFile(std::string* path) {
  Impl& m = *impl_;
  constexpr int kMostInUse = 64;   // more running clients than one machine holds
  for (int skipped = 0;; ++skipped) {
    *path = m.directory + FileName();
    bool inUse = false;
    if (FILE* file = plat::OpenOwnFile(*path, &inUse)) return file;
    if (!inUse || skipped == kMostInUse) return nullptr;
    m.inUse.push_back(*path);
    ++m.fileIndex;
  }
}

int Logger::OpenNewFile() {
  Impl& m = *impl_;
  std::string path;
  if (m.fileIndex > 0) {
    FILE* next = OpenFreeFile(&path);
    if (m.file) {
      std::fprintf(m.file, "日志文件已满,创建新文件 %s!\n", plat::Utf8ToGbk(path).c_str());
      std::fclose(m.file);
      m.file = nullptr;
    }
    m.file = next;
    if (!m.file) {
      // Ending the program here would end a running game; logging stops
      // instead. The box that says so is shown by whoever releases the lock
      // (it is held here), so no other thread waits on it.
      m.broken = true;
      m.brokenNoticeDue = true;
      return -1;
    }
    std::fprintf(m.file, "创建新文件 %s,上一日志文件已满！\n", plat::Utf8ToGbk(path).c_str());
  } else {
    // The first file: Init says so when no folder takes it.
    m.file = OpenFreeFile(&path);
    if (!m.file) return -1;
  }
  path_ = path;
  return m.fileIndex++;
}

void Logger::Flush() {
  bool notice = false;
  {
    std::lock_guard<std::recursive_mutex> g(impl_->lock);
    FlushLocked();
    notice = TakeBrokenNotice();
  }
  // Shown once the lock is free, so no other thread that logs waits on the box.
  if (notice) plat::MessageBox(nullptr, kLogStoppedText, kLogSystemCaption, plat::MB_OK);
}

void Logger::FlushLocked() {
  Impl& m = *impl_;
  if (m.broken) return;
  if (g_flushCount >= kFlushesPerFile) {
    if (OpenNewFile() < 0) return;
    g_flushCount = 0;
  } else {
    ++g_flushCount;
  }
  const char* pending = m.filling;
  size_t len = m.writePos;
  m.filling = pending == m.bufferA.get() ? m.bufferB.get() : m.bufferA.get();
  m.writePos = 0;
  if (m.file && len) {
    std::fwrite(pending, 1, len, m.file);
    std::fflush(m.file);
  }
  if (m.useConsole && len) plat::WriteTerminalText(stderr, std::string(pending, len));
}

void Logger::Log(uint8_t level, const char* text) {
  Impl& m = *impl_;
  if (!text) text = "";
  bool notice = false;
  {
    std::lock_guard<std::recursive_mutex> g(m.lock);
    if (m.broken) return;
    size_t len = std::strlen(text);
    if (len + m.writePos + 20 >= kBufferSize) FlushLocked();
    plat::LocalTime t = plat::GetLocalTime();
    std::snprintf(m.timeText, sizeof m.timeText, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    size_t room = kBufferSize - m.writePos;
    int n = std::snprintf(m.filling + m.writePos, room, "[%s] %s\n", m.timeText, text);
    if (n > 0) m.writePos += std::min(size_t(n), room - 1);
    if (m.flushEveryLine) FlushLocked();
    notice = TakeBrokenNotice();
  }
  // The boxes are modal: shown outside the lock so other threads can still log.
  if (notice) plat::MessageBox(nullptr, kLogStoppedText, kLogSystemCaption, plat::MB_OK);
  if (level == 1) plat::MessageBox(nullptr, text, "Warning", plat::MB_ICONEXCLAMATION);
  else if (level >= 2) plat::MessageBox(nullptr, text, "Error", plat::MB_ICONHAND);
}

void Logger::Close() {
  Impl& m = *impl_;
  std::lock_guard<std::recursive_mutex> g(m.lock);
  if (m.file) std::fclose(m.file);
  m.file = nullptr;
}

void EngineLog(uint8_t level, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  plat::LogV(plat::LogChannel::kEngine, level, format, ap);
  va_end(ap);
}

bool InitLogSystem(const char* baseName, bool console, bool dated) {
  if (g_logger) return true;
  auto* log = new Logger;
  if (!log->Init(nullptr, baseName, dated, console, true)) {
    g_lastPath.clear();
    g_openFailure = log->Failure();
    delete log;
    return false;
  }
  g_logger = log;   // LastLogPath reads its path while it is open
  g_openFailure = plat::TerminalText();
  g_replacedSink = plat::SetLogSink(&g_fileSink);
  return true;
}

void CloseLogSystem() {
  if (plat::CurrentLogSink() == &g_fileSink) plat::SetLogSink(g_replacedSink);
  g_replacedSink = nullptr;
  Logger* log = g_logger;
  g_logger = nullptr;
  if (log) {
    g_lastPath = log->Path();   // a rollover may have moved on from the first file
    log->Close();
    delete log;
  }
}

bool IsLogOpen() { return g_logger != nullptr; }
std::string CurrentLogPath() { return g_logger ? g_logger->Path() : std::string(); }
std::string LastLogPath() { return g_logger ? g_logger->Path() : g_lastPath; }

plat::TerminalText SeeTheLogText() {
  const std::string path = LastLogPath();
  if (!path.empty()) return "see the log file " + plat::TerminalText::Path(path);
  if (!g_openFailure.empty()) return "no log file could be created (" + g_openFailure + ")";
  return "no log file was opened";
}
