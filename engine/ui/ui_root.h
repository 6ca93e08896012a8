// uiRoot: the top-level control of one window. Owns the window, its Painter,
// the control tree, the eight role slots, the mouse/key routing state and the
// frame loop that paces, updates and draws the tree. UI thread only.
#pragma once

#include "engine/ui/gui.h"

#include <cmath>
#include <mutex>

class BaseApp;

// The style bits of uiRoot::Create (and BaseApp::CreateFramework).
enum RootStyle : uint32_t {
  kRootPopup = 0x1, kRootChild = 0x2, kRootBorder = 0x4, kRootMinimized = 0x8, kRootCaption = 0x10,
  kRootSystemMenu = 0x20, kRootMinimizeBox = 0x40, kRootMaximizeBox = 0x80,
  kRootDoubleClicks = 0x100,  // the window class gets double clicks
  // The program's window: no caption and no sizing border.
  kRootGameWindow = kRootPopup | kRootSystemMenu | kRootMinimizeBox | kRootDoubleClicks,
};

class uiRoot : public GUI {
  GUI_DECLARE_CLASS()

 public:
  explicit uiRoot(BaseApp* owner);
  ~uiRoot() override;

  // ---- window and loop ------------------------------------------------------------------
  plat::HWND Create(const char* title, int width, int height, uint32_t styleBits, plat::HWND parent);
  bool Run(int threadMode, uint32_t clearColour, uint32_t fps, uint32_t idleMs);
  bool Destroy();                              // deletes the root
  bool IsRunning() const { return running_; }
  void SetWindowPos(int x, int y, int width, int height, bool redraw, bool clientArea);
  bool IsMuted() const { return muted_; }
  void EnableSound(bool on) { muted_ = !on; }
  bool IsMouseOutside() const { return mouseOutside_; }
  plat::HWND Window() const { return window_; }
  // The cursor current when the window was made: shown where no hovered control has its own.
  plat::HCURSOR DefaultCursor() const { return defaultCursor_; }
  Painter* GetPainter() const { return painter_; }
  BaseApp* Owner() const { return owner_; }
  uint32_t Fps() const { return fps_; }

  // One pass of the frame loop body (messages, then a frame when due); false
  // once the loop should end. Exposed so tests can drive the loop step by step.
  bool LoopPass();

  // ---- roles (each returns the previous holder) --------------------------------------------
  GUI* SetFocusControl(GUI* c);
  GUI* SetWindowHandler(GUI* c);
  GUI* SetModal(GUI* c) { return SetRoleHolder(kRoleModal, c); }
  GUI* SetModalPopup(GUI* c) { return SetRoleHolder(kRoleModalPopup, c); }
  GUI* SetPopup(GUI* c) { return SetRoleHolder(kRolePopup, c); }
  GUI* SetTargetWatcher(GUI* c) { return SetRoleHolder(kRoleTargetWatcher, c); }
  GUI* SetMouseObserver(GUI* c) { return SetRoleHolder(kRoleMouseObserver, c); }
  GUI* SetKeyTarget(GUI* c) { return SetRoleHolder(kRoleKeyTarget, c); }
  GUI* SetRoleHolder(int kind, GUI* c);
  GUI* RoleHolder(int kind) const { return IsRootRole(kind) ? roles_[kind] : nullptr; }

  // ---- input routing -------------------------------------------------------------------------
  LRESULT OnMouse(uint32_t msg, WPARAM wp, LPARAM lp);
  void CheckHover();
  GUI* SetHover(GUI* c);
  GUI* SetPressedLeft(GUI* c);
  GUI* SetPressedRight(GUI* c);
  GUI* SetPressedMiddle(GUI* c);
  GUI* HoverControl() const { return hover_; }
  GUI* PressedLeft() const { return pressed_[0]; }
  GUI* PressedRight() const { return pressed_[1]; }
  GUI* PressedMiddle() const { return pressed_[2]; }
  LRESULT OnKillFocus(bool keep);
  LRESULT OnParentNotify(uint16_t event, LPARAM lp);
  LRESULT RouteKey(uint32_t msg, WPARAM wp, LPARAM lp);
  LRESULT RouteIme(uint32_t msg, WPARAM wp, LPARAM lp);
  void ForgetControl(GUI* c);

  // The mouse message being routed.
  struct MouseRecord {
    uint32_t msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    uint32_t tick = 0;
    POINT point;
  };
  const MouseRecord& Mouse() const { return mouse_; }

  // ---- GUI overrides ---------------------------------------------------------------------------
  void OnSize(int width, int height) override;
  LRESULT WindowProc(uint32_t msg, WPARAM wp, LPARAM lp) override;

  std::recursive_mutex& DrawLock() { return drawLock_; }

 private:
  friend class GUI;
  void FrameStep(float dt);
  int64_t IdleUntil() const;
  bool DrawWouldChangeNothing() const;
  int64_t IntervalTicks() const { return int64_t(std::ceil(interval_ * ticksPerMs_)); }  // one frame, rounded up
  bool DrawFrame();  // true when it found something to present
  LRESULT OnWmSize(uint32_t type, int width, int height);
  LRESULT OnWindowPosChanged(uint32_t msg, WPARAM wp, LPARAM lp);
  void CancelPress(int button);
  GUI* SetPressed(int button, GUI* c);
  bool IsLiveInTree(GUI* c) const;

  BaseApp* owner_ = nullptr;
  Painter* painter_ = nullptr;
  plat::HWND window_ = nullptr;
  GUI* roles_[kRoleCount] = {};
  GUI* hover_ = nullptr;
  GUI* pressed_[3] = {};  // left, right, middle
  bool mouseOutside_ = false;
  bool muted_ = false;
  plat::HCURSOR defaultCursor_ = 0;
  MouseRecord mouse_;
  uint32_t clearColour_ = 0;
  uint32_t fps_ = 30;
  uint32_t idleMs_ = 1;
  bool running_ = false;
  bool inResize_ = false;
  uint64_t quietDrawAt_ = 0;  // the scene-change count of the last draw that changed nothing
  bool drawn_ = false;       // a frame of the root's own has been drawn and presented
  std::recursive_mutex drawLock_;
  // Frame pacing.
  double interval_ = 0;
  double ticksPerMs_ = 1;
  int64_t last_ = 0;             // when the last frame was due
  bool idleWaited_ = false;      // an idle wait ended and no frame has run since
  // The longest wait of an idle loop: the cursor leaving the window without
  // an event (another window raised over it) is seen within this time.
  static constexpr uint32_t kIdleWaitMs = 500;
};

// ---- the window map and the root's window procedure ---------------------------------------------
plat::LRESULT RootWndProc(plat::HWND w, uint32_t msg, WPARAM wp, LPARAM lp);
bool RegisterRootWindow(plat::HWND w, uiRoot* root);
uiRoot* FindRoot(plat::HWND w);
void UnregisterRootWindow(plat::HWND w);
bool DestroyAllRoots();
size_t RootCount();

// The window class of every root.
inline constexpr const char* kRootClassName = "ORMA'S GAME ENGINE";
