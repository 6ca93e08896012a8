#include "engine/resources/animation.h"

#include "engine/graphics/scene_changes.h"
#include "engine/resources/resource_manager.h"

#include <cstring>
#include <memory>

// ---- AnimationResource ----------------------------------------------------------------
AnimationResource::~AnimationResource() {
  for (AnimFrame* f : frames) delete f;
}

int32_t AnimationResource::Width() const {
  if (header.width != 0 || frames.empty()) return int32_t(header.width);
  return frames[0]->w;
}

int32_t AnimationResource::Height() const {
  if (header.height != 0 || frames.empty()) return int32_t(header.height);
  return frames[0]->h;
}

uint32_t AnimationResource::FrameCount() const {
  // A header that claims more frames than are held would send callers past the end.
  uint32_t held = uint32_t(frames.size());
  return header.frameCount != 0 && header.frameCount <= held ? header.frameCount : held;
}

int32_t AnimationResource::IndexOfKeyword(const char* keyword, uint32_t from) const {
  uint32_t n = FrameCount();
  if (!keyword || from >= n) return -1;
  for (uint32_t i = from; i < n; ++i)
    if (std::strcmp(frames[i]->keyword, keyword) == 0) return int32_t(i);
  return -1;
}

uint32_t AnimationResource::CountKeyword(const char* keyword, uint32_t from) const {
  uint32_t n = FrameCount();
  if (from >= n) return 0;
  if (!keyword) return n - from;
  uint32_t count = 0;
  for (uint32_t i = from; i < n; ++i)
    if (std::strcmp(frames[i]->keyword, keyword) == 0) ++count;
  return count;
}

const AnimFrame* AnimationResource::FrameAt(uint32_t i) const { return i < FrameCount() ? frames[i] : nullptr; }

bool AnimationResource::GetFrameInfo(uint32_t i, uint32_t what, void* out, uint32_t size) const {
  const AnimFrame* f = FrameAt(i);
  if (!f || !out || size == 0) return false;
  switch (what) {
    case ANIM_INFO_SPRITE: {
      if (size != sizeof(SpriteDesc)) return false;
      SpriteDesc d;
      d.Set(GetTextureResource(f->texture), f->x, f->y, f->w, f->h, f->alpha);
      std::memcpy(out, &d, sizeof d);
      return true;
    }
    case ANIM_INFO_OFFSET: {
      if (size != 8) return false;
      int32_t v[2] = {f->offsetX, f->offsetY};
      std::memcpy(out, v, sizeof v);
      return true;
    }
    case ANIM_INFO_METHOD:
    case ANIM_INFO_SLEEP: {
      if (size != 4) return false;
      int32_t v = what == ANIM_INFO_METHOD ? f->method : f->sleep;
      std::memcpy(out, &v, sizeof v);
      return true;
    }
    case ANIM_INFO_SOUND: {
      if (size != sizeof(const SoundData*)) return false;
      const SoundData* s = f->effect[0] ? GetEffectResource(f->effect) : nullptr;
      std::memcpy(out, &s, sizeof s);
      return true;
    }
    default:
      return false;
  }
}

// ---- the frame view pool ------------------------------------------------------------------
namespace {

// Records live until the process ends; the pool owns the free ones.
struct FrameViewPool {
  std::deque<FrameView*> free;
  ~FrameViewPool() {
    for (FrameView* v : free) delete v;
  }
};

FrameViewPool& Pool() {
  static FrameViewPool pool;
  return pool;
}

FrameSoundPlayer& SoundPlayer() {
  static FrameSoundPlayer player;
  return player;
}

EffectPlayer& EffectPlayerSlot() {
  static EffectPlayer player;
  return player;
}

}  // namespace

void SetEffectPlayer(EffectPlayer player) { EffectPlayerSlot() = std::move(player); }

int PlayEffectSound(const SoundData* effect, int volume, int pan, float speed, bool loop) {
  if (!effect || !EffectPlayerSlot()) return 0;
  return EffectPlayerSlot()(effect, volume, pan, speed, loop);
}

FrameView* TakeFrameView() {
  auto& free = Pool().free;
  if (free.empty()) return new FrameView;
  FrameView* v = free.front();
  free.pop_front();
  *v = FrameView();
  return v;
}

void GiveBackFrameView(FrameView* view) {
  if (view) Pool().free.push_back(view);
}

