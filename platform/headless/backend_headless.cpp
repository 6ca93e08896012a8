// The headless backend: no display, no audio. Windows are records, the clock
// is injected (or real with CARD_HEADLESS_CLOCK=real), input is scripted,
// message boxes are recorded and answered by a hook, and presentation copies
// into a buffer that tests read.
#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/overlay.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace plat {
namespace {

// The backend's overrides and the free test functions below meet only through this state. init()
// resets the clock, boxes, foreground, keys and last downs; the hook, the screen size and the
// cursor carry over from one init to the next.
struct HeadlessState {
  bool realClock = false;
  // Read only while realClock is false.
  uint64_t virtualMicros = 0;
  std::chrono::steady_clock::time_point realStart = std::chrono::steady_clock::now();
  std::function<int(const headless::BoxRecord&)> boxHook;
  std::vector<headless::BoxRecord> boxes;
  int screenW = 1280, screenH = 1024;
  POINT cursor;
  HWND foreground = nullptr;
  bool keys[256] = {};
  // Double-click synthesis: the last down per button.
  struct LastDown { HWND w = nullptr; uint64_t at = 0; int x = 0, y = 0; bool valid = false; } lastDown[3];
  // Guards woken alone; the other fields are used without it.
  std::mutex waitLock;
  std::condition_variable waitCv;
  // Stays set until a real-clock wait() consumes it, so a wake that comes before the wait is not
  // lost.
  bool woken = false;
};

HeadlessState& H() {
  static HeadlessState h;
  return h;
}

class HeadlessBackend final : public detail::Backend {
 public:
  const char* name() const override { return "headless"; }
  bool init() override {
    HeadlessState& h = H();
    const char* clk = std::getenv("CARD_HEADLESS_CLOCK");
    // Unset, or any value other than "real", selects the injected clock.
    h.realClock = clk && std::strcmp(clk, "real") == 0;
    h.virtualMicros = 0;
    h.realStart = std::chrono::steady_clock::now();
    h.boxes.clear();
    h.foreground = nullptr;
    // A remembered down from an earlier run could otherwise pair with the first press of this one.
    for (auto& d : h.lastDown) d = {};
    std::fill(std::begin(h.keys), std::end(h.keys), false);
    return true;
  }
  void shutdown() override {}

  // Both clocks count from init(), so either starts near 0.
  uint64_t nowMicros() override {
    HeadlessState& h = H();
    if (h.realClock)
      return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                           h.realStart).count());
    return h.virtualMicros;
  }
  // The widening comes before the multiplication: 5,000,000 ms is 5,000,000,000 us, which does not
  // fit 32 bits.
  void sleepMs(uint32_t ms) override {
    HeadlessState& h = H();
    if (h.realClock) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    else h.virtualMicros += uint64_t(ms) * 1000;
  }
  void pump() override {}
  void wait(uint32_t maxMs) override {
    HeadlessState& h = H();
    if (!h.realClock) {
      // Virtual time: waiting is advancing the clock.
      h.virtualMicros += uint64_t(maxMs) * 1000;
      return;
    }
    std::unique_lock<std::mutex> g(h.waitLock);
    // The predicate returns at once for a wake already recorded and ignores spurious wakeups;
    // otherwise maxMs ends the wait.
    h.waitCv.wait_for(g, std::chrono::milliseconds(maxMs), [&] { return h.woken; });
    // Still under the lock. Several wakes before this point count as one.
    h.woken = false;
  }
  void wake() override {
    HeadlessState& h = H();
    {
      // Setting the flag under the lock keeps it from slipping in between the waiter's check and
      // its sleep, where the notify would be missed.
      std::lock_guard<std::mutex> g(h.waitLock);
      h.woken = true;
    }
    h.waitCv.notify_one();
  }

  bool createNative(WindowRec* w) override {
    // A new top-level window takes the foreground; a child leaves it alone.
    if (!w->parent) H().foreground = w;
    return true;
  }
  void destroyNative(WindowRec* w) override {
    if (H().foreground == w) H().foreground = nullptr;
  }
  void showNative(WindowRec*, int) override {}
  void moveNative(WindowRec*) override {}
  void titleNative(WindowRec*) override {}
  void topmostNative(WindowRec*, bool) override {}
  void flashNative(WindowRec*, bool) override {}
  void raiseNative(WindowRec*) override {}

  // Copies only the rows and columns of r, so the buffer accumulates partial updates. r must lie
  // inside both the window and the source, since nothing is clipped here.
  bool present(WindowRec* w, const uint32_t* px, int width, int height, int pitchBytes, const RECT& r) override {
    // A changed window size drops the old picture and starts again from zeros.
    if (w->presentedW != w->width || w->presentedH != w->height) {
      w->presentedW = w->width;
      w->presentedH = w->height;
      w->presented.assign(size_t(w->width) * size_t(w->height), 0);
    }
    for (int y = r.top; y < r.bottom; ++y) {
      // The pitch is in bytes, so the row is found through a byte pointer. With a window 100 wide
      // and r from x 10 to 30, row 2 copies 20 pixels (80 bytes) to index 210.
      const uint32_t* src = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(px) +
                                                              size_t(y) * size_t(pitchBytes));
      std::memcpy(&w->presented[size_t(y) * size_t(w->width) + size_t(r.left)], src + r.left,
                  size_t(r.right - r.left) * 4);
    }
    ++w->presentCount;
    return true;
  }

  int messageBox(HWND, const char* text, const char* caption, UINT type) override {
    HeadlessState& h = H();
    headless::BoxRecord rec{text, caption, type};
    // Recorded before the hook runs, so the hook finds this box in MessageBoxes(). It is given the
    // local copy, which stays valid even if it clears the list.
    h.boxes.push_back(rec);
    std::fprintf(stderr, "[message box] %s: %s\n", caption, text);
    return h.boxHook ? h.boxHook(rec) : IDOK;
  }
  bool cursorPos(POINT* p) override {
    *p = H().cursor;
    return true;
  }
  HWND windowFromPoint(POINT p) override {
    // The topmost-created visible top-level window that contains the point; children win over parents.
    HWND found = nullptr;
    for (WindowRec* w : detail::LiveWindows()) {
      if (w->messageOnly || !w->visible || w->minimized) continue;
      RECT r;
      GetWindowRect(w, &r);
      // Right and bottom are exclusive: a window from 0 to 100 contains 99 but not 100. The loop
      // goes on after a hit, so the last match wins.
      if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) found = w;
    }
    return found;
  }
  void capture(WindowRec*, bool) override {}
  bool keyDown(UINT vk) override { return vk < 256 && H().keys[vk]; }
  void screenSize(int* w, int* h) override {
    *w = H().screenW;
    *h = H().screenH;
  }
  RECT workArea() override { return RECT{0, 0, H().screenW, H().screenH}; }
  // setForeground() stores whatever it is given, so the window is checked again on reading.
  HWND foreground() override { return detail::IsLive(H().foreground) ? H().foreground : nullptr; }
  void setForeground(WindowRec* w) override { H().foreground = w; }
  bool beginMoveDrag(WindowRec*) override { return false; }
};

}  // namespace

