// GUI: the base class of every control. A node of the control tree (parent,
// children in drawing order, root), geometry and state flags, a name, a
// listener for notifications, and the binding to an image or animation.
// UI thread only. A control owns its children.
#pragma once

#include "engine/graphics/scene_changes.h"
#include "platform/plat.h"

#include <cstdint>
#include <limits>
#include <list>
#include <utility>
#include <vector>

class GUI;
class uiRoot;
class Painter;
class AnimInstance;
struct FrameView;

using plat::LPARAM;
using plat::LRESULT;
using plat::POINT;
using plat::RECT;
using plat::SIZE;
using plat::WPARAM;

// The class record every control class answers (explicit, not RTTI: a class
// without a record of its own answers its base's).
struct ClassInfo {
  const char* name;
  uint32_t size;
  const ClassInfo* base;
};

// Declares a class record inside a control class; define it with GUI_CLASS_RECORD.
#define GUI_DECLARE_CLASS()                \
 public:                                   \
  static const ClassInfo s_classInfo;      \
  const ClassInfo* GetClassInfo() const override { return &s_classInfo; }

#define GUI_CLASS_RECORD(Class, Base) \
  const ClassInfo Class::s_classInfo = {#Class, uint32_t(sizeof(Class)), &Base::s_classInfo}

// The kind argument of the mouse-button operations.
enum MouseEventKind : int {
  kMouseUp = 0,           // the button went up over the control
  kMouseDown = 1,
  kMouseClick = 2,        // up over the control that got the down, not dragged
  kMouseDoubleClick = 3,
  kMouseReleasedElsewhere = 4,  // the press ended elsewhere or was cancelled (x, y 0)
};

// The root's role slots.
enum RootRole : int {
  kRoleFocus = 0, kRoleWindowHandler = 1, kRoleModal = 2, kRoleModalPopup = 3,
  kRolePopup = 4, kRoleTargetWatcher = 5, kRoleMouseObserver = 6, kRoleKeyTarget = 7,
  kRoleCount = 8,
};
constexpr bool IsRootRole(int kind) { return kind >= 0 && kind < kRoleCount; }

// What a control's picture is bound to (GUI::BoundType).
enum BoundKind : uint32_t { kBoundNothing = 0, kBoundTexture = 1, kBoundAnimation = 2 };

// Notification codes sent through OnNotify.
enum : uint32_t {
  kNotifyMouseEnter = 257, kNotifyMouseLeave = 258,
  kNotifyLButton = 259, kNotifyRButton = 260, kNotifyMButton = 261,
  kNotifyAnimationEnd = 273, kNotifyMoveQueueEmpty = 274,
};

// State flags.
enum : uint8_t {
  kFlagCreated = 0x01, kFlagInitialised = 0x02, kFlagVisible = 0x04, kFlagActive = 0x08,
  kFlagEnabled = 0x10, kFlagDirty = 0x40, kFlagStretch = 0x80,
};
enum : uint8_t { kDragDraggable = 0x02, kDragDragging = 0x04 };

// Until when ticking a control would change nothing, as a time of the
// performance counter (plat::QueryPerformanceCounter): quiet while the
// counter is below it.
inline constexpr int64_t kTickNow = std::numeric_limits<int64_t>::min();      // its tick has work now
inline constexpr int64_t kQuietForever = std::numeric_limits<int64_t>::max();  // until a change is counted

// The children of a control, and the controls it will delete once no walk holds them.
using GuiChildren = std::vector<GUI*>;

// The fields every frame's update and draw read come first, so that a walk
// over an idle tree touches few cache lines of each control; the names last.
struct GuiProps {
  uint8_t flags = kFlagVisible | kFlagActive | kFlagEnabled;
  uint8_t dragFlags = 0;
  int32_t walkDepth = 0;            // nested walks running over the children
  int32_t childListChanges = 0;
  // The Update the ticks run is one its class's QuietUntil answers for: set
  // by GUI's, and by the Update a class keeps private (AnswerForOwnUpdate).
  bool updateAnswered = false;
  bool baseSteps = true;            // the bound picture and the queued moves advance in its tick
  // Which children were found quiet (ticking them changed nothing) by the
  // last walk over them, at tick-change count quietAt (scene_changes.h; 0 =
  // none known), and the earliest of the counter times they are quiet until.
  uint64_t quietAt = 0;
  uint64_t allQuietAt = 0;          // every child quiet at this count; 0 = not known
  int64_t quietUntil = kTickNow;
  std::vector<uint8_t> quietChildren;
  uiRoot* root = nullptr;
  AnimInstance* anim = nullptr;
  GUI* parent = nullptr;
  GuiChildren children;             // drawing order: the last is drawn last and hit first
  GuiChildren pendingDeletes;
  std::list<std::pair<int32_t, int32_t>> moveQueue;
  POINT pos, absPos;
  int32_t width = 0, height = 0;
  RECT paintRect;
  uint32_t boundType = kBoundNothing;  // BoundKind
  POINT grabOffset;
  GUI* listener = nullptr;
  plat::HCURSOR hoverCursor = 0;
  uintptr_t creationParam = 0;
  char name[260] = "";
  char boundName[260] = "";
};

class GUI {
 public:
  static const ClassInfo s_classInfo;

  GUI();
  virtual ~GUI();
  GUI(const GUI&) = delete;
  GUI& operator=(const GUI&) = delete;

  // ---- virtual operations ---------------------------------------------------------
  virtual const ClassInfo* GetClassInfo() const { return &s_classInfo; }
  virtual GUI* HitTestSelf(int x, int y) { return this; }
  virtual bool OnCreateEx(int width, int height, void* param);
  virtual bool OnCreate(int width, int height) { return true; }
  virtual bool OnAddChild(GUI* child, int x, int y);

 private:
  // The work of the control's class in a frame's tick, before the steps
  // every control takes (its picture's frame, its queued moves); false keeps
  // the children from being ticked. GUI's own has none. It is private so
  // that a class's Update is wholly its own: a class with one says when it
  // is quiet with QuietUntil, and is ticked every frame until it does.
  virtual bool Update(float dt);
  // Until when the class's own Update would change nothing (kTickNow: it has
  // work; kQuietForever: none until a counted change). The steps of every
  // control are answered for apart (BaseTickQuiet). GUI's answer: quiet
  // when the class has no Update of its own, never when it has one.
  // A class's answer holds only for its own Update: a subclass with an
  // Update of its own is ticked every frame until it answers too. So a class
  // that answers keeps its Update private, calls AnswerForOwnUpdate from it
  // and gives its answer through AnsweredQuiet.
  virtual int64_t QuietUntil() const;

 public:
  virtual bool Paint(int absX, int absY, int width, int height);
  virtual bool OnMoving(int* x, int* y) { return true; }
  virtual bool OnSizing(int* width, int* height) { return true; }
  virtual void OnMove(int x, int y) {}
  virtual void OnSize(int width, int height);
  virtual void OnMoveQueueEmpty() { Notify(kNotifyMoveQueueEmpty, 0, 0); }
  virtual void OnAnimationEnd() { Notify(kNotifyAnimationEnd, 0, 0); }
  virtual void OnMouseEnter() { Notify(kNotifyMouseEnter, 0, 0); }
  virtual void OnMouseLeave() { Notify(kNotifyMouseLeave, 0, 0); }
  virtual void OnMouseMove(int x, int y) {}
  virtual void OnLButton(int x, int y, int kind);
  virtual void OnRButton(int x, int y, int kind);
  virtual void OnMButton(int x, int y, int kind);
  virtual void OnMouseWheel(int x, int y, bool up);
  virtual void OnDrag(POINT* newAbsPos);
  virtual void OnDragged();
  virtual void OnDragEnd();
  virtual void OnShow(bool visible) {}
  virtual void OnDetach(bool deleting) {}
  virtual void OnRoleChanged(int kind, bool gained) {}
  virtual void OnSysKey(uint32_t vk, LPARAM lp, bool down) {}
  virtual void OnKey(uint32_t vk, LPARAM lp, bool down) {}
  virtual void OnChar(uint32_t ch, LPARAM lp) {}
  virtual void OnParentSize(int width, int height) {}
  virtual void OnChildDrag(GUI* child, POINT* pos) {}
  virtual void OnChildDragged(GUI* child) {}
  virtual void OnChildDragEnd(GUI* child) {}
  virtual void OnTargetChanged(GUI* target) {}
  virtual LRESULT OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM lp) { return 0; }
  virtual LRESULT OnImeMessage(uint32_t msg, WPARAM wp, LPARAM lp) { return 0; }
  virtual LRESULT WindowProc(uint32_t msg, WPARAM wp, LPARAM lp);
  virtual LRESULT OnWindowDestroy() { return 0; }

  // ---- creation ------------------------------------------------------------------------
  bool Create(const char* name, int width, int height, GUI* listener = nullptr, uintptr_t creationParam = 0);
  bool CreateFromAnimation(const char* name, const char* resource, int firstFrame, int frameCount, int width,
                           int height, GUI* listener = nullptr, uintptr_t creationParam = 0);
  bool CreateAnimated(const char* name, const char* resource, int width, int height, GUI* listener = nullptr,
                      uintptr_t creationParam = 0);
  bool CreateFromTexture(const char* name, const char* resource, int x, int y, int width, int height,
                         GUI* listener = nullptr, uintptr_t creationParam = 0);

  // ---- the tree --------------------------------------------------------------------------
  bool AddChild(GUI* child, int x, int y);
  GUI* RemoveChild(GUI* child, bool del);           // the child, or null when not a direct child
  void RemoveAllChildren(bool del);
  GUI* Detach(bool del);
  bool BringToTop();
  bool SendToBottom();
  uint32_t ChildCount() const { return uint32_t(p_.children.size()); }
  GUI* ChildAt(uint32_t index) const;
  int IndexOfChild(const GUI* child) const;
  GUI* NextChild(const GUI* previous) const;
  bool HasChild(const GUI* child, bool recursive) const;
  GUI* GetParent() const { return p_.parent; }
  bool IsDescendantOf(const GUI* ancestor) const;
  GUI* HitTest(const POINT* windowPoint);
  uiRoot* Root() const { return p_.root; }

  // ---- state and names --------------------------------------------------------------------
  bool Show(bool visible);
  bool IsVisible() const { return p_.flags & kFlagVisible; }
  bool SetActive(bool active);
  bool IsActive() const { return p_.flags & kFlagActive; }
  bool SetEnabled(bool enabled);
  bool IsEnabled() const { return p_.flags & kFlagEnabled; }
  bool SetDraggable(bool draggable);
  bool IsDraggable() const { return p_.dragFlags & kDragDraggable; }
  bool IsBeingDragged() const { return (p_.dragFlags & kDragDraggable) && (p_.dragFlags & kDragDragging); }
  bool IsCreated() const { return p_.flags & kFlagCreated; }
  bool IsInitialised() const { return p_.flags & kFlagInitialised; }
  const char* SetName(const char* name);
  const char* GetName() const { return p_.name; }
  GUI* SetListener(GUI* listener);
  GUI* GetListener() const { return p_.listener ? p_.listener : p_.parent; }
  LRESULT Notify(uint32_t code, WPARAM wp, LPARAM lp);
  bool IsKindOf(const ClassInfo* record) const;
  plat::HCURSOR SetHoverCursor(plat::HCURSOR cursor);
  plat::HCURSOR GetHoverCursor() const { return p_.hoverCursor; }
  GUI* GetHoverControl() const;
  GUI* GetPressedControl() const;

  // ---- geometry ------------------------------------------------------------------------------
  void GetPos(POINT* out) const { *out = p_.pos; }
  int X() const { return p_.pos.x; }
  int Y() const { return p_.pos.y; }
  void GetAbsPos(POINT* out) const { *out = p_.absPos; }
  int AbsX() const { return p_.absPos.x; }
  int AbsY() const { return p_.absPos.y; }
  int Width() const { return p_.width; }
  int Height() const { return p_.height; }
  void GetSize(SIZE* out) const { *out = SIZE{p_.width, p_.height}; }
  void GetAbsRect(RECT* out) const;
  bool SetSize(int width, int height);

  // ---- motion ----------------------------------------------------------------------------------
  bool MoveTo(int x, int y);
  bool MoveToPoint(const POINT* p) { return MoveTo(p->x, p->y); }
  bool MoveToAbs(int absX, int absY);
  void CenterIn(GUI* reference, int dx, int dy);
  void CenterVertically(GUI* reference, int dy);
  bool SlideTo(int x, int y, int frames, bool append);
  bool SlideToAccelerated(int x, int y, int frames, bool append);
  void QueueMoveStep(int dx, int dy) {
    p_.moveQueue.emplace_back(dx, dy);
    NoteSceneChange();
  }
  void ClearMoveQueue() { p_.moveQueue.clear(); }
  int GetMoveTarget(POINT* out) const;

  // ---- per frame -----------------------------------------------------------------------------------
  // Update, the picture's and the queued moves' steps, the children (when
  // Update said so), then the drag.
  void Tick(float dt);
  void TickChildren(float dt);
  void Render();
  void RenderChildren();

  // ---- painting support ----------------------------------------------------------------------------
  void Invalidate(RECT* out, const RECT* add, bool recurse);
  void InvalidateNow(RECT* out, const RECT* add, bool recurse);
  bool SetPaintRect(const RECT* rect, RECT* visibleOut, bool force);
  void SetClip(RECT* out, int x, int y, int width, int height);
  bool IsDirty() const { return p_.flags & kFlagDirty; }
  const RECT& PaintRect() const { return p_.paintRect; }
  bool SetStretch(bool stretch);

  // ---- binding (filled by the resource layer when it is present) ----------------------------------
  bool SetAnimation(const char* resource, int firstFrame, int count, bool resize);
  bool SetTexture(const char* resource, int x, int y, int width, int height, int offsetX, int offsetY, int alpha,
                  bool resize);
  bool Play(int loops, int step, bool mute);
  bool SetFrame(int index, bool mute, bool force);
  bool SetAlpha(int value, int mode, int frame);
  int FrameCount() const;
  const FrameView* GetFrameView(uint32_t index) const;
  int BoundWidth() const;
  int BoundHeight() const;
  uint32_t BoundType() const { return p_.boundType; }
  const char* BoundName() const { return p_.boundName; }
  AnimInstance* Anim() const { return p_.anim; }
  int PlaySound(const char* resource, int volume, int pan, float speed, bool loop);

  // ---- through the root ------------------------------------------------------------------------------
  plat::HWND Hwnd() const;
  Painter* Device() const;
  bool CloseWindow();
  bool MinimizeWindow();
  bool SetWindowPos(int x, int y, int width, int height, bool clientArea);
  bool DragWindow();
  bool IsMuted() const;
  void EnableSound(bool on);
  GUI* SetRole(int kind);
  GUI* GetRole(int kind) const;
  GUI* ClearRole(int kind);

  // ---- mouse delivery (the root's routing chooses the control) ----------------------------------------
  LRESULT OnMouseMessage();

  // Raw access for the root and derived controls.
  GuiProps& Props() { return p_; }
  const GuiProps& Props() const { return p_; }

 protected:
  // Said by the Update of a class that answers QuietUntil, in a class where
  // no subclass can run it inside an Update of its own (it is private): the
  // Update the ticks run is the one the answer is for.
  void AnswerForOwnUpdate() { p_.updateAnswered = true; }
  // A class's QuietUntil answer `until` when the ticks run the Update it is
  // for; kTickNow while they run a subclass's that has not answered.
  int64_t AnsweredQuiet(int64_t until) const { return p_.updateAnswered ? until : kTickNow; }
  // For a class whose Update stands in for GUI's whole update: no bound
  // picture or queued move advances on it.
  void LeaveOutBaseSteps() { p_.baseSteps = false; }
  // Recomputes absPos for this control and its subtree.
  void UpdateAbsPos();
  // Refreshes this control's paint rectangle (and its dirty children).
  void RefreshPaintRect();
  // The rectangle the bound picture's current frame covers; false without one.
  bool BoundDestination(RECT* out) const;

 private:
  friend class uiRoot;
  void SetRootRecursive(uiRoot* root);
  void ReleaseChild(GUI* child, bool del);
  void DeletePending();
  // Visits the children the walk starts with, in drawing order, after the
  // deletions no walk holds back.
  // visit(child, index in the walk); wanted(index) says whether the walk will
  // look at that child (the others are not loaded ahead).
  template <class Visit, class Wanted> void WalkChildren(Visit visit, Wanted wanted);
  // One step of the bound picture and one of the queued moves, with their
  // end events (none where the class left them out).
  void StepPictureAndMoves();
  // Whether those steps and a drag would change nothing now: no picture
  // playing and no queued moves (or no steps), no press on the control.
  bool BaseTickQuiet() const;
  // Until when the last walk of the children found every one quiet, with
  // nothing changed since in what is ticked (kQuietForever without
  // children, kTickNow when not all are known quiet).
  int64_t ChildrenQuietUntil() const;
  // Until when a tick of this control and its subtree would change nothing:
  // the control is quiet and so are all its children.
  int64_t TickQuietUntil() const;

  GuiProps p_;
};

// Ends the program when CARD_CHECK_QUIET_FRAMES finds that a part of a frame
// taken for quiet changed something (the control, or null for a draw).
[[noreturn]] void QuietFrameFault(const char* what, const GUI* control);

// The client point of the last mouse message routed by any root.
POINT& LastMousePoint();
