/*
 * Places a picture at its starting point, shows it, and then queues a slide or plays its animation
 * once. Positions come from the table's size and the picture's own size; a null picture is
 * skipped.
 */
#include "game/table/effects.h"

#include "engine/ui/ui_flash_ctrl.h"

namespace table_effects {

namespace {
void ShowAt(GUI* g, int x, int y) {
  // Moves still queued from an earlier run are dropped first, or they would drag the picture away
  // from its new start.
  g->ClearMoveQueue();
  g->MoveTo(x, y);
  g->Show(true);
}
}  // namespace

void StartPlane(GUI* plane, int w, int h) {
  if (!plane) return;
  int y = (h - plane->Height()) / 2;
  ShowAt(plane, w, y);
  plane->SlideTo(-20 - plane->Width(), y, 50, false);
}

void StartRocket(GUI* rocket, int w, int h) {
  if (!rocket) return;
  int x = (w - rocket->Width()) / 2;
  ShowAt(rocket, x, h);
  rocket->SlideTo(x, -20 - rocket->Height(), 50, false);
}

void StartJiefeng(GUI* banner, int w, int h) {
  if (!banner) return;
  int y = (h - banner->Height()) / 2;
  ShowAt(banner, -banner->Width(), y);
  banner->SlideTo(w + 20, y, 50, false);
}

void StartBombChain(GUI* chain, int w, int h) {
  if (!chain) return;
  int x = (w - chain->Width()) / 2;
  ShowAt(chain, x, -chain->Height());
  // The chain's foot ends on the line: with h 600 and a height of 294 it slides from y -294 to
  // 106, and 106 + 294 = 400.
  chain->SlideToAccelerated(x, 2 * h / 3 - chain->Height(), 30, false);
}

void StartSwing(GUI* swing, int w, int h) {
  if (!swing) return;
  ShowAt(swing, (w - swing->Width()) / 2, 2 * h / 3 - swing->Height() / 2);
  swing->Play(1, 1, false);
}

void StartCentred(GUI* picture, int w, int h) {
  if (!picture) return;
  ShowAt(picture, (w - picture->Width()) / 2, (h - picture->Height()) / 2);
  picture->Play(1, 1, false);
}

void StartBomb(GUI* bomb) {
  if (!bomb) return;
  bomb->Show(true);
  bomb->Play(1, 1, false);
}

bool StartKnife(uiFlashCtrl* movie, const char* moviePath, GUI* fallback, int w, int h) {
  if (movie && moviePath && movie->Play(moviePath, 1, 1, 0)) return true;
  StartCentred(fallback, w, h);
  return false;
}

}  // namespace table_effects
