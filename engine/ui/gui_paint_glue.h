// The narrow seam between the control tree and the drawing and resource
// layers: the few painter, animation, resource and sound calls that GUI and
// uiRoot make. Keeps gui.cpp and ui_root.cpp free of those layers' headers.
#pragma once

#include "platform/plat.h"

#include <cstdint>

class Painter;
class AnimInstance;
struct FrameView;

// ---- painter ------------------------------------------------------------------
Painter* CreatePainterFor(plat::HWND window, int width, int height);
void DestroyPainterFor(Painter* p);
bool PainterBeginScene(Painter* p);
void PainterSetClearColour(Painter* p, uint32_t argb);
void PainterEndScene(Painter* p, bool present);
bool PainterHasDirty(Painter* p);  // some area of the current target is marked dirty
bool PainterResize(Painter* p, int width, int height);
void PainterMarkAllDirty(Painter* p);
void PainterMarkDirty(Painter* p, const plat::RECT& r);
void PainterMarkPainted(Painter* p, const plat::RECT& r);  // as a control is drawn: Painter::MarkPainted
plat::RECT PainterClip(Painter* p);
void PainterSetClip(Painter* p, int x, int y, int width, int height);
void PainterSetPresentation(Painter* p, bool on);
bool PainterPresentWindow(Painter* p);
// Draws one bound frame: blend mode from the frame, tiled over (areaW, areaH) when non-zero.
void PaintFrame(Painter* p, const plat::RECT* clip, int x, int y, int areaW, int areaH, const FrameView* f);

// ---- bound pictures ---------------------------------------------------------------
bool BindAnimationResource(AnimInstance** slot, const char* name, int first, int count);
bool BindTextureResource(AnimInstance** slot, const char* name, int x, int y, int w, int h, int offsetX, int offsetY,
                         int alpha);
void ReleaseAnim(AnimInstance* a);
int AnimStepsLeft(const AnimInstance* a);
bool AnimAdvanceChangesNothing(const AnimInstance* a);  // AnimInstance::AdvanceChangesNothing
void AnimAdvance(AnimInstance* a, bool mute);
const FrameView* AnimCurrentView(const AnimInstance* a);
const FrameView* AnimFrameAt(const AnimInstance* a, uint32_t index);
int AnimFrameCount(const AnimInstance* a);
int AnimWidth(const AnimInstance* a);
int AnimHeight(const AnimInstance* a);
bool AnimChanged(const AnimInstance* a);
bool AnimClips(const AnimInstance* a);
void AnimClearChanged(AnimInstance* a);
bool AnimPlay(AnimInstance* a, int loops, int step, bool mute);
bool AnimSetFrame(AnimInstance* a, int index, bool mute, bool force);
bool AnimSetAlpha(AnimInstance* a, int value, int mode, int frame);
plat::POINT FrameOffset(const FrameView* f);
plat::SIZE FrameSize(const FrameView* f);

// ---- sound -------------------------------------------------------------------------
int PlayEffectResource(const char* name, int volume, int pan, float speed, bool loop);
