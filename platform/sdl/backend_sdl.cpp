// The SDL2 backend: real borderless windows, events turned into window
// messages, presentation through the window surface, message boxes.
#include "platform/backend.h"
#include "platform/encoding.h"
#include "platform/overlay.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace plat {
namespace {

// Backs the window layer with one SDL window per WindowRec and turns SDL input into window
// messages. createNative hangs an SdlWin on the record's native pointer and files the record in
// byId_ under SDL's window id; events find their record through that map, so both links are made
// and undone together. pump and sleepMs feed events to handle, which offers them to a running move
// drag before anything else. Drawing runs the other way: present copies the caller's pixels into
// SDL's window surface. init has to succeed first, as it starts SDL and obtains the wake event's
// number.
struct SdlWin {
  SDL_Window* window = nullptr;
  Uint32 id = 0;
};

// The last single press of one mouse button, kept as the possible first half of a double click.
// valid is cleared once a double click has used it up, so a third quick press counts as a new
// first one.
struct LastDown {
  HWND w = nullptr;
  uint32_t at = 0;
  int x = 0, y = 0;
  bool valid = false;
};

// Letters, digits and F1 to F12 are consecutive on both sides, so an offset carries them over:
// SDLK_c lies 2 past SDLK_a and gives 'A' + 2 = 'C'. The rest is matched one by one, with left and
// right modifiers folded into one code. 0 means no equivalent, and handle drops such keys.
UINT MapKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return UINT('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return UINT('0' + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return UINT(VK_F1 + (k - SDLK_F1));
  switch (k) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    default: return 0;
  }
}

class SdlBackend final : public detail::Backend {
 public:
  const char* name() const override { return "sdl"; }

