#include "engine/ui/ui_root.h"

#include "engine/core/base_app.h"
#include "engine/core/engine_log.h"
#include "engine/ui/gui_paint_glue.h"

#include <cmath>
#include <map>

using namespace plat;

GUI_CLASS_RECORD(uiRoot, GUI);

namespace {

std::map<HWND, uiRoot*>& WindowMap() {
  static std::map<HWND, uiRoot*> m;
  return m;
}

bool IsButtonDown(uint32_t m) {
  return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || m == WM_LBUTTONDBLCLK ||
         m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK;
}

// The button of a button message: 0 left, 1 right, 2 middle.
int ButtonOf(uint32_t m) {
  if (m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_LBUTTONDBLCLK) return 0;
  if (m == WM_RBUTTONDOWN || m == WM_RBUTTONUP || m == WM_RBUTTONDBLCLK) return 1;
  return 2;
}

// Hands an event of one button to that button's handler.
void SendButton(GUI* c, int button, int x, int y, int kind) {
  if (button == 0) c->OnLButton(x, y, kind);
  else if (button == 1) c->OnRButton(x, y, kind);
  else c->OnMButton(x, y, kind);
}

}  // namespace

// ---- the window map ------------------------------------------------------------------
bool RegisterRootWindow(HWND w, uiRoot* root) {
  auto& m = WindowMap();
  auto it = m.find(w);
  if (it != m.end() && it->second) return false;
  m[w] = root;
  return true;
}

uiRoot* FindRoot(HWND w) {
  auto& m = WindowMap();
  auto it = m.find(w);
  return it == m.end() ? nullptr : it->second;
}

void UnregisterRootWindow(HWND w) { WindowMap().erase(w); }

size_t RootCount() { return WindowMap().size(); }

bool DestroyAllRoots() {
  auto& m = WindowMap();
  while (!m.empty()) {
    // The key is copied out first: Destroy erases the entry, and with it the node.
    const HWND w = m.begin()->first;
    uiRoot* r = m.begin()->second;
    if (r) r->Destroy();
    m.erase(w);  // Destroy removed it already unless the entry was null
  }
  return true;
}

LRESULT RootWndProc(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  uiRoot* root = FindRoot(w);
  if (!root) return DefWindowProc(w, msg, wp, lp);
  GUI* handler = root->RoleHolder(kRoleWindowHandler);
  if (msg == WM_DESTROY) {
    root->WindowProc(WM_DESTROY, wp, lp);  // the loop stops; the root does not post WM_QUIT
    if (handler) handler->OnWindowDestroy();
    return 0;
  }
  if (handler) return handler->WindowProc(msg, wp, lp);
  return root->WindowProc(msg, wp, lp);
}

// ---- construction ---------------------------------------------------------------------
// The counter's rate is known before the loop runs: a tree ticked without
// it (a test's) still asks its quiet claims again on time.
uiRoot::uiRoot(BaseApp* owner) : owner_(owner), ticksPerMs_(double(QueryPerformanceFrequency() / 1000)) {}

uiRoot::~uiRoot() = default;

HWND uiRoot::Create(const char* title, int width, int height, uint32_t styleBits, HWND parent) {
  if (window_ && IsWindow(window_)) return nullptr;
  const char* t = title && *title ? title : "Unnamed Window.";
  WindowPlacement place;
  if (!parent) {
    place.x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    place.y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  }
  if (owner_) owner_->OnWindowPlacement(t, &place);
  if (!place.cursor) place.cursor = LoadArrowCursor();
  RegisterClass(kRootClassName, RootWndProc, (styleBits & kRootDoubleClicks) ? UINT(CS_DBLCLKS) : 0u);
  DWORD style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  if (styleBits & kRootPopup) style |= WS_POPUP;
  if (styleBits & kRootChild) style |= WS_CHILD;
  if (styleBits & kRootBorder) style |= WS_BORDER;
  if (styleBits & kRootMinimized) style |= WS_MINIMIZE;
  if (styleBits & kRootCaption) style |= WS_CAPTION;
  if (styleBits & kRootSystemMenu) style |= WS_SYSMENU;
  if (styleBits & kRootMinimizeBox) style |= WS_MINIMIZEBOX;
  if (styleBits & kRootMaximizeBox) style |= WS_MAXIMIZEBOX;
  RECT r{place.x, place.y, place.x + width, place.y + height};
  AdjustWindowRectEx(&r, style, false, 0);
  HWND w = CreateWindowEx(0, kRootClassName, t, style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                          this);
  if (!w) {
    EngineLog(0, "Can't create window %s!", t);
    return nullptr;
  }
  SetCursor(place.cursor);
  painter_ = CreatePainterFor(w, width, height);
  if (!painter_) {
    EngineLog(0, "Can't create painter of window %s!", t);
    // A window without a painter would never draw: do not leave it behind.
    DestroyWindow(w);
    return nullptr;
  }
  window_ = w;
  Props().root = this;
  Props().width = width;
  Props().height = height;
  SetName(t);
  roles_[kRoleFocus] = this;
  defaultCursor_ = GetCursor();
  Props().flags |= kFlagCreated | kFlagInitialised;
  RegisterRootWindow(w, this);
  return w;
}

