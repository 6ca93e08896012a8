/*
 * Stores chat lines in arrival order and paints the tail of that list. AppendLine adds at the back
 * and drops from the front, so Paint can take the last entries as the newest ones.
 */
#include "frame/chat_line_view.h"

#include "engine/core/engine_log.h"
#include "engine/graphics/painter.h"

GUI_CLASS_RECORD(ChatLineView, GUI);

void ChatLineView::AppendLine(const char* text, uint32_t argb) {
  if (!text) return;
  // Dropping the front before the push keeps the count from passing kMaxLines.
  if (lines_.size() >= kMaxLines) lines_.erase(lines_.begin());
  lines_.push_back({argb, text});
  EngineLog(0, "chat: %s", text);
  RECT r;
  Invalidate(&r, nullptr, false);
}

bool ChatLineView::Contains(const std::string& text) const {
  for (const Line& l : lines_)
    if (l.text.find(text) != std::string::npos) return true;
  return false;
}

bool ChatLineView::Paint(int absX, int absY, int width, int height) {
  Painter* p = Device();
  if (!p) return true;
  RECT r{absX, absY, absX + width, absY + height};
  if (!SetPaintRect(&r, nullptr, false)) return true;
  p->FillRect(nullptr, absX, absY, width, height, 0xFFFFF8E6u);
  p->DrawRect(nullptr, absX, absY, width, height, 0xFF433D32u);
  const int lineH = 16;
  // Four pixels go to the margins: a height of 100 gives 96 / 16 = 6 rows, so with 10 lines held
  // the drawing starts at index 4.
  int fit = (height - 4) / lineH;
  if (fit <= 0) return true;
  size_t first = lines_.size() > size_t(fit) ? lines_.size() - size_t(fit) : 0;
  int y = absY + 2;
  for (size_t i = first; i < lines_.size(); ++i, y += lineH) {
    // A line is one row here; a newline inside it is only white space.
    std::string row = lines_[i].text;
    for (char& c : row)
      if (c == '\n' || c == '\r') c = ' ';
    p->DrawText(&r, absX + 4, y, width - 8, lineH, lines_[i].argb, row.c_str());
  }
  return true;
}
