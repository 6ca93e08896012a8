#include "frame/ui_title_bar.h"

#include "engine/core/game_descriptor.h"
#include "frame/game_frame.h"


RECT uiTitleBar::Placement(int32_t mode, int gameW, int gameH, int screenW, int screenH, const RECT& work) {
  if (mode != 0) {
    int x = (screenW - gameW) / 2, y = (screenH - gameH) / 2;
    return RECT{x, y, x + gameW, y + gameH};
  }
  // The work area keeps its own origin, so a panel at the top or the left
  // of the desktop stays uncovered.
  return work;
}


bool uiTitleBar::SetMode(int32_t mode) {
  int32_t old = mode_;
  mode_ = mode;
  const GameDescriptor& d = LiveGameDescriptor();
  RECT r = Placement(mode, d.width, d.height, plat::GetSystemMetrics(plat::SM_CXSCREEN),
                     plat::GetSystemMetrics(plat::SM_CYSCREEN), plat::GetWorkArea());
  bool ok = SetWindowPos(r.left, r.top, r.right - r.left, r.bottom - r.top, true);
  if (!ok) mode_ = old;
  return ok;
}

void uiTitleBar::OnLButton(int, int, int kind) {
  if (kind == kMouseDown && mode_ != 0) {
    DragWindow();
  } else if (kind == kMouseDoubleClick && doubleClickToggles_) {
    if (GameFrame* f = GetGameFrame()) f->ToggleMaximize();
  }
}
