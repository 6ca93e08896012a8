// INI text of arbitrary bytes, as the settings are read: load (GBK, or UTF-8
// for an empty document), query the sections and keys the text names with
// every conversion, edit, then save and load the result again. The saved
// document must load, and give back the values the edits set. (Keys and
// values of any bytes are not compared: the reader's block form for
// multi-line values and its byte-order-mark handling do not keep every
// such text exactly, and the client writes only single-line settings.)
#include "engine/resources/ini_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The section and key names the text seems to hold, found line by line the
// simple way (the reader decides what they really are).
std::vector<std::pair<std::string, std::string>> NamesIn(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> names;
  std::string section;
  size_t at = 0;
  while (at < text.size() && names.size() < 32) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      names.push_back({section, ""});
    } else if (size_t eq = line.find('='); eq != std::string::npos && eq > 0) {
      std::string key = line.substr(0, eq);
      while (!key.empty() && key.back() == ' ') key.pop_back();
      names.push_back({section, key});
    }
  }
  return names;
}

uint32_t ValueCount(IniFile* ini, const std::string& s, const std::string& k) { return ini->ValueCount(s.c_str(), k.c_str()); }

struct Doc {
  IniFile* ini = CreateIniFile();
  ~Doc() { if (ini) ini->Release(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  Doc doc;
  if (!doc.ini || !doc.ini->LoadFromMemory(text.data(), uint32_t(text.size()), size & 1)) return 0;
  const auto names = NamesIn(text);
  for (const auto& [s, k] : names) {
    doc.ini->KeyCount(s.c_str());
    if (k.empty()) continue;
    doc.ini->GetInt(s.c_str(), k.c_str(), 1);
    doc.ini->GetFloat(s.c_str(), k.c_str(), 0.5f);
    const char* v = doc.ini->GetValue(s.c_str(), k.c_str(), nullptr);
    if (v && doc.ini->ValueCount(s.c_str(), k.c_str()) == 0) std::abort();
  }
  doc.ini->GetInt("GAME", "SND", 1);
  doc.ini->GetValue("WEB", "ADURL", "");
  doc.ini->SetInt("GAME", "SND", int32_t(size));
  doc.ini->SetFloat("GAME", "VOL", 0.25f);
  doc.ini->SetValue("GAME", "NAME", ("player" + std::to_string(size)).c_str());
  if (!names.empty()) doc.ini->Delete(names[0].first.c_str(), names[0].second.empty() ? nullptr : names[0].second.c_str(), size & 2);

  // Save, load again, compare.
  int fd = memfd_create("ini", 0);
  if (fd < 0) return 0;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (doc.ini->Save(path.c_str())) {
    Doc back;
    if (!back.ini || !back.ini->LoadFile(path.c_str(), 0)) std::abort();
    // The values set above, as the client writes its settings, come back
    // as they were (where the input did not already give the key values of
    // its own: a set adds another value then).
    for (const char* k : {"SND", "VOL", "NAME"}) {
      if (ValueCount(doc.ini, "GAME", k) != 1) continue;
      if (ValueCount(back.ini, "GAME", k) != 1) std::abort();
      if (std::strcmp(doc.ini->GetValue("GAME", k, ""), back.ini->GetValue("GAME", k, "")) != 0) std::abort();
    }
    if (ValueCount(doc.ini, "GAME", "SND") == 1 && back.ini->GetInt("GAME", "SND", -1) != int32_t(size)) std::abort();
  }
  close(fd);
  return 0;
}
