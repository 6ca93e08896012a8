// The X connection under SDL's windows, for the one blocking wait of the
// common layer: its descriptor, and whether events were already read from it
// (into Xlib's queue or SDL's) so that the descriptor would not show them.
// Kept apart from the other files: Xlib's header defines names (None, Bool,
// Status, ...) that nothing else should see.
#include "platform/sdl/sdl_api.h"
#include "platform/sdl/x11.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

namespace plat::sdl_impl {
namespace {

// SDL's window-manager query, declared with Xlib's types, so not in the
// shared table. SDL is already mapped once its X11 driver runs: found here,
// never loaded.
struct XlibCalls {
  decltype(&::SDL_GetWindowWMInfo) wmInfo = nullptr;
  bool ok = false;
};

const XlibCalls& Xlib() {
  static const XlibCalls calls = [] {
    XlibCalls c;
    void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!sdl) return c;
    c.wmInfo = reinterpret_cast<decltype(c.wmInfo)>(dlsym(sdl, "SDL_GetWindowWMInfo"));
    c.ok = c.wmInfo != nullptr;
    return c;
  }();
  return calls;
}

}  // namespace

bool OpenX11Link(SDL_Window* window, X11Link* out) {
  if (!window || !Xlib().ok) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!Xlib().wmInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return false;
  out->display = info.info.x11.display;
  out->fd = ConnectionNumber(info.info.x11.display);
  return out->fd >= 0;
}

// No input or output: Xlib's count of the events it holds, and SDL's queue.
// (What the program asks of the server is already sent: SDL flushes after its
// requests, and every look for events flushes.)
// Xlib's count is read as it stands, without taking the display's lock: only
// this thread (the one SDL's video runs on) reads or writes the connection.
bool X11EventsQueued(const X11Link& link) {
  return QLength(static_cast<Display*>(link.display)) > 0 || Sdl().HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

}  // namespace plat::sdl_impl
