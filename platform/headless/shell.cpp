// The headless backend opens no browser: it records the addresses.
#include "platform/shell.h"

namespace plat {
namespace {
std::vector<std::string>& Opened() {
  static std::vector<std::string> v;
  return v;
}
}  // namespace

namespace detail {
void RecordUrlOpen(const char* url) { Opened().push_back(url); }
}  // namespace detail

namespace headless {
const std::vector<std::string>& OpenedUrls() { return Opened(); }
void ClearOpenedUrls() { Opened().clear(); }
}  // namespace headless
}  // namespace plat
