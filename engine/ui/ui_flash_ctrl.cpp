/*
 * Runs a movie against a deadline. Play sets stopTime_ and makes the control active and visible;
 * Update advances the show and zeroes stopTime_ once the deadline passes, as does OnCommand's
 * default; Paint sees the zero, pauses the show and hides the control. Ending a play therefore
 * takes one more paint after stopTime_ is cleared.
 */
#include "engine/ui/ui_flash_ctrl.h"

#include "engine/graphics/painter.h"
#include "engine/graphics/rect.h"
#include "engine/movie/flash_show.h"

GUI_CLASS_RECORD(uiFlashCtrl, GUI);

uiFlashCtrl::~uiFlashCtrl() {
  if (show_) FreeShow(show_);
}

FlashShow* uiFlashCtrl::GetFlashShow() const { return static_cast<FlashShow*>(GetShow(show_)); }

bool uiFlashCtrl::OnCreate(int, int) {
  stopTime_ = 0;
  SetActive(false);
  GUI::Show(false);
  return true;
}

bool uiFlashCtrl::Play(const char* path, uint8_t quality, int rewind, int loop) {
  if (!show_) {
    show_ = CreateShow();
    if (!show_) return false;
  }
  FlashShow* show = GetFlashShow();
  if (!show) return false;
  if (!show->Open(path ? path : "", Width(), Height(), nullptr, 0, 0)) {
    // A movie that cannot be opened is not shown: nothing would play in it.
    stopTime_ = 0;
    return false;
  }
  show->SetQuality(quality == 0 ? 0 : quality == 1 ? 1 : 2);
  show->SetLoop(loop);
  if (rewind) show->RewindAndPlay();
  stopTime_ = plat::GetTickCount() + playTime_ * 1000;
  if (stopTime_ == 0) stopTime_ = 1;       // 0 means stopped
  SetActive(true);
  GUI::Show(true);
  return true;
}

void uiFlashCtrl::OnCommand(const std::string&, const std::string&) { stopTime_ = 0; }

bool uiFlashCtrl::Update(float) {
  FlashShow* show = GetFlashShow();
  if (!show) return false;
  show->Update();
  RECT r;
  show->GetRect(&r);
  std::string command, args;
  if (show->PopCommand(command, args)) OnCommand(command, args);
  // The tick count wraps around, so the deadline is tested by difference and not by comparing the
  // two values.
  if (stopTime_ != 0 && plat::TickDiff(plat::GetTickCount(), stopTime_) >= 0) stopTime_ = 0;
  return true;
}

bool uiFlashCtrl::Paint(int x, int y, int w, int h) {
  FlashShow* show = GetFlashShow();
  if (!show) return false;
  Painter* painter = Device();
  RECT now{x, y, x + w, y + h};
  if (painter) {
    painter->MarkDirty(&now);
    if (!RectEqual(lastRect_, now)) {
      // After a move the old place is marked too, or the last picture could stay there; before the
      // first paint lastRect_ is empty and is skipped.
      if (lastRect_.right > lastRect_.left) painter->MarkDirty(&lastRect_);
      lastRect_ = now;
    }
  }
  if (stopTime_ == 0) {
    show->Pause();
    SetActive(false);
    GUI::Show(false);
    return true;
  }
  if (painter) painter->DrawShow(nullptr, x, y, 0, 0, 0, show_);
  return true;
}
