// The SDL backend's windows: native windows for top-level records,
// presentation through the window surface, the screen and the foreground.
#include "platform/sdl/internal.h"

#include "platform/base/terminal.h"
#include "platform/encoding.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace plat::sdl_impl {

// Makes the SDL window hidden, so nothing appears until showNative is called. A record without
// WS_CAPTION gets no border.
bool SdlBackend::createNative(WindowRec* w) {
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (!(w->style & WS_CAPTION)) flags |= SDL_WINDOW_BORDERLESS;
  int x = w->x, y = w->y;
  // A child record's position is relative to its parent's client area, while SDL places windows on
  // the screen: with the parent's client area at (100, 80), a child at (10, 20) goes to (110,
  // 100).
  if (w->parent) {
    POINT p{w->x, w->y};
    ClientToScreen(w->parent, &p);
    x = p.x;
    y = p.y;
    flags |= SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_BORDERLESS;
  }
  SDL_Window* sw = Sdl().CreateWindow(GbkToUtf8(w->title).c_str(), x, y, std::max(1, w->width),
                                    std::max(1, w->height), flags);
  if (!sw) {
    WriteTerminalText(stderr, std::string("The window cannot be made (SDL: ") + Sdl().GetError() + ").");
    return false;
  }
  // The record owns this SdlWin through its native pointer until destroyNative deletes it. The id
  // entry lets the window lookups below get from SDL's window back to the record.
  auto* d = new SdlWin{sw, Sdl().GetWindowID(sw)};
  w->native = d;
  byId_[d->id] = w;
  // Tried again for each new window while there is no descriptor. Once it succeeds, waitKind
  // answers kDescriptors and wake no longer pushes an event.
  if (x11_.fd < 0) OpenX11Link(sw, &x11_);
  return true;
}
void SdlBackend::destroyNative(WindowRec* w) {
  auto* d = static_cast<SdlWin*>(w->native);
  // A record with no native window is left alone, so a second call does nothing.
  if (!d) return;
  byId_.erase(d->id);
  Sdl().DestroyWindow(d->window);
  delete d;
  w->native = nullptr;
}

void SdlBackend::showNative(WindowRec* w, int cmd) {
  SDL_Window* s = sw(w);
  if (!s) return;
  if (cmd == SW_HIDE) Sdl().HideWindow(s);
  else if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED) Sdl().MinimizeWindow(s);
  else if (cmd == SW_RESTORE) {
    // RestoreWindow only undoes minimizing or maximizing, so a hidden window has to be shown
    // first.
    Sdl().ShowWindow(s);
    Sdl().RestoreWindow(s);
  } else Sdl().ShowWindow(s);
}
void SdlBackend::moveNative(WindowRec* w) {
  SDL_Window* s = sw(w);
  if (!s) return;
  POINT p{w->x, w->y};
  if (w->parent) ClientToScreen(w->parent, &p);
  Sdl().SetWindowPosition(s, p.x, p.y);
  Sdl().SetWindowSize(s, std::max(1, w->width), std::max(1, w->height));
}
void SdlBackend::titleNative(WindowRec* w) {
  if (SDL_Window* s = sw(w)) Sdl().SetWindowTitle(s, GbkToUtf8(w->title).c_str());
}
void SdlBackend::topmostNative(WindowRec* w, bool on) {
  if (SDL_Window* s = sw(w)) Sdl().SetWindowAlwaysOnTop(s, on ? SDL_TRUE : SDL_FALSE);
}
void SdlBackend::flashNative(WindowRec* w, bool on) {
  if (SDL_Window* s = sw(w)) Sdl().FlashWindow(s, on ? SDL_FLASH_UNTIL_FOCUSED : SDL_FLASH_CANCEL);
}
void SdlBackend::raiseNative(WindowRec* w) {
  if (SDL_Window* s = sw(w); s && w->visible) Sdl().RaiseWindow(s);
}

