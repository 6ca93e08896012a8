// The SDL2 backend: real borderless windows, events turned into window
// messages, presentation through the window surface, message boxes. This file
// starts and ends SDL and makes the backend.
#include "platform/sdl/internal.h"

#include "platform/base/terminal.h"

#include <cstdio>   // stderr
#include <cstdlib>
#include <cstring>
#include <string>

namespace plat {

namespace detail {

bool RefusesVideoDriver(const char* chosen, const char* asked) {
  if (asked && *asked) return false;   // asked for by name: used as it is
  if (!chosen) return true;
  return std::strcmp(chosen, "offscreen") == 0 || std::strcmp(chosen, "dummy") == 0;
}

}  // namespace detail

namespace sdl_impl {

namespace {

// What stands between the client and a display, as the person at the
// terminal can check it: no display named, or the one named not reached.
std::string DisplayProblem() {
  std::string named;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) named += (named.empty() ? "" : " and ") + std::string(name) + "=" + value;
  }
  if (named.empty()) return "neither DISPLAY nor WAYLAND_DISPLAY names a display";
  return "the display " + named + " cannot be reached";
}

// Where the window has nowhere to show: why, and what the person at the terminal can do, on one line.
void SayNoDisplay(const std::string& detail) {
  WriteTerminalText(stderr, "No display: the client's window has nowhere to show (" + DisplayProblem() + "; " +
                                detail + "). Start it on a desktop (over ssh: ssh -X), or without a window: "
                                "CARD_PLATFORM=headless.");
}

}  // namespace

bool SdlBackend::init() {
  if (!LoadSdl()) return false;
  // The end signals are the program's own (end_signal.cpp), not SDL's quit
  // event: a signal ends the client, where a close would ask the player.
  Sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  Sdl().SetHint(SDL_HINT_IME_SHOW_UI, "1");
  // A software surface from the start: otherwise the first surface request
  // replaces the window with a new one, which outside tools see as a vanished window.
  Sdl().SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  Sdl().SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  int started = 0;
  {
    QuietSystemLibraries quiet;   // SayNoDisplay says what a failure means
    started = Sdl().Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
  }
  if (started != 0) {
    SayNoDisplay(std::string("SDL: ") + Sdl().GetError());
    return false;
  }
  // Without a display SDL falls back on a driver that draws into memory: the
  // client would log in and play where nobody sees it. Only a driver asked
  // for by name (SDL_VIDEODRIVER) is taken as it is.
  const char* driver = Sdl().GetCurrentVideoDriver();
  if (detail::RefusesVideoDriver(driver, std::getenv("SDL_VIDEODRIVER"))) {
    SayNoDisplay(std::string("SDL found only its \"") + (driver ? driver : "") + "\" video driver, which shows nothing");
    Sdl().Quit();
    return false;
  }
  detail::InstallEndSignals();
  wakeEvent_ = Sdl().RegisterEvents(1);
  start_ = std::chrono::steady_clock::now();
  Sdl().StartTextInput();
  return true;
}

void SdlBackend::shutdown() {
  detail::RemoveEndSignals();
  x11_ = X11Link{};
  Sdl().Quit();
}

}  // namespace sdl_impl

namespace detail {
std::unique_ptr<Backend> MakeSdlBackend() { return std::make_unique<sdl_impl::SdlBackend>(); }
}  // namespace detail
}  // namespace plat
