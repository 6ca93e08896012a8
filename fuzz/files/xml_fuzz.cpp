// XML text of arbitrary bytes, parsed as the engine parses its documents (in
// the document's own encoding or as UTF-8), then walked with both the exact
// and the case-free operations and the attribute conversions the description
// and animation readers use. The walk checks that the operations agree with
// one another: every child is a descendant of its parent and can be found
// again by its name.
#include "engine/resources/xml_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const char* const kAttributes[] = {"name", "resname", "filename", "width", "height", "x", "y", "w", "h", "sleep", "clip"};

void walk(XmlReader* x, XmlNode* parent, int depth) {
  if (depth > 64) return;
  for (XmlNode* node = x->FirstChild(parent, nullptr); node; node = x->NextSibling(node, nullptr)) {
    const char* name = x->Name(node, nullptr);
    if (!name) std::abort();
    if (parent && !x->IsDescendant(node, parent)) std::abort();
    if (!x->FirstChild(parent, name) || !x->FirstChildNoCase(parent, name)) std::abort();
    x->Text(node, "");
    for (const char* a : kAttributes) {
      const char* exact = x->Attribute(node, a, nullptr);
      const char* free = x->AttributeNoCase(node, a, nullptr);
      if (exact && !free) std::abort();   // an exact match is a case-free match too
      x->AttributeInt(node, a, 0);
      x->AttributeFloat(node, a, 0);
      x->AttributeNoCaseInt(node, a, 0);
      x->AttributeNoCaseFloat(node, a, 0);
    }
    x->NextSiblingNoCase(node, name);
    walk(x, node, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Deep nesting recurses in the parser; keep inputs to what local files hold.
  if (size == 0 || size >= 4096) return 0;
  XmlReader* x = CreateXmlReader();
  if (!x) return 0;
  std::string copy(reinterpret_cast<const char*>(data), size);   // exactly size bytes, not terminated by the input
  if (x->ParseMemory(copy.data(), uint32_t(copy.size()), data[0] & 1)) {
    if (!x->Root()) std::abort();
    walk(x, nullptr, 0);
  }
  x->Release();
  return 0;
}
