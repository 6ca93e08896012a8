// File names of any bytes through the file loader's path rules: a name may
// use '\' or '/', any letter case for a loose file, and never reaches outside
// the work folder (no "..", no drive letter, a full path only inside it).
// The work folder holds a few files, its parent and a sibling folder whose
// name extends the work folder's hold files that must never be read. A
// leading '@' in the input stands for the folder above the work folder, so
// the search can build full paths.
#include "engine/resources/file_loader.h"
#include "platform/base/log.h"
#include "engine/resources/res_log.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

std::string g_root;   // ends with '/'; the work folder is g_root + "work/"

void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FileLoader* loader = [] {
    plat::SetLogSink(plat::QuietLogSink());
    char dir[] = "/tmp/fuzz_paths_XXXXXX";
    g_root = mkdtemp(dir) ? std::string(dir) + "/" : "/nonexistent/";
    for (const char* d : {"work", "work/Data", "work/Data/Sub", "work2"}) mkdir((g_root + d).c_str(), 0700);
    Put(g_root + "work/a.txt", "inside");
    Put(g_root + "work/Data/File.txt", "inside");
    Put(g_root + "work/Data/Sub/Deep.TXT", "inside");
    Put(g_root + "outside.txt", "OUTSIDE");
    Put(g_root + "work2/x.txt", "OUTSIDE");
    auto* l = new FileLoader;
    l->SetWorkDirectory(g_root + "work");
    return l;
  }();
  if (size > 1024) return 0;
  std::string name(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
  if (!name.empty() && name[0] == '@') name = g_root + name.substr(1);

  const std::string work = loader->WorkDirectory();
  const std::string local = loader->LocalFilePath(name.c_str());
  if (!local.empty()) {
    // Relative names land in the work folder; nothing resolves with a ".." step.
    if (name[0] != '/' && name[0] != '\\' && local.compare(0, work.size(), work) != 0) std::abort();
    if (local.find("/../") != std::string::npos || (local.size() >= 3 && local.compare(local.size() - 3, 3, "/..") == 0))
      std::abort();
  }
  for (bool diskOnly : {true, false}) {
    uint32_t got = 0;
    void* buf = loader->LoadFile(name.c_str(), &got, diskOnly);
    if (buf && got == 7 && std::memcmp(buf, "OUTSIDE", 7) == 0) std::abort();   // read outside the work folder
    FreeFileBuffer(buf);
  }
  int n = 0;
  for (const char* f = loader->FindFiles(name.c_str()); f && n < 16; f = loader->FindFiles(nullptr), ++n)
    if (std::strchr(f, '/')) std::abort();   // bare names only
  return 0;
}
