// The headless backend's clipboard: a text held in memory.
#include "platform/headless/internal.h"

namespace plat::headless_impl {
namespace {
std::string& Held() {
  static std::string text;
  return text;
}
}  // namespace

bool HeadlessBackend::setClipboard(const std::string& utf8) {
  Held() = utf8;
  return true;
}

bool HeadlessBackend::getClipboard(std::string* utf8) {
  *utf8 = Held();
  return true;
}

}  // namespace plat::headless_impl
