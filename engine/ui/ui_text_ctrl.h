// uiTextCtrl: a single-line text label. Holds one GBK text, sizes itself to
// the text's extent in its font and draws it in one colour, aligned inside
// its rectangle. UI thread only.
#pragma once

#include "engine/graphics/handles.h"
#include "engine/ui/gui.h"

#include <string>

class uiTextCtrl : public GUI {
  GUI_DECLARE_CLASS()

 public:
  uiTextCtrl() = default;
  ~uiTextCtrl() override = default;

  int SetText(const char* text);                // null clears; the new length in bytes
  int SetTextF(const char* format, ...) __attribute__((format(printf, 2, 3)));  // at most 8191 bytes
  const char* GetText() const { return text_.c_str(); }
  uint32_t SetColour(uint32_t argb);            // 0 draws nothing
  uint32_t GetColour() const { return colour_; }
  void SetAlign(int horizontal, int vertical);  // -1 left/top, 0 centre, 1 right/bottom
  HXFONT SetFont(HXFONT font);                  // 0 = the painter's default; the previous font
  HXFONT GetFont() const { return font_; }
  int MeasuredWidth() const { return measuredW_; }
  int MeasuredHeight() const { return measuredH_; }

  bool Paint(int x, int y, int w, int h) override;

 private:
  void Measure();

  int32_t measuredW_ = 0, measuredH_ = 0;
  uint32_t colour_ = 0xFFFFFFFF;
  HXFONT font_ = 0;
  int32_t hAlign_ = -1, vAlign_ = -1;
  std::string text_;
};
