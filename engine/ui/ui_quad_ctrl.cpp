#include "engine/ui/ui_quad_ctrl.h"

#include "engine/graphics/painter.h"

GUI_CLASS_RECORD(uiQuadCtrl, GUI);

bool uiQuadCtrl::SetImageDesc(const SpriteDesc* desc) {
  if (!desc || desc->texture == 0) {
    sprite_ = SpriteDesc();
  } else {
    if (desc->x < 0 || desc->y < 0 || desc->w < 1 || desc->h < 1) return false;
    sprite_ = *desc;
  }
  SetSize(sprite_.w, sprite_.h);  // 0 x 0 after a clear leaves the size as it is
  Invalidate(nullptr, nullptr, true);
  return true;
}

bool uiQuadCtrl::SetImage(HTEXTURE texture, int x, int y, int w, int h, uint8_t alpha) {
  SpriteDesc d;
  d.Set(texture, x, y, w, h, alpha);
  return SetImageDesc(&d);
}

bool uiQuadCtrl::Paint(int x, int y, int w, int h) {
  if (sprite_.texture == 0) return true;
  const bool stretch = Props().flags & kFlagStretch;
  RECT rect = stretch ? RECT{x, y, x + w, y + h} : RECT{x, y, x + sprite_.w, y + sprite_.h};
  RECT visible;
  if (!SetPaintRect(&rect, &visible, false)) return true;
  Painter* painter = Device();
  if (!painter) return true;
  // A source rectangle reaching past the texture is cut to it by the blits.
  painter->DrawTexture(nullptr, x, y, stretch ? w : 0, stretch ? h : 0, 0, &sprite_);
  return true;
}
