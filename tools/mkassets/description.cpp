// The resource description: the fragments from the assets folder joined in
// name order (the description may hold several top-level elements), checked
// so that every file it names was generated, written into the pack and beside
// the program.
#include "tools/mkassets/mkassets.h"

#include "engine/resources/xml_reader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace mkassets {

namespace {

// One fragment's text without its XML declaration.
bool ReadFragment(const std::string& path, std::string& body) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail("cannot read %s", path.c_str());
  body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (body.compare(0, 5, "<?xml") == 0) {
    size_t end = body.find("?>");
    body.erase(0, end == std::string::npos ? body.size() : end + 2);
  }
  return true;
}

}  // namespace

bool MakeDescription(Output& out, const std::string& fragmentDir) {
  std::vector<std::string> paths;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(fragmentDir, ec))
    if (e.path().extension() == ".xml") paths.push_back(e.path().string());
  if (ec || paths.empty()) return Fail("no description fragments in %s", fragmentDir.c_str());
  std::sort(paths.begin(), paths.end());
  std::string text = "<?xml version=\"1.0\" encoding=\"GBK\"?>";
  for (const std::string& path : paths) {
    std::string body;
    if (!ReadFragment(path, body)) return false;
    text += body;
  }
  const std::string templatePath = fragmentDir;  // named in the messages below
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
