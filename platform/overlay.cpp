// Child overlays, common to both backends: the overlays' pixels, the copy of
// each host window's back buffer they are composed over, mouse routing into
// them and the focus between a top-level window and its overlays.
#include "platform/overlay.h"

#include "platform/backend.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace plat {
namespace {

struct Pixels {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
};

// A top-level window: its own last presented pixels (base), kept so that
// overlays can be shown over them at any time.
struct Host {
  std::vector<uint32_t> base;
  int w = 0, h = 0;
};

struct OverlayState {
  std::map<HWND, Pixels> pixels;
  std::map<HWND, Host> hosts;
  std::map<HWND, HWND> focus;   // top-level -> the window inside it that has the focus
};

OverlayState& O() {
  static OverlayState s;
  return s;
}

bool IsChildRec(HWND w) { return w && !w->messageOnly && w->parent && (w->style & WS_CHILD); }

RECT Intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}
bool Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }
RECT Union(const RECT& a, const RECT& b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// The overlay's rectangle in its top-level window's client coordinates,
// clipped to every ancestor; *shown tells whether it and its ancestors are visible.
RECT PlacedRect(HWND w, HWND top, bool* shown) {
  int x = 0, y = 0;
  bool vis = true;
  for (HWND c = w; c && c != top; c = c->parent) {
    x += c->x;
    y += c->y;
    vis = vis && c->visible;
  }
  RECT r{x, y, x + w->width, y + w->height};
  int ax = x - w->x, ay = y - w->y;  // origin of w's parent
  for (HWND a = w->parent; a && a != top; a = a->parent) {
    r = Intersect(r, RECT{ax, ay, ax + a->width, ay + a->height});
    ax -= a->x;
    ay -= a->y;
  }
  r = Intersect(r, RECT{0, 0, top->width, top->height});
  if (shown) *shown = vis;
  return r;
}

Host& HostFor(HWND top) {
  Host& h = O().hosts[top];
  if (h.w != top->width || h.h != top->height) {
    h.w = top->width;
    h.h = top->height;
    h.base.assign(size_t(h.w) * size_t(h.h), 0);
  }
  return h;
}

// Presents base + visible overlays inside r: the backend lays them over one
// another as it shows them.
bool Compose(HWND top, RECT r) {
  if (!detail::IsLive(top) || !detail::Current()) return false;
  // A window that has not presented yet shows nothing: its first present composes the overlays.
  if (!O().hosts.count(top)) return true;
  Host& h = HostFor(top);
  r = Intersect(r, RECT{0, 0, h.w, h.h});
  if (Empty(r)) return true;
  std::vector<detail::Backend::Layer> layers;
  layers.push_back({h.base.data(), h.w * 4, 0, 0, r});
  for (WindowRec* c : detail::LiveWindows()) {
    if (!IsChildRec(c) || TopLevelOf(c) != top) continue;
    auto it = O().pixels.find(c);
    if (it == O().pixels.end()) continue;  // nothing presented yet: transparent
    bool shown = false;
    RECT placed = PlacedRect(c, top, &shown);
    if (!shown) continue;
    RECT part = Intersect(placed, r);
    if (Empty(part)) continue;
    // The overlay's origin in top coordinates (before clipping).
    POINT origin{0, 0};
    for (HWND a = c; a && a != top; a = a->parent) {
      origin.x += a->x;
      origin.y += a->y;
    }
    const Pixels& p = it->second;
    part = Intersect(part, RECT{origin.x, origin.y, origin.x + p.w, origin.y + p.h});
    if (Empty(part)) continue;
    layers.push_back({p.px.data(), p.w * 4, origin.x, origin.y, part});
  }
  return detail::Current()->present(top, layers.data(), layers.size(), r);
}

bool HasOverlays(HWND top) {
  for (WindowRec* c : detail::WindowRecords())
    if (c->alive && IsChildRec(c) && TopLevelOf(c) == top) return true;
  return false;
}

bool IsDown(UINT m) {
  return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || m == WM_LBUTTONDBLCLK ||
         m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK;
}

// The window that gets a mouse event at a screen point of top's area.
HWND MouseTarget(HWND top, POINT screen) {
  HWND cap = GetCapture();
  if (detail::IsLive(cap) && TopLevelOf(cap) == top) return cap;
  return detail::DeepestAt(top, screen);
}

}  // namespace

bool IsOverlay(HWND w) { return detail::IsLive(w) && IsChildRec(w); }

HWND TopLevelOf(HWND w) {
  if (!detail::IsLive(w)) return nullptr;
  while (w->parent) w = w->parent;
  return w;
}

HWND GetFocusWithin(HWND w) {
  HWND top = TopLevelOf(w);
  if (!top) return nullptr;
  auto it = O().focus.find(top);
  return it != O().focus.end() && detail::IsLive(it->second) ? it->second : top;
}

