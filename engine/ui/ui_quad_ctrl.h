// uiQuadCtrl: shows one sprite (a texture handle and a source rectangle) at
// its own size, or tiled over the whole control when the stretch flag is set.
// The texture is not owned: whoever set it frees it (and clears it here
// first). A picture whose pixels change in place (a video surface) shows the
// new pixels at the next redraw. UI thread only.
#pragma once

#include "engine/graphics/texture.h"
#include "engine/ui/gui.h"

class uiQuadCtrl : public GUI {
  GUI_DECLARE_CLASS()

 public:
  uiQuadCtrl() = default;
  ~uiQuadCtrl() override { sprite_ = SpriteDesc(); }

  // Null or texture 0 clears the picture; a negative origin or an empty size is
  // refused (false, nothing changes). Otherwise the sprite is copied and the
  // control takes its size.
  bool SetImageDesc(const SpriteDesc* desc);
  bool SetImage(HTEXTURE texture, int x, int y, int w, int h, uint8_t alpha);
  const SpriteDesc* GetImage() const { return sprite_.texture ? &sprite_ : nullptr; }  // null without a picture

  bool Paint(int x, int y, int w, int h) override;  // always true

 private:
  SpriteDesc sprite_;
};
