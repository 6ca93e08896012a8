// The pictures: the start screen's button (four looks side by side), its
// check box (two looks) and its background, one of each image format the
// engine writes.
#include "tools/mkassets/mkassets.h"

#include "engine/graphics/image_io.h"

#include <memory>

namespace mkassets {

namespace {

constexpr int kButtonW = 120, kButtonH = 36;
constexpr int kCheckSide = 20;

// One look of the start button at cell i: normal, hover, pressed, disabled.
bool DrawButtonLook(Texture* t, int i) {
  struct Look {
    uint32_t top, bottom, light, dark, text;
    int shift;
  } looks[4] = {
      {0xFFE8C060, 0xFFB07820, 0xFFFFF0C0, 0xFF604010, 0xFF3A2000, 0},
      {0xFFFFE088, 0xFFD09830, 0xFFFFFFFF, 0xFF705018, 0xFF201000, 0},
      {0xFFA87018, 0xFFD8A848, 0xFF604010, 0xFFFFF0C0, 0xFF201000, 1},
      {0xFFB0B0B0, 0xFF808080, 0xFFD8D8D8, 0xFF505050, 0xFF606060, 0},
  };
  const Look& l = looks[i];
  int x = i * kButtonW;
  FillGradient(t, x, 0, kButtonW, kButtonH, l.top, l.bottom);
  Bevel(t, x, 0, kButtonW, kButtonH, l.light, l.dark);
  Bevel(t, x + 1, 1, kButtonW - 2, kButtonH - 2, l.light, l.dark);
  return DrawCentredText(t, x + l.shift, l.shift, kButtonW, kButtonH, "开始游戏", 16, l.text);
}

bool DrawCheck(Texture* t, int i) {
  int x = i * kCheckSide;
  t->FillRect(x, 0, kCheckSide, kCheckSide, 0xFF1A1A1A);
  t->FillRect(x + 2, 2, kCheckSide - 4, kCheckSide - 4, 0xFFF4F4F4);
  Bevel(t, x + 2, 2, kCheckSide - 4, kCheckSide - 4, 0xFF808080, 0xFFFFFFFF);
  if (i == 1)
    for (int k = 0; k < 9; ++k) {
      // A tick: down to the right, then up.
      int px = x + 5 + k, py = k < 3 ? 9 + k : 11 - (k - 3);
      t->FillRect(px, py, 2, 3, 0xFF208020);
    }
  return true;
}

void DrawBackground(Texture* t) {
  FillGradient(t, 0, 0, int(t->Width()), int(t->Height()), 0xFF145A3C, 0xFF0A2E1F);
  // A table-edge frame and a faint diamond lattice.
  Bevel(t, 12, 12, int(t->Width()) - 24, int(t->Height()) - 24, 0xFFC8A050, 0xFF5A4010);
  Bevel(t, 14, 14, int(t->Width()) - 28, int(t->Height()) - 28, 0xFF5A4010, 0xFFC8A050);
  for (uint32_t y = 20; y + 20 < t->Height(); ++y)
    for (uint32_t x = 20; x + 20 < t->Width(); ++x)
      if ((x + y) % 48 == 0 || (x + 2000 - y) % 48 == 0) BlendPixel(t->Row(y) + x, 0x20FFFFFF);
}

}  // namespace

bool MakeImages(Output& out);
static Generator registered("images", 10, MakeImages);

bool MakeImages(Output& out) {
  std::unique_ptr<Texture> button(Texture::Create(kButtonW * 4, kButtonH, 0));
  std::unique_ptr<Texture> check(Texture::Create(kCheckSide * 2, kCheckSide, 0));
  std::unique_ptr<Texture> back(Texture::Create(1024, 768, 0));
  if (!button || !check || !back) return Fail("out of memory");
  for (int i = 0; i < 4; ++i)
    if (!DrawButtonLook(button.get(), i)) return false;
  for (int i = 0; i < 2; ++i) DrawCheck(check.get(), i);
  DrawBackground(back.get());
  if (!SavePngFile(button.get(), out.StagePath("img/start_button.png").c_str()))
    return Fail("cannot write img/start_button.png");
  if (!SaveBmpFile(check.get(), out.StagePath("img/start_check.bmp").c_str()))
    return Fail("cannot write img/start_check.bmp");
  if (!SaveTextureFileByName(back.get(), out.StagePath("img/start_back.qtx").c_str(), 1))
    return Fail("cannot write img/start_back.qtx");
  return true;
}

}  // namespace mkassets
