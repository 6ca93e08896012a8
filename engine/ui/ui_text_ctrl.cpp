/*
 * Keeps a label's box matched to its text and draws the text in one call. A change of text or font
 * goes through Measure, which stores the extent and, unless the text is empty, resizes the control
 * to it. Paint aligns with that stored extent and does not measure again. Colour and alignment
 * just ask for a repaint.
 */
#include "engine/ui/ui_text_ctrl.h"

#include "engine/graphics/painter.h"
#include "platform/gbk.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

GUI_CLASS_RECORD(uiTextCtrl, GUI);

int uiTextCtrl::SetText(const char* text) {
  text_ = text ? text : "";
  Measure();
  return int(text_.size());
}

int uiTextCtrl::SetTextF(const char* format, ...) {
  if (!format) return SetText(nullptr);
  char buffer[8192] = {};
  va_list args, again;
  va_start(args, format);
  // vsnprintf uses up the list it walks, so the second pass for a long text needs its own copy.
  va_copy(again, args);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n >= int(sizeof buffer)) {
    // Too long for the buffer: cut the whole text at a character boundary, so
    // no half character is left at the end.
    std::string whole(size_t(n) + 1, '\0');
    std::vsnprintf(whole.data(), whole.size(), format, again);
    size_t keep = plat::gbk::CutAtBoundary(whole.c_str(), size_t(n), sizeof buffer - 1);
    std::memcpy(buffer, whole.c_str(), keep);
    buffer[keep] = 0;
  }
  va_end(again);
  return SetText(n < 0 ? nullptr : buffer);
}

uint32_t uiTextCtrl::SetColour(uint32_t argb) {
  colour_ = argb;
  Invalidate(nullptr, nullptr, true);
  return colour_;
}

void uiTextCtrl::SetAlign(int horizontal, int vertical) {
  hAlign_ = horizontal;
  vAlign_ = vertical;
  Invalidate(nullptr, nullptr, true);
}

HXFONT uiTextCtrl::SetFont(HXFONT font) {
  HXFONT previous = font_;
  font_ = font;
  Measure();
  return previous;
}

// An empty text keeps the previous extent and size; just the repaint is asked for.
void uiTextCtrl::Measure() {
  if (!text_.empty()) {
    if (font_ == 0)
      if (Painter* p = Device()) font_ = p->GetDefaultFont();
    plat::SIZE s = MeasureText(font_, text_.c_str());
    measuredW_ = s.cx;
    measuredH_ = s.cy;
    Invalidate(nullptr, nullptr, true);
    SetSize(measuredW_, measuredH_);
  }
  Invalidate(nullptr, nullptr, true);
}

bool uiTextCtrl::Paint(int x, int y, int w, int h) {
  if (text_.empty()) return true;
  RECT rect{x, y, x + w, y + h}, visible;
  if (!SetPaintRect(&rect, &visible, false)) return true;
  int px = x, py = y;
  // With w 100 and a measured width of 40, centre starts at x + 30 and right at x + 60.
  if (hAlign_ == 0) px = x + (w - measuredW_) / 2;
  else if (hAlign_ == 1) px = x + w - measuredW_;
  if (vAlign_ == 0) py = y + (h - measuredH_) / 2;
  else if (vAlign_ == 1) py = y + h - measuredH_;
  Painter* p = Device();
  if (!p) return true;
  // The painter's font is put back afterwards, so this label's choice does not carry over to the
  // next drawing.
  HXFONT before = p->SetFont(font_);
  p->DrawText(&visible, px, py, 0, 0, colour_, text_.c_str());
  p->SetFont(before);
  return true;
}
