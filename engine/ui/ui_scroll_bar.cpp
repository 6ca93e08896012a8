/*
 * Turns arrow clicks, track presses and thumb drags into one integer position held between zero
 * and the range. Create takes the size from the image set and OnCreateEx builds the child parts;
 * until all three buttons exist, Layout does nothing. After that, a new range, position or size
 * ends in Layout, which derives the thumb's place from the position. Dragging runs the other way,
 * from the thumb's place back to the position.
 */
#include "engine/ui/ui_scroll_bar.h"

#include "engine/resources/animation.h"
#include "engine/resources/resource_manager.h"
#include "engine/ui/notify_codes.h"
#include "engine/ui/ui_button.h"

#include <algorithm>
#include <cstring>

GUI_CLASS_RECORD(uiScrollBar, GUI);

bool uiScrollBar::Create(const char* name, const ScrollBarDesc* desc, int minLength, GUI* listener) {
  if (!desc) return false;
  // The bar keeps its own copy, so the caller's description may go at once.
  desc_.orientation = desc->orientation;
  // At most 259 bytes are taken, which leaves room for the terminator even when the source has
  // none.
  size_t n = strnlen(desc->resource, sizeof desc_.resource - 1);
  std::memcpy(desc_.resource, desc->resource, n);
  desc_.resource[n] = 0;
  AnimationResource* anim = GetAnimation(desc_.resource);
  if (!anim) return false;
  int w = anim->Width(), h = anim->Height();
  // Only the side along the scrolling direction grows: a 16 by 16 frame with minLength 100 gives a
  // horizontal bar of 100 by 16.
  if (desc_.orientation == 0) w = std::max(minLength, w);
  else h = std::max(minLength, h);
  return GUI::Create(name, w, h, listener, uintptr_t(&desc_));
}

bool uiScrollBar::OnCreateEx(int width, int height, void* param) {
  if (BoundType() != 0) return GUI::OnCreateEx(width, height, param);
  AnimationResource* anim = GetAnimation(desc_.resource);
  if (!anim || anim->FrameCount() < 12) return false;
  vertical_ = desc_.orientation != 0 ? 1 : 0;
  auto makeButton = [&](const char* name, int first, uiButton** slot) {
    auto* b = new uiButton;
    // The slot is filled only after both calls succeed, so a failure never leaves it pointing at
    // the deleted button.
    if (!b->CreateFromFrame(name, desc_.resource, first, nullptr) || !AddChild(b, 0, 0)) {
      delete b;
      return false;
    }
    *slot = b;
    return true;
  };
  if (!makeButton("SBTN_LAST", 0, &back_)) return false;
  back_->SetAutoRepeat(1);
  if (!makeButton("SBTN_MOVE", 4, &thumb_)) return false;
  thumb_->SetDraggable(true);
  if (!makeButton("SBTN_NEXT", 8, &forward_)) return false;
  forward_->SetAutoRepeat(1);
  if (anim->FrameCount() >= 13) {
    auto* g = new GUI;
    if (!g->CreateFromAnimation("SBACK", desc_.resource, 12, 1, 0, 0, nullptr) || !AddChild(g, 0, 0)) {
      delete g;
      return false;
    }
    background_ = g;
    g->SetEnabled(false);  // the mouse passes through it to the bar
    g->SendToBottom();
  }
  Layout();
  return true;
}

int uiScrollBar::Clamp(int position) const {
  if (range_ < 1 || position < 0) return 0;
  return position > range_ ? range_ : position;
}

bool uiScrollBar::SetRange(int range, int page, int step) {
  if (range >= 1) {
    range_ = range;
    // Page and step are held to 1..range: with range 20, a page of 50 becomes 20 and a step of 0
    // becomes 1.
    page_ = std::clamp(page, 1, range);
    step_ = std::clamp(step, 1, range);
  } else {
    range_ = page_ = step_ = 0;
  }
  const bool enabled = range_ > 0;
  for (uiButton* b : {back_, thumb_, forward_})
    if (b) b->Enable(enabled);
  if (thumb_) {
    thumb_->SetDraggable(enabled);
    thumb_->Show(enabled);
  }
  // Needs the new range in place: position 80 drops to 50 when the range shrinks to 50.
  position_ = Clamp(position_);
  Layout();
  return true;
}

bool uiScrollBar::SetPos(int position) {
  position_ = Clamp(position);
  Layout();
  return true;
}

void uiScrollBar::SendPos() { Notify(vertical_ ? kNotifyVertScroll : kNotifyHorzScroll, WPARAM(position_), 0); }

