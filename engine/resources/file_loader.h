// The file loader: every data file of the program is read through LoadFile,
// which tries the loose file on disk first and then the open zip packs,
// newest first. Names may use '\' or '/'; inside packs they match in any
// letter case, and loose files fall back to a case-insensitive match per
// path component. Names never leave the work directory's tree by "..", and a
// drive-letter form ("C:x") is refused.
//
// Pack entries may be encrypted with the traditional zip scheme; they are read
// raw through minizip, deciphered here, inflated with zlib and checked against
// their CRC. Entries are read into memory, never extracted.
//
// FileLoader holds all state (packs, work directory, the directory search) so
// tests can make fresh ones; the free functions below use one process-wide
// loader. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class FileLoader {
public:
  FileLoader();                                 // work directory = the program's folder
  ~FileLoader();
  FileLoader(const FileLoader&) = delete;
  FileLoader& operator=(const FileLoader&) = delete;

  // ---- paths --------------------------------------------------------------
  void SetWorkDirectory(const std::string& dir);  // a '/' is appended when missing
  const std::string& WorkDirectory() const;
  // name as an absolute path with '/' separators: absolute names stay as they
  // are, others get the work directory in front. "" for a null or empty name,
  // a drive-letter name, a ".." component, or a result longer than 4095 bytes.
  std::string LocalFilePath(const char* name) const;
  // LocalFilePath, and "" also for a full path outside the work directory.
  std::string DataFilePath(const char* name) const;
  // A path or name as a log line (GBK text) shows it. A full path is the file
  // system's bytes (UTF-8) as far as the work directory reaches and a data
  // file's name (GBK already) after it: the first part takes its GBK form
  // (plat::Utf8ToGbk, the nearest form of a character GBK lacks), the name
  // stays as it is. A full path outside the work directory is converted
  // whole; a relative name, which a data file gave, is kept.
  std::string PathForLog(const std::string& path) const;

  // ---- directory search (one at a time) -----------------------------------
  // pattern starts a new search (its last component is a wildcard matched
  // without case); null continues the open one. Directories are skipped.
  // Returns the bare file name, valid until the next call; null at the end.
  const char* FindFiles(const char* pattern);

  // ---- files --------------------------------------------------------------
  // The whole file in a malloc'd buffer (no terminator; free with
  // FreeFileBuffer), its size in *size; null on failure, with a log line.
  // A full path is read from disk only, and only inside the work directory;
  // a relative name is tried on disk, then (unless diskOnly) in the packs.
  void* LoadFile(const char* name, uint32_t* size, bool diskOnly);
  void* LoadFromPacks(const char* name, uint32_t* size);  // the pack search alone

  // ---- packs --------------------------------------------------------------
  bool OpenPack(const char* path, const char* password);  // false: duplicate, bad path, not a zip
  void CloseAllPacks();
  size_t PackCount() const;

  static constexpr uint64_t kMaxEntrySize = 64u << 20;    // larger pack entries are refused

private:
  struct PackRecord;                       // one open pack: path, password, zip, name index
  struct Search;
  bool inside_work_directory(const std::string& path) const;
  void* read_loose(const std::string& path, const char* name, uint32_t* size, bool* found);

  std::string work_dir_;
  std::vector<std::unique_ptr<PackRecord>> packs_;   // newest first
  std::unique_ptr<Search> search_;
};

// ---- the process-wide loader ------------------------------------------------
FileLoader& GetFileLoader();
void* LoadFile(const char* name, uint32_t* size = nullptr, bool diskOnly = false);
void FreeFileBuffer(void* buffer);                 // null is ignored
void* LoadFromPacks(const char* name, uint32_t* size = nullptr);
bool OpenPack(const char* path, const char* password);
void CloseAllPacks();
const char* FindFiles(const char* pattern);
std::string LocalFilePath(const char* name);
// FileLoader::PathForLog of the process-wide loader, for every log line that
// names a file.
std::string PathForLog(const std::string& path);
// LocalFilePath of a name read from a data file: empty also when the name is a
// full path outside the work directory, since such names never leave the
// program's folder.
std::string DataFilePath(const char* name);

// ---- the main pack's password (a setting; never logged) ----------------------
const char* MainPackPassword();                    // "wz1987" unless set
void SetMainPackPassword(const char* password);    // null restores the default

// ---- the graphics layer's file hook --------------------------------------------
// Makes LoadTexture(name, 0) read through the process-wide loader (disk, then packs).
void InstallGraphicsFileLoader();
