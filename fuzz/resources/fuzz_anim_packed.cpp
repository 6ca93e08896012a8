// The packed animation reader: any bytes are refused or read within their
// size; what is read writes back to the same frames.
#include "engine/resources/animation.h"
#include "platform/base/log.h"

#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (plat::SetLogSink(plat::QuietLogSink()), true);
  (void)quiet;
  if (size > 1u << 20) return 0;
  std::unique_ptr<AnimationResource> a(ParseAnimationBinary("PUBLIC.fuzz", data, uint32_t(size)));
  if (!a) return 0;
  uint32_t n = a->FrameCount();
  a->CountKeyword(nullptr, 0);
  a->IndexOfKeyword("a", n / 2);
  std::vector<AnimFrame> frames;
  for (uint32_t i = 0; i < n; ++i) frames.push_back(*a->FrameAt(i));
  std::vector<uint8_t> again = PackAnimation(a->header.width, a->header.height, a->header.clip != 0, frames);
  std::unique_ptr<AnimationResource> b(ParseAnimationBinary("PUBLIC.fuzz", again.data(), uint32_t(again.size())));
  if (!b || b->FrameCount() != n) std::abort();
  for (uint32_t i = 0; i < n; ++i)
    if (std::strcmp(a->FrameAt(i)->texture, b->FrameAt(i)->texture) != 0 ||
        std::strcmp(a->FrameAt(i)->effect, b->FrameAt(i)->effect) != 0 || a->FrameAt(i)->sleep != b->FrameAt(i)->sleep)
      std::abort();
  return 0;
}
