// The resource description: one or more top-level "resources" elements, each
// a name space ("name", default "PUBLIC") holding "packet" elements (packs to
// open) and one element per resource, named by its type:
//
//   <resources name="frame">
//     <packet filename="more.dat"/>
//     <texture resname="back" filename="img\back.png"/>
//     <animation resname="button" filename="ani\button.ani"/>
//     <effect resname="click" filename="snd\click.wav"/>
//   </resources>
//
// Element and attribute names match in any letter case. Each element type is
// worked through in document order, packets first, then types 0 to 4.
#include "engine/resources/resource_manager.h"

#include "engine/resources/file_loader.h"
#include "engine/resources/res_log.h"
#include "engine/resources/xml_reader.h"

#include <memory>
#include <new>
#include <string>
#include <strings.h>

namespace {

const char* const kElementNames[kResourceTypeCount] = {"resource", "texture", "animation", "effect", "stream"};
const char* const kForbidden = "\".\",\"/\",\"\\\"";  // the characters a bare name may not hold, as shown in messages

struct ReaderHolder {
  XmlReader* x;
  ~ReaderHolder() {
    if (x) x->Release();
  }
};

// The directory part of a path, with its separator ("" when it has none).
std::string DirectoryOf(const char* path) {
  std::string s(path);
  size_t cut = s.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : s.substr(0, cut + 1);
}

}  // namespace

bool ResourceManager::LoadDescription(const char* source, uint32_t size, const char* password, bool onDemand) {
  ReaderHolder reader{CreateXmlReader()};
  XmlReader* x = reader.x;
  if (!x) {
    res::Log(0, "Can't create xml parser! '%s'", size == 0 && source ? PathForLog(source).c_str() : "");
    return false;
  }
  if (!source) return false;
  std::string base;
  XmlNode* root;
  if (size == 0) {
    root = x->LoadFile(source, 0);
    if (!root) {
      res::Log(0, "XML Loading document parser failure![%s]", PathForLog(LocalFilePath(source)).c_str());
      return false;
    }
    base = DirectoryOf(source);
  } else {
    root = x->ParseMemory(source, size, 0);
    if (!root) {
      res::Log(0, "XML Loading string parser failure![%d]", int(size));
      return false;
    }
  }
  if (strcasecmp(x->Name(root, ""), "resources") != 0) {
    res::Log(0, "XML Loading document parser failure![resources note error]");
    return false;
  }
  for (XmlNode* group = root; group; group = x->NextSiblingNoCase(group, "resources")) {
    const char* space = x->AttributeNoCase(group, "name", nullptr);
    if (!space || !*space) space = "PUBLIC";
    if (!IsBareResourceName(space)) {
      res::Log(0, "Resources in the name contains illegal characters '%s'! Resource Name Space = \"%s\"", kForbidden,
               space);
      return false;
    }
    for (XmlNode* p = x->FirstChildNoCase(group, "packet"); p; p = x->NextSiblingNoCase(p, "packet")) {
      const char* file = x->AttributeNoCase(p, "filename", nullptr);
      if (!file || !*file) {
        res::Log(0, "加载资源信息时遇到无效文件名或无效资源名!");
        continue;
      }
      // A pack, like every name of the description, lies inside the program's folder.
      const std::string path = DataFilePath(file);
      if (path.empty() || !OpenPack(path.c_str(), password)) res::Log(0, "Can't attach pack from '%s'!", file);
    }
    for (uint32_t t = 0; t < kResourceTypeCount; ++t) {
      for (XmlNode* e = x->FirstChildNoCase(group, kElementNames[t]); e; e = x->NextSiblingNoCase(e, kElementNames[t])) {
        const char* file = x->AttributeNoCase(e, "filename", nullptr);
        const char* resname = x->AttributeNoCase(e, "resname", nullptr);
        if (!file || !*file || !resname || !*resname) {
          res::Log(0, "加载资源信息时遇到无效文件名或无效资源名!");
          break;  // the rest of this type in this element is skipped
        }
        if (!IsBareResourceName(resname)) {
          res::Log(0, "Resources in the name contains illegal characters '%s'! Resname = \"%s\", Filename = \"%s\"",
                   kForbidden, resname, file);
          continue;
        }
        std::string full = std::string(space) + "." + resname;
        if (Exists(t, full.c_str())) {
          res::Log(0, "资源管理器中存在相同名称的%s类型资源! Resname = \"%s\", Filename = \"%s\"", ResourceTypeName(t),
                   full.c_str(), file);
          continue;
        }
        std::string path = base + file;
        if (path.size() > 259) {
          // A cut path would name another file.
          res::Log(0, "加载资源信息时遇到无效文件名或无效资源名!");
          continue;
        }
        auto* entry = new (std::nothrow) ResourceEntry(path.c_str());
        if (!entry) {
          res::Log(0, "资源管理器构建源信息失败! Resname = \"%s\", Filename = \"%s\"", full.c_str(), PathForLog(path).c_str());
          return false;
        }
        if (!AddResource(t, full.c_str(), entry, onDemand)) delete entry;
      }
    }
  }
  return true;
}
