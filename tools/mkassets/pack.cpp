// The main pack: every staged file, deflated and encrypted with the
// traditional zip scheme under the pack password, written deterministically
// (the same assets give the same bytes). The password is never printed.
#include "tools/mkassets/mkassets.h"

#include "engine/resources/pack_writer.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace mkassets {

bool MakePack(const Output& out, const std::string& packName, const char* password) {
  PackWriter pack(password ? password : "");
  for (const std::string& name : out.files) {
    std::ifstream in(out.stage + name, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return Fail("cannot read back %s", name.c_str());
    if (!pack.Add(name, bytes)) return Fail("cannot pack %s", name.c_str());
  }
  std::string target = out.program + packName;
  std::string temp = target + ".tmp";
  if (!pack.WriteFile(temp.c_str())) return Fail("cannot write %s", temp.c_str());
  std::error_code ec;
  fs::rename(temp, target, ec);
  return !ec || Fail("cannot move the pack to %s", target.c_str());
}

}  // namespace mkassets
