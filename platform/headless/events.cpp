// The headless backend's input: scripted mouse, keys and text posted to the
// window as the real backend would, with double clicks synthesized.
#include "platform/headless/internal.h"
#include "platform/ime.h"
#include "platform/overlay.h"

#include <cstdlib>

namespace plat {
namespace headless_impl {

// Scripted input does not wait for this: the functions below post it directly. The end signals are
// installed by init() on the real clock only.
void HeadlessBackend::pump() { detail::PostEndSignalCloses(); }

bool HeadlessBackend::cursorPos(POINT* p) {
  *p = H().cursor;
  return true;
}

// The range check comes first, as the table has 256 entries.
bool HeadlessBackend::keyDown(UINT vk) { return vk < 256 && H().keys[vk]; }

}  // namespace headless_impl

namespace headless {
using headless_impl::H;
using headless_impl::HeadlessState;

void SetCursorPos(POINT screen) { H().cursor = screen; }

namespace {
// Stores the screen position before routing the client one, so cursorPos() already agrees when the
// message is handled.
void PostMouse(HWND w, UINT msg, int x, int y, WPARAM wp) {
  POINT s{x, y};
  ClientToScreen(w, &s);
  H().cursor = s;
  detail::RouteMouse(w, msg, wp, x, y);
}
}  // namespace

void MouseMove(HWND w, int x, int y) { PostMouse(w, WM_MOUSEMOVE, x, y, 0); }

void MouseButton(HWND w, int button, bool down, int x, int y) {
  if (button < 0 || button > 2 || !IsWindow(w)) return;
  static const UINT downs[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static const UINT ups[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  static const UINT dbls[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
  static const UINT vks[3] = {0x01, 0x02, 0x04};
  HeadlessState& h = H();
  // Recorded for downs and ups alike, before the message goes out.
  h.keys[vks[button]] = down;
  if (!down) {
    PostMouse(w, ups[button], x, y, 0);
    return;
  }
  auto& last = h.lastDown[button];
  uint64_t now = Now();
  // Each button has its own record, so a left press followed by a right one never pairs. The
  // window must match as well, and both distances may be at most 2 pixels.
  bool dbl = (w->classStyle & CS_DBLCLKS) && last.valid && last.w == w && now - last.at <= GetDoubleClickTime() &&
             std::abs(x - last.x) <= 2 && std::abs(y - last.y) <= 2;
  if (dbl) {
    last.valid = false;  // a third press is a plain down again
    PostMouse(w, dbls[button], x, y, 0);
  } else {
    last = {w, now, x, y, true};
    PostMouse(w, downs[button], x, y, 0);
  }
}

void MouseWheel(HWND w, int x, int y, int delta) {
  POINT s{x, y};
  ClientToScreen(w, &s);
  H().cursor = s;
  // Masking to 16 bits keeps a negative delta within the high word; the low word, for key flags,
  // stays 0.
  detail::RouteWheel(w, WPARAM(uint32_t(uint16_t(int16_t(delta))) << 16), LPARAM(MAKELONG(s.x, s.y)));
}

void Key(HWND w, UINT vk, bool down, bool alt) {
  if (vk < 256) H().keys[vk] = down;
  // F10 is a system key even without Alt, but then bit 29 below stays clear.
  UINT msg = alt || vk == 0x79 /*F10*/ ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  LPARAM lp = LPARAM(1) | (alt ? LPARAM(1) << 29 : 0) | (down ? 0 : LPARAM(3) << 30);
  PostMessage(w, msg, vk, lp);
}

// Null text is passed on as empty.
void Text(HWND w, const char* gbk) { detail::PostCommittedText(w, gbk ? gbk : ""); }

}  // namespace headless
}  // namespace plat
