// Opening web addresses that came from the server (the prize address, the
// help address): only what plat::IsWebAddress takes (http and https addresses
// with a host, without control characters or spaces) is opened, through the
// platform's opener (xdg-open with the address as its one argument, never a
// shell). Anything else is refused with a log line.
#pragma once

#include <functional>
#include <string>

// The launcher that runs for an accepted address (tests replace it); the
// default is the platform's opener. Returns the previous launcher.
using WebAddressLauncher = std::function<bool(const std::string& url)>;
WebAddressLauncher SetWebAddressLauncher(WebAddressLauncher launcher);

// Checks the address and launches it; false when refused or the launch failed.
bool OpenWebAddress(const char* url);
