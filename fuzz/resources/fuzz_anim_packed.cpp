// The packed animation reader: any bytes are refused or read within their
// size; what is read writes back to the same frames, answers every frame
// query, and plays: an instance made of its frames is stepped through with
// every kind of step, loop and alpha change, and stays on a frame it has.
#include "engine/resources/animation.h"
#include "platform/base/log.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void Play(const AnimationResource& a, const uint8_t* data, size_t size) {
  AnimInstance inst;
  for (uint32_t i = 0; i < a.FrameCount() && i < 256; ++i) {
    const AnimFrame* f = a.FrameAt(i);
    FrameView* v = TakeFrameView();
    v->sprite.alpha = f->alpha;
    v->offsetX = f->offsetX;
    v->offsetY = f->offsetY;
    v->method = f->method;
    v->sleep = f->sleep;
    inst.Append(v);
  }
  // The last bytes of the input choose the steps, so the search can vary them.
  const uint8_t* ops = data + (size > 8 ? size - 8 : 0);
  for (size_t k = 0; k < 8 && k < size; ++k) {
    const int8_t op = int8_t(ops[k]);
    switch (ops[k] & 3) {
      case 0: inst.Play(op >> 2, (op & 4) ? -1 : 1 + (ops[k] >> 5), k & 1); break;
      case 1: inst.SetFrame(op, k & 1, k & 2); break;
      case 2: inst.SetAlpha(ops[k], op % 4, (op >> 2) % 3 - 1); break;
      default: inst.Play(-1, op >> 2, true); break;
    }
    for (int t = 0; t < 16; ++t) {
      inst.Advance(true);
      if (!inst.views.empty() && !inst.CurrentView()) std::abort();   // left its frames
    }
  }
  inst.Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (plat::SetLogSink(plat::QuietLogSink()), true);
  (void)quiet;
  if (size > 1u << 20) return 0;
  std::unique_ptr<AnimationResource> a(ParseAnimationBinary("PUBLIC.fuzz", data, uint32_t(size)));
  if (!a) return 0;
  uint32_t n = a->FrameCount();
  a->CountKeyword(nullptr, 0);
  a->IndexOfKeyword("a", n / 2);
  for (uint32_t i = 0; i <= n && i < 64; ++i) {   // one past the end as well
    SpriteDesc sprite;
    int32_t pair[2], one;
    const SoundData* sound;
    a->GetFrameInfo(i, ANIM_INFO_SPRITE, &sprite, sizeof sprite);
    a->GetFrameInfo(i, ANIM_INFO_OFFSET, pair, sizeof pair);
    a->GetFrameInfo(i, ANIM_INFO_METHOD, &one, sizeof one);
    a->GetFrameInfo(i, ANIM_INFO_SLEEP, &one, sizeof one);
    a->GetFrameInfo(i, ANIM_INFO_SOUND, &sound, sizeof sound);
    if (a->FrameAt(i) && a->CountKeyword(a->FrameAt(i)->keyword, 0) == 0 && a->FrameAt(i)->keyword[0]) std::abort();
  }
  std::vector<AnimFrame> frames;
  for (uint32_t i = 0; i < n; ++i) frames.push_back(*a->FrameAt(i));
  std::vector<uint8_t> again = PackAnimation(a->header.width, a->header.height, a->header.clip != 0, frames);
  std::unique_ptr<AnimationResource> b(ParseAnimationBinary("PUBLIC.fuzz", again.data(), uint32_t(again.size())));
  if (!b || b->FrameCount() != n) std::abort();
  for (uint32_t i = 0; i < n; ++i)
    if (std::strcmp(a->FrameAt(i)->texture, b->FrameAt(i)->texture) != 0 ||
        std::strcmp(a->FrameAt(i)->effect, b->FrameAt(i)->effect) != 0 || a->FrameAt(i)->sleep != b->FrameAt(i)->sleep)
      std::abort();
  Play(*a, data, size);
  return 0;
}
