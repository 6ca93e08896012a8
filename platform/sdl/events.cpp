// The SDL backend's input: SDL events become posted window messages (mouse,
// keys, text, window state), plus the cursor, key state, capture and the
// window move drag.
#include "platform/sdl/internal.h"
#include "platform/encoding.h"
#include "platform/ime.h"
#include "platform/overlay.h"

#include <cstdlib>
#include <string>

namespace plat::sdl_impl {

// Turns SDL's event queue into window messages for the record that each event's window id names.
// pump first posts closes asked for by end signals, then hands queued events to handle, unless the
// X connection is known to be quiet. handle discards wake-ups and lets a running move drag take
// its events before the usual handling. Keys and focus changes are posted, mouse input goes
// through the routing functions and text through the committed-text path. The drag, the last
// presses and the wheel remainder carry over between events, so arrival order matters.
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

void SdlBackend::pump() {
  // Comes before the early return below, so an end request is not held up by a quiet connection.
  detail::PostEndSignalCloses();
  // Within a few milliseconds of a wait that saw the X connection quiet,
  // nothing has come that is not already queued: the queue is looked at
  // without reading the connection. A full look (which also delivers SDL's
  // own events, such as a signal's quit) still comes once a second.
  const auto now = std::chrono::steady_clock::now();
  // All four conditions must hold to skip. With quiet seen 3 ms ago and a full look 200 ms ago,
  // only an event already queued leads to polling; at 1000 ms since the last look it polls
  // regardless. A negative fd means no X connection to ask, so every call polls.
  if (x11_.fd >= 0 && now - quietAt_ < std::chrono::milliseconds(5) &&
      now - pumpedAt_ < std::chrono::milliseconds(1000) && !X11EventsQueued(x11_))
    return;
  // Set only on a full look; setting it on skipped calls too would keep putting off the one-second
  // look.
  pumpedAt_ = now;
  SDL_Event e;
  while (Sdl().PollEvent(&e)) handle(e);
}

bool SdlBackend::cursorPos(POINT* p) {
  int x = 0, y = 0;
  Sdl().GetGlobalMouseState(&x, &y);
  *p = POINT{x, y};
  return true;
}

void SdlBackend::capture(WindowRec*, bool on) { Sdl().CaptureMouse(on ? SDL_TRUE : SDL_FALSE); }
bool SdlBackend::keyDown(UINT vk) {
  Uint32 b = Sdl().GetGlobalMouseState(nullptr, nullptr);
  // These three codes are mouse buttons, answered from the global mouse state rather than the
  // keyboard table.
  if (vk == 0x01) return b & SDL_BUTTON_LMASK;
  if (vk == 0x02) return b & SDL_BUTTON_RMASK;
  if (vk == 0x04) return b & SDL_BUTTON_MMASK;
  const Uint8* ks = Sdl().GetKeyboardState(nullptr);
  SDL_Keymod mod = Sdl().GetModState();
  if (vk == VK_SHIFT) return mod & KMOD_SHIFT;
  if (vk == VK_CONTROL) return mod & KMOD_CTRL;
  if (vk == VK_MENU) return mod & KMOD_ALT;
  // There is no table from virtual keys back to SDL's, so each held key is mapped forward and
  // compared.
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc)
    if (ks[sc] && MapKey(Sdl().GetKeyFromScancode(SDL_Scancode(sc))) == vk) return true;
  return false;
}

bool SdlBackend::beginMoveDrag(WindowRec* w) {
  // Without the left button down there would be no release to end the drag, so it is refused.
  if (!sw(w) || !(Sdl().GetGlobalMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK)) return false;
  drag_ = w;
  // The starting points of mouse and window; handleMoveDrag works out each new position from them.
  Sdl().GetGlobalMouseState(&dragMouseX_, &dragMouseY_);
  dragWinX_ = w->x;
  dragWinY_ = w->y;
  Sdl().CaptureMouse(SDL_TRUE);
  return true;
}

// Gives null for an unknown id and for a record no longer live, so late events for a closed window
// are dropped by the callers.
HWND SdlBackend::byWindowId(Uint32 id) {
  auto it = byId_.find(id);
  return it == byId_.end() || !detail::IsLive(it->second) ? nullptr : it->second;
}

