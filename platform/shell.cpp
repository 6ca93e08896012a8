#include "platform/shell.h"

#include "platform/plat.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace plat {

bool IsWebAddress(const char* url) {
  if (!url) return false;
  size_t n = std::strlen(url);
  if (n > 2048) return false;
  size_t scheme = strncasecmp(url, "http://", 7) == 0 ? 7 : strncasecmp(url, "https://", 8) == 0 ? 8 : 0;
  if (scheme == 0 || n == scheme) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(url[i]);
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

bool OpenUrlInBrowser(const char* url) {
  if (!IsWebAddress(url)) {
    std::fprintf(stderr, "[shell] refused to open a non-web address\n");
    return false;
  }
  if (IsHeadless()) {
    detail::RecordUrlOpen(url);
    return true;
  }
  return detail::SpawnUrlOpener(url);
}

}  // namespace plat
