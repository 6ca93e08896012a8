/*
 * Turns mouse events into animation frames and notifications for two kinds of image button. In
 * uiButton, enter, leave and press events choose a look through SetState, while a click or a long
 * hold ends in OnClick, which notifies. uiPushButton keeps a checked flag that picks its frame.
 */
#include "engine/ui/ui_button.h"

GUI_CLASS_RECORD(uiButton, GUI);
GUI_CLASS_RECORD(uiPushButton, GUI);

// ---- uiButton ---------------------------------------------------------------------------------
bool uiButton::Create(const char* name, const char* resName, GUI* listener) {
  return CreateFromAnimation(name, resName, 0, 4, 0, 0, listener, 0);
}

bool uiButton::CreateFromFrame(const char* name, const char* resName, int first, GUI* listener) {
  return CreateFromAnimation(name, resName, first, 4, 0, 0, listener, 0);
}

void uiButton::Enable(int enabled) {
  enabled_ = uint32_t(enabled);
  uint8_t look = kButtonNormal;
  // Disabled wins over pressed, and pressed over hover, so a button enabled while held down shows
  // pressed at once.
  if (!enabled_) look = kButtonDisabled;
  else if (GetPressedControl() == this) look = kButtonPressed;
  else if (GetHoverControl() == this) look = kButtonHover;
  SetState(look, 1);
}

void uiButton::OnClick() { Notify(kNotifyButtonClicked, WPARAM(enabled_), 0); }

void uiButton::SetState(uint8_t state, int mute) {
  if (state <= kButtonDisabled) SetFrame(state, mute != 0, false);
}

// Leaves pressTime_ as it is, so once the delay has passed each further call clicks again: with
// updates 490, 510 and 530 ms after the press, the last two click.
void uiButton::RepeatWhileHeld() {
  // The delay is measured as a tick difference, so it holds across the wrap of the tick count.
  if (enabled_ && autoRepeat_ && GetPressedControl() == this && GetHoverControl() == this &&
      plat::GetTickCount() - pressTime_ > kButtonRepeatDelayMs)
    OnClick();
}

bool uiButton::Update(float) {
  AnswerForOwnUpdate();
  RepeatWhileHeld();
  return true;
}

void uiButton::OnMouseEnter() {
  if (enabled_) {
    if (GetPressedControl() == this) SetState(kButtonPressed, 1);
    else SetState(kButtonHover, IsMuted());
  }
  GUI::OnMouseEnter();
}

void uiButton::OnMouseLeave() {
  GUI::OnMouseLeave();
  // A button left while still held keeps its pressed look, but does not repeat unless it is also
  // the hover control.
  if (enabled_) SetState(GetPressedControl() == this ? kButtonPressed : kButtonNormal, 1);
}

void uiButton::OnLButton(int x, int y, int kind) {
  if (enabled_) {
    switch (kind) {
      case kMouseClick:
        OnClick();
        break;
      case kMouseDown:
        SetState(kButtonPressed, IsMuted());
        // Starts the delay that RepeatWhileHeld measures.
        pressTime_ = plat::GetTickCount();
        break;
      case kMouseUp:
        SetState(kButtonHover, 1);
        break;
      case kMouseReleasedElsewhere:
        SetState(kButtonNormal, 1);
        break;
      default:  // a double click is not a click
        SetState(GetHoverControl() == this ? kButtonHover : kButtonNormal, 1);
        break;
    }
  }
  GUI::OnLButton(x, y, kind);
}

// ---- uiPushButton --------------------------------------------------------------------------------
bool uiPushButton::Create(const char* name, const char* resName, GUI* listener) {
  return CreateFromAnimation(name, resName, 0, 2, 0, 0, listener, 0);
}

void uiPushButton::SetCheck(int checked) {
  checked_ = uint32_t(checked);
  ShowCheck();
}

void uiPushButton::ShowCheck() { SetFrame(checked_ ? 1 : 0, IsMuted(), false); }

void uiPushButton::OnLButton(int x, int y, int kind) {
  if (kind == kMouseClick) {
    // The flag and frame change before the listener is told. The negation yields 0 or 1, so a
    // check set to 5 becomes 0 at the next click.
    SetCheck(!checked_);
    Notify(kNotifyPushButtonChanged, WPARAM(checked_), 0);
  }
  GUI::OnLButton(x, y, kind);
}