bool uiRoot::Run(int threadMode, uint32_t clearColour, uint32_t fps, uint32_t idleMs) {
  if (!window_ || !IsWindow(window_) || running_) return false;
  // The children are laid out for the window's size; the loop's first pass draws them.
  SetSize(0, 0);
  running_ = true;
  clearColour_ = clearColour;
  fps_ = fps == 0 ? 30 : fps > 1000 ? 1000 : fps;
  idleMs_ = idleMs;
  if (threadMode == 1) {
    // The loop must run on the UI thread here (the windowing library requires it).
    EngineLog(0, "Thread mode 1 is not available; running on this thread.");
  }
  interval_ = 1000.0 / double(fps_);
  ticksPerMs_ = double(QueryPerformanceFrequency() / 1000);
  // The first frame is due at once, not one interval after the start.
  last_ = QueryPerformanceCounter() - IntervalTicks();
  if (!painter_) {
    running_ = false;
    return true;
  }
  while (LoopPass()) {
  }
  return true;
}

bool uiRoot::LoopPass() {
  if (!running_) return false;
  if (!plat::GetParent(window_)) {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        running_ = false;
        break;
      }
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  int64_t now = QueryPerformanceCounter();
  double elapsed = double(now - last_) / ticksPerMs_;
  if (elapsed < interval_) {
    if (!running_) return false;   // a quit with no frame due waits for nothing
    if (const int64_t until = IdleUntil(); until > now) {
      // Every frame until something happens would tick nothing and draw
      // nothing: wait for the first input or window event, socket event,
      // posted message or timer, or the time a control said it is quiet
      // until, instead of the frame's due time (at most kIdleWaitMs, when a
      // frame looks at the cursor again). The frame that follows comes on
      // time, as one nominal step: the idle frames left out would have taken
      // the time between in steps of one interval.
      uint32_t waitMs = kIdleWaitMs;
      if (until - now < int64_t(kIdleWaitMs * ticksPerMs_))
        waitMs = uint32_t(std::ceil(double(until - now) / ticksPerMs_));
      WaitMessage(waitMs);
      idleWaited_ = true;
      const int64_t woke = QueryPerformanceCounter();
      if (woke - last_ >= IntervalTicks()) last_ = woke - IntervalTicks();
      return running_;
    }
    // Early for the frame: one blocking wait for the first of an input or
    // window event, a socket event, a posted message or the frame's due time.
    WaitMessage(uint32_t(std::ceil(interval_ - elapsed)));
    return running_;
  }
  double dt = elapsed * 0.001;
  // The next frame is due one interval after this one was due, so that the
  // waits, which end on whole milliseconds and a little after them, make no
  // frame later than the next; a frame that came more than an interval late
  // starts the count again from now.
  last_ = elapsed < 2 * interval_ ? last_ + IntervalTicks() : now;
  if (dt > 0.2) dt = interval_ * 0.001;
  idleWaited_ = false;
  FrameStep(float(dt));
  return running_;
}

// Until when the next frames would all change nothing: neither a draw nor a
// tick of the tree would (kTickNow: the next frame comes on time). The
// quiet-frame check ticks every control to verify these claims: it runs
// every frame. (On the injected clock the idle wait moves the clock on to
// its end at once, as a real wait would take that time.) After an idle wait
// one frame runs before the next, so that whatever woke the loop is ticked
// and drawn and the cursor is looked at.
int64_t uiRoot::IdleUntil() const {
  if (idleWaited_ || CheckingQuietFrames() || !DrawWouldChangeNothing()) return kTickNow;
  return TickQuietUntil();
}

