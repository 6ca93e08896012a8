// The pictures the open pack's description names (every picture in the pack),
// as file names inside the pack with forward slashes.
#pragma once

#include "engine/resources/file_loader.h"
#include "engine/resources/xml_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

inline std::vector<std::string> PackImages() {
  std::vector<std::string> out;
  uint32_t size = 0;
  void* text = LoadFromPacks("resource.xml", &size);
  if (!text) return out;
  XmlReader* x = CreateXmlReader();
  if (x && x->ParseMemory(text, size, 0)) {
    for (XmlNode* group = x->Root(); group; group = x->NextSibling(group, nullptr))
      for (XmlNode* e = x->FirstChild(group, nullptr); e; e = x->NextSibling(e, nullptr)) {
        if (std::strcmp(x->Name(e, ""), "texture") != 0) continue;
        std::string file = x->AttributeNoCase(e, "filename", "");
        std::replace(file.begin(), file.end(), '\\', '/');
        if (!file.empty()) out.push_back(file);
      }
  }
  if (x) x->Release();
  FreeFileBuffer(text);
  return out;
}
