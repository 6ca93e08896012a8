// The animation script reader over any text. An animation it reads (with
// plain names) is written back with the script writer and read again: the
// same frames must come back.
#include "engine/resources/animation.h"
#include "platform/base/log.h"
#include "engine/resources/xml_reader.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

bool SameFrame(const AnimFrame& a, const AnimFrame& b) {
  return std::strcmp(a.keyword, b.keyword) == 0 && std::strcmp(a.texture, b.texture) == 0 &&
         std::strcmp(a.effect, b.effect) == 0 && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h &&
         a.alpha == b.alpha && a.offsetX == b.offsetX && a.offsetY == b.offsetY && a.method == b.method &&
         a.sleep == b.sleep;
}

// Names of printable ASCII. Bytes above it are read by the XML parser as
// multi-byte characters, which can take the next byte (a quote, an entity's
// '&') with them, and control bytes are normalised: such names need not come
// back byte for byte, and no resource name holds them.
bool Plain(const char* s) {
  for (; *s; ++s)
    if (uint8_t(*s) < 0x20 || uint8_t(*s) > 0x7E) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static XmlReader* reader = (plat::SetLogSink(plat::QuietLogSink()), CreateXmlReader());
  if (size == 0 || size > 1u << 20) return 0;   // size 0 would name a file
  std::unique_ptr<AnimationResource> a(ParseAnimationScript(reader, "PUBLIC.fuzz", data, uint32_t(size)));
  if (!a) return 0;
  a->CountKeyword("red", 0);
  a->Width();
  a->Height();
  std::vector<AnimFrame> frames;
  for (uint32_t i = 0; i < a->FrameCount(); ++i) {
    const AnimFrame* f = a->FrameAt(i);
    if (!Plain(f->keyword) || !Plain(f->texture) || !Plain(f->effect)) return 0;
    frames.push_back(*f);
  }
  const std::string again = AnimationScript(a->header.width, a->header.height, a->header.clip != 0, frames);
  std::unique_ptr<AnimationResource> b(ParseAnimationScript(reader, "PUBLIC.fuzz", again.data(), uint32_t(again.size())));
  if (!b || b->FrameCount() != a->FrameCount() || b->header.width != a->header.width ||
      b->header.height != a->header.height || b->header.clip != a->header.clip)
    std::abort();
  for (uint32_t i = 0; i < a->FrameCount(); ++i)
    if (!SameFrame(*a->FrameAt(i), *b->FrameAt(i))) std::abort();
  return 0;
}
