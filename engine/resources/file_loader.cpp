/*
 * Turns a file name into a malloc'd buffer of its bytes. The name becomes a checked path, which is
 * tried as spelled and then without case below the work directory; a relative name that no disk
 * file answers goes on to the packs. There a key lookup gives the entry's position, and the entry
 * is read raw, deciphered, unpacked and checked. Pack paths are resolved when the pack is opened,
 * so the work directory has to be set before packs are opened by relative names. The free
 * functions near the end pass their calls to one shared loader.
 */
#include "engine/resources/file_loader.h"

#include "engine/resources/res_log.h"
#include "engine/resources/zip_crypto.h"
#include "engine/graphics/handles.h"
#include "engine/graphics/whole_file.h"
#include "platform/encoding.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr size_t kMaxPath = 4095;

std::string program_folder() {
  char buf[PATH_MAX];
  // readlink writes no terminator, so the string is built from the returned length. The last slash
  // is kept: "/opt/game/run" gives "/opt/game/".
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  std::string path(buf, size_t(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string with_slashes(const char* name) {
  std::string s(name);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// Only a whole component counts: "a/../b" is caught, while "a..b" and "..." pass. Only '/'
// separates components here, so callers run with_slashes first.
bool has_dotdot(const std::string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end - start == 2 && path.compare(start, 2, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

// Pack key: '\' separators, ASCII letters upper-cased (GBK bytes are left as they are
// on both sides, so matching stays consistent).
std::string pack_key(const char* name) {
  // The index and the lookup both build their keys here, so "data/a.ini" and "DATA\A.INI" meet at
  // one key. A change on one side alone would make entries unfindable.
  std::string s(name);
  for (char& c : s) {
    if (c == '/') c = '\\';
    else if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return s;
}

bool is_directory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Finds an existing path that matches `path` without case, component by component,
// below `base` (which is taken as it is). Empty when nothing matches.
std::string match_without_case(const std::string& base, const std::string& rest) {
  std::string cur = base;
  size_t start = 0;
  while (start < rest.size()) {
    size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    std::string part = rest.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    std::string exact = cur + part;
    struct stat st;
    // The exact spelling is tried first, which saves a directory scan and picks the right file
    // where two names differ only in case.
    if (stat(exact.c_str(), &st) == 0) {
      cur = exact;
    } else {
      DIR* d = opendir(cur.empty() ? "." : cur.c_str());
      if (!d) return {};
      std::string found;
      while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, part.c_str()) == 0) {
          found = e->d_name;
          break;
        }
      }
      closedir(d);
      if (found.empty()) return {};
      cur += found;
    }
    // The separator is added only when the name has one here. With "Data/x.ini" asked and
    // "data/X.ini" on disk, cur grows by "data", then "/", then "X.ini".
    if (end < rest.size()) cur += '/';
  }
  return cur;
}

}  // namespace

// ---- packs ------------------------------------------------------------------

struct FileLoader::PackRecord {
  std::string path;
  std::string password;
  std::map<std::string, unz64_file_pos> index;  // upper-cased '\' names -> position; first wins
  unzFile zip = nullptr;
  // Closing here covers OpenPack's early returns, CloseAllPacks and the loader's own end, so none
  // of them closes the zip itself.
  ~PackRecord() {
    if (zip) unzClose(zip);
  }
};

struct FileLoader::Search {
  DIR* dir = nullptr;
  std::string folder;   // with trailing '/'
  std::string pattern;  // last component
  // Keeps the name FindFiles hands out, since the next readdir may overwrite the dirent it came
  // from.
  std::string current;
  ~Search() {
    if (dir) closedir(dir);
  }
};

namespace {

// Reads the entry at the zip's current position. Every size comes from the archive and
// is checked before use; a short read, a wrong password, a bad stream or a CRC mismatch
// fails the read.
void* read_current_entry(unzFile zip, const std::string& password, uint32_t* size) {
  unz_file_info64 info;
  if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return nullptr;
  // Besides bounding memory, this limit keeps the later casts to uInt and uint32_t from losing
  // bits. The compressed size may exceed it by the encryption header, which a stored, encrypted
  // entry carries on top of its data.
  if (info.uncompressed_size > FileLoader::kMaxEntrySize) return nullptr;
  if (info.compressed_size > FileLoader::kMaxEntrySize + res::kZipCryptHeader) return nullptr;
  const bool encrypted = (info.flag & 1) != 0;
  if (encrypted && password.empty()) return nullptr;

  int method = 0, level = 0;
  // The last argument asks for raw mode: minizip hands over the stored bytes as they are and
  // reports the method. It doesn't verify the CRC in this mode, so that is done at the end.
  if (unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK) return nullptr;
  const size_t stored = size_t(info.compressed_size);
  // malloc(0) may return null, which would pass for a failure, so an empty entry still asks for
  // one byte. The output buffer does the same.
  uint8_t* raw = static_cast<uint8_t*>(malloc(stored ? stored : 1));
  size_t got = 0;
  while (raw && got < stored) {
    unsigned chunk = unsigned(std::min<size_t>(stored - got, 1u << 20));
    int n = unzReadCurrentFile(zip, raw + got, chunk);
    if (n <= 0) break;
    got += size_t(n);
  }
  unzCloseCurrentFile(zip);
  if (!raw || got != stored) {
    free(raw);
    return nullptr;
  }

  const uint8_t* data = raw;
  size_t length = stored;
  if (encrypted) {
    if (length < res::kZipCryptHeader) {
      free(raw);
      return nullptr;
    }
    res::ZipCipher cipher(password.c_str());
    // The header ends in a check byte. With flag bit 3 set, the CRC wasn't known when the header
    // was written, so the high byte of the DOS time stands in: dosDate 0x5A2B7C10 gives 0x7C.
    // Otherwise it is the CRC's top byte. A wrong password can match one byte by chance; the final
    // CRC test then rejects the result.
    uint8_t check = (info.flag & 8) ? uint8_t(info.dosDate >> 8) : uint8_t(info.crc >> 24);
    if (!res::CheckZipCryptHeader(cipher, raw, check)) {
      free(raw);
      return nullptr;
    }
    // The cipher's keys carry on from the header into the data, so this must use the same object
    // and come after the header check.
    cipher.Decrypt(raw + res::kZipCryptHeader, length - res::kZipCryptHeader);
    data += res::kZipCryptHeader;
    length -= res::kZipCryptHeader;
  }

  const size_t out_size = size_t(info.uncompressed_size);
  uint8_t* out = static_cast<uint8_t*>(malloc(out_size ? out_size : 1));
  bool ok = out != nullptr;
  if (ok && method == 0) {
    ok = length == out_size;
    if (ok && out_size) memcpy(out, data, out_size);
  } else if (ok && method == Z_DEFLATED) {
    z_stream zs;
    memset(&zs, 0, sizeof zs);
    // Negative window bits mean bare deflate data, since zip entries carry no zlib header.
    ok = inflateInit2(&zs, -MAX_WBITS) == Z_OK;
    if (ok) {
      zs.next_in = const_cast<Bytef*>(data);
      zs.avail_in = uInt(length);
      zs.next_out = out;
      zs.avail_out = uInt(out_size);
      int rc = inflate(&zs, Z_FINISH);
      // The stream must end and also fill the buffer exactly. One that needs more room doesn't
      // reach Z_STREAM_END, and a shorter one fails the size test.
      ok = rc == Z_STREAM_END && zs.total_out == out_size;
      inflateEnd(&zs);
    }
  } else {
    ok = false;
  }
  free(raw);
  if (ok) ok = uint32_t(crc32(0, out, uInt(out_size))) == uint32_t(info.crc);
  if (!ok) {
    free(out);
    return nullptr;
  }
  if (size) *size = uint32_t(out_size);
  return out;
}

}  // namespace

// ---- FileLoader ------------------------------------------------------------------

FileLoader::FileLoader() : work_dir_(program_folder()) {}
FileLoader::~FileLoader() = default;

void FileLoader::SetWorkDirectory(const std::string& dir) {
  work_dir_ = dir.empty() ? std::string("./") : dir;
  // The closing slash is what inside_work_directory relies on: "/game/" is no prefix of
  // "/gamedata/x".
  if (work_dir_.back() != '/') work_dir_ += '/';
}

const std::string& FileLoader::WorkDirectory() const { return work_dir_; }

std::string FileLoader::LocalFilePath(const char* name) const {
  if (!name || !*name) return {};
  std::string s = with_slashes(name);
  if (s.size() >= 2 && s[1] == ':') return {};
  if (has_dotdot(s)) return {};
  if (s[0] != '/') s = work_dir_ + s;
  if (s.size() > kMaxPath) return {};
  return s;
}

std::string FileLoader::DataFilePath(const char* name) const {
  std::string path = LocalFilePath(name);
  if (path.empty() || with_slashes(name)[0] != '/' || inside_work_directory(path)) return path;
  return {};
}

std::string FileLoader::PathForLog(const std::string& path) const {
  if (path.empty() || path[0] != '/') return path;
  if (work_dir_[0] == '/' && path.compare(0, work_dir_.size(), work_dir_) == 0)
    return plat::Utf8ToGbk(work_dir_) + path.substr(work_dir_.size());
  return plat::Utf8ToGbk(path);
}

bool FileLoader::inside_work_directory(const std::string& path) const {
  return path.size() > work_dir_.size() && path.compare(0, work_dir_.size(), work_dir_) == 0;
}

const char* FileLoader::FindFiles(const char* pattern) {
  if (pattern) {
    // The old search is dropped before the new pattern is checked, so after a failed start a null
    // call returns null instead of continuing the earlier search.
    search_.reset();
    std::string full = LocalFilePath(pattern);
    if (full.empty()) return nullptr;
    auto s = std::make_unique<Search>();
    // A slash is always present: the path either starts with one or has work_dir_, which ends with
    // one, in front.
    size_t slash = full.rfind('/');
    s->folder = full.substr(0, slash + 1);
    s->pattern = full.substr(slash + 1);
    s->dir = opendir(s->folder.c_str());
    if (!s->dir) return nullptr;
    search_ = std::move(s);
  }
  if (!search_) return nullptr;
  while (dirent* e = readdir(search_->dir)) {
    if (fnmatch(search_->pattern.c_str(), e->d_name, FNM_CASEFOLD) != 0) continue;
    // This also drops "." and "..", which a pattern such as "*" matches.
    if (is_directory(search_->folder + e->d_name)) continue;
    search_->current = e->d_name;
    return search_->current.c_str();
  }
  search_.reset();
  return nullptr;
}

// A null result has two meanings, told apart by *found: false lets LoadFile look elsewhere, true
// means the file is there but couldn't be read.
void* FileLoader::read_loose(const std::string& path, const char* name, uint32_t* size, bool* found) {
  uint32_t n = 0;
  void* buf = ReadWholeFile(path.c_str(), &n, found);
  if (!buf) {
    if (*found) res::Log(0, "Can't load '%s' from local disk.", PathForLog(name).c_str());
    return nullptr;
  }
  if (size) *size = n;
  return buf;
}

void* FileLoader::LoadFile(const char* name, uint32_t* size, bool diskOnly) {
  if (!name || !*name) return nullptr;
  // Names never reach outside the program's tree, also when given as full paths.
  std::string path = DataFilePath(name);
  if (path.empty()) {
    res::Log(0, "Can't load '%s' from local disk.", PathForLog(name).c_str());
    return nullptr;
  }
  const bool absolute = with_slashes(name)[0] == '/';
  bool found = false;
  void* buf = read_loose(path, name, size, &found);
  // An unreadable file ends the load here with null, so a pack's copy doesn't silently take its
  // place.
  if (found) return buf;
  if (inside_work_directory(path)) {
    std::string other = match_without_case(work_dir_, path.substr(work_dir_.size()));
    // A directory of that name is passed over, so a relative name can still be found in the packs.
    if (!other.empty() && !is_directory(other)) {
      buf = read_loose(other, name, size, &found);
      if (found) return buf;
    }
  }
  if (absolute) {
    res::Log(0, "Can't load '%s' from local disk.", PathForLog(name).c_str());
    return nullptr;
  }
  if (diskOnly) {
    res::Log(0, "Can't find '%s' from local disk.", PathForLog(name).c_str());
    return nullptr;
  }
  return LoadFromPacks(name, size);
}

void* FileLoader::LoadFromPacks(const char* name, uint32_t* size) {
  if (!name || !*name) return nullptr;
  std::string key = pack_key(name);
  std::string slashed = with_slashes(name);
  if (slashed[0] == '/' || (slashed.size() >= 2 && slashed[1] == ':') || has_dotdot(slashed)) {
    res::Log(0, "Can't find '%s' from all packs.", key.c_str());
    return nullptr;
  }
  // OpenPack puts new packs in front, so an entry in a later pack overrides the same name in
  // earlier ones.
  for (auto& pack : packs_) {
    auto it = pack->index.find(key);
    if (it == pack->index.end()) continue;
    void* buf = nullptr;
    if (unzGoToFilePos64(pack->zip, &it->second) == UNZ_OK) buf = read_current_entry(pack->zip, pack->password, size);
    if (!buf) res::Log(0, "Can't load '%s' from packs '%s'.", key.c_str(), PathForLog(pack->path).c_str());
    return buf;  // a broken entry ends the search: older packs are not tried
  }
  res::Log(0, "Can't find '%s' from all packs.", key.c_str());
  return nullptr;
}

bool FileLoader::OpenPack(const char* path, const char* password) {
  std::string full = LocalFilePath(path);
  if (full.empty() || full.size() > 255) return false;
  // The comparison is on resolved paths and ignores case, so a pack can't be opened twice under
  // another spelling.
  for (auto& p : packs_)
    if (strcasecmp(p->path.c_str(), full.c_str()) == 0) return false;
  auto pack = std::make_unique<PackRecord>();
  pack->path = full;
  if (password && *password) pack->password = std::string(password).substr(0, 63);
  pack->zip = unzOpen64(full.c_str());
  if (!pack->zip) return false;
  // The whole pack is indexed once; the first entry of a duplicated name wins, as a scan
  // from the start would find it.
  for (int rc = unzGoToFirstFile(pack->zip); rc == UNZ_OK; rc = unzGoToNextFile(pack->zip)) {
    char entry[260];
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(pack->zip, &info, entry, sizeof entry, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    // A name that fills the buffer comes back without a terminator. Longer names are indexed by
    // their first 259 bytes.
    entry[sizeof entry - 1] = 0;
    unz64_file_pos pos;
    if (unzGetFilePos64(pack->zip, &pos) != UNZ_OK) continue;
    pack->index.emplace(pack_key(entry), pos);
  }
  packs_.insert(packs_.begin(), std::move(pack));
  return true;
}

void FileLoader::CloseAllPacks() { packs_.clear(); }

size_t FileLoader::PackCount() const { return packs_.size(); }

// ---- the process-wide loader ---------------------------------------------------

FileLoader& GetFileLoader() {
  // Built on the first call, so other globals can use it while they are being initialised.
  static FileLoader loader;
  return loader;
}

void* LoadFile(const char* name, uint32_t* size, bool diskOnly) { return GetFileLoader().LoadFile(name, size, diskOnly); }
void FreeFileBuffer(void* buffer) { free(buffer); }
void* LoadFromPacks(const char* name, uint32_t* size) { return GetFileLoader().LoadFromPacks(name, size); }
bool OpenPack(const char* path, const char* password) { return GetFileLoader().OpenPack(path, password); }
void CloseAllPacks() { GetFileLoader().CloseAllPacks(); }
const char* FindFiles(const char* pattern) { return GetFileLoader().FindFiles(pattern); }
std::string LocalFilePath(const char* name) { return GetFileLoader().LocalFilePath(name); }
std::string DataFilePath(const char* name) { return GetFileLoader().DataFilePath(name); }
std::string PathForLog(const std::string& path) { return GetFileLoader().PathForLog(path); }

namespace {
std::string& main_pack_password() {
  static std::string pw = "wz1987";
  return pw;
}
}  // namespace

// The pointer is into the stored string, so it should not be kept across a SetMainPackPassword
// call.
const char* MainPackPassword() { return main_pack_password().c_str(); }
// Null and "" differ: null restores the default, while "" is stored and makes OpenPack treat the
// pack as having no password.
void SetMainPackPassword(const char* password) { main_pack_password() = password ? password : "wz1987"; }

void InstallGraphicsFileLoader() {
  SetGraphicsFileLoader([](const char* name, std::vector<uint8_t>* bytes) {
    uint32_t size = 0;
    void* buf = LoadFile(name, &size, false);
    if (!buf) return false;
    const uint8_t* p = static_cast<const uint8_t*>(buf);
    // The bytes are copied into the caller's vector, so the malloc'd buffer can be freed here and
    // its ownership never reaches the graphics layer.
    bytes->assign(p, p + size);
    FreeFileBuffer(buf);
    return true;
  });
}
