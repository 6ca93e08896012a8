/*
 * Checks that a text is a web address, and only then records it on a headless run or hands it to
 * the desktop's opener.
 */
#include "platform/shell.h"

#include "platform/base/log.h"
#include "platform/plat.h"

#include <cstring>
#include <strings.h>

namespace plat {

bool IsWebAddress(const char* url) {
  if (!url) return false;
  const size_t n = std::strlen(url);
  if (n > 2048) return false;
  // The prefix's length is also the index of the host's first character: 7 for http, 8 for https.
  const size_t scheme = strncasecmp(url, "http://", 7) == 0 ? 7 : strncasecmp(url, "https://", 8) == 0 ? 8 : 0;
  // The host comes right after the scheme: "http:///x" and "http://?q" name none.
  if (scheme == 0 || url[scheme] == '\0' || std::strchr("/?#", url[scheme])) return false;
  for (size_t i = 0; i < n; ++i) {
    // Without the cast, a byte from 0x80 up could be negative and be refused as a control
    // character.
    unsigned char c = static_cast<unsigned char>(url[i]);
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

bool OpenUrlInBrowser(const char* url) {
  if (!IsWebAddress(url)) {
    Log(LogChannel::kEngine, 0, "Refused to open the address \"%.80s\": only http and https addresses with a host are opened.",
        url ? url : "");
    return false;
  }
  if (IsHeadless()) {
    detail::RecordUrlOpen(url);
    return true;
  }
  return detail::SpawnUrlOpener(url);
}

}  // namespace plat
