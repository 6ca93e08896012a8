// The loading dialog's picture, "dlg_loading.bmp" (136 x 130), a loose file
// beside the program: a fan of cards on the table's green, the foot kept dark
// for the dialog's words.
#include "engine/graphics/image_io.h"
#include "tools/mkassets/mkassets.h"

#include <cmath>
#include <memory>

namespace mkassets {

namespace {

bool MakeLoadingPicture(Output& out) {
  const int w = 136, h = 130;
  std::unique_ptr<Texture> t(Texture::Create(w, h, 0xFF000000));
  FillGradient(t.get(), 0, 0, w, h, 0xFF2F7A45, 0xFF123A20);
  t->FillRect(0, 104, w, h - 104, 0xFF0C2414);
  // Five cards fanned about a point below the picture.
  for (int c = 0; c < 5; ++c) {
    double a = (c - 2) * 0.28;
    double cx = 68 + std::sin(a) * 70, cy = 132 - std::cos(a) * 70;
    for (int y = 0; y < 104; ++y)
      for (int x = 0; x < w; ++x) {
        double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        double u = dx * std::cos(a) + dy * std::sin(a), v = -dx * std::sin(a) + dy * std::cos(a);
        if (std::fabs(u) < 16 && std::fabs(v) < 23) {
          bool rim = std::fabs(u) > 14.5 || std::fabs(v) > 21.5;
          bool pip = std::hypot(u, v + 4) < 5;
          uint32_t colour = rim ? 0xFF505050 : pip ? (c % 2 ? 0xFFC01818 : 0xFF181818) : 0xFFF6F3E8;
          t->Row(uint32_t(y))[x] = colour;
        }
      }
  }
  Bevel(t.get(), 0, 0, w, h, 0xFFE8D890, 0xFF605020);
  std::string path = out.program + "dlg_loading.bmp";
  return SaveBmpFile(t.get(), path.c_str()) || Fail("cannot write %s", path.c_str());
}

}  // namespace

static Generator registered("loading picture", 10, MakeLoadingPicture);

}  // namespace mkassets