void SdlBackend::mouseButton(HWND w, Uint8 button, bool down, int x, int y) {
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
  // A double click needs a window class that asks for it, the same window, and a press close in
  // time and within 2 pixels each way. Unsigned subtraction keeps the time right across a wrap of
  // the tick counter.
  bool dbl = (w->classStyle & CS_DBLCLKS) && last.valid && last.w == w && now - last.at <= GetDoubleClickTime() &&
             std::abs(x - last.x) <= 2 && std::abs(y - last.y) <= 2;
  if (dbl) {
    // Used up, so a third quick press is a plain one again.
    last.valid = false;
    detail::RouteMouse(w, dbls[b], 0, x, y);
  } else {
    last = {w, now, x, y, true};
    detail::RouteMouse(w, downs[b], 0, x, y);
  }
}

// While a move drag runs, the window follows the global mouse and the
// button's release ends it without reaching the program.
bool SdlBackend::handleMoveDrag(const SDL_Event& e) {
  if (!drag_) return false;
  // If the window died during the drag, the drag ends and the event is handled as usual.
  if (!detail::IsLive(drag_)) {
    drag_ = nullptr;
    return false;
  }
  if (e.type == SDL_MOUSEMOTION) {
    int gx, gy;
    Sdl().GetGlobalMouseState(&gx, &gy);
    // New position = window start + mouse travel: a start of 40 with the mouse going from 90 to 75
    // gives 25.
    plat::SetWindowPos(drag_, nullptr, dragWinX_ + gx - dragMouseX_, dragWinY_ + gy - dragMouseY_, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER);
    return true;
  }
  if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
    drag_ = nullptr;
    Sdl().CaptureMouse(SDL_FALSE);
    return true;
  }
  return false;
}

void SdlBackend::handle(const SDL_Event& e) {
  if (e.type == wakeEvent_) return;
  if (handleMoveDrag(e)) return;
  switch (e.type) {
    case SDL_QUIT:
      // The last window was closed, or the system asks the program to end:
      // ask every top-level window to close. (Signals come as an end request
      // of their own, end_signal.cpp.)
      detail::PostCloseToTopLevelWindows();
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
          // Only a change of state posts WM_SIZE; a repeated event does nothing.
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
          // Children keep positions relative to their parent, which SDL's desktop coordinates
          // would overwrite.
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
      wheelAccum_ += e.wheel.preciseY;
      // Sends one message per whole notch and keeps the rest: a sum of -2.5 sends two notches down
      // and leaves -0.5.
      while (wheelAccum_ >= 1.0f || wheelAccum_ <= -1.0f) {
        int notch = wheelAccum_ > 0 ? 1 : -1;
        wheelAccum_ -= float(notch);
        POINT p;
        cursorPos(&p);
        // The distance goes in the high word as 16 signed bits, so -120 becomes 0xFF880000.
        detail::RouteWheel(w, WPARAM(uint32_t(uint16_t(int16_t(notch * 120))) << 16), LPARAM(MAKELONG(p.x, p.y)));
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      HWND w = byWindowId(e.key.windowID);
      UINT vk = MapKey(e.key.keysym.sym);
      if (!w || !vk) break;
      bool down = e.type == SDL_KEYDOWN;
      bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      // Keys pressed with Alt, and the key 0x79 even without it, go out as system key messages.
      UINT msg = (alt || vk == 0x79) ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
      // A release sets bits 30 and 31 together (3 << 30); a press sets bit 30 only when it is an
      // automatic repeat.
      LPARAM lp = LPARAM(1) | (LPARAM(e.key.keysym.scancode & 0xFF) << 16) | (alt ? LPARAM(1) << 29 : 0) |
                  (down ? (e.key.repeat ? LPARAM(1) << 30 : 0) : LPARAM(3) << 30);
      PostMessage(w, msg, vk, lp);
      break;
    }
    case SDL_TEXTINPUT: {
      HWND w = byWindowId(e.text.windowID);
      if (!w) break;
      ReportEditing(w, "", 0);  // committed text ends a composition
      detail::PostCommittedText(w, Utf8ToGbk(e.text.text));
      break;
    }
    case SDL_TEXTEDITING: {
      if (HWND w = byWindowId(e.edit.windowID)) ReportEditing(w, e.edit.text, e.edit.start);
      break;
    }
    default: break;
  }
}

// Translates SDL's button mask bit by bit, since the MK_* flags need not have the same values.
// Only mouse motion passes these on; presses and releases are routed with 0.
WPARAM SdlBackend::buttonsState() {
  Uint32 b = Sdl().GetMouseState(nullptr, nullptr);
  WPARAM keys = 0;
  if (b & SDL_BUTTON_LMASK) keys |= MK_LBUTTON;
  if (b & SDL_BUTTON_RMASK) keys |= MK_RBUTTON;
  if (b & SDL_BUTTON_MMASK) keys |= MK_MBUTTON;
  return keys;
}

}  // namespace plat::sdl_impl
