// The screen the client shows until the room frame is built on the root: the
// generated background, a title and a status label, the start button and a
// sound check box, so a look at the window shows that resources, painting and
// input work. Without the generated resources it draws a plain test pattern.
#pragma once

#include "engine/graphics/handles.h"
#include "engine/ui/gui.h"

class uiTextCtrl;
class uiButton;
class uiPushButton;

class StartScreen : public GUI {
  GUI_DECLARE_CLASS()

 public:
  ~StartScreen() override;
  bool OnCreate(int width, int height) override;
  bool Paint(int absX, int absY, int width, int height) override;
  LRESULT OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM lp) override;

  uiButton* StartButton() const { return start_; }
  uiTextCtrl* Status() const { return status_; }

 private:
  uiTextCtrl* title_ = nullptr;
  uiTextCtrl* status_ = nullptr;
  uiTextCtrl* soundLabel_ = nullptr;
  uiButton* start_ = nullptr;
  uiPushButton* mute_ = nullptr;
  HXFONT titleFont_ = 0;
  int clicks_ = 0;
};
