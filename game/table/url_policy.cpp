#include "game/table/url_policy.h"

#include "engine/core/engine_log.h"
#include "platform/shell.h"

namespace {

// The platform's opener starts xdg-open without a shell (the headless backend records the address).
bool OpenWithPlatform(const std::string& url) { return plat::OpenUrlInBrowser(url.c_str()); }

WebAddressLauncher& Launcher() {
  static WebAddressLauncher launcher = OpenWithPlatform;
  return launcher;
}

}  // namespace

WebAddressLauncher SetWebAddressLauncher(WebAddressLauncher launcher) {
  WebAddressLauncher old = Launcher();
  Launcher() = launcher ? std::move(launcher) : WebAddressLauncher(OpenWithPlatform);
  return old;
}

bool OpenWebAddress(const char* url) {
  // The platform's one rule; its opener checks the same again before it starts anything.
  if (!plat::IsWebAddress(url)) {
    EngineLog(0, "Refused to open the address \"%.80s\": only http and https addresses with a host are opened.",
              url ? url : "");
    return false;
  }
  return Launcher()(url);
}
