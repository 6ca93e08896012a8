#include "game/table/url_policy.h"

#include "engine/core/engine_log.h"
#include "platform/shell.h"

#include <cstring>

namespace {

// The platform's opener starts xdg-open without a shell (the headless backend records the address).
bool OpenWithPlatform(const std::string& url) { return plat::OpenUrlInBrowser(url.c_str()); }

WebAddressLauncher& Launcher() {
  static WebAddressLauncher launcher = OpenWithPlatform;
  return launcher;
}

}  // namespace

bool IsOpenableWebAddress(const char* url) {
  if (!url) return false;
  size_t n = std::strlen(url);
  size_t scheme = 0;
  if (n > 7 && strncasecmp(url, "http://", 7) == 0) scheme = 7;
  else if (n > 8 && strncasecmp(url, "https://", 8) == 0) scheme = 8;
  if (scheme == 0) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(url[i]);
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return url[scheme] != '/' && url[scheme] != '\0';
}

WebAddressLauncher SetWebAddressLauncher(WebAddressLauncher launcher) {
  WebAddressLauncher old = Launcher();
  Launcher() = launcher ? std::move(launcher) : WebAddressLauncher(OpenWithPlatform);
  return old;
}

bool OpenWebAddress(const char* url) {
  if (!IsOpenableWebAddress(url)) {
    EngineLog(0, "Refused to open the address \"%.80s\": only http and https addresses are opened.", url ? url : "");
    return false;
  }
  return Launcher()(url);
}
