/*
 * Moves clipboard text through the current backend, which exists only between Init and Shutdown.
 */
#include "platform/clipboard.h"

#include "platform/backend.h"
#include "platform/encoding.h"

namespace plat {

bool SetClipboardText(const std::string& gbk) {
  detail::Backend* b = detail::Current();
  return b && b->setClipboard(GbkToUtf8(gbk));
}

std::string GetClipboardText() {
  detail::Backend* b = detail::Current();
  std::string utf8;
  // No backend, a failed read and empty text look alike to callers.
  if (!b || !b->getClipboard(&utf8)) return std::string();
  return Utf8ToGbk(utf8);
}

}  // namespace plat
