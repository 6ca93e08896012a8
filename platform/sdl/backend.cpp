// The SDL2 backend: real borderless windows, events turned into window
// messages, presentation through the window surface, message boxes. This file
// starts and ends SDL and makes the backend.
#include "platform/sdl/internal.h"

#include <cstdio>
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

// Where the window has nowhere to show: what the person at the terminal can do.
void SayNoDisplay(const char* reason) {
  std::fprintf(stderr,
               "No display: the client's window has nowhere to show (%s).\n"
               "Start it on a desktop (over ssh: ssh -X), or without a window: CARD_PLATFORM=headless.\n",
               reason);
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
  if (Sdl().Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "SDL: %s\n", Sdl().GetError());
    SayNoDisplay("SDL found no video device");
    return false;
  }
  // Without a display SDL falls back on a driver that draws into memory: the
  // client would log in and play where nobody sees it. Only a driver asked
  // for by name (SDL_VIDEODRIVER) is taken as it is.
  const char* driver = Sdl().GetCurrentVideoDriver();
  if (detail::RefusesVideoDriver(driver, std::getenv("SDL_VIDEODRIVER"))) {
    const std::string reason = std::string("SDL found only its \"") + (driver ? driver : "") +
                               "\" video driver; DISPLAY and WAYLAND_DISPLAY name no display";
    SayNoDisplay(reason.c_str());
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