namespace detail {

HWND DeepestAt(HWND top, POINT screen) {
  if (!IsLive(top)) return nullptr;
  if (!HasOverlays(top)) return top;
  POINT p = screen;
  ScreenToClient(top, &p);
  HWND found = top;
  // Creation order is drawing order: a later overlay (and a child) lies above.
  for (WindowRec* c : WindowRecords()) {
    if (!c->alive || !IsChildRec(c) || TopLevelOf(c) != top) continue;
    bool shown = false;
    RECT r = PlacedRect(c, top, &shown);
    if (shown && p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) found = c;
  }
  return found;
}

void RouteMouse(HWND w, UINT msg, WPARAM wp, int x, int y) {
  if (!IsLive(w)) return;
  HWND top = TopLevelOf(w);
  if (!HasOverlays(top)) {
    PostMessage(w, msg, wp, LPARAM(MAKELONG(x, y)));
    return;
  }
  POINT s{x, y};
  ClientToScreen(w, &s);
  HWND target = MouseTarget(top, s);
  if (IsDown(msg)) {
    if (target != top) {
      for (HWND a = target->parent; a; a = a->parent) {
        POINT p = s;
        ScreenToClient(a, &p);
        PostMessage(a, WM_PARENTNOTIFY, WPARAM(MAKELONG(int(msg), 0)), LPARAM(MAKELONG(p.x, p.y)));
      }
    }
    HWND old = GetFocusWithin(top);
    if (old != target) {
      PostMessage(old, WM_KILLFOCUS, WPARAM(reinterpret_cast<uintptr_t>(target)), 0);
      PostMessage(target, WM_SETFOCUS, WPARAM(reinterpret_cast<uintptr_t>(old)), 0);
      O().focus[top] = target;
    }
  }
  POINT c = s;
  ScreenToClient(target, &c);
  PostMessage(target, msg, wp, LPARAM(MAKELONG(c.x, c.y)));
}

void RouteWheel(HWND w, WPARAM wp, LPARAM screenPoint) {
  if (!IsLive(w)) return;
  HWND top = TopLevelOf(w);
  if (!HasOverlays(top)) {
    PostMessage(w, WM_MOUSEWHEEL, wp, screenPoint);
    return;
  }
  POINT s{GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
  PostMessage(MouseTarget(top, s), WM_MOUSEWHEEL, wp, screenPoint);
}

bool PresentComposed(HWND w, const uint32_t* px, int width, int height, int pitchBytes, const RECT& dirty) {
  if (IsChildRec(w)) {
    Pixels& p = O().pixels[w];
    if (p.w != w->width || p.h != w->height) {
      p.w = w->width;
      p.h = w->height;
      p.px.assign(size_t(p.w) * size_t(p.h), 0);
    }
    RECT r = Intersect(dirty, RECT{0, 0, std::min(p.w, width), std::min(p.h, height)});
    for (int y = r.top; y < r.bottom; ++y)
      std::memcpy(&p.px[size_t(y) * size_t(p.w) + size_t(r.left)],
                  reinterpret_cast<const uint8_t*>(px) + size_t(y) * size_t(pitchBytes) + size_t(r.left) * 4,
                  size_t(r.right - r.left) * 4);
    HWND top = TopLevelOf(w);
    bool shown = false;
    RECT placed = PlacedRect(w, top, &shown);
    if (!shown) return true;
    POINT origin{0, 0};
    for (HWND a = w; a && a != top; a = a->parent) {
      origin.x += a->x;
      origin.y += a->y;
    }
    RECT area = Intersect(placed, RECT{origin.x + r.left, origin.y + r.top, origin.x + r.right, origin.y + r.bottom});
    return Compose(top, area);
  }
  if (w->parent || w->messageOnly) return false;
  Host& h = HostFor(w);
  RECT r = Intersect(dirty, RECT{0, 0, std::min(h.w, width), std::min(h.h, height)});
  for (int y = r.top; y < r.bottom; ++y)
    std::memcpy(&h.base[size_t(y) * size_t(h.w) + size_t(r.left)],
                reinterpret_cast<const uint8_t*>(px) + size_t(y) * size_t(pitchBytes) + size_t(r.left) * 4,
                size_t(r.right - r.left) * 4);
  // Without overlays the caller presents the pixels as they are.
  return HasOverlays(w) && Compose(w, r);
}

OverlayArea AreaOf(HWND w) {
  OverlayArea a;
  if (!IsOverlay(w)) return a;
  a.top = TopLevelOf(w);
  a.r = PlacedRect(w, a.top, nullptr);
  a.any = true;
  return a;
}

void Recompose(const OverlayArea& before, HWND w) {
  if (!IsLive(w)) {
    O().pixels.erase(w);
    O().hosts.erase(w);
    O().focus.erase(w);
    for (auto it = O().focus.begin(); it != O().focus.end();)
      it = it->second == w ? O().focus.erase(it) : std::next(it);
  }
  if (!before.any) return;
  RECT r = before.r;
  if (IsOverlay(w)) r = Union(r, PlacedRect(w, before.top, nullptr));
  Compose(before.top, r);
}

void OverlayCreated(HWND w) {
  HWND top = TopLevelOf(w);
  // A window that never presented has no copy yet: it repaints itself whole.
  if (top && !O().hosts.count(top)) InvalidateWindow(top);
}

void ResetOverlays() {
  O().pixels.clear();
  O().hosts.clear();
  O().focus.clear();
}

}  // namespace detail
}  // namespace plat
