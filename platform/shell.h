// Opening a web address in the user's own browser, in place of the system's
// "open" verb. Only http and https addresses are accepted, and the opener
// (xdg-open) is started directly, never through a shell, so an address from
// outside cannot name a local file or program or add a command.
#pragma once

#include <string>
#include <vector>

namespace plat {

// The one rule for addresses from outside (the server's pages, the prize, the
// HTML view's links): true when the address is an absolute http or https
// address with a host, of printable characters without spaces, at most 2048
// bytes.
bool IsWebAddress(const char* url);
// Starts the opener for a web address; false (and nothing started, with a
// log line) for any other text. The headless backend records the address instead.
bool OpenUrlInBrowser(const char* url);

namespace headless {
// The addresses the headless backend was asked to open, oldest first.
const std::vector<std::string>& OpenedUrls();
void ClearOpenedUrls();
}  // namespace headless

namespace detail {
bool SpawnUrlOpener(const char* url);   // the real opener (sdl backend)
void RecordUrlOpen(const char* url);    // the headless record
}  // namespace detail

}  // namespace plat
