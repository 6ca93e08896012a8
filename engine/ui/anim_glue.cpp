// The control tree's pictures and sounds: binding through the resource
// manager, the playing state of AnimInstance, and drawing one frame.
#include "engine/ui/gui_paint_glue.h"

#include "engine/graphics/painter.h"
#include "engine/resources/animation.h"
#include "engine/resources/resource_manager.h"

#include <new>

namespace {

// The instance of a control, made on its first binding and kept afterwards.
AnimInstance* InstanceFor(AnimInstance** slot) {
  // The nothrow form turns a failed allocation into a null slot, which both binding functions then
  // report as false.
  if (!*slot) *slot = new (std::nothrow) AnimInstance;
  return *slot;
}

}  // namespace

bool BindAnimationResource(AnimInstance** slot, const char* name, int first, int count) {
  ResourceManager* m = ExistingResourceManager();
  // These checks come before InstanceFor, so an unknown name or a negative range leaves an empty
  // slot empty. They also keep negative numbers away from the unsigned casts below, where -1 would
  // become 4294967295.
  if (!slot || !m || !GetAnimation(name) || first < 0 || count < 0) return false;
  AnimInstance* inst = InstanceFor(slot);
  return inst && m->BindAnimation(inst, name, uint32_t(first), uint32_t(count));
}

bool BindTextureResource(AnimInstance** slot, const char* name, int x, int y, int w, int h, int offsetX, int offsetY,
                         int alpha) {
  ResourceManager* m = ExistingResourceManager();
  if (!slot || !m || !GetTextureResource(name)) return false;
  // An instance that already exists is bound again in place, so pointers to it stay valid across a
  // change of picture.
  AnimInstance* inst = InstanceFor(slot);
  return inst && m->BindTexture(inst, name, x, y, w, h, offsetX, offsetY, uint8_t(alpha));
}

void ReleaseAnim(AnimInstance* a) { delete a; }
int AnimStepsLeft(const AnimInstance* a) { return a ? a->stepsLeft : 0; }
bool AnimAdvanceChangesNothing(const AnimInstance* a) { return !a || a->AdvanceChangesNothing(); }
void AnimAdvance(AnimInstance* a, bool mute) {
  if (a) a->Advance(mute);
}
const FrameView* AnimCurrentView(const AnimInstance* a) { return a ? a->CurrentView() : nullptr; }
const FrameView* AnimFrameAt(const AnimInstance* a, uint32_t index) {
  // The index is tested against the views present: with three views, 0 to 2 give a view and 3
  // gives null.
  return a && index < a->views.size() ? a->views[index] : nullptr;
}
int AnimFrameCount(const AnimInstance* a) { return a ? int(a->views.size()) : 0; }
int AnimWidth(const AnimInstance* a) { return a ? a->width : 0; }
int AnimHeight(const AnimInstance* a) { return a ? a->height : 0; }
bool AnimChanged(const AnimInstance* a) { return a && a->changed; }
bool AnimClips(const AnimInstance* a) { return a && a->clip; }
void AnimClearChanged(AnimInstance* a) {
  if (a) a->ClearChanged();
}
bool AnimPlay(AnimInstance* a, int loops, int step, bool mute) {
  if (!a) return false;
  a->Play(loops, step, mute);
  return true;
}
bool AnimSetFrame(AnimInstance* a, int index, bool mute, bool force) {
  if (!a) return false;
  a->SetFrame(index, mute, force);
  return true;
}
bool AnimSetAlpha(AnimInstance* a, int value, int mode, int frame) {
  if (!a) return false;
  // Clamping comes before the narrowing cast: 300 becomes 255 and -5 becomes 0, where the cast
  // alone would turn 300 into 44.
  a->SetAlpha(uint8_t(value < 0 ? 0 : value > 255 ? 255 : value), mode, frame);
  return true;
}
plat::POINT FrameOffset(const FrameView* f) { return f ? plat::POINT{f->offsetX, f->offsetY} : plat::POINT{}; }
plat::SIZE FrameSize(const FrameView* f) { return f ? plat::SIZE{f->sprite.w, f->sprite.h} : plat::SIZE{}; }

void PaintFrame(Painter* p, const plat::RECT* clip, int x, int y, int areaW, int areaH, const FrameView* f) {
  if (!p || !f) return;
  // Methods 1 to 3 select their blend mode for this frame; any other
  // non-zero method selects mode 0; 0 leaves the painter's mode as it is.
  bool changed = f->method != 0;
  // Holds the mode that was set before this frame, so that it can be put back after the draw and
  // later drawing with the same painter is unaffected.
  uint32_t previous = 0;
  if (changed) previous = p->SetBlendMode(f->method >= 1 && f->method <= 3 ? uint32_t(f->method) : 0u);
  // GUI::Paint passes 0 for areaW and areaH when the control does not stretch its picture, and the
  // control's own size when it does.
  p->DrawTexture(clip, x, y, areaW, areaH, 0, &f->sprite);
  if (changed) p->SetBlendMode(previous);
}

int PlayEffectResource(const char* name, int volume, int pan, float speed, bool loop) {
  return PlayEffectSound(GetEffectResource(name), volume, pan, speed, loop);
}
