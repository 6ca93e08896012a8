/*
 * Draws a control as a panel put together from its image frames: corners keep their own size while
 * edges and centre take what lies between them. LayoutPieces turns the frame count and the target
 * rectangle into a list of pieces, and Paint draws that list in order. A frame count without a
 * layout goes to the base class's painting instead.
 */
#include "engine/ui/ui_style_ctrl.h"

#include "engine/graphics/painter.h"
#include "engine/resources/animation.h"

GUI_CLASS_RECORD(uiStyleCtrl, GUI);

namespace {
// The frame counts that have a panel layout; any other draws as a plain control.
bool HasPanelLayout(int frames) { return frames == 2 || frames == 3 || frames == 4 || frames == 8 || frames == 9; }
}  // namespace

// Returns the number of pieces that have an area, even when out holds fewer; with capacity 0 it
// only counts.
int uiStyleCtrl::LayoutPieces(int x, int y, int w, int h, Piece* out, int capacity) const {
  const int count = FrameCount();
  if (!HasPanelLayout(count)) return 0;
  int fw[9] = {}, fh[9] = {};
  for (int i = 0; i < count; ++i) {
    if (const FrameView* f = GetFrameView(uint32_t(i))) {
      fw[i] = f->sprite.w;
      fh[i] = f->sprite.h;
    }
  }
  const int L = x, T = y, R = x + w, B = y + h;
  Piece all[9];
  int n = 0;
  auto natural = [&](int frame, int px, int py) { all[n++] = Piece{frame, px, py, fw[frame], fh[frame]}; };
  auto area = [&](int frame, int px, int py, int aw, int ah) { all[n++] = Piece{frame, px, py, aw, ah}; };
  switch (count) {
    case 9:
      natural(0, L, T);
      area(1, L + fw[0], T, w - fw[0] - fw[2], fh[1]);
      natural(2, R - fw[2], T);
      area(3, L, T + fh[0], fw[3], h - fh[0] - fh[6]);
      // The centre is bounded by the edges, not the corners: with all frames 10 by 10 in a 100 by
      // 60 panel it is 80 by 40.
      area(4, L + fw[3], T + fh[1], w - fw[3] - fw[5], h - fh[1] - fh[7]);
      area(5, R - fw[5], T + fh[2], fw[5], h - fh[2] - fh[8]);
      natural(6, L, B - fh[6]);
      area(7, L + fw[6], B - fh[7], w - fw[6] - fw[8], fh[7]);
      natural(8, R - fw[8], B - fh[8]);
      break;
    // As for nine but with no centre piece, so from the right edge on each index is one lower.
    case 8:
      natural(0, L, T);
      area(1, L + fw[0], T, w - fw[0] - fw[2], fh[1]);
      natural(2, R - fw[2], T);
      area(3, L, T + fh[0], fw[3], h - fh[0] - fh[5]);
      area(4, R - fw[4], T + fh[2], fw[4], h - fh[2] - fh[7]);
      natural(5, L, B - fh[5]);
      area(6, L + fw[5], B - fh[6], w - fw[5] - fw[7], fh[6]);
      natural(7, R - fw[7], B - fh[7]);
      break;
    case 4:
      natural(0, L, T);
      natural(1, R - fw[1], T);
      natural(2, L, B - fh[2]);
      natural(3, R - fw[3], B - fh[3]);
      break;
    // Only the width stretches; h is not used, so the strip keeps its frames' own heights.
    case 3:
      natural(0, L, T);
      area(1, L + fw[0], T, w - fw[0] - fw[2], fh[1]);
      natural(2, R - fw[2], T);
      break;
    case 2:
      natural(0, L, T);
      natural(1, R - fw[1], T);
      break;
  }
  // A panel smaller than its corners leaves edges with no area; the renderer
  // would read a zero side as "natural size", so such pieces are skipped.
  int kept = 0;
  // With corners 10 wide, a panel width of 15 makes the top edge -5 wide, and it is dropped.
  for (int i = 0; i < n; ++i) {
    if (all[i].w < 1 || all[i].h < 1) continue;
    if (kept < capacity) out[kept] = all[i];
    ++kept;
  }
  return kept;
}

bool uiStyleCtrl::Paint(int x, int y, int w, int h) {
  if (!HasPanelLayout(FrameCount())) return GUI::Paint(x, y, w, h);
  // Nine places hold the largest layout, so n cannot exceed the array.
  Piece pieces[9];
  const int n = LayoutPieces(x, y, w, h, pieces, 9);
  RECT rect{x, y, x + w, y + h}, visible;
  if (!SetPaintRect(&rect, &visible, false)) return true;
  Painter* painter = Device();
  if (!painter) return true;
  for (int i = 0; i < n; ++i) {
    const FrameView* f = GetFrameView(uint32_t(pieces[i].frame));
    if (!f) continue;
    painter->DrawTexture(nullptr, pieces[i].x, pieces[i].y, pieces[i].w, pieces[i].h, 0, &f->sprite);
  }
  return true;
}
