// The SDL2 backend: real borderless windows, events turned into window
// messages, presentation through the window surface, message boxes. This file
// starts and ends SDL and makes the backend.
#include "platform/sdl/internal.h"

#include <cstdio>

namespace plat {
namespace sdl_impl {

bool SdlBackend::init() {
  if (!LoadSdl()) return false;
  Sdl().SetHint(SDL_HINT_IME_SHOW_UI, "1");
  // A software surface from the start: otherwise the first surface request
  // replaces the window with a new one, which outside tools see as a vanished window.
  Sdl().SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  Sdl().SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (Sdl().Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "SDL: %s\n", Sdl().GetError());
    return false;
  }
  wakeEvent_ = Sdl().RegisterEvents(1);
  start_ = std::chrono::steady_clock::now();
  Sdl().StartTextInput();
  return true;
}

void SdlBackend::shutdown() {
  x11_ = X11Link{};
  Sdl().Quit();
}

}  // namespace sdl_impl

namespace detail {
std::unique_ptr<Backend> MakeSdlBackend() { return std::make_unique<sdl_impl::SdlBackend>(); }
}  // namespace detail
}  // namespace plat