// A draw of a tree in which nothing changed since a draw that noted no
// change itself would queue the same pictures and find nothing dirty. (The
// areas that the controls' pictures left or cover, marked as the draw
// reaches them, are presented by that draw: they are not changes left for
// the next one. A clear colour redraws every frame.)
bool uiRoot::DrawWouldChangeNothing() const {
  return quietDrawAt_ == SceneChangeCount() && clearColour_ == 0;
}

void uiRoot::FrameStep(float dt) {
  CheckHover();
  Tick(dt);
  // A window destroyed during this pass has nothing left to present to.
  if (inResize_ || !window_ || !IsWindow(window_)) return;
  // A draw that would change nothing presents nothing and is skipped.
  const uint64_t at = SceneChangeCount();
  const bool unchanged = DrawWouldChangeNothing();
  if (unchanged && !CheckingQuietFrames()) return;
  const bool drew = DrawFrame();
  const bool settled = SceneChangeCount() == at;
  if (unchanged && (!settled || drew)) QuietFrameFault("a draw taken for unchanged drew", nullptr);
  quietDrawAt_ = settled ? at : 0;
}

bool uiRoot::DrawFrame() {
  std::lock_guard<std::recursive_mutex> g(drawLock_);
  if (!painter_) return false;
  PainterBeginScene(painter_);
  if (clearColour_) PainterSetClearColour(painter_, clearColour_);
  Render();
  const bool dirty = PainterHasDirty(painter_);
  PainterEndScene(painter_, true);
  drawn_ = true;
  return dirty;
}

bool uiRoot::Destroy() {
  if (running_ && window_) DestroyWindow(window_);
  running_ = false;
  if (window_) {
    UnregisterRootWindow(window_);
    // After a loop ended by WM_QUIT the window still exists: it goes with its root.
    if (IsWindow(window_)) DestroyWindow(window_);
  }
  window_ = nullptr;
  DestroyPainterFor(painter_);
  painter_ = nullptr;
  delete this;
  return true;
}

void uiRoot::SetWindowPos(int x, int y, int width, int height, bool redraw, bool clientArea) {
  RECT r{x, y, x + width, y + height};
  if (clientArea) AdjustWindowRectEx(&r, GetWindowStyle(window_), false, 0);
  plat::SetWindowPos(window_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     redraw ? 0u : UINT(SWP_NOREDRAW));
}

// ---- GUI overrides -----------------------------------------------------------------------------
void uiRoot::OnSize(int width, int height) {
  GUI::OnSize(width, height);
  if (!painter_) return;
  std::lock_guard<std::recursive_mutex> g(drawLock_);
  inResize_ = true;
  // Once a frame has been shown a resize is drawn at once; before that nothing
  // is on the screen, and the loop's first frame draws the new size.
  if (PainterResize(painter_, width, height) && drawn_) {
    PainterBeginScene(painter_);
    Render();
    PainterEndScene(painter_, true);
  }
  inResize_ = false;
}

LRESULT uiRoot::WindowProc(uint32_t msg, WPARAM wp, LPARAM lp) {
  // Whatever reaches the window (input, timers, posted messages) may change
  // what the tree shows; what changes its ticking is counted where it happens.
  NoteDrawChange();
  switch (msg) {
    case WM_DESTROY: running_ = false; return 0;
    case WM_SIZE: return OnWmSize(uint32_t(wp), LOWORD(uintptr_t(lp)), HIWORD(uintptr_t(lp)));
    case WM_ACTIVATE: return 0;
    case WM_SETFOCUS:
      if (painter_) PainterMarkAllDirty(painter_);
      return 0;
    case WM_KILLFOCUS: return OnKillFocus(false);
    case WM_PAINT:
      // Until the root has drawn a frame its back buffer holds nothing to show.
      if (painter_ && drawn_) PainterPresentWindow(painter_);
      return 0;
    case WM_CLOSE:
      if (!owner_ || owner_->OnClose(this)) DestroyWindow(window_);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR: return 0;
    case WM_WINDOWPOSCHANGED: return OnWindowPosChanged(msg, wp, lp);
    case WM_NCLBUTTONDOWN:
      CancelPress(0);
      CancelPress(1);
      CancelPress(2);
      UpdateWindow(window_);
      return DefWindowProc(window_, msg, wp, lp);
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYUP: return RouteKey(msg, wp, lp);
    case WM_SYSKEYDOWN:
      if (wp == VK_F4 || wp == VK_RETURN) return 0;
      return RouteKey(msg, wp, lp);
    case WM_PARENTNOTIFY: return OnParentNotify(LOWORD(wp), lp);
    case WM_IME_CHAR: return RouteIme(msg, wp, lp);
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_SETCONTEXT:
    case WM_IME_NOTIFY:
    case WM_IME_CONTROL:
    case WM_IME_COMPOSITIONFULL:
    case WM_IME_SELECT:
    case WM_IME_REQUEST:
    case WM_IME_KEYDOWN:
    case WM_IME_KEYUP:
      RouteIme(msg, wp, lp);
      return DefWindowProc(window_, msg, wp, lp);
    default:
      if (msg >= WM_MOUSEMOVE && msg <= WM_MOUSEWHEEL) return OnMouse(msg, wp, lp);
      return DefWindowProc(window_, msg, wp, lp);
  }
}

