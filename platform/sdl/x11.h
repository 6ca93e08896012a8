// The X connection of SDL's windows (x11.cpp): what the common layer's
// blocking wait watches for the SDL backend. Internal to platform/sdl/.
#pragma once

struct SDL_Window;

namespace plat::sdl_impl {

struct X11Link {
  void* display = nullptr;  // Xlib's Display
  int fd = -1;              // its connection's descriptor
};

// The link of the display that `window` is on; false when the window is not on
// X11 (then the backend waits in SDL's own wait).
bool OpenX11Link(SDL_Window* window, X11Link* out);
// True when events were already read (by Xlib or into SDL's queue): waiting
// on the descriptor would not show them. No system call.
bool X11EventsQueued(const X11Link& link);

}  // namespace plat::sdl_impl
