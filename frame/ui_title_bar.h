// uiTitleBar: the invisible strip over the room's title by which the
// borderless window is moved and switched between its two sizes. Mode 1 is
// the game's own size centred on the screen, mode 0 the desktop's work area.
// A press drags the window in mode 1; a double click asks the frame to
// toggle the mode. It tells its listener nothing. UI thread only.
#pragma once

#include "engine/ui/gui.h"

#include <cstdint>

class uiTitleBar : public GUI {

 public:
  uiTitleBar() = default;

  int32_t GetMode() const { return mode_; }
  void SetModeField(int32_t mode) { mode_ = mode; }
  bool SetMode(int32_t mode);                    // places the window; a failure keeps the old mode
  void SetDoubleClickToggle(uint32_t on) { doubleClickToggles_ = on; }
  uint32_t DoubleClickToggles() const { return doubleClickToggles_; }

  // Where a mode puts the window's client area: mode non-zero the game size
  // centred on the screen (halves truncated toward zero, negative on a small
  // screen), mode 0 the work area at its own origin.
  static RECT Placement(int32_t mode, int gameW, int gameH, int screenW, int screenH, const RECT& workArea);

  void OnLButton(int x, int y, int kind) override;

 private:
  int32_t mode_ = 0;
  uint32_t doubleClickToggles_ = 1;
};
