// Turns the loop's quiet-frame check off for a scope (it ticks every control
// every frame to verify the quiet claims, so counts of ticks and of the
// loop's wake-ups mean nothing under it), then sets back what was there.
#pragma once

#include "engine/graphics/scene_changes.h"

namespace testsupport {

class QuietFrameCheckOff {
 public:
  QuietFrameCheckOff() : was_(CheckingQuietFrames()) { SetQuietFrameCheck(false); }
  ~QuietFrameCheckOff() { SetQuietFrameCheck(was_); }
  QuietFrameCheckOff(const QuietFrameCheckOff&) = delete;
  QuietFrameCheckOff& operator=(const QuietFrameCheckOff&) = delete;

 private:
  bool was_;
};

// Turns the check on for a scope, for a test of the quiet claims themselves.
class QuietFrameCheckOn {
 public:
  QuietFrameCheckOn() : was_(CheckingQuietFrames()) { SetQuietFrameCheck(true); }
  ~QuietFrameCheckOn() { SetQuietFrameCheck(was_); }
  QuietFrameCheckOn(const QuietFrameCheckOn&) = delete;
  QuietFrameCheckOn& operator=(const QuietFrameCheckOn&) = delete;

 private:
  bool was_;
};

}  // namespace testsupport
