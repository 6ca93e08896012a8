/*
 * Builds a two-digit display from two animated child pictures and turns a count of seconds into
 * their frames, one frame per digit.
 */
#include "game/table/clock_ctrl.h"

#include "engine/resources/animation.h"
#include "engine/resources/resource_manager.h"

bool ClockCtrl::OnCreate(int, int) {
  AnimationResource* digits = GetAnimation("game.clocknumber");
  if (!digits) return false;
  int w = digits->Width();
  auto* l = new GUI;
  if (!l->CreateAnimated("数字左", "game.clocknumber", 0, 0, this, 0) || !AddChild(l, 0, 0)) {
    delete l;
    return false;
  }
  auto* r = new GUI;
  if (!r->CreateAnimated("数字右", "game.clocknumber", 0, 0, this, 0) || !AddChild(r, 0, 0)) {
    delete r;
    return false;
  }
  // The members are set once both digits exist, so a failed creation leaves neither set here.
  left_ = l;
  right_ = r;
  left_->MoveTo(10, 16);
  right_->MoveTo(10 + w, 16);
  return true;
}

void ClockCtrl::SetSeconds(uint32_t seconds) {
  // 67 gives frames 6 and 7; 103 wraps to 3, shown as 03, and being below 5 it sounds the tick
  // too.
  uint32_t shown = seconds % 100;
  if (left_) left_->SetFrame(int(shown / 10), false, false);
  if (right_) right_->SetFrame(int(shown % 10), false, false);
  if (shown < 5) PlaySound("game.snd_clock", 100, 0, 1.0f, false);
  Invalidate(nullptr, nullptr, true);
}

int ClockCtrl::LeftDigit() const { return left_ && left_->Anim() ? left_->Anim()->current : -1; }
int ClockCtrl::RightDigit() const { return right_ && right_->Anim() ? right_->Anim()->current : -1; }
