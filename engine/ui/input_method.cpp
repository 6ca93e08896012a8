/*
 * Passes the caret to the input method as a one-pixel-wide rectangle.
 */
#include "engine/ui/input_method.h"

#include "platform/ime.h"

#include <cstdlib>

bool SetCompositionWindow(plat::HWND window, int x, int y, const LogFont* font) {
  // A negative font height counts by its size: -16 gives 16.
  int height = font && font->height != 0 ? std::abs(font->height) : 12;
  return plat::SetImeCaretRect(window, plat::RECT{x, y, x + 1, y + height});
}
