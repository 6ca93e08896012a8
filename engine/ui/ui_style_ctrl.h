// uiStyleCtrl: a resizable panel whose background is assembled from the
// frames of its bound animation (GUI::CreateAnimated): nine frames make a
// nine-grid (corners at their natural size, edges and centre tiled between
// them), eight the same without a centre, four the corners only, three a
// horizontal bar, two a left and right pair. Any other frame count draws as a
// plain control (its current frame). UI thread only.
#pragma once

#include "engine/ui/gui.h"

class uiStyleCtrl : public GUI {
  GUI_DECLARE_CLASS()

 public:
  uiStyleCtrl() = default;
  ~uiStyleCtrl() override = default;

  bool Paint(int x, int y, int w, int h) override;  // always true

  // One piece of the panel as laid out for a given rectangle: which frame, where,
  // and the area it covers (its natural size for corners). Pieces whose area has
  // no pixels are left out. Exposed for tests and derived panels.
  struct Piece {
    int frame, x, y, w, h;
  };
  // The pieces for the bound frames at (x, y, w, h); empty when the frame count
  // has no layout of its own.
  int LayoutPieces(int x, int y, int w, int h, Piece* out, int capacity) const;
};
