// Bound pictures and sounds of controls before the resource layer is linked:
// nothing can be bound, so controls draw only what their own Paint draws.
#include "engine/gui_paint_glue.h"

// Lets a program link the control painting interface with nothing behind it: binding, playing and
// changing report false, counts and sizes are zero, and views are null. No function reads its
// arguments, so null pointers are accepted. The two bind functions leave the caller's AnimInstance
// pointer as it was, so only their false result tells that nothing was bound.
bool BindAnimationResource(AnimInstance**, const char*, int, int) { return false; }
bool BindTextureResource(AnimInstance**, const char*, int, int, int, int, int, int, int) { return false; }
void ReleaseAnim(AnimInstance*) {}
int AnimStepsLeft(const AnimInstance*) { return 0; }
void AnimAdvance(AnimInstance*, bool) {}
const FrameView* AnimCurrentView(const AnimInstance*) { return nullptr; }
const FrameView* AnimFrameAt(const AnimInstance*, uint32_t) { return nullptr; }
int AnimFrameCount(const AnimInstance*) { return 0; }
int AnimWidth(const AnimInstance*) { return 0; }
int AnimHeight(const AnimInstance*) { return 0; }
bool AnimChanged(const AnimInstance*) { return false; }
bool AnimClips(const AnimInstance*) { return false; }
void AnimClearChanged(AnimInstance*) {}
bool AnimPlay(AnimInstance*, int, int, bool) { return false; }
bool AnimSetFrame(AnimInstance*, int, bool, bool) { return false; }
bool AnimSetAlpha(AnimInstance*, int, int, int) { return false; }
// Value-initialised to zero, which suits the null views AnimCurrentView and AnimFrameAt hand out.
plat::POINT FrameOffset(const FrameView*) { return plat::POINT{}; }
plat::SIZE FrameSize(const FrameView*) { return plat::SIZE{}; }
void PaintFrame(Painter*, const plat::RECT*, int, int, int, int, const FrameView*) {}
int PlayEffectResource(const char*, int, int, float, bool) { return 0; }
