// Puts the headless backend on its real clock while it lives (the backend
// reads the choice when it starts), then sets back what was there before.
// A fixture member: made before SetUp starts the backend, gone after
// TearDown has shut it down.
#pragma once

#include "tests/support/scoped_env.h"

namespace testsupport {

class RealHeadlessClock : ScopedEnv {
 public:
  RealHeadlessClock() : ScopedEnv("CARD_HEADLESS_CLOCK", "real") {}
};

}  // namespace testsupport
