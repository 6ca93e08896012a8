#include "app/start_screen.h"

#include "engine/graphics/painter.h"

GUI_CLASS_RECORD(StartScreen, GUI);

bool StartScreen::Paint(int absX, int absY, int width, int height) {
  Painter* p = Device();
  if (!p) return true;
  RECT r{absX, absY, absX + width, absY + height};
  if (!SetPaintRect(&r, nullptr, false)) return true;
  // Eight colour bars over a dark table-green background, and a frame.
  p->FillRect(nullptr, absX, absY, width, height, 0xFF0B3D2Eu);
  static const uint32_t bars[8] = {0xFFFFFFFF, 0xFFFFFF00, 0xFF00FFFF, 0xFF00FF00,
                                   0xFFFF00FF, 0xFFFF0000, 0xFF0000FF, 0xFF202020};
  int barW = width / 8;
  for (int i = 0; i < 8; ++i) p->FillRect(nullptr, absX + i * barW, absY + height / 3, barW, height / 3, bars[i]);
  p->DrawRect(nullptr, absX + 8, absY + 8, width - 16, height - 16, 0xFFE0C060u);
  p->DrawTextF(nullptr, absX + 24, absY + 24, false, 0xFFFFFFFFu, "%s", GetName());
  return true;
}
