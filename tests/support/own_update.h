// Test-only subclasses of a control class with an Update of their own, to see
// whether the walk over a parent's children ticks them once they look quiet:
// OwnUpdate<C> counts its updates and says nothing of when it is quiet;
// AnsweringUpdate<C> counts them too and answers for its update (quiet for
// good). Neither runs its class's update.
#pragma once

#include "engine/ui/gui.h"
#include "tests/support/quiet_frames_off.h"

namespace testsupport {

struct UpdateCount {
  int updates = 0;
};

template <class C> class OwnUpdate : public C, public UpdateCount {
 public:
  using C::C;

 private:
  bool Update(float) override {
    ++updates;
    return true;
  }
};

template <class C> class AnsweringUpdate : public C, public UpdateCount {
 public:
  using C::C;

 private:
  bool Update(float) override {
    this->AnswerForOwnUpdate();
    ++updates;
    return true;
  }
  int64_t QuietUntil() const override { return this->AnsweredQuiet(kQuietForever); }
};

// Ticks the parent's children `frames` times, as the frame loop does, without
// the quiet-frame check (it ticks every control every frame).
inline void TickChildrenFrames(GUI* parent, int frames) {
  QuietFrameCheckOff uncheckedTicks;
  for (int i = 0; i < frames; ++i) parent->TickChildren(1 / 30.f);
}

}  // namespace testsupport
