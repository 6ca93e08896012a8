// Small services of the test server: an injectable clock, a seeded random
// generator that gives the same sequence on every platform, and the log.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ts {

// Milliseconds on a monotonic clock. Tests inject a FakeClock and never sleep.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint64_t NowMs() = 0;
};

class SteadyClock : public Clock {                 // CLOCK_MONOTONIC
 public:
  std::uint64_t NowMs() override;
};

class FakeClock : public Clock {                   // moves only when told
 public:
  std::uint64_t NowMs() override { return now_; }
  void Advance(std::uint64_t ms) { now_ += ms; }
 private:
  std::uint64_t now_ = 0;
};

// splitmix64: a fixed algorithm, so a seed gives the same deal everywhere
// (std::shuffle and the standard distributions differ between libraries).
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  std::uint32_t Below(std::uint32_t n);            // uniform in [0, n), n > 0
 private:
  std::uint64_t state_;
};

// The log: one line per call, handed to a sink (stderr in the program, a
// buffer or nothing in tests). Keys and the enter text never reach it.
class Log {
 public:
  using Sink = std::function<void(const std::string&)>;
  explicit Log(Sink sink = nullptr) : sink_(std::move(sink)) {}
  void Line(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void SetSink(Sink sink) { sink_ = std::move(sink); }
  bool enabled() const { return bool(sink_); }
 private:
  Sink sink_;
};

// Log sink writing "[seconds.millis] text" lines to stderr.
Log::Sink StderrSink(Clock& clock);

// Sockets of the server and the video relay.
bool SetNonBlocking(int fd);
// A non-blocking listening socket on 127.0.0.1:port (0: any free port), close-on-exec;
// -1 with errno set on failure. The port it got goes to *bound.
int ListenLoopback(std::uint16_t port, int backlog, std::uint16_t* bound);

}  // namespace ts
