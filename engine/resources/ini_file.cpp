#include "engine/resources/ini_file.h"

#include "engine/graphics/whole_file.h"

// Text is GBK bytes: no conversion, the bytes pass through as they are.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION  // Debian's header keeps the template bodies behind this
#include <SimpleIni.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

struct IniFile::Doc {
  CSimpleIniA ini{false, true, true};
};

namespace {

// Writes the document to a file. A single-line value that begins with "<<<"
// would read back as the start of a multi-line block and swallow the lines
// after it, so such a value is written in the block form, which reads back
// as it was. Write errors are remembered, so a failed save is reported.
class SavingWriter : public CSimpleIniA::OutputWriter {
 public:
  explicit SavingWriter(FILE* f) : file_(f) {}
  void Write(const char* text) override {
    // The value is the write that follows the key's " = ".
    const bool value = after_equals_;
    after_equals_ = std::strcmp(text, " = ") == 0 || std::strcmp(text, "=") == 0;
    if (value && std::strncmp(text, "<<<", 3) == 0 && std::strcmp(text, kBlockStart) != 0) {
      Put(kBlockStart);
      Put(text);
      Put(SI_NEWLINE_A "END_OF_TEXT");
      return;
    }
    Put(text);
  }
  bool ok() const { return ok_; }

 private:
  static constexpr const char* kBlockStart = "<<<END_OF_TEXT" SI_NEWLINE_A;   // the reader's own block start
  void Put(const char* text) { ok_ = std::fputs(text, file_) >= 0 && ok_; }
  FILE* file_;
  bool after_equals_ = false;
  bool ok_ = true;
};

}  // namespace

IniFile::IniFile() : doc_(new Doc) {}
IniFile::~IniFile() {
  Reset();
  delete doc_;
}

void IniFile::Release() { delete this; }
void IniFile::Reset() { doc_->ini.Reset(); }

bool IniFile::LoadFile(const char* name, uint32_t encoding) {
  if (!name || !*name) return false;
  uint32_t size = 0;
  void* bytes = ReadWholeFile(name, &size);
  if (!bytes) return false;
  bool ok = LoadFromMemory(bytes, size, encoding);
  std::free(bytes);
  if (ok) SetFileName(name);
  return ok;
}

bool IniFile::LoadFromMemory(const void* data, uint32_t size, uint32_t encoding) {
  if (!data && size) return false;
  // "No data yet" means no sections.
  if (doc_->ini.IsEmpty()) doc_->ini.SetUnicode(encoding == 1);
  return doc_->ini.LoadData(static_cast<const char*>(data) ? static_cast<const char*>(data) : "", size) >= 0;
}

bool IniFile::SetFileName(const char* name) {
  if (!name || !*name) return false;
  snprintf(file_name_, sizeof file_name_, "%s", name);
  return true;
}

bool IniFile::Save(const char* name) {
  const char* target = (name && *name) ? name : file_name_;
  if (!*target) return false;
  FILE* f = fopen(target, "wb");
  if (!f) return false;
  SavingWriter writer(f);
  bool ok = doc_->ini.Save(writer, true) >= 0 && writer.ok();
  ok = fclose(f) == 0 && ok;
  return ok;
}

bool IniFile::Delete(const char* section, const char* key, bool removeEmptySection) {
  if (!section) return false;
  return doc_->ini.Delete(section, key, removeEmptySection);
}

void IniFile::SetInt(const char* section, const char* key, int32_t value) {
  char text[32];
  snprintf(text, sizeof text, "%ld", long(value));
  SetValue(section, key, text);
}

int32_t IniFile::GetInt(const char* section, const char* key, int32_t def) {
  const char* v = GetValue(section, key, nullptr);
  return v ? atoi(v) : def;
}

void IniFile::SetFloat(const char* section, const char* key, float value) {
  char text[512];
  snprintf(text, sizeof text, "%f", double(value));
  SetValue(section, key, text);
}

double IniFile::GetFloat(const char* section, const char* key, float def) {
  const char* v = GetValue(section, key, nullptr);
  return v ? atof(v) : double(def);
}

bool IniFile::SetValue(const char* section, const char* key, const char* value) {
  if (!section || !key || !value) return false;
  return doc_->ini.SetValue(section, key, value, nullptr, false) >= 0;
}

const char* IniFile::GetValue(const char* section, const char* key, const char* def) {
  if (!section || !key) return def;
  return doc_->ini.GetValue(section, key, def);
}

uint32_t IniFile::SectionCount() {
  CSimpleIniA::TNamesDepend names;
  doc_->ini.GetAllSections(names);
  return uint32_t(names.size());
}

uint32_t IniFile::KeyCount(const char* section) {
  int n = section ? doc_->ini.GetSectionSize(section) : -1;
  return n < 0 ? 0 : uint32_t(n);
}

uint32_t IniFile::ValueCount(const char* section, const char* key) {
  if (!section || !key) return 0;
  CSimpleIniA::TNamesDepend values;
  if (!doc_->ini.GetAllValues(section, key, values)) return 0;
  return uint32_t(values.size());
}

IniFile* CreateIniFile() { return new (std::nothrow) IniFile; }
