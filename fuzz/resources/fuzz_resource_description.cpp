// The resource description over any text: registration only, in a folder
// with nothing in it, so no file named by the input is found.
#include "engine/resources/file_loader.h"
#include "platform/base/log.h"
#include "engine/resources/resource_manager.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool setup = [] {
    plat::SetLogSink(plat::QuietLogSink());
    char dir[] = "/tmp/fuzz_desc_XXXXXX";
    GetFileLoader().SetWorkDirectory(mkdtemp(dir) ? dir : "/nonexistent");
    return true;
  }();
  (void)setup;
  if (size == 0 || size > 1u << 20) return 0;
  ResourceManager m;
  if (!m.Init()) return 0;
  m.LoadDescription(reinterpret_cast<const char*>(data), uint32_t(size), "pw", (data[0] & 1) != 0);
  m.PendingCount();
  m.LoadNext();
  CloseAllPacks();
  return 0;
}
