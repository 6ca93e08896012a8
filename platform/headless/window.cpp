// The headless backend's windows: records only, presentation copied into each
// window's mirror, a settable screen and a recorded foreground window.
#include "platform/headless/internal.h"

#include <cstring>

namespace plat {
namespace headless_impl {

bool HeadlessBackend::createNative(WindowRec* w) {
  // Only a window without a parent takes the foreground, and it does so even while hidden.
  if (!w->parent) H().foreground = w;
  return true;
}
void HeadlessBackend::destroyNative(WindowRec* w) {
  // Keeps the state from pointing at a destroyed window; no other window is promoted in its place.
  if (H().foreground == w) H().foreground = nullptr;
  // The record outlives the window; its mirror of the pixels need not.
  std::vector<uint32_t>().swap(w->presented);
  w->presentedW = w->presentedH = 0;
}

// Layers are copied in array order without blending, so the later one wins where they overlap.
// Pixels outside area keep what earlier calls left.
bool HeadlessBackend::present(WindowRec* w, const Layer* layers, size_t count, const RECT& area) {
  // A size change discards the whole mirror: going from 100x50 to 80x50 leaves 4000 zero pixels,
  // of which this call fills only what the layers cover inside area.
  if (w->presentedW != w->width || w->presentedH != w->height) {
    w->presentedW = w->width;
    w->presentedH = w->height;
    w->presented.assign(size_t(w->width) * size_t(w->height), 0);
  }
  const RECT frame{0, 0, w->width, w->height};
  for (size_t i = 0; i < count; ++i) {
    const Layer& l = layers[i];
    RECT r = detail::IntersectRect(detail::IntersectRect(l.r, area), frame);
    for (int y = r.top; y < r.bottom; ++y) {
      // Source pixels start at (l.x, l.y), so both offsets subtract that origin: with l.x = 10 and
      // r.left = 30, copying starts at source pixel 20.
      const uint32_t* src = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(l.px) +
                                                              size_t(y - l.y) * size_t(l.pitchBytes));
      std::memcpy(&w->presented[size_t(y) * size_t(w->width) + size_t(r.left)], src + (r.left - l.x),
                  size_t(r.right - r.left) * 4);
    }
  }
  ++w->presentCount;
  return true;
}

HWND HeadlessBackend::windowFromPoint(POINT p) {
  // The topmost-created visible top-level window that contains the point; children win over parents.
  HWND found = nullptr;
  // No early exit, so the last match wins. Right and bottom edges are exclusive: neighbours at
  // 0..100 and 100..200 never both claim x = 100.
  for (WindowRec* w : detail::LiveWindows()) {
    if (w->messageOnly || !w->visible || w->minimized) continue;
    RECT r;
    GetWindowRect(w, &r);
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) found = w;
  }
  return found;
}

void HeadlessBackend::screenSize(int* w, int* h) {
  *w = H().screenW;
  *h = H().screenH;
}
RECT HeadlessBackend::workArea() { return RECT{0, 0, H().screenW, H().screenH}; }
HWND HeadlessBackend::foreground() { return detail::IsLive(H().foreground) ? H().foreground : nullptr; }
void HeadlessBackend::setForeground(WindowRec* w) { H().foreground = w; }

}  // namespace headless_impl

namespace headless {
using headless_impl::H;

void SetScreenSize(int width, int height) {
  H().screenW = width;
  H().screenH = height;
}

// Refers to the window's own buffer, so a later present or destroy changes what the caller sees.
const std::vector<uint32_t>& Presented(HWND w, int* width, int* height) {
  static const std::vector<uint32_t> empty;
  if (!IsWindow(w)) {
    if (width) *width = 0;
    if (height) *height = 0;
    return empty;
  }
  if (width) *width = w->presentedW;
  if (height) *height = w->presentedH;
  return w->presented;
}

int PresentCount(HWND w) { return IsWindow(w) ? w->presentCount : 0; }

}  // namespace headless
}  // namespace plat
