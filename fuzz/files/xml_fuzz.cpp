// XML text of arbitrary bytes: parse, then walk every element with both the
// exact and the case-free operations.
#include "engine/resources/xml_reader.h"

#include <cstddef>
#include <cstdint>

namespace {

void walk(XmlReader* x, XmlNode* node, int depth) {
  for (; node && depth < 64; node = x->NextSiblingNoCase(node, nullptr)) {
    x->Name(node, "");
    x->Text(node, "");
    x->AttributeNoCaseInt(node, "NAME", 0);
    x->AttributeFloat(node, "x", 0);
    x->IsDescendant(node, nullptr);
    x->FirstChild(node, "frame");
    walk(x, x->FirstChildNoCase(node, nullptr), depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  XmlReader* x = CreateXmlReader();
  if (!x) return 0;
  // Deep nesting recurses in the parser; keep inputs to what local files hold.
  if (size < 4096) walk(x, x->ParseMemory(data, uint32_t(size), 0), 0);
  x->Release();
  return 0;
}