// With length 200, arrows of 16 and a thumb of 20, the track is 148, so position 25 of 100 puts
// the thumb at 16 + 37 = 53. At position 100 it starts at 164 and ends at 184, where the forward
// arrow begins.
void uiScrollBar::Layout() {
  if (!back_ || !thumb_ || !forward_) return;
  const bool v = vertical_ != 0;
  const int length = v ? Height() : Width();
  const int backLen = v ? back_->Height() : back_->Width();
  const int fwdLen = v ? forward_->Height() : forward_->Width();
  const int thumbLen = v ? thumb_->Height() : thumb_->Width();
  const int track = length - backLen - fwdLen - thumbLen;
  const double ratio = range_ < 1 ? 0.0 : double(position_) / double(range_);
  const int along = backLen + int(double(track) * ratio);
  back_->MoveTo(0, 0);
  if (v) thumb_->MoveTo(0, along);
  else thumb_->MoveTo(along, 0);
  thumb_->Show(range_ > 0 && track > 0);
  if (v) forward_->MoveTo(0, length - fwdLen);
  else forward_->MoveTo(length - fwdLen, 0);
  if (background_) {
    if (v) {
      background_->MoveTo(0, backLen);
      background_->SetSize(background_->Width(), length - fwdLen - backLen);
    } else {
      background_->MoveTo(backLen, 0);
      background_->SetSize(length - fwdLen - backLen, background_->Height());
    }
    background_->SetStretch(true);
  }
  Invalidate(nullptr, nullptr, true);
}

bool uiScrollBar::OnSizing(int* width, int* height) {
  // Before the parts exist there is no thickness to keep.
  if (back_) {
    if (vertical_) *width = back_->Width();
    else *height = back_->Height();
  }
  return true;
}

void uiScrollBar::OnSize(int width, int height) {
  GUI::OnSize(width, height);
  Layout();
}

// The press is compared with the thumb's leading edge only. The position is sent even when
// clamping left it unchanged, as at either end of the range.
void uiScrollBar::OnLButton(int x, int y, int kind) {
  if (kind != kMouseDown || range_ <= 0 || !thumb_) return;
  const int at = vertical_ ? y : x;
  const int thumbAt = vertical_ ? thumb_->Y() : thumb_->X();
  int position = position_;
  if (at < thumbAt) position -= page_;
  else if (at > thumbAt) position += page_;
  SetPos(position);
  SendPos();
}

void uiScrollBar::OnChildDrag(GUI* child, POINT* pos) {
  if (!child || child != thumb_ || !pos || !back_ || !forward_) return;
  const bool v = vertical_ != 0;
  const int barAbs = v ? AbsY() : AbsX();
  const int length = v ? Height() : Width();
  const int backLen = v ? back_->Height() : back_->Width();
  const int fwdLen = v ? forward_->Height() : forward_->Width();
  const int thumbLen = v ? thumb_->Height() : thumb_->Width();
  int& along = v ? pos->y : pos->x;
  const int hi = barAbs + length - (fwdLen + thumbLen);
  if (along > hi) along = hi;
  // Applied after the upper limit, so the back arrow's end wins when the bar is too short and hi
  // falls below it.
  if (along < barAbs + backLen) along = barAbs + backLen;
  if (v) pos->x = dragOrigin_.x;
  else pos->y = dragOrigin_.y;
  const int track = length - fwdLen - thumbLen - backLen;
  // A bar too short for its thumb has no track to map a position onto.
  if (track <= 0) return;
  const int offset = along - backLen - barAbs;
  // Truncates: on a track of 148 with range 100, offset 37 gives 25 and 147 gives 99.
  const int position = int(double(offset) / double(track) * double(range_));
  if (position != position_) {
    // Stored directly, because SetPos would run Layout and snap the thumb: with range 3, offset 60
    // means position 1, which Layout places at offset 49.
    position_ = position;
    SendPos();
  }
}

LRESULT uiScrollBar::OnNotify(GUI* sender, uint32_t code, WPARAM, LPARAM) {
  if (code == kNotifyButtonClicked && range_ > 0 && (sender == back_ || sender == forward_)) {
    SetPos(sender == back_ ? position_ - step_ : position_ + step_);
    SendPos();
  } else if (code == kNotifyLButton && sender == thumb_ && thumb_) {
    // Kept for OnChildDrag, which pins the thumb's cross-axis coordinate to it.
    thumb_->GetAbsPos(&dragOrigin_);
  }
  return 0;
}