LRESULT uiRoot::OnWmSize(uint32_t type, int width, int height) {
  if (type == SIZE_RESTORED || type == SIZE_MAXIMIZED) {
    if (painter_ && IsWindowVisible(window_)) PainterSetPresentation(painter_, true);
    SetSize(width, height);
  } else if (type == SIZE_MINIMIZED) {
    if (painter_) PainterSetPresentation(painter_, false);
  }
  return 0;
}

LRESULT uiRoot::OnWindowPosChanged(uint32_t msg, WPARAM wp, LPARAM lp) {
  const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(lp);
  if (pos && (pos->flags & SWP_SHOWWINDOW)) {
    if (painter_) PainterSetPresentation(painter_, true);
    return 0;
  }
  if (pos && (pos->flags & SWP_HIDEWINDOW)) {
    if (painter_) PainterSetPresentation(painter_, false);
    return 0;
  }
  return DefWindowProc(window_, msg, wp, lp);
}

// ---- roles ------------------------------------------------------------------------------------------
GUI* uiRoot::SetFocusControl(GUI* c) {
  GUI* old = roles_[kRoleFocus];
  GUI* now = c ? c : this;
  if (now == old) return old;
  roles_[kRoleFocus] = now;
  NoteSceneChange();
  if (old) old->OnRoleChanged(kRoleFocus, false);
  if (c) c->OnRoleChanged(kRoleFocus, true);
  return old;
}

GUI* uiRoot::SetWindowHandler(GUI* c) {
  GUI* old = roles_[kRoleWindowHandler];
  roles_[kRoleWindowHandler] = c;
  return old;
}

GUI* uiRoot::SetRoleHolder(int kind, GUI* c) {
  if (!IsRootRole(kind)) return nullptr;
  if (kind == kRoleFocus) return SetFocusControl(c);
  if (kind == kRoleWindowHandler) return SetWindowHandler(c);
  GUI* old = roles_[kind];
  roles_[kind] = c;
  if (old != c) {
    NoteSceneChange();
    if (old) old->OnRoleChanged(kind, false);
    if (c) c->OnRoleChanged(kind, true);
  }
  if (kind == kRoleModal || kind == kRoleModalPopup || kind == kRolePopup || kind == kRoleKeyTarget)
    SetFocusControl(c);
  return old;
}

// ---- input routing ---------------------------------------------------------------------------------------
bool uiRoot::IsLiveInTree(GUI* c) const { return c && (c == this || c->IsDescendantOf(this)); }

LRESULT uiRoot::OnMouse(uint32_t msg, WPARAM wp, LPARAM lp) {
  mouse_.msg = msg;
  mouse_.wParam = wp;
  mouse_.lParam = lp;
  mouse_.tick = GetTickCount();
  mouse_.point = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  if (IsButtonDown(msg)) {
    // The outside flag is refreshed once a frame; a press that follows the
    // cursor's return within the same frame must not be lost, so look again.
    if (mouseOutside_) CheckHover();
    if (mouseOutside_) return 0;
    SetForegroundWindow(window_);
    SetCapture(window_);
  } else if (msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP) {
    int b = ButtonOf(msg);
    bool othersHeld = false;
    for (int i = 0; i < 3; ++i)
      if (i != b && pressed_[i]) othersHeld = true;
    if (!othersHeld) ReleaseCapture();
    if (mouseOutside_) {
      CancelPress(b);
      return 0;
    }
  } else if (msg == WM_MOUSEWHEEL) {
    POINT p = mouse_.point;
    ScreenToClient(window_, &p);
    mouse_.point = p;
  }
  LastMousePoint() = mouse_.point;
  POINT pt = mouse_.point;
  if (GUI* popup = roles_[kRolePopup]; popup && popup->IsVisible()) {
    // The control the hit test finds inside the holder gets the message.
    if (GUI* hit = popup->HitTest(&pt)) {
      hit->OnMouseMessage();
      return 0;
    }
    if (IsButtonDown(msg)) popup->Show(false);
  }
  if (GUI* mp = roles_[kRoleModalPopup]; mp && mp->IsVisible()) {
    if (GUI* hit = mp->HitTest(&pt)) {
      hit->OnMouseMessage();
      return 0;
    }
    if (IsButtonDown(msg)) mp->Show(false);
    OnMouseMessage();
    return 0;
  }
  if (GUI* modal = roles_[kRoleModal]; modal && modal->IsVisible()) {
    if (GUI* hit = modal->HitTest(&pt)) hit->OnMouseMessage();
    else OnMouseMessage();
    return 0;
  }
  if (GUI* obs = roles_[kRoleMouseObserver]) obs->OnMouseMessage();
  GUI* hit = HitTest(&pt);
  (hit ? hit : this)->OnMouseMessage();
  return 0;
}

