// IniFile: a read-write INI document over SimpleIni (not UTF-8, several values
// per key, multi-line values). Text is GBK and passes through unchanged.
// Made by CreateIniFile, freed by Release. Main thread only.
#pragma once

#include <cstdint>

class IniFile {
public:
  virtual void Release();                                                   // deletes the object
  virtual void Reset();                                                     // drops every section
  virtual bool LoadFile(const char* name, uint32_t encoding);               // name as given (CWD-relative); remembers it
  virtual bool LoadFromMemory(const void* data, uint32_t size, uint32_t encoding);  // 1 = UTF-8 (only for an empty document); merges
  virtual bool SetFileName(const char* name);                               // null or empty: false
  virtual bool Save(const char* name);                                      // null: the remembered name; BOM only for UTF-8
  virtual bool Delete(const char* section, const char* key, bool removeEmptySection);  // key null: the whole section
  virtual void SetInt(const char* section, const char* key, int32_t value);  // "%ld", then SetValue
  virtual int32_t GetInt(const char* section, const char* key, int32_t def);  // atoi of the first value
  virtual void SetFloat(const char* section, const char* key, float value);  // "%f", then SetValue
  virtual double GetFloat(const char* section, const char* key, float def);  // atof of the first value
  virtual bool SetValue(const char* section, const char* key, const char* value);  // adds another value to an existing key
  virtual const char* GetValue(const char* section, const char* key, const char* def);  // the first value
  virtual uint32_t SectionCount();
  virtual uint32_t KeyCount(const char* section);                          // distinct keys; 0 for no section
  virtual uint32_t ValueCount(const char* section, const char* key);
  virtual ~IniFile();

protected:
  IniFile();
  friend IniFile* CreateIniFile();

private:
  struct Doc;
  Doc* doc_;
  char file_name_[260] = {};
};

IniFile* CreateIniFile();   // null only when memory runs out
