// Turns the loop's quiet-frame check off for a scope (it ticks every control
// every frame to verify the quiet claims, so counts of ticks and of the
// loop's wake-ups mean nothing under it), then sets back what was there.
#pragma once

#include "engine/graphics/scene_changes.h"

namespace testsupport {

// The check set as `on` for a scope, then set back to what it was.
class QuietFrameCheckAs {
 public:
  explicit QuietFrameCheckAs(bool on) : was_(CheckingQuietFrames()) { SetQuietFrameCheck(on); }
  ~QuietFrameCheckAs() { SetQuietFrameCheck(was_); }
  QuietFrameCheckAs(const QuietFrameCheckAs&) = delete;
  QuietFrameCheckAs& operator=(const QuietFrameCheckAs&) = delete;

 private:
  bool was_;
};

struct QuietFrameCheckOff : QuietFrameCheckAs {
  QuietFrameCheckOff() : QuietFrameCheckAs(false) {}
};
// On, for a test of the quiet claims themselves.
struct QuietFrameCheckOn : QuietFrameCheckAs {
  QuietFrameCheckOn() : QuietFrameCheckAs(true) {}
};

}  // namespace testsupport