// Copies the layers in array order without blending, so a later layer covers an earlier one. False
// means there was no window or surface to draw on.
bool SdlBackend::present(WindowRec* w, const Layer* layers, size_t count, const RECT& area) {
  SDL_Window* s = sw(w);
  if (!s) return false;
  SDL_Surface* surf = Sdl().GetWindowSurface(s);
  if (!surf) return false;
  const RECT shown = detail::IntersectRect(area, RECT{0, 0, surf->w, surf->h});
  // Nothing of the area lies on the surface: this counts as success, but presentCount stays as it
  // was.
  if (shown.left >= shown.right || shown.top >= shown.bottom) return true;
  Sdl().LockSurface(surf);
  // Layer pixels are 0x00RRGGBB. When the surface has the same layout, whole rows can be copied;
  // otherwise each pixel is converted.
  bool direct = surf->format->BytesPerPixel == 4 && surf->format->Rmask == 0x00FF0000 &&
                surf->format->Gmask == 0x0000FF00 && surf->format->Bmask == 0x000000FF;
  for (size_t i = 0; i < count; ++i) {
    const Layer& l = layers[i];
    RECT r = detail::IntersectRect(l.r, shown);
    for (int y = r.top; y < r.bottom; ++y) {
      // The pitch is in bytes, so the row is found with a byte pointer. For a layer whose l.y is
      // 40, screen row 50 starts 10 pitches into its pixels.
      const uint32_t* src = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(l.px) +
                                                              size_t(y - l.y) * size_t(l.pitchBytes));
      uint8_t* dstRow = static_cast<uint8_t*>(surf->pixels) + size_t(y) * size_t(surf->pitch);
      if (direct) {
        std::memcpy(dstRow + size_t(r.left) * 4, src + (r.left - l.x), size_t(r.right - r.left) * 4);
      } else {
        for (int x = r.left; x < r.right; ++x) {
          uint32_t c = src[x - l.x];
          Uint32 v = Sdl().MapRGB(surf->format, Uint8(c >> 16), Uint8(c >> 8), Uint8(c));
          // Copies only the pixel's own bytes, so a 2-byte format does not overwrite the next
          // pixel.
          std::memcpy(dstRow + size_t(x) * surf->format->BytesPerPixel, &v, surf->format->BytesPerPixel);
        }
      }
    }
  }
  Sdl().UnlockSurface(surf);
  SDL_Rect rect{shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top};
  Sdl().UpdateWindowSurfaceRects(s, &rect, 1);
  ++w->presentCount;
  return true;
}

// SDL tells only which window is under the mouse now, so p is checked against that window's
// rectangle. A point elsewhere gives null, even over another of the program's windows.
HWND SdlBackend::windowFromPoint(POINT p) {
  SDL_Window* focus = Sdl().GetMouseFocus();
  if (!focus) return nullptr;
  auto it = byId_.find(Sdl().GetWindowID(focus));
  if (it == byId_.end()) return nullptr;
  RECT r;
  GetWindowRect(it->second, &r);
  if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom) return nullptr;
  return it->second;
}

void SdlBackend::screenSize(int* w, int* h) {
  SDL_DisplayMode m;
  if (Sdl().GetDesktopDisplayMode(0, &m) == 0) {
    *w = m.w;
    *h = m.h;
  } else {
    *w = 1024;
    *h = 768;
  }
}
RECT SdlBackend::workArea() {
  SDL_Rect r;
  if (Sdl().GetDisplayUsableBounds(0, &r) == 0) return RECT{r.x, r.y, r.x + r.w, r.y + r.h};
  int w, h;
  screenSize(&w, &h);
  return RECT{0, 0, w, h};
}
// Null when no window of this program has the keyboard, or when the one that has it was not made
// by createNative.
HWND SdlBackend::foreground() {
  SDL_Window* k = Sdl().GetKeyboardFocus();
  if (!k) return nullptr;
  auto it = byId_.find(Sdl().GetWindowID(k));
  return it == byId_.end() ? nullptr : it->second;
}
void SdlBackend::setForeground(WindowRec* w) {
  if (SDL_Window* s = sw(w)) Sdl().RaiseWindow(s);
}

}  // namespace plat::sdl_impl
