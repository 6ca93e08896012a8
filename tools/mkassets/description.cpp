// The resource description: the template from the assets folder, checked so
// that every file it names was generated, written into the pack and beside
// the program.
#include "tools/mkassets/mkassets.h"

#include "engine/resources/xml_reader.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace mkassets {

bool MakeDescription(Output& out, const std::string& templatePath) {
  std::ifstream in(templatePath, std::ios::binary);
  if (!in) return Fail("cannot read %s", templatePath.c_str());
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  XmlReader* x = CreateXmlReader();
  if (!x) return Fail("out of memory");
  bool ok = x->ParseMemory(text.data(), uint32_t(text.size()), 0) != nullptr;
  if (!ok) Fail("%s does not parse", templatePath.c_str());
  // Every element with a filename, in every top-level element: the packs'
  // contents and the resources.
  for (XmlNode* group = ok ? x->Root() : nullptr; group && ok; group = x->NextSibling(group, nullptr)) {
    for (XmlNode* e = x->FirstChild(group, nullptr); e && ok; e = x->NextSibling(e, nullptr)) {
      std::string file = x->AttributeNoCase(e, "filename", "");
      std::replace(file.begin(), file.end(), '\\', '/');
      if (file.empty() || std::find(out.files.begin(), out.files.end(), file) == out.files.end())
        ok = Fail("%s names %s, which is not generated", templatePath.c_str(), file.c_str());
    }
  }
  x->Release();
  if (!ok) return false;
  if (!out.Write("resource.xml", text)) return false;
  std::ofstream loose(out.program + "resource.xml", std::ios::binary | std::ios::trunc);
  loose << text;
  return loose.good() || Fail("cannot write %sresource.xml", out.program.c_str());
}

}  // namespace mkassets
