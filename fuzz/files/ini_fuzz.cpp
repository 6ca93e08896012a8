// INI text of arbitrary bytes: load, query, edit.
#include "engine/resources/ini_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IniFile* ini = CreateIniFile();
  if (!ini) return 0;
  ini->LoadFromMemory(data, uint32_t(size), size & 1);
  ini->GetInt("GAME", "SND", 1);
  ini->GetValue("WEB", "ADURL", "");
  ini->KeyCount("GAME");
  ini->ValueCount("GAME", "SND");
  ini->SectionCount();
  ini->Delete("GAME", nullptr, true);
  ini->SetInt("GAME", "SND", 0);
  ini->Release();
  return 0;
}