namespace detail {
std::unique_ptr<Backend> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }
}  // namespace detail

namespace headless {

// Sets the injected clock outright, backwards too; on the real clock it does not affect Now().
void SetTime(uint64_t ms) { H().virtualMicros = ms * 1000; }
void AdvanceTime(uint64_t ms) { H().virtualMicros += ms * 1000; }
// Asks the current backend, so it follows whichever clock is in use. Part milliseconds are cut
// off: 1999 us reads as 1. Without a backend it is 0.
uint64_t Now() { return detail::Current() ? detail::Current()->nowMicros() / 1000 : 0; }

// An empty function brings back the IDOK answer.
void SetMessageBoxHook(std::function<int(const BoxRecord&)> hook) { H().boxHook = std::move(hook); }
// The live list, not a snapshot: a later box, a clear or init() changes it.
const std::vector<BoxRecord>& MessageBoxes() { return H().boxes; }
void ClearMessageBoxes() { H().boxes.clear(); }
void SetScreenSize(int width, int height) {
  H().screenW = width;
  H().screenH = height;
}
void SetCursorPos(POINT screen) { H().cursor = screen; }

namespace {
// x and y are client coordinates, while the cursor is kept in screen coordinates. It moves before
// the message is routed, so a handler asking for the position sees the new one.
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
  // Buttons share the key table, so keyDown() answers for them too.
  h.keys[vks[button]] = down;
  if (!down) {
    PostMouse(w, ups[button], x, y, 0);
    return;
  }
  auto& last = h.lastDown[button];
  uint64_t now = Now();
  // A down at (10, 10) followed in time by one at (12, 9) is a double click; one at (13, 10) is
  // not.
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
  // The delta goes in the high word as 16 bits: -120 becomes 0xFF880000. The position is in screen
  // coordinates, unlike that of the other mouse messages.
  detail::RouteWheel(w, WPARAM(uint32_t(uint16_t(int16_t(delta))) << 16), LPARAM(MAKELONG(s.x, s.y)));
}

void Key(HWND w, UINT vk, bool down, bool alt) {
  if (vk < 256) H().keys[vk] = down;
  UINT msg = alt || vk == 0x79 /*F10*/ ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  // Bit 0 is a repeat count of 1, bit 29 marks Alt, and bits 30 and 31 mark a release. An Alt
  // release gives 0xE0000001, a plain press 1.
  LPARAM lp = LPARAM(1) | (alt ? LPARAM(1) << 29 : 0) | (down ? 0 : LPARAM(3) << 30);
  PostMessage(w, msg, vk, lp);
}

void Text(HWND w, const char* gbk) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(gbk); p && *p;) {
    // The bytes 41 B0 A1 post WM_CHAR 0x41, then WM_IME_CHAR 0xB0A1. A lead byte just before the
    // terminator goes out as WM_CHAR, so the step of two never passes the end.
    if (*p >= 0x81 && *p <= 0xFE && p[1]) {
      PostMessage(w, WM_IME_CHAR, WPARAM((p[0] << 8) | p[1]), 1);
      p += 2;
    } else {
      PostMessage(w, WM_CHAR, WPARAM(*p), 1);
      ++p;
    }
  }
}

// The size is that of the last present, which can lag behind a resize. Either pointer may be null;
// an unknown window gives an empty buffer and zeros.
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
