/*
 * Paints vertical gradients, one-pixel bevelled edges and centred captions straight into textures;
 * only the text step keeps state, a font for each height, and reports failure.
 */
#include "tools/mkassets/mkassets.h"

#include "engine/graphics/handles.h"
#include "engine/graphics/xfont.h"

#include <cstring>
#include <map>
#include <memory>

namespace mkassets {

namespace {
// Blends channel by channel, alpha included: 0x00 to 0xFF at num 1, den 3 gives 0x55. A zero den
// counts as 1.
uint32_t Mix(uint32_t a, uint32_t b, int num, int den) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
    out |= uint32_t(ca + (cb - ca) * num / (den ? den : 1)) << shift;
  }
  return out;
}
}  // namespace

void FillGradient(Texture* t, int x, int y, int w, int h, uint32_t top, uint32_t bottom) {
  // Dividing by h - 1 makes the last row exactly bottom; a single row gets top.
  for (int row = 0; row < h; ++row) t->FillRect(x, y + row, w, 1, Mix(top, bottom, row, h > 1 ? h - 1 : 1));
}

// Dark is drawn last, so it wins the top-right and bottom-left corners.
void Bevel(Texture* t, int x, int y, int w, int h, uint32_t light, uint32_t dark) {
  t->FillRect(x, y, w, 1, light);
  t->FillRect(x, y, 1, h, light);
  t->FillRect(x, y + h - 1, w, 1, dark);
  t->FillRect(x + w - 1, y, 1, h, dark);
}

bool DrawCentredText(Texture* t, int x, int y, int w, int h, const char* text, int height, uint32_t colour) {
  static std::map<int, std::unique_ptr<XFont>> fonts;
  auto& font = fonts[height];
  if (!font) {
    LogFont lf;
    lf.height = height;
    std::strcpy(lf.faceName, "宋体");
    font = std::make_unique<XFont>();
    if (!font->Create(&lf, 0, 0)) return Fail("no font for the button texts");
  }
  plat::SIZE s = font->MeasureText(text);
  // Text wider than the box starts left of it and is cut at both sides.
  plat::RECT clip{x, y, x + w, y + h};
  font->SetColour(colour);
  font->DrawTextBlend(t, x + (w - s.cx) / 2, y + (h - s.cy) / 2, text, &clip);
  return true;
}

}  // namespace mkassets