LRESULT GUI::OnMouseMessage() {
  uiRoot* root = Root();
  if (!root) return 0;
  const uiRoot::MouseRecord& m = root->Mouse();
  POINT pt = m.point;
  const GuiProps& p = Props();
  if (pt.x < p.absPos.x || pt.x > p.absPos.x + p.width || pt.y < p.absPos.y || pt.y > p.absPos.y + p.height) return 0;
  int lx = pt.x - p.absPos.x, ly = pt.y - p.absPos.y;
  switch (m.msg) {
    case WM_MOUSEMOVE:
      if (root->HoverControl() == this) {
        OnMouseMove(lx, ly);
      } else {
        root->SetHover(nullptr);
        OnMouseEnter();
        // The enter handler may have removed this control: keep no pointer into a detached subtree.
        if (Root() == root) {
          root->SetHover(this);
          // A control without a cursor of its own shows the root's default.
          plat::SetCursor(GetHoverCursor() ? GetHoverCursor() : root->DefaultCursor());
        }
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      const int b = ButtonOf(m.msg);
      root->SetPressed(b, nullptr);
      SendButton(this, b, lx, ly, kMouseDown);
      if (Root() == root) {
        root->SetPressed(b, this);
        if (b == 0 && IsDraggable()) {
          Props().grabOffset = POINT{lx, ly};
          Props().dragFlags &= ~kDragDragging;
        }
      }
      break;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      const int b = ButtonOf(m.msg);
      GUI* pressed = root->pressed_[b];
      // Clear without cancelling: this release ends the press normally.
      root->pressed_[b] = nullptr;
      SendButton(this, b, lx, ly, kMouseUp);
      const bool selfAlive = Root() == root;
      if (pressed) {
        bool dragged = b == 0 && pressed->IsBeingDragged();
        if (dragged) pressed->OnDragEnd();
        if (pressed == this) {
          if (!dragged && selfAlive) SendButton(this, b, lx, ly, kMouseClick);
        } else if (root->IsLiveInTree(pressed)) {
          SendButton(pressed, b, 0, 0, kMouseReleasedElsewhere);
        }
      }
      break;
    }
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: SendButton(this, ButtonOf(m.msg), lx, ly, kMouseDoubleClick); break;
    case WM_MOUSEWHEEL: {
      // A fast wheel sends several notches at once (+240): any positive delta is up.
      int16_t delta = int16_t(plat::HIWORD(m.wParam));
      OnMouseWheel(lx, ly, delta > 0);
      break;
    }
    default: break;
  }
  return 0;
}

void uiRoot::CheckHover() {
  POINT cur;
  GetCursorPos(&cur);
  RECT r;
  GetWindowRect(window_, &r);
  bool inside = cur.x >= r.left && cur.x < r.right && cur.y >= r.top && cur.y < r.bottom &&
                WindowFromPoint(cur) == window_;
  if (inside) {
    mouseOutside_ = false;
    return;
  }
  mouseOutside_ = true;
  SetHover(nullptr);
}

GUI* uiRoot::SetHover(GUI* c) {
  GUI* old = hover_;
  hover_ = c;
  if (old != c) {
    NoteSceneChange();
    if (old && IsLiveInTree(old)) old->OnMouseLeave();
    if (!c) plat::SetCursor(defaultCursor_);
  }
  return old;
}

