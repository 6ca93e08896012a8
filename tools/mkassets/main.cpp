// mkassets ASSETS_DIR STAGE_DIR PROGRAM_DIR
// Generates the client's resources from the text sources in ASSETS_DIR:
// pictures, animations and sounds into STAGE_DIR, packed with the main
// pack's password into PROGRAM_DIR/resource.dat, and the description
// resource.xml into both.
#include "tools/mkassets/mkassets.h"

#include "engine/graphics/handles.h"
#include "engine/resources/file_loader.h"

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <tuple>

namespace fs = std::filesystem;

namespace mkassets {

bool Fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::fputs("mkassets: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
  return false;
}

std::string Output::StagePath(const std::string& name) {
  fs::path p = fs::path(stage) / name;
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  // The name is listed before anything is written, so the caller must go on to write the file:
  // MakePack reads back each listed name and fails on one that isn't there. Asking twice lists it
  // twice.
  files.push_back(name);
  return p.string();
}

bool Output::Write(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream f(StagePath(name), std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return f.good() || Fail("cannot write %s", name.c_str());
}

bool Output::Write(const std::string& name, const std::string& text) {
  return Write(name, std::vector<uint8_t>(text.begin(), text.end()));
}

namespace {
struct Entry { std::string name; int order; GeneratorFn fn; };
// Generator objects in other files register during static initialisation, in no fixed order
// between files. A function-local static is built at its first use, so the list exists whichever
// of them comes first.
std::vector<Entry>& Registry() { static std::vector<Entry> r; return r; }
}  // namespace

Generator::Generator(const char* name, int order, GeneratorFn fn) { Registry().push_back({name, order, fn}); }

bool RunGenerators(Output& out) {
  std::vector<Entry> list = Registry();
  std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
    // The name breaks ties, so the run doesn't depend on registration order, and neither does the
    // order of out.files, which the pack follows: "images" runs before "loading picture", both at
    // 10.
    return std::tie(a.order, a.name) < std::tie(b.order, b.name);
  });
  for (const Entry& e : list)
    if (!e.fn(out)) return Fail("the %s generator failed", e.name.c_str());
  return true;
}

}  // namespace mkassets

int main(int argc, char** argv) {
  using namespace mkassets;
  if (argc != 4) {
    std::fprintf(stderr, "usage: mkassets ASSETS_DIR STAGE_DIR PROGRAM_DIR\n");
    return 2;
  }
  Output out;
  out.stage = fs::absolute(argv[2]).string() + "/";
  out.program = fs::absolute(argv[3]).string() + "/";
  out.assets = fs::absolute(argv[1]).string() + "/";
  std::error_code ec;
  // Deletes whatever STAGE_DIR held, so it must be a folder kept for generated files alone.
  fs::remove_all(out.stage, ec);
  fs::create_directories(out.stage, ec);
  fs::create_directories(out.program, ec);
  // Textures are made through the handle pools (the image writers and the font).
  if (!InitHandlePools()) return Fail("cannot start the handle pools"), 1;
  // The order matters: the generators fill out.files, MakeDescription checks against that list,
  // and the pack takes in what is listed by then. The && stops at the first step that fails.
  bool ok = RunGenerators(out) && MakeDescription(out, out.assets + "resources") &&
            MakePack(out, "resource.dat", MainPackPassword());
  if (!ok) return 1;
  std::printf("mkassets: %zu files into %sresource.dat\n", out.files.size(), out.program.c_str());
  return 0;
}
