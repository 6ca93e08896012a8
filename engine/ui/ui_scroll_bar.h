// uiScrollBar: a horizontal or vertical scroll bar made of three uiButton
// parts (back arrow, draggable thumb, forward arrow) over an optional track
// picture, all cut from one image set of 12 or 13 frames: 0-3 the back arrow's
// four looks, 4-7 the thumb, 8-11 the forward arrow, 12 the track background.
// It keeps a position in 0..range, moves it by a step (arrows, repeating while
// held), by a page (presses on the track) or by dragging the thumb, and
// reports every such move to its listener as 544 (horizontal) or 545
// (vertical) with the position; SetPos and SetRange never notify. It scrolls
// nothing itself, and has no wheel of its own: a notch over the bar goes on
// to its listener, which scrolls by its own step. UI thread only.
#pragma once

#include "engine/ui/gui.h"

#include <cstdint>

class uiButton;

// The creation parameter: orientation and the image set's resource name.
struct ScrollBarDesc {
  uint32_t orientation = 0;           // 0 horizontal, non-zero vertical
  char resource[260] = "";            // zero-terminated
};
static_assert(sizeof(ScrollBarDesc) == 264, "ScrollBarDesc is a 264-byte record");

class uiScrollBar : public GUI {
  GUI_DECLARE_CLASS()

 public:
  uiScrollBar() = default;
  ~uiScrollBar() override = default;

  // Sized to the image set's frame, its length raised to minLength. The
  // description is copied; the parts are built when the bar is added to a
  // parent, which fails for an image set of fewer than 12 frames.
  bool Create(const char* name, const ScrollBarDesc* desc, int minLength, GUI* listener);
  bool SetRange(int range, int page, int step);  // range < 1 disables the bar
  bool SetPos(int position);                     // clamped to 0..range; no notification
  int GetPos() const { return position_; }
  int GetRange() const { return range_; }
  int GetPage() const { return page_; }
  int GetStep() const { return step_; }
  bool IsVertical() const { return vertical_ != 0; }
  void SendPos();                                // 544/545 with the position

  // The parts, null until built.
  uiButton* BackArrow() const { return back_; }
  uiButton* Thumb() const { return thumb_; }
  uiButton* ForwardArrow() const { return forward_; }
  GUI* Background() const { return background_; }

  // ---- GUI slots ----------------------------------------------------------------------
  bool OnCreateEx(int width, int height, void* param) override;       // builds the parts
  bool OnSizing(int* width, int* height) override;                    // keeps the thickness
  void OnSize(int width, int height) override;
  void OnLButton(int x, int y, int kind) override;                    // page steps
  void OnChildDrag(GUI* child, POINT* pos) override;                  // the thumb
  LRESULT OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM lp) override;  // arrows

 private:
  void Layout();
  int Clamp(int position) const;

  int32_t position_ = 0;
  int32_t step_ = 1;
  int32_t page_ = 10;
  int32_t range_ = 100;
  uint32_t vertical_ = 0;
  GUI* background_ = nullptr;
  uiButton* back_ = nullptr;
  uiButton* thumb_ = nullptr;
  uiButton* forward_ = nullptr;
  POINT dragOrigin_;
  ScrollBarDesc desc_;
};
