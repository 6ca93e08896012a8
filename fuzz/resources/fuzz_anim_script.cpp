// The animation script reader over any text.
#include "engine/resources/animation.h"
#include "platform/base/log.h"
#include "engine/resources/xml_reader.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static XmlReader* reader = (plat::SetLogSink(plat::QuietLogSink()), CreateXmlReader());
  if (size == 0 || size > 1u << 20) return 0;   // size 0 would name a file
  std::unique_ptr<AnimationResource> a(ParseAnimationScript(reader, "PUBLIC.fuzz", data, uint32_t(size)));
  if (a) {
    a->CountKeyword("red", 0);
    a->Width();
    a->Height();
  }
  return 0;
}
