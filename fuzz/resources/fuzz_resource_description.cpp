// The resource description over any text, in a work folder that holds a few
// real files (a picture, an animation in each form, a sound, a raw file and a
// password-protected pack with more of them): registration, then the
// preload, lookups of each type and binding to a control's animation
// instance, then release. Every name the input gives resolves inside the
// work folder or not at all.
#include "engine/graphics/handles.h"
#include "engine/graphics/image_io.h"
#include "engine/resources/animation.h"
#include "engine/resources/file_loader.h"
#include "platform/base/log.h"
#include "engine/resources/pack_writer.h"
#include "engine/resources/res_log.h"
#include "engine/resources/resource_manager.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The work folder's files; their names are the ones the seeds use.
void MakeWorkFolder(const std::string& dir) {
  for (const char* sub : {"img", "ani", "snd"}) mkdir((dir + sub).c_str(), 0700);
  std::unique_ptr<Texture> t(Texture::Create(4, 2, 0xFF336699));
  SavePngFile(t.get(), (dir + "img/a.png").c_str());
  std::vector<AnimFrame> frames = {MakeAnimFrame("a", 0, 0, 2, 2), MakeAnimFrame("start.b", 2, 0, 2, 2)};
  frames[1].sleep = 2;
  std::strcpy(frames[1].effect, "click");
  WriteFile(dir + "ani/a.ani", PackAnimation(4, 2, false, frames));
  const std::string script = AnimationScript(4, 2, true, frames);
  WriteFile(dir + "ani/b.xml", std::vector<uint8_t>(script.begin(), script.end()));
  WriteFile(dir + "snd/click.wav", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});
  WriteFile(dir + "data.bin", {1, 2, 3, 4});
  PackWriter pack("pw");
  pack.Add("img/p.png", ReadFile(dir + "img/a.png"));
  pack.Add("ani/p.ani", PackAnimation(4, 2, true, frames));
  WriteFile(dir + "more.dat", pack.Finish());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool setup = [] {
    plat::SetLogSink(plat::QuietLogSink());
    InitHandlePools();
    char dir[] = "/tmp/fuzz_desc_XXXXXX";
    std::string work = mkdtemp(dir) ? std::string(dir) + "/" : "/nonexistent/";
    MakeWorkFolder(work);
    GetFileLoader().SetWorkDirectory(work);
    return true;
  }();
  (void)setup;
  if (size == 0 || size > 1u << 16) return 0;
  ResourceManager m;
  if (!m.Init()) return 0;
  m.LoadDescription(reinterpret_cast<const char*>(data), uint32_t(size), "pw", (data[0] & 1) != 0);
  if (m.PendingCount() < 0) std::abort();
  m.LoadNext();
  // The preload works through every pending entry, or stops at a failure.
  if (m.LoadAllPending(nullptr, 0) && m.PendingCount() != 0) std::abort();
  const char* const names[] = {"a", "b", "p", "click", "data", "start.a", "start.b", "start.p", "start.click"};
  for (uint32_t type = 0; type < kResourceTypeCount; ++type)
    for (const char* n : names) m.Find(type, n);
  AnimInstance inst;
  for (const char* n : {"a", "b", "start.p"}) {
    m.BindAnimation(&inst, n, 0, 8);
    for (int i = 0; i < 4; ++i) inst.Advance(true);
    inst.Clear();
  }
  m.BindTexture(&inst, "a", 0, 0, 2, 2, 1, 1, 200);
  m.BindTexture(&inst, "start.p", -5, 1, 100, 2, 0, 0, 255);
  inst.Clear();
  m.ReleaseAll();
  CloseAllPacks();
  return 0;
}
