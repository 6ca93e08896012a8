#include "engine/core/engine_log.h"

#include "engine/core/engine_module.h"
#include "platform/base/log.h"
#include "platform/plat.h"

#include <algorithm>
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

std::string ProgramStem() {
  std::string p = plat::ProgramPath();
  size_t cut = p.find_last_of('/');
  std::string name = cut == std::string::npos ? p : p.substr(cut + 1);
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name.empty() ? std::string("engine") : name;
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
  const char* dir = std::getenv("CARD_LOG_DIR");
  m.directory = dir && *dir ? std::string(dir) : ProgramFolder();
  if (!m.directory.empty() && m.directory.back() != '/') m.directory += '/';
  m.baseName = baseName && *baseName ? baseName : ProgramStem();
  std::strcpy(m.timeText, "Initializing");
  if (!m.bufferA) m.bufferA.reset(new (std::nothrow) char[kBufferSize]);
  if (!m.bufferB) m.bufferB.reset(new (std::nothrow) char[kBufferSize]);
  if (!m.bufferA || !m.bufferB) return false;
  m.filling = m.bufferA.get();
  m.writePos = 0;
  return OpenNewFile() >= 0;
}

int Logger::OpenNewFile() {
  Impl& m = *impl_;
  char name[600];
  if (m.dated) {
    plat::LocalTime t = plat::GetLocalTime();
    std::snprintf(name, sizeof name, "[%02d-%02d-%02d %02d.%02d.%02d]%s~%d.log", t.year % 100, t.month, t.day, t.hour,
                  t.minute, t.second, m.baseName.c_str(), m.fileIndex);
  } else {
    std::snprintf(name, sizeof name, "%s~%d.log", m.baseName.c_str(), m.fileIndex);
  }
  std::string path = m.directory + name;
  if (m.fileIndex > 0) {
    if (m.file) {
      std::fprintf(m.file, "日志文件已满,创建新文件 %s!\n", path.c_str());
      std::fclose(m.file);
      m.file = nullptr;
    }
    m.file = std::fopen(path.c_str(), "w");
    if (!m.file) {
      // Ending the program here would end a running game; logging stops
      // instead. The box that says so is shown by whoever releases the lock
      // (it is held here), so no other thread waits on it.
      m.broken = true;
      m.brokenNoticeDue = true;
      return -1;
    }
    std::fprintf(m.file, "创建新文件 %s,上一日志文件已满！\n", path.c_str());
  } else {
    m.file = std::fopen(path.c_str(), "w");
    if (!m.file) {
      plat::MessageBox(nullptr, "无法创建日志文件！程序结束！", kLogSystemCaption, plat::MB_OK);
      return -1;
    }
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
  if (m.useConsole && len) std::fwrite(pending, 1, len, stderr);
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
    delete log;
    return false;
  }
  g_flushCount = 0;
  g_logger = log;
  g_replacedSink = plat::SetLogSink(&g_fileSink);
  return true;
}

void CloseLogSystem() {
  if (plat::CurrentLogSink() == &g_fileSink) plat::SetLogSink(g_replacedSink);
  g_replacedSink = nullptr;
  Logger* log = g_logger;
  g_logger = nullptr;
  if (log) {
    log->Close();
    delete log;
  }
}

bool IsLogOpen() { return g_logger != nullptr; }
std::string CurrentLogPath() { return g_logger ? g_logger->Path() : std::string(); }