size_t FreeFrameViewCount() { return Pool().free.size(); }

void SetFrameSoundPlayer(FrameSoundPlayer player) { SoundPlayer() = std::move(player); }

// ---- AnimInstance ------------------------------------------------------------------------------
// Every change of what the instance shows or whether it plays is counted as a
// scene change (engine/graphics/scene_changes.h), a new frame or alpha as one
// that is drawn only; the count of ticks a frame stays is not counted: a
// playing instance is ticked every frame anyway.
AnimInstance::~AnimInstance() { Clear(); }

void AnimInstance::Append(FrameView* view) {
  views.push_back(view);
  NoteSceneChange();
}

void AnimInstance::Clear() {
  NoteSceneChange();
  for (FrameView* v : views) GiveBackFrameView(v);
  views.clear();
  width = height = 0;
  clip = 0;
  soundOn = 1;
  stopped = 1;
  changed = 0;
  current = 0;
  step = 1;
  stepsLeft = 0;
  ticksLeft = 0;
}

void AnimInstance::Play(int32_t loops, int32_t newStep, bool mute) {
  // A step of 0 would divide by zero and never move: the call is ignored.
  if (views.empty() || newStep == 0) return;
  const int32_t before = stepsLeft;
  if (loops == 0) {
    stepsLeft = 0;
  } else if (loops < 0) {
    stepsLeft = -1;
  } else {
    int64_t magnitude = newStep < 0 ? -int64_t(newStep) : int64_t(newStep);
    int64_t steps = int64_t(views.size()) / magnitude * int64_t(loops);
    stepsLeft = steps > INT32_MAX ? INT32_MAX : int32_t(steps);
  }
  // Asked again for what it already does (a clock restarted every second),
  // the instance is as it was: nothing to count.
  const uint32_t newSound = mute ? 0 : 1, newStopped = stepsLeft == 0 ? 1 : 0;
  if (step == newStep && soundOn == newSound && stopped == newStopped && stepsLeft == before) return;
  step = newStep;
  soundOn = newSound;
  stopped = newStopped;
  NoteSceneChange();
}

bool AnimInstance::Moving() const {
  return stepsLeft != 0 && !stopped && current >= 0 && size_t(current) < views.size();
}

bool AnimInstance::AdvanceChangesNothing() const {
  if (!Moving()) return true;
  return views.size() == 1 && stepsLeft < 0 && (!soundOn || !views[0]->sound);
}

void AnimInstance::Advance(bool mute) {
  if (!Moving()) return;
  // A frame's time comes from its file and may be any value; zero and below
  // mean the frame moves on at this update (counting down from the lowest
  // value would overflow).
  if (ticksLeft > 0) {
    --ticksLeft;
    return;
  }
  ticksLeft = 0;
  if (stepsLeft > 0) --stepsLeft;
  if (stepsLeft != 0) SetFrame(current + step, mute, false);
}

int32_t AnimInstance::SetFrame(int32_t i, bool mute, bool force) {
  if (views.empty()) return 0;
  int64_t n = int64_t(views.size());
  int32_t wrapped = int32_t(((int64_t(i) % n) + n) % n);
  changed = (force || wrapped != current) ? 1 : 0;
  if (changed) NoteDrawChange();
  current = wrapped;
  const FrameView* v = views[size_t(current)];
  ticksLeft = v->sleep;
  if (!mute && soundOn && v->sound && SoundPlayer()) SoundPlayer()(v->sound);
  return current;
}

const FrameView* AnimInstance::CurrentView() const {
  return current >= 0 && size_t(current) < views.size() ? views[size_t(current)] : nullptr;
}

void AnimInstance::SetAlpha(uint8_t value, int32_t mode, int32_t frame) {
  if (mode < 0 || mode > 2) return;
  NoteDrawChange();
  auto apply = [&](FrameView* v) {
    int a = v->sprite.alpha;
    if (mode == 0) a = value;
    else if (mode == 1) a = a + value > 255 ? 255 : a + value;
    else a = a - value < 0 ? 0 : a - value;
    v->sprite.alpha = uint8_t(a);
  };
  if (frame < 0) {
    for (FrameView* v : views) apply(v);
  } else if (size_t(frame) < views.size()) {
    apply(views[size_t(frame)]);
  }
}
