// Puts the headless backend on its real clock while it lives (the backend
// reads the choice when it starts), then sets back what was there before.
// A fixture member: made before SetUp starts the backend, gone after
// TearDown has shut it down.
#pragma once

#include <cstdlib>
#include <string>

namespace testsupport {

class RealHeadlessClock {
 public:
  RealHeadlessClock() {
    const char* old = std::getenv(kName);
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv(kName, "real", 1);
  }
  ~RealHeadlessClock() {
    if (had_) setenv(kName, old_.c_str(), 1);
    else unsetenv(kName);
  }
  RealHeadlessClock(const RealHeadlessClock&) = delete;
  RealHeadlessClock& operator=(const RealHeadlessClock&) = delete;

 private:
  static constexpr const char* kName = "CARD_HEADLESS_CLOCK";
  bool had_ = false;
  std::string old_;
};

}  // namespace testsupport
