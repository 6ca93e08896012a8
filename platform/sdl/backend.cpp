// The SDL2 backend: real borderless windows, events turned into window
// messages, presentation through the window surface, message boxes. This file
// starts and ends SDL and makes the backend.
#include "platform/sdl/internal.h"

#include <cstdio>

namespace plat {
namespace sdl_impl {

bool SdlBackend::init() {
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
  // A software surface from the start: otherwise the first surface request
  // replaces the window with a new one, which outside tools see as a vanished window.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    return false;
  }
  wakeEvent_ = SDL_RegisterEvents(1);
  start_ = std::chrono::steady_clock::now();
  SDL_StartTextInput();
  return true;
}

void SdlBackend::shutdown() { SDL_Quit(); }

}  // namespace sdl_impl

namespace detail {
std::unique_ptr<Backend> MakeSdlBackend() { return std::make_unique<sdl_impl::SdlBackend>(); }
}  // namespace detail
}  // namespace plat
