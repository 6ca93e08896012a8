// Image buttons, drawn from the frames of a named animation resource.
//   uiButton: four looks (frame first + ButtonState of its range), reports a
//     click as kNotifyButtonClicked; optional auto-repeat while held.
//   uiPushButton: a check button, frame 0 unchecked and 1 checked; each click
//     toggles it and reports kNotifyPushButtonChanged with the new state.
// Both pass every mouse event on to GUI, so 257, 258 and 259 reach the
// listener whether the button is enabled or not. UI thread only.
#pragma once

#include "engine/ui/gui.h"
#include "engine/ui/notify_codes.h"

#include <cstdint>

enum ButtonState : uint8_t { kButtonNormal = 0, kButtonHover = 1, kButtonPressed = 2, kButtonDisabled = 3 };

// Time a held auto-repeat button waits before it repeats, in milliseconds.
inline constexpr uint32_t kButtonRepeatDelayMs = 500;

class uiButton : public GUI {
  GUI_DECLARE_CLASS()

 public:
  uiButton() = default;
  ~uiButton() override = default;

  bool Create(const char* name, const char* resName, GUI* listener);               // frames 0..3
  bool CreateFromFrame(const char* name, const char* resName, int first, GUI* listener);  // frames first..first+3
  void Enable(int enabled);                     // re-derives the look, silently
  bool IsButtonEnabled() const { return enabled_ != 0; }
  void SetAutoRepeat(int on) { autoRepeat_ = on ? 1 : 0; }

  // ---- GUI overrides -----------------------------------------------------------------
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  void OnLButton(int x, int y, int kind) override;

  // ---- appended operations ---------------------------------------------------------------
  virtual void OnClick();                       // kNotifyButtonClicked (enabled only)
  virtual void SetState(uint8_t state, int mute);   // the look 0..3; others ignored

 protected:
  // The auto-repeat: a click for each frame the enabled button is held under
  // the mouse once the delay is over. The button's Update; a subclass with
  // an Update of its own calls it from there to keep it.
  void RepeatWhileHeld();

 private:
  // Private, so that it runs only where no subclass has an Update of its own:
  // the quiet answer below is for it alone.
  bool Update(float dt) override;               // auto-repeat
  // It repeats only while pressed, and a pressed control is ticked every
  // frame whatever its class says.
  int64_t QuietUntil() const override { return AnsweredQuiet(kQuietForever); }

  uint32_t pressTime_ = 0;
  uint32_t enabled_ = 1;
  uint32_t autoRepeat_ = 0;
};

class uiPushButton : public GUI {
  GUI_DECLARE_CLASS()

 public:
  uiPushButton() = default;
  ~uiPushButton() override = default;

  bool Create(const char* name, const char* resName, GUI* listener);  // frames 0 and 1
  uint32_t IsChecked() const { return checked_; }
  void SetCheck(int checked);                   // shows it; no notification

  void OnLButton(int x, int y, int kind) override;

  virtual void ShowCheck();                     // frame 0 or 1, with its sound

 private:
  uint32_t checked_ = 0;
};