  bool init() override {
    // The hints are set before SDL_Init so that they already hold when the video driver starts and
    // windows are made.
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    // A software surface from the start: otherwise the first surface request
    // replaces the window with a new one, which outside tools see as a vanished window.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
      std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
      return false;
    }
    // Reserves an event number of our own, so handle can tell a wake-up from real input.
    wakeEvent_ = SDL_RegisterEvents(1);
    // nowMicros counts from this moment. The steady clock keeps it from jumping when the system
    // time is changed.
    start_ = std::chrono::steady_clock::now();
    // SDL sends SDL_TEXTINPUT only while text input is on, and handle makes its character messages
    // from those events.
    SDL_StartTextInput();
    return true;
  }
  void shutdown() override { SDL_Quit(); }

  uint64_t nowMicros() override {
    return uint64_t(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count());
  }
  void sleepMs(uint32_t ms) override {
    // Sleeping is waiting for events, so input is never late by a frame.
    SDL_Event e;
    // The wait takes the event it returns off the queue, so it must be handled here or it would be
    // lost; pump then drains what came with it. Any event ends the sleep early, so ms is an upper
    // bound.
    if (SDL_WaitEventTimeout(&e, int(ms))) {
      handle(e);
      pump();
    }
  }
  void wait(uint32_t maxMs) override { sleepMs(maxMs); }
  // The event carries no data. Its arrival alone ends a running SDL_WaitEventTimeout, and handle
  // then discards it.
  void wake() override {
    SDL_Event e{};
    e.type = wakeEvent_;
    SDL_PushEvent(&e);
  }

  void pump() override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
  }

  bool createNative(WindowRec* w) override {
    // The window starts hidden and appears only through showNative, so it can be placed and filled
    // first.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (!(w->style & WS_CAPTION)) flags |= SDL_WINDOW_BORDERLESS;
    int x = w->x, y = w->y;
    // A child's x and y count from its parent's client area, while SDL places windows on the
    // desktop. A child at (10, 20) in a parent whose client area starts at (300, 200) is created
    // at (310, 220).
    if (w->parent) {
      POINT p{w->x, w->y};
      ClientToScreen(w->parent, &p);
      x = p.x;
      y = p.y;
      flags |= SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_BORDERLESS;
    }
    // Titles are held in GBK and SDL expects UTF-8. Width and height are raised to at least 1, so
    // an empty record still gets a window.
    SDL_Window* sw = SDL_CreateWindow(GbkToUtf8(w->title).c_str(), x, y, std::max(1, w->width),
                                      std::max(1, w->height), flags);
    if (!sw) {
      std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
      return false;
    }
    // The record's native pointer owns this SdlWin until destroyNative deletes it; byId_ only
    // refers to the record.
    auto* d = new SdlWin{sw, SDL_GetWindowID(sw)};
    w->native = d;
    byId_[d->id] = w;
    return true;
  }
  void destroyNative(WindowRec* w) override {
    auto* d = static_cast<SdlWin*>(w->native);
    if (!d) return;
    // The map entry goes first, so events still queued for this id no longer find the record.
    // Clearing native below makes sw() return null and a second call do nothing.
    byId_.erase(d->id);
    SDL_DestroyWindow(d->window);
    delete d;
    w->native = nullptr;
  }
  // Gives null for a null record as well as for one without a native window, which is the guard
  // the native methods rely on.
  SDL_Window* sw(WindowRec* w) { return w && w->native ? static_cast<SdlWin*>(w->native)->window : nullptr; }
  void showNative(WindowRec* w, int cmd) override {
    SDL_Window* s = sw(w);
    if (!s) return;
    if (cmd == SW_HIDE) SDL_HideWindow(s);
    else if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED) SDL_MinimizeWindow(s);
    else if (cmd == SW_RESTORE) {
      // Restoring undoes a minimized or maximized state but is not what unhides a window, so it is
      // shown first.
      SDL_ShowWindow(s);
      SDL_RestoreWindow(s);
    } else SDL_ShowWindow(s);
  }
  void moveNative(WindowRec* w) override {
    SDL_Window* s = sw(w);
    if (!s) return;
    POINT p{w->x, w->y};
    if (w->parent) ClientToScreen(w->parent, &p);
    SDL_SetWindowPosition(s, p.x, p.y);
    // SDL rejects a size below 1, so a record shrunk to nothing keeps a window of one pixel.
    SDL_SetWindowSize(s, std::max(1, w->width), std::max(1, w->height));
  }
  void titleNative(WindowRec* w) override {
    if (SDL_Window* s = sw(w)) SDL_SetWindowTitle(s, GbkToUtf8(w->title).c_str());
  }
  void topmostNative(WindowRec* w, bool on) override {
    if (SDL_Window* s = sw(w)) SDL_SetWindowAlwaysOnTop(s, on ? SDL_TRUE : SDL_FALSE);
  }
  void flashNative(WindowRec* w, bool on) override {
    if (SDL_Window* s = sw(w)) SDL_FlashWindow(s, on ? SDL_FLASH_UNTIL_FOCUSED : SDL_FLASH_CANCEL);
  }
  void raiseNative(WindowRec* w) override {
    if (SDL_Window* s = sw(w); s && w->visible) SDL_RaiseWindow(s);
  }

  // px is the whole image, with row 0 at the top and pitchBytes from one row to the next; only the
  // part inside r is copied. False means there was no window or surface to draw on.
  bool present(WindowRec* w, const uint32_t* px, int width, int height, int pitchBytes, const RECT& r) override {
    SDL_Window* s = sw(w);
    if (!s) return false;
    SDL_Surface* surf = SDL_GetWindowSurface(s);
    if (!surf) return false;
    // The surface may be smaller than the image, so the copy stops at its edge: r.right = 800 on a
    // surface 640 wide copies up to column 639.
    int right = std::min<int>(r.right, surf->w), bottom = std::min<int>(r.bottom, surf->h);
    // Nothing left to copy counts as success, but presentCount stays as it was.
    if (r.left >= right || r.top >= bottom) return true;
    SDL_LockSurface(surf);
    // True when the surface keeps red, green and blue in the same bits as the source pixels, so
    // whole rows can be copied without converting each pixel.
    bool direct = surf->format->BytesPerPixel == 4 && surf->format->Rmask == 0x00FF0000 &&
                  surf->format->Gmask == 0x0000FF00 && surf->format->Bmask == 0x000000FF;
    for (int y = r.top; y < bottom; ++y) {
      // The pitch is in bytes, so the row is found on a byte pointer before going back to 32-bit
      // pixels.
      const uint32_t* src =
          reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(px) + size_t(y) * size_t(pitchBytes));
      uint8_t* dstRow = static_cast<uint8_t*>(surf->pixels) + size_t(y) * size_t(surf->pitch);
      if (direct) {
        std::memcpy(dstRow + size_t(r.left) * 4, src + r.left, size_t(right - r.left) * 4);
      } else {
        for (int x = r.left; x < right; ++x) {
          uint32_t c = src[x];
          // A source pixel 0x00336699 is split into red 0x33, green 0x66 and blue 0x99; the top
          // byte is ignored.
          Uint32 v = SDL_MapRGB(surf->format, Uint8(c >> 16), Uint8(c >> 8), Uint8(c));
          // Writes only as many bytes as one surface pixel has, so a 2-byte format does not spill
          // into its neighbour.
          std::memcpy(dstRow + size_t(x) * surf->format->BytesPerPixel, &v, surf->format->BytesPerPixel);
        }
      }
    }
    SDL_UnlockSurface(surf);
    // Only the copied rectangle is sent to the screen; SDL takes a width and height where r has
    // edges.
    SDL_Rect rect{r.left, r.top, right - r.left, bottom - r.top};
    SDL_UpdateWindowSurfaceRects(s, &rect, 1);
    ++w->presentCount;
    return true;
  }

  int messageBox(HWND owner, const char* text, const char* caption, UINT type) override {
    std::string t = GbkToUtf8(text), c = GbkToUtf8(caption);
    // Written before anything else, so the text can be read in the terminal even when no box is
    // shown.
    std::fprintf(stderr, "[message box] %s: %s\n", c.c_str(), t.c_str());
    // The variable's presence is enough, whatever its value. The caller gets the agreeing answer
    // at once, so an unattended run does not stop here.
    if (std::getenv("CARD_NO_MESSAGE_BOXES")) return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
    SDL_MessageBoxButtonData buttons[2];
    int n = 0;
    // The low four bits of type choose the buttons and the next four the icon. Each button carries
    // its ID* value as its id, so SDL's answer can be returned without translation.
    if ((type & 0xF) == MB_YESNO) {
      buttons[n++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
      buttons[n++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
    } else if ((type & 0xF) == MB_OKCANCEL) {
      buttons[n++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"};
      buttons[n++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
    } else {
      // With a single button, both Return and Escape must lead to it.
      buttons[n++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"};
    }
    UINT icon = type & 0xF0;
    SDL_MessageBoxData data{};
    data.flags = icon == MB_ICONHAND ? SDL_MESSAGEBOX_ERROR
                 : icon == MB_ICONEXCLAMATION ? SDL_MESSAGEBOX_WARNING
                                              : SDL_MESSAGEBOX_INFORMATION;
    data.window = sw(owner);
    data.title = c.c_str();
    data.message = t.c_str();
    data.numbuttons = n;
    data.buttons = buttons;
    int answer = IDOK;
    if (SDL_ShowMessageBox(&data, &answer) != 0) return IDOK;
    // A negative answer means the box was closed without choosing a button; for a yes/no question
    // that counts as No.
    return answer < 0 ? ((type & 0xF) == MB_YESNO ? IDNO : IDCANCEL) : answer;
  }

  bool cursorPos(POINT* p) override {
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    *p = POINT{x, y};
    return true;
  }
  // SDL only tells which window is under the mouse, so p is tested against that one alone. A point
  // elsewhere gives null, even if another of the client's windows lies there.
  HWND windowFromPoint(POINT p) override {
    SDL_Window* focus = SDL_GetMouseFocus();
    if (!focus) return nullptr;
    auto it = byId_.find(SDL_GetWindowID(focus));
    if (it == byId_.end()) return nullptr;
    RECT r;
    GetWindowRect(it->second, &r);
    // The right and bottom edges are outside: a window from 100 to 300 contains x = 299 but not
    // 300.
    if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom) return nullptr;
    return it->second;
  }
  void capture(WindowRec*, bool on) override { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); }
  bool keyDown(UINT vk) override {
    Uint32 b = SDL_GetGlobalMouseState(nullptr, nullptr);
    // Mouse buttons are not in the keyboard table; these three codes are answered from the global
    // mouse state, which also holds outside the client's windows.
    if (vk == 0x01) return b & SDL_BUTTON_LMASK;
    if (vk == 0x02) return b & SDL_BUTTON_RMASK;
    if (vk == 0x04) return b & SDL_BUTTON_MMASK;
    const Uint8* ks = SDL_GetKeyboardState(nullptr);
    SDL_Keymod mod = SDL_GetModState();
    if (vk == VK_SHIFT) return mod & KMOD_SHIFT;
    if (vk == VK_CONTROL) return mod & KMOD_CTRL;
    if (vk == VK_MENU) return mod & KMOD_ALT;
    // MapKey only translates from SDL to virtual keys, so the reverse question is answered by
    // mapping each held key and comparing. An unmapped key yields 0 and matches no real code.
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc)
      if (ks[sc] && MapKey(SDL_GetKeyFromScancode(SDL_Scancode(sc))) == vk) return true;
    return false;
  }
  void screenSize(int* w, int* h) override {
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) == 0) {
      *w = m.w;
      *h = m.h;
    } else {
      *w = 1024;
      *h = 768;
    }
  }
  RECT workArea() override {
    SDL_Rect r;
    // SDL gives a position and size, RECT wants edges: y = 30 with a height of 1050 becomes bottom
    // = 1080. If the usable area is unknown, the full screen stands in.
    if (SDL_GetDisplayUsableBounds(0, &r) == 0) return RECT{r.x, r.y, r.x + r.w, r.y + r.h};
    int w, h;
    screenSize(&w, &h);
    return RECT{0, 0, w, h};
  }
  HWND foreground() override {
    SDL_Window* k = SDL_GetKeyboardFocus();
    if (!k) return nullptr;
    auto it = byId_.find(SDL_GetWindowID(k));
    return it == byId_.end() ? nullptr : it->second;
  }
  void setForeground(WindowRec* w) override {
    if (SDL_Window* s = sw(w)) SDL_RaiseWindow(s);
  }
  bool beginMoveDrag(WindowRec* w) override {
    // The release of the left button is what ends a drag, so none starts unless that button is
    // down now.
    if (!sw(w) || !(SDL_GetGlobalMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK)) return false;
    drag_ = w;
    // Mouse and window positions are kept from the start of the drag. Each motion is computed from
    // them rather than added to the last, so rounding or skipped events cannot build up an offset.
    SDL_GetGlobalMouseState(&dragMouseX_, &dragMouseY_);
    dragWinX_ = w->x;
    dragWinY_ = w->y;
    // Capture keeps motion and the release coming when the pointer leaves the window.
    SDL_CaptureMouse(SDL_TRUE);
    return true;
  }

 private:
  // Besides being in the map, the record must still be live; otherwise the event is treated as
  // belonging to no window.
  HWND byWindowId(Uint32 id) {
    auto it = byId_.find(id);
    return it == byId_.end() || !detail::IsLive(it->second) ? nullptr : it->second;
  }

  void mouseButton(HWND w, Uint8 button, bool down, int x, int y) {
    // b indexes the three message tables and last_ alike; buttons beyond these three are ignored.
    int b = button == SDL_BUTTON_LEFT ? 0 : button == SDL_BUTTON_RIGHT ? 1 : button == SDL_BUTTON_MIDDLE ? 2 : -1;
    if (b < 0) return;
    static const UINT downs[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const UINT ups[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    static const UINT dbls[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    if (!down) {
      detail::RouteMouse(w, ups[b], 0, x, y);
      return;
    }
    LastDown& last = last_[b];
    uint32_t now = GetTickCount();
    // The unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
    // 0x20, or 32 ms. Window, time and a distance of 2 pixels each way must all fit.
    bool dbl = (w->classStyle & CS_DBLCLKS) && last.valid && last.w == w && now - last.at <= GetDoubleClickTime() &&
               std::abs(x - last.x) <= 2 && std::abs(y - last.y) <= 2;
    if (dbl) {
      last.valid = false;
      detail::RouteMouse(w, dbls[b], 0, x, y);
    } else {
      last = {w, now, x, y, true};
      detail::RouteMouse(w, downs[b], 0, x, y);
    }
  }

  // While a move drag runs, the window follows the global mouse and the
  // button's release ends it without reaching the program.
  bool handleMoveDrag(const SDL_Event& e) {
    if (!drag_) return false;
    // The window can be destroyed in the middle of a drag. The drag is dropped and this event goes
    // on to normal handling.
    if (!detail::IsLive(drag_)) {
      drag_ = nullptr;
      return false;
    }
    if (e.type == SDL_MOUSEMOTION) {
      int gx, gy;
      SDL_GetGlobalMouseState(&gx, &gy);
      // A window that began at x = 100, grabbed with the mouse at 250, moves to 120 when the mouse
      // reaches 270. The zero sizes are ignored because of SWP_NOSIZE.
      plat::SetWindowPos(drag_, nullptr, dragWinX_ + gx - dragMouseX_, dragWinY_ + gy - dragMouseY_, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER);
      return true;
    }
    if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
      drag_ = nullptr;
      SDL_CaptureMouse(SDL_FALSE);
      return true;
    }
    return false;
  }

  void handle(const SDL_Event& e) {
    if (e.type == wakeEvent_) return;
    if (handleMoveDrag(e)) return;
    switch (e.type) {
      case SDL_QUIT:
        // A signal or the session asks the program to end: ask every top-level window to close.
        for (WindowRec* w : detail::LiveWindows())
          if (!w->messageOnly && !w->parent) PostMessage(w, WM_CLOSE, 0, 0);
        break;
      case SDL_WINDOWEVENT: {
        HWND w = byWindowId(e.window.windowID);
        if (!w) break;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: PostMessage(w, WM_CLOSE, 0, 0); break;
          case SDL_WINDOWEVENT_EXPOSED: InvalidateWindow(w); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: PostMessage(w, WM_SETFOCUS, 0, 0); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: PostMessage(w, WM_KILLFOCUS, 0, 0); break;
          case SDL_WINDOWEVENT_MINIMIZED:
            // The flag lets WM_SIZE go out only on a real change, so a repeated event posts
            // nothing.
            if (!w->minimized) {
              w->minimized = true;
              PostMessage(w, WM_SIZE, SIZE_MINIMIZED, LPARAM(MAKELONG(w->width, w->height)));
            }
            break;
          case SDL_WINDOWEVENT_RESTORED:
            if (w->minimized) {
              w->minimized = false;
              PostMessage(w, WM_SIZE, SIZE_RESTORED, LPARAM(MAKELONG(w->width, w->height)));
            }
            break;
          case SDL_WINDOWEVENT_MOVED:
            // SDL reports desktop positions, but a child's x and y are relative to its parent, so
            // only top-level records take them over.
            if (!w->parent) {
              w->x = e.window.data1;
              w->y = e.window.data2;
            }
            break;
          default: break;
        }
        break;
      }
      case SDL_MOUSEMOTION: {
        HWND w = byWindowId(e.motion.windowID);
        if (w) detail::RouteMouse(w, WM_MOUSEMOVE, buttonsState(), e.motion.x, e.motion.y);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        HWND w = byWindowId(e.button.windowID);
        if (w) mouseButton(w, e.button.button, e.type == SDL_MOUSEBUTTONDOWN, e.button.x, e.button.y);
        break;
      }
      case SDL_MOUSEWHEEL: {
        HWND w = byWindowId(e.wheel.windowID);
        if (!w) break;
        // Smooth wheels report fractions, which are gathered until a full notch is reached: 0.5,
        // 0.5 and 0.25 send one notch and leave 0.25 for later.
        wheelAccum_ += e.wheel.preciseY;
        while (wheelAccum_ >= 1.0f || wheelAccum_ <= -1.0f) {
          int notch = wheelAccum_ > 0 ? 1 : -1;
          wheelAccum_ -= float(notch);
          POINT p;
          cursorPos(&p);
          // The signed distance sits in the high word: one notch down is -120, or 0xFF88, giving
          // 0xFF880000. The narrowing casts keep the sign bits from spreading further. The
          // position is in screen coordinates.
          detail::RouteWheel(w, WPARAM(uint32_t(uint16_t(int16_t(notch * 120))) << 16), LPARAM(MAKELONG(p.x, p.y)));
        }
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        HWND w = byWindowId(e.key.windowID);
        UINT vk = MapKey(e.key.keysym.sym);
        // Keys without an equivalent post no key message; characters they type still come through
        // SDL_TEXTINPUT.
        if (!w || !vk) break;
        bool down = e.type == SDL_KEYDOWN;
        bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        UINT msg = (alt || vk == 0x79) ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
        // Packs a repeat count of 1, the low 8 bits of SDL's scancode from bit 16, and Alt in bit
        // 29. Bit 30 says the key was down before, bit 31 that it is being released, so a release
        // sets both.
        LPARAM lp = LPARAM(1) | (LPARAM(e.key.keysym.scancode & 0xFF) << 16) | (alt ? LPARAM(1) << 29 : 0) |
                    (down ? (e.key.repeat ? LPARAM(1) << 30 : 0) : LPARAM(3) << 30);
        PostMessage(w, msg, vk, lp);
        break;
      }
      case SDL_TEXTINPUT: {
        HWND w = byWindowId(e.text.windowID);
        if (!w) break;
        std::string gbk = Utf8ToGbk(e.text.text);
        for (size_t i = 0; i < gbk.size();) {
          unsigned char c = (unsigned char)gbk[i];
          // A GBK lead byte with a byte after it forms one character: 0xD6 0xD0 is posted as a
          // single 0xD6D0. Anything else, including a lead byte at the very end, goes out as one
          // WM_CHAR.
          if (c >= 0x81 && c <= 0xFE && i + 1 < gbk.size()) {
            PostMessage(w, WM_IME_CHAR, WPARAM((c << 8) | (unsigned char)gbk[i + 1]), 1);
            i += 2;
          } else {
            PostMessage(w, WM_CHAR, WPARAM(c), 1);
            ++i;
          }
        }
        break;
      }
      default: break;
    }
  }

  WPARAM buttonsState() {
    Uint32 b = SDL_GetMouseState(nullptr, nullptr);
    WPARAM keys = 0;
    if (b & SDL_BUTTON_LMASK) keys |= MK_LBUTTON;
    if (b & SDL_BUTTON_RMASK) keys |= MK_RBUTTON;
    if (b & SDL_BUTTON_MMASK) keys |= MK_MBUTTON;
    return keys;
  }

  Uint32 wakeEvent_ = 0;
  std::chrono::steady_clock::time_point start_;
  // Refers to the records without owning them.
  std::map<Uint32, HWND> byId_;
  LastDown last_[3];
  // The part of a notch not yet sent, carried from one wheel event to the next.
  float wheelAccum_ = 0;
  // Non-null exactly while a move drag runs; the four numbers below mean something only then.
  HWND drag_ = nullptr;
  int dragMouseX_ = 0, dragMouseY_ = 0, dragWinX_ = 0, dragWinY_ = 0;
};

}  // namespace

namespace detail {
std::unique_ptr<Backend> MakeSdlBackend() { return std::make_unique<SdlBackend>(); }
}  // namespace detail
}  // namespace plat
