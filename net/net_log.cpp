#include "net/net_log.h"

#include "platform/base/clock.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace net {

void Log(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  plat::LogV(plat::LogChannel::kNetwork, level, format, args);
  va_end(args);
}

namespace {

// Every RepeatedLine of the process, so that the counts of ended bursts can
// be written from one place. Never destroyed: RepeatedLines with static
// lifetime may go after it would.
struct Registry {
  std::mutex lock;                      // guards every RepeatedLine's state too
  std::vector<RepeatedLine*> lines;
  std::atomic<RepeatedLineAlarm> alarm{nullptr};
};

Registry& R() {
  static Registry* registry = new Registry;
  return *registry;
}

using Pending = std::vector<std::pair<plat::LogChannel, std::string>>;

void WriteAll(const Pending& pending) {
  for (const auto& [channel, text] : pending) plat::LogText(channel, 0, text.c_str());
}

}  // namespace

// The registry's view of a line's state; all of it with the registry's lock held.
struct RepeatedLineAccess {
  static bool Due(const RepeatedLine& l, uint32_t now) {
    return l.waiting_ > 0 && plat::TickDiff(now, l.lastMs_) >= RepeatedLine::kIntervalMs;
  }
  static uint32_t MsUntilDue(const RepeatedLine& l, uint32_t now) {
    const int32_t left = RepeatedLine::kIntervalMs - plat::TickDiff(now, l.lastMs_);
    return left > 0 ? uint32_t(left) : 0;
  }
  static bool Waiting(const RepeatedLine& l) { return l.waiting_ > 0; }
  // Takes the waiting count as the line to write.
  static void TakeWaiting(RepeatedLine& l, uint32_t now, Pending* out) {
    out->emplace_back(l.channel_, l.last_ + RepeatedLine::Times(l.waiting_));
    l.waiting_ = 0;
    l.lastMs_ = now;
  }
};

RepeatedLine::RepeatedLine(plat::LogChannel channel) : channel_(channel) {
  Registry& r = R();
  std::lock_guard<std::mutex> hold(r.lock);
  r.lines.push_back(this);
}

RepeatedLine::~RepeatedLine() {
  Registry& r = R();
  Pending pending;
  {
    std::lock_guard<std::mutex> hold(r.lock);
    r.lines.erase(std::remove(r.lines.begin(), r.lines.end(), this), r.lines.end());
    if (waiting_ > 0) RepeatedLineAccess::TakeWaiting(*this, plat::GetTickCount(), &pending);
  }
  WriteAll(pending);
}

bool RepeatedLine::Log(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Registry& r = R();
  const uint32_t now = plat::GetTickCount();
  uint32_t count = 0;
  bool startsBurst = false;
  {
    std::lock_guard<std::mutex> hold(r.lock);
    if (written_ && plat::TickDiff(now, lastMs_) < kIntervalMs) {
      last_ = text;
      startsBurst = ++waiting_ == 1;
    } else {
      count = waiting_ + 1;   // a count still waiting goes with this line
      written_ = true;
      lastMs_ = now;
      waiting_ = 0;
    }
  }
  if (count == 0) {
    RepeatedLineAlarm alarm = r.alarm.load();
    if (startsBurst && alarm) alarm();
    return false;
  }
  plat::LogText(channel_, 0, (text + Times(count)).c_str());
  return true;
}

void RepeatedLine::Restart() {
  Registry& r = R();
  Pending pending;
  {
    std::lock_guard<std::mutex> hold(r.lock);
    if (waiting_ > 0) RepeatedLineAccess::TakeWaiting(*this, plat::GetTickCount(), &pending);
    written_ = false;
  }
  WriteAll(pending);
}

std::string RepeatedLine::Times(uint32_t count) {
  return count > 1 ? " (" + std::to_string(count) + " times since the last line)" : std::string();
}

void WriteDueRepeatedLines() {
  Registry& r = R();
  const uint32_t now = plat::GetTickCount();
  Pending pending;
  {
    std::lock_guard<std::mutex> hold(r.lock);
    for (RepeatedLine* l : r.lines)
      if (RepeatedLineAccess::Due(*l, now)) RepeatedLineAccess::TakeWaiting(*l, now, &pending);
  }
  WriteAll(pending);
}

bool NextRepeatedLineDue(uint32_t* ms) {
  Registry& r = R();
  const uint32_t now = plat::GetTickCount();
  bool any = false;
  uint32_t soonest = 0;
  std::lock_guard<std::mutex> hold(r.lock);
  for (const RepeatedLine* l : r.lines) {
    if (!RepeatedLineAccess::Waiting(*l)) continue;
    const uint32_t left = RepeatedLineAccess::MsUntilDue(*l, now);
    soonest = any ? std::min(soonest, left) : left;
    any = true;
  }
  if (any && ms) *ms = soonest;
  return any;
}

void SetRepeatedLineAlarm(RepeatedLineAlarm alarm) { R().alarm.store(alarm); }

}  // namespace net
