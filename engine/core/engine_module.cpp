#include "engine/core/engine_module.h"

#include "engine/resources/file_loader.h"
#include "platform/plat.h"

#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace {

struct EngineModule {
  char moduleDir[260] = "";
  char resolved[260] = "";
  char workDir[260] = "";
};

EngineModule& M() {
  static EngineModule m;
  return m;
}

uint32_t g_seed = 0;

void CopyBounded(char* dst, size_t size, const std::string& src) {
  size_t n = src.size() < size - 1 ? src.size() : size - 1;
  std::memcpy(dst, src.data(), n);
  dst[n] = 0;
}

bool IsSep(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string ProgramFolder() {
  std::string p = plat::ProgramPath();
  size_t cut = p.find_last_of('/');
  return cut == std::string::npos ? std::string("./") : p.substr(0, cut + 1);
}

bool InitModuleInfo(void*) {
  CopyBounded(M().moduleDir, sizeof M().moduleDir, ProgramFolder());
  SetWorkDirectory(nullptr);
  return true;
}

void* GetModuleInstance() { return &M(); }
const char* GetModuleDirectory() { return M().moduleDir; }
const char* GetWorkDirectory() { return M().workDir; }

static void SetWorkDirectoryRecord(const char* path) {
  EngineModule& m = M();
  if (!path) {
    std::strcpy(m.workDir, m.moduleDir);
    return;
  }
  if (!*path) {
    m.workDir[0] = 0;
    return;
  }
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  if (p[0] != '/') return;  // only absolute folders
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  struct stat st;
  if (stat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  if (p.back() != '/') p += '/';
  if (p.size() >= sizeof m.workDir) return;
  CopyBounded(m.workDir, sizeof m.workDir, p);
}

void SetWorkDirectory(const char* path) {
  SetWorkDirectoryRecord(path);
  // The file loader resolves and confines names against the same folder.
  if (*M().workDir) GetFileLoader().SetWorkDirectory(M().workDir);
}

const char* ResolvePath(const char* path, const char* baseDirectory, char* out) {
  if (!path) path = "";
  if (path[0] && path[1] == ':') return path;
  std::string p = path, base = baseDirectory ? baseDirectory : "";
  char sep = p.find('\\') != std::string::npos ? '\\' : base.find('\\') != std::string::npos ? '\\' : '/';
  std::string drive;
  if (base.size() >= 2 && base[1] == ':') {
    drive = base.substr(0, 2);
    base.erase(0, 2);
  }
  if (!base.empty() && !IsSep(base.back())) base += sep;
  while (!base.empty()) {
    size_t i = p.find_first_of("\\/");
    if (i == std::string::npos) break;
    std::string comp = p.substr(0, i);
    p.erase(0, i + 1);
    if (comp == ".") continue;
    if (comp == "..") {
      std::string s = base.substr(0, base.size() - 1);  // without its trailing separator
      size_t at = s.find_last_of("\\/");
      std::string last = at == std::string::npos ? s : s.substr(at + 1);
      if (last == "..") base += std::string("..") + sep;
      else base = at == std::string::npos ? std::string() : base.substr(0, at + 1);
      continue;
    }
    if (comp.empty()) {
      base = std::string(1, sep);
      break;
    }
    base += comp + sep;
    break;
  }
  std::string result = drive + base + p;
  for (char& c : result)
    if (IsSep(c)) c = sep;
  if (!out) return path;
  CopyBounded(out, 260, result);
  return out;
}

std::string ResolvePathNative(const std::string& path, const std::string& baseDirectory) {
  std::string p = path, base = baseDirectory;
  for (char& c : p)
    if (c == '\\') c = '/';
  for (char& c : base)
    if (c == '\\') c = '/';
  if (!p.empty() && p[0] == '/') base.assign(1, '/');
  bool absolute = !base.empty() && base[0] == '/';
  // Normalise every component; ".." stops at the root of an absolute path.
  std::vector<std::string> parts;
  auto split = [&](const std::string& s) {
    size_t i = 0;
    while (i <= s.size()) {
      size_t j = s.find('/', i);
      if (j == std::string::npos) j = s.size();
      std::string c = s.substr(i, j - i);
      if (c == "..") {
        if (!parts.empty() && parts.back() != "..") parts.pop_back();
        else if (!absolute) parts.push_back("..");
      } else if (!c.empty() && c != ".") {
        parts.push_back(c);
      }
      i = j + 1;
    }
  };
  split(base);
  split(p);
  std::string result = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) result += '/';
    result += parts[i];
  }
  bool folder = p.empty() || p.back() == '/';
  if (folder && !result.empty() && result.back() != '/') result += '/';
  return result;
}

const char* GetFullPath(const char* path, char* out) {
  EngineModule& m = M();
  std::string r = ResolvePathNative(path ? path : "", m.workDir);
  CopyBounded(m.resolved, sizeof m.resolved, r);
  if (out) CopyBounded(out, 260, r);
  return m.resolved;
}

std::string FullPath(const std::string& path) { return ResolvePathNative(path, M().workDir); }

static uint32_t Step() {
  g_seed = g_seed * 214013u + 2531011u;
  return g_seed;
}

uint32_t RandomInt(uint32_t lo, uint32_t hi) {
  uint32_t s = Step();
  uint32_t r = (s >> 15) ^ s;
  uint32_t span = hi - lo + 1u;
  if (span == 0) return lo + r;  // the whole 32-bit range: no division by zero
  return lo + r % span;
}

float RandomFloat(float lo, float hi) {
  uint32_t s = Step();
  return lo + (hi - lo) * float(s >> 16) * 1.5259022e-5f;
}

void SetRandomSeed(uint32_t seed) { g_seed = seed; }
uint32_t GetRandomSeed() { return g_seed; }
