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

// The clock in milliseconds, 64 bits wide: no silence is long enough to wrap it.
uint64_t NowMs() {
  const int64_t freq = plat::QueryPerformanceFrequency();
  const int64_t count = plat::QueryPerformanceCounter();
  return freq > 0 && count > 0 ? uint64_t(count) * 1000 / uint64_t(freq) : 0;
}

// Milliseconds from since to now; a clock set back (a test's) counts as long ago.
uint64_t Elapsed(uint64_t since, uint64_t now) { return now >= since ? now - since : UINT64_MAX; }

// " (N times since the last line)" for a count above 1, else "".
std::string Times(uint32_t count) {
  return count > 1 ? " (" + std::to_string(count) + " times since the last line)" : std::string();
}

}  // namespace

// The registry's view of a line's state; all of it with the registry's lock held.
struct RepeatedLineAccess {
  using Count = RepeatedLine::Count;
  static bool Due(const Count& c, uint64_t now) {
    return c.waiting > 0 && Elapsed(c.sinceMs, now) >= uint64_t(RepeatedLine::kIntervalMs);
  }
  static uint32_t MsUntilDue(const Count& c, uint64_t now) {
    const uint64_t elapsed = Elapsed(c.sinceMs, now);
    return elapsed >= uint64_t(RepeatedLine::kIntervalMs) ? 0 : uint32_t(RepeatedLine::kIntervalMs - elapsed);
  }
  // Takes the waiting counts (those that are due, or all) as the lines to write.
  static void TakeWaiting(RepeatedLine& l, uint64_t now, bool all, Pending* out) {
    for (Count& c : l.kinds_) {
      if (c.waiting == 0 || !(all || Due(c, now))) continue;
      out->emplace_back(l.channel_, c.text + Times(c.waiting));
      c.waiting = 0;
      c.sinceMs = now;
    }
    Count& o = l.others_;
    if (o.waiting == 0 || !(all || Due(o, now))) return;
    out->emplace_back(l.channel_, o.waiting == 1 ? "1 line with another text since the last line: " + o.text
                                                 : std::to_string(o.waiting) +
                                                       " lines with other texts since the last line, the last of them: " +
                                                       o.text);
    o.waiting = 0;
  }
  // Milliseconds until the line's next count is due; false when none waits.
  static bool NextDue(const RepeatedLine& l, uint64_t now, uint32_t* ms) {
    bool any = false;
    auto consider = [&](const Count& c) {
      if (c.waiting == 0) return;
      const uint32_t left = MsUntilDue(c, now);
      *ms = any ? std::min(*ms, left) : left;
      any = true;
    };
    for (const Count& c : l.kinds_) consider(c);
    consider(l.others_);
    return any;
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
    RepeatedLineAccess::TakeWaiting(*this, NowMs(), true, &pending);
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
  const uint64_t now = NowMs();
  uint32_t count = 0;   // above 0: the text is written now, with this count
  bool startsBurst = false;
  {
    std::lock_guard<std::mutex> hold(r.lock);
    auto it = std::find_if(kinds_.begin(), kinds_.end(), [&](const Count& c) { return c.text == text; });
    if (it == kinds_.end()) {
      // A text whose second is over with nothing waiting would be written as
      // a first one anyway: its place goes to the new one.
      kinds_.erase(std::remove_if(kinds_.begin(), kinds_.end(),
                                  [&](const Count& c) {
                                    return c.waiting == 0 && Elapsed(c.sinceMs, now) >= uint64_t(kIntervalMs);
                                  }),
                   kinds_.end());
      if (kinds_.size() < size_t(kMaxKinds)) {
        kinds_.push_back(Count{text, now, 0});
        count = 1;
      } else {
        others_.text = text;
        if (others_.waiting++ == 0) {
          others_.sinceMs = now;
          startsBurst = true;
        }
      }
    } else if (Elapsed(it->sinceMs, now) < uint64_t(kIntervalMs)) {
      startsBurst = ++it->waiting == 1;
    } else {
      count = it->waiting + 1;   // a count still waiting goes with this line
      it->sinceMs = now;
      it->waiting = 0;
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
    RepeatedLineAccess::TakeWaiting(*this, NowMs(), true, &pending);
    kinds_.clear();
  }
  WriteAll(pending);
}

void WriteDueRepeatedLines() {
  Registry& r = R();
  const uint64_t now = NowMs();
  Pending pending;
  {
    std::lock_guard<std::mutex> hold(r.lock);
    for (RepeatedLine* l : r.lines) RepeatedLineAccess::TakeWaiting(*l, now, false, &pending);
  }
  WriteAll(pending);
}

bool NextRepeatedLineDue(uint32_t* ms) {
  Registry& r = R();
  const uint64_t now = NowMs();
  bool any = false;
  uint32_t soonest = 0;
  std::lock_guard<std::mutex> hold(r.lock);
  for (const RepeatedLine* l : r.lines) {
    uint32_t left = 0;
    if (!RepeatedLineAccess::NextDue(*l, now, &left)) continue;
    soonest = any ? std::min(soonest, left) : left;
    any = true;
  }
  if (any && ms) *ms = soonest;
  return any;
}

void SetRepeatedLineAlarm(RepeatedLineAlarm alarm) { R().alarm.store(alarm); }

}  // namespace net