void uiRoot::CancelPress(int button) {
  GUI* c = pressed_[button];
  if (!c) return;
  pressed_[button] = nullptr;
  if (button == 0 && c->IsBeingDragged()) c->OnDragEnd();
  SendButton(c, button, 0, 0, kMouseReleasedElsewhere);
  SetFocusControl(nullptr);
}

GUI* uiRoot::SetPressed(int button, GUI* c) {
  GUI* old = pressed_[button];
  if (old != c && old) CancelPress(button);
  pressed_[button] = c;
  NoteSceneChange();
  if (c) SetHover(c);
  SetFocusControl(c);
  return old;
}

GUI* uiRoot::SetPressedLeft(GUI* c) { return SetPressed(0, c); }
GUI* uiRoot::SetPressedRight(GUI* c) { return SetPressed(1, c); }
GUI* uiRoot::SetPressedMiddle(GUI* c) { return SetPressed(2, c); }

LRESULT uiRoot::OnKillFocus(bool keep) {
  if (!keep) {
    if (GUI* popup = roles_[kRolePopup]) popup->Show(false);
    CancelPress(0);
    CancelPress(1);
    CancelPress(2);
  }
  if (painter_) PainterMarkAllDirty(painter_);
  return 0;
}

LRESULT uiRoot::OnParentNotify(uint16_t event, LPARAM) {
  if (event == WM_LBUTTONDOWN || event == WM_RBUTTONDOWN || event == WM_MBUTTONDOWN)
    if (GUI* popup = roles_[kRolePopup]) popup->Show(false);
  return 0;
}

LRESULT uiRoot::RouteKey(uint32_t msg, WPARAM wp, LPARAM lp) {
  GUI* target = roles_[kRoleKeyTarget];
  GUI* modal = roles_[kRoleModal];
  if (modal && modal->IsVisible() && !(target && modal->HasChild(target, true)) && target != modal) target = modal;
  if (!target) return 0;
  switch (msg) {
    case WM_KEYDOWN: target->OnKey(uint32_t(wp), lp, true); break;
    case WM_KEYUP: target->OnKey(uint32_t(wp), lp, false); break;
    case WM_CHAR: target->OnChar(uint32_t(wp), lp); break;
    case WM_SYSKEYDOWN: target->OnSysKey(uint32_t(wp), lp, true); break;
    case WM_SYSKEYUP: target->OnSysKey(uint32_t(wp), lp, false); break;
    default: break;
  }
  return 0;
}

LRESULT uiRoot::RouteIme(uint32_t msg, WPARAM wp, LPARAM lp) {
  GUI* modal = roles_[kRoleModal];
  GUI* target = modal && modal->IsVisible() ? modal : roles_[kRoleKeyTarget];
  if (target) target->OnImeMessage(msg, wp, lp);
  return 0;
}

void uiRoot::ForgetControl(GUI* c) {
  if (!c) return;
  auto inside = [c](GUI* g) { return g && (g == c || g->IsDescendantOf(c)); };
  if (inside(roles_[kRoleFocus])) {
    GUI* old = roles_[kRoleFocus];
    roles_[kRoleFocus] = this;
    old->OnRoleChanged(kRoleFocus, false);
  }
  if (inside(roles_[kRoleWindowHandler])) roles_[kRoleWindowHandler] = nullptr;
  for (int kind : {int(kRoleModal), int(kRoleModalPopup), int(kRolePopup)}) {
    if (inside(roles_[kind])) {
      GUI* old = roles_[kind];
      roles_[kind] = nullptr;
      old->OnRoleChanged(kind, false);
      SetFocusControl(nullptr);
    }
  }
  for (int kind : {int(kRoleTargetWatcher), int(kRoleMouseObserver)}) {
    if (inside(roles_[kind])) {
      GUI* old = roles_[kind];
      roles_[kind] = nullptr;
      old->OnRoleChanged(kind, false);
    }
  }
  if (inside(roles_[kRoleKeyTarget])) {
    GUI* old = roles_[kRoleKeyTarget];
    roles_[kRoleKeyTarget] = nullptr;
    old->OnRoleChanged(kRoleKeyTarget, false);
    SetFocusControl(nullptr);
  }
  if (inside(hover_)) {
    GUI* old = hover_;
    hover_ = nullptr;
    old->OnMouseLeave();
    plat::SetCursor(defaultCursor_);
  }
  for (int b = 0; b < 3; ++b)
    if (inside(pressed_[b])) CancelPress(b);
}
