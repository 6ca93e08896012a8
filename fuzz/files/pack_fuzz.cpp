// A pack of arbitrary bytes: open it, then read every entry it names, in the
// other spellings the loader accepts, through the pack search and through the
// whole file search (and a few names it may not have). Lying sizes, CRCs and
// encryption headers must fail cleanly.
#include "engine/resources/file_loader.h"
#include "platform/base/log.h"

#include <sys/mman.h>
#include <unistd.h>
#include <unzip.h>

#include <cctype>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (plat::SetLogSink(plat::QuietLogSink()), true);
  (void)quiet;
  int fd = memfd_create("pack", 0);
  if (fd < 0) return 0;
  if (size && write(fd, data, size) != ssize_t(size)) {
    close(fd);
    return 0;
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  std::vector<std::string> names = {"a.txt", "resource.xml"};
  if (unzFile z = unzOpen64(path.c_str())) {
    for (int rc = unzGoToFirstFile(z); rc == UNZ_OK && names.size() < 64; rc = unzGoToNextFile(z)) {
      char name[260];
      if (unzGetCurrentFileInfo64(z, nullptr, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
      name[sizeof name - 1] = 0;
      names.push_back(name);
      // The other spellings the loader matches: any letter case, '\\' for '/'.
      std::string other = name;
      for (char& c : other) c = c == '/' ? '\\' : char(std::toupper(uint8_t(c)));
      names.push_back(other);
    }
    unzClose(z);
  }
  FileLoader loader;
  loader.SetWorkDirectory("/nonexistent-fuzz-dir/");
  if (loader.OpenPack(path.c_str(), "wz1987")) {
    for (const std::string& n : names) {
      uint32_t got = 0;
      void* buf = (n.size() & 1) ? loader.LoadFile(n.c_str(), &got, false) : loader.LoadFromPacks(n.c_str(), &got);
      if (buf) {
        volatile uint8_t sum = 0;
        for (uint32_t i = 0; i < got; ++i) sum = sum + static_cast<uint8_t*>(buf)[i];
      }
      FreeFileBuffer(buf);
    }
  }
  close(fd);
  return 0;
}
