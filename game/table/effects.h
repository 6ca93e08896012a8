// The table's picture effects: where each effect picture starts, how it
// moves and when it plays, for a table of w x h. Each function places and
// starts one picture; what follows when its moves or its animation end (the
// swing after the chain, the second bomb, hiding) is the table's answer to the
// picture's notifications. The pictures are any controls under the table.
#pragma once

#include "engine/ui/gui.h"

class uiFlashCtrl;

namespace table_effects {

// The plane flies from the right edge, mid-height, to past the left edge in 50 frames.
void StartPlane(GUI* plane, int w, int h);
// The rocket rises from the foot, centred, to past the top in 50 frames.
void StartRocket(GUI* rocket, int w, int h);
// The "jiefeng" banner crosses from past the left edge to past the right one in 50 frames.
void StartJiefeng(GUI* banner, int w, int h);
// The bomb chain falls from above the top, speeding up, to stand on the line
// two thirds down, in 30 frames.
void StartBombChain(GUI* chain, int w, int h);
// The swing after the chain's fall, centred on the two-thirds line, played once.
void StartSwing(GUI* swing, int w, int h);
// A picture centred on the table, shown and played once (chick, 510K, hippo, the second bomb).
void StartCentred(GUI* picture, int w, int h);
// The first bomb where it stands, shown and played once.
void StartBomb(GUI* bomb);
// The knife movie in its control; when it cannot be played, the knife
// animation (when given) is centred and played once instead. True when the
// movie plays.
bool StartKnife(uiFlashCtrl* movie, const char* moviePath, GUI* fallback, int w, int h);

}  // namespace table_effects
