/*
 * Keeps a tree of controls and takes each through creation, ticking, drawing and removal. AddChild
 * gives a control its parent, root and absolute position and runs its creation hooks once. Tick
 * then advances pictures, queued moves and drags, and Render paints a parent before its children.
 * Both reach the children through WalkChildren, so a control removed for deletion waits in
 * pendingDeletes until no walk of its former parent is running. Changes are reported through
 * NoteSceneChange or NoteDrawChange, and the tick-change count tells TickChildren when its notes
 * about quiet children have gone stale.
 */
#include "engine/ui/gui.h"

#include "engine/graphics/rect.h"
#include "engine/ui/gui_paint_glue.h"
#include "engine/ui/ui_root.h"
#include "platform/base/terminal.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

const ClassInfo GUI::s_classInfo = {"GUI", uint32_t(sizeof(GUI)), nullptr};

// Returned by reference so that the mouse routing can write the same point that Tick and
// DragWindow read.
POINT& LastMousePoint() {
  static POINT p;
  return p;
}

namespace {
void CopyName(char* dst, const char* src) {
  // The name buffers hold 260 bytes, so at most 259 are copied and one is left for the terminator.
  // A name of 300 bytes is cut to its first 259 without an error.
  size_t n = std::min<size_t>(std::strlen(src), 259);
  std::memcpy(dst, src, n);
  dst[n] = 0;
}
}  // namespace

GUI::GUI() = default;

GUI::~GUI() {
  // Children first get told they are being deleted, then go with their parent.
  GuiChildren kids;
  // The list is emptied before the loop, so a handler that calls RemoveChild on this control finds
  // nothing and cannot queue a child for a second deletion.
  kids.swap(p_.children);
  for (GUI* c : kids) {
    c->OnDetach(true);
    // With the parent cleared, a Detach called from the child's destructor returns at once and
    // does not reach back into this half-destroyed control.
    c->p_.parent = nullptr;
    delete c;
  }
  GuiChildren pending;
  pending.swap(p_.pendingDeletes);
  // These were told through OnDetach when ReleaseChild took them out, so here they are only
  // deleted.
  for (GUI* c : pending) delete c;
  ReleaseAnim(p_.anim);
  p_.anim = nullptr;
}

// ---- slots with behaviour ------------------------------------------------------------
bool GUI::OnCreateEx(int width, int height, void*) { return OnCreate(width, height); }

// AddChild asks this before it changes anything, so a refusal leaves the child in the tree it came
// from. A class that overrides it decides for itself whether an uncreated child is acceptable.
bool GUI::OnAddChild(GUI* child, int, int) { return child && child->IsCreated(); }

void GUI::OnSize(int width, int height) {
  // Goes over a copy, because an OnParentSize handler may add or remove children and that would
  // invalidate iterators into the real list.
  for (GUI* c : GuiChildren(p_.children)) c->OnParentSize(width, height);
}

// The kind travels in wp and the point in lp, x in the low 16 bits and y in the high 16: (10, 20)
// is sent as 0x0014000A.
void GUI::OnLButton(int x, int y, int kind) { Notify(kNotifyLButton, WPARAM(kind), LPARAM(plat::MAKELONG(x, y))); }
void GUI::OnRButton(int x, int y, int kind) { Notify(kNotifyRButton, WPARAM(kind), LPARAM(plat::MAKELONG(x, y))); }
void GUI::OnMButton(int x, int y, int kind) { Notify(kNotifyMButton, WPARAM(kind), LPARAM(plat::MAKELONG(x, y))); }

void GUI::OnMouseWheel(int x, int y, bool up) {
  // Adding pos turns a point relative to this control into one relative to its parent, which is
  // the listener by default. With this control at (100, 40), the point (5, 5) is passed on as
  // (105, 45), and each further level adds its own position.
  if (GUI* l = GetListener()) l->OnMouseWheel(x + p_.pos.x, y + p_.pos.y, up);
}

void GUI::OnDrag(POINT* newAbsPos) {
  // The listener gets the pointer itself, so it can change the target, for example to keep the
  // control inside an area, before Tick moves the control there.
  if (GUI* l = GetListener()) l->OnChildDrag(this, newAbsPos);
}
void GUI::OnDragged() {
  if (GUI* l = GetListener()) l->OnChildDragged(this);
}
void GUI::OnDragEnd() {
  if (GUI* l = GetListener()) l->OnChildDragEnd(this);
}

LRESULT GUI::WindowProc(uint32_t msg, WPARAM wp, LPARAM lp) {
  // A root that runs this base version would call itself without end, so it answers 0 instead.
  if (!p_.root || p_.root == this) return 0;
  return static_cast<GUI*>(p_.root)->WindowProc(msg, wp, lp);
}

// ---- creation ------------------------------------------------------------------------
bool GUI::Create(const char* name, int width, int height, GUI* listener, uintptr_t creationParam) {
  // A control is created once; a second call fails and changes nothing. A size of 0 is accepted
  // and stored as 1, while a negative size is refused.
  if (IsCreated() || !name || !*name || width < 0 || height < 0) return false;
  CopyName(p_.name, name);
  p_.width = width == 0 ? 1 : width;
  p_.height = height == 0 ? 1 : height;
  // A control must not be its own listener: handlers such as OnMouseWheel call the same method on
  // the listener and would recurse forever. Null makes GetListener fall back to the parent.
  p_.listener = listener == this ? nullptr : listener;
  p_.creationParam = creationParam;
  p_.flags |= kFlagCreated;
  return true;
}

bool GUI::CreateFromAnimation(const char* name, const char* resource, int firstFrame, int frameCount, int width,
                              int height, GUI* listener, uintptr_t creationParam) {
  if (p_.boundType != kBoundNothing) return false;
  // Binding comes first because a width or height below 1 is replaced by the picture's own, which
  // is known only once it is bound. The resize argument is false since Create sets the size.
  if (!SetAnimation(resource, firstFrame, frameCount, false)) return false;
  return Create(name, width < 1 ? BoundWidth() : width, height < 1 ? BoundHeight() : height, listener,
                creationParam);
}

bool GUI::CreateAnimated(const char* name, const char* resource, int width, int height, GUI* listener,
                         uintptr_t creationParam) {
  return CreateFromAnimation(name, resource, 0, 0, width, height, listener, creationParam);
}

bool GUI::CreateFromTexture(const char* name, const char* resource, int x, int y, int width, int height,
                            GUI* listener, uintptr_t creationParam) {
  if (p_.boundType != kBoundNothing) return false;
  if (!SetTexture(resource, x, y, width, height, 0, 0, 255, false)) return false;
  return Create(name, BoundWidth(), BoundHeight(), listener, creationParam);
}

// ---- the tree ---------------------------------------------------------------------------
void GUI::SetRootRecursive(uiRoot* root) {
  p_.root = root;
  for (GUI* c : p_.children) c->SetRootRecursive(root);
}

bool GUI::AddChild(GUI* child, int x, int y) {
  // Besides null and the control itself, this refuses an ancestor, which would close the tree into
  // a loop, and a control that is already a direct child.
  if (!child || child == this || IsDescendantOf(child) || HasChild(child, false)) return false;
  if (!OnAddChild(child, x, y)) return false;
  // A control that sits in another tree leaves it first; being in two child lists would delete it twice.
  if (child->p_.parent) child->p_.parent->RemoveChild(child, false);
  // Parent and root are set before MoveTo because UpdateAbsPos adds the parent's absolute
  // position: a child placed at (10, 5) in a parent at (100, 50) lands at (110, 55). The creation
  // hook below can then rely on the position and the root.
  child->p_.parent = this;
  child->SetRootRecursive(p_.root);
  child->MoveTo(x, y);
  // A control that was initialised in an earlier tree keeps its state, so moving it between
  // parents does not run the creation hooks again.
  if (!child->IsInitialised()) {
    bool ok = child->OnCreateEx(child->p_.width, child->p_.height, &child->p_.creationParam);
    // The child is not in the list yet, so there is no entry to take back. It still belongs to the
    // caller.
    if (!ok) {
      child->p_.flags &= ~kFlagInitialised;
      // Roles taken during the failed creation must not outlive the control the caller now deletes.
      if (p_.root) p_.root->ForgetControl(child);
      child->p_.parent = nullptr;
      child->SetRootRecursive(nullptr);
      return false;
    }
    child->p_.flags |= kFlagInitialised;
    child->OnSize(child->p_.width, child->p_.height);
    child->OnShow(child->IsVisible());
  }
  // Appending makes the newcomer the last drawn and the first hit. Until this line, the parent's
  // list does not show the child to its own creation handlers.
  p_.children.push_back(child);
  ++p_.childListChanges;
  NoteSceneChange();
  return true;
}

// Everything of taking a child out except the list entry: its area is
// repainted, it is told, and the root forgets it.
void GUI::ReleaseChild(GUI* child, bool del) {
  // This has to run while the root is still set: the painter is reached through the root, and
  // without it the area the child covered would not be marked for repainting.
  child->InvalidateNow(nullptr, nullptr, true);
  child->OnDetach(del);
  child->p_.parent = nullptr;
  child->p_.listener = nullptr;
  if (p_.root) p_.root->ForgetControl(child);
  child->SetRootRecursive(nullptr);
  // Deletion is put off because a walk further up the call stack may still hold the pointer, or
  // the child may be removing itself from one of its own handlers.
  if (del) p_.pendingDeletes.push_back(child);
}

GUI* GUI::RemoveChild(GUI* child, bool del) {
  auto it = std::find(p_.children.begin(), p_.children.end(), child);
  if (!child || it == p_.children.end()) return nullptr;
  ReleaseChild(child, del);
  // The search is repeated because OnDetach, called by ReleaseChild, may have changed the list and
  // made the first iterator invalid.
  it = std::find(p_.children.begin(), p_.children.end(), child);
  if (it != p_.children.end()) p_.children.erase(it);
  ++p_.childListChanges;
  NoteSceneChange();
  // With del set, the returned control is still allocated, but it goes at this control's next
  // DeletePending or in its destructor, so the pointer must not be kept.
  return child;
}

void GUI::RemoveAllChildren(bool del) {
  GuiChildren kids(p_.children);
  for (GUI* c : kids) ReleaseChild(c, del);
  p_.children.clear();
  ++p_.childListChanges;
  NoteSceneChange();
}

// A control without a parent gets itself back and is not deleted, whatever del says.
GUI* GUI::Detach(bool del) { return p_.parent ? p_.parent->RemoveChild(this, del) : this; }

// Moves this control to one end of its parent's drawing order.
static bool Restack(GUI* self, bool top) {
  GUI* parent = self->GetParent();
  if (!parent) return false;
  auto& kids = parent->Props().children;
  auto it = std::find(kids.begin(), kids.end(), self);
  if (it != kids.end()) {
    kids.erase(it);
    if (top) kids.push_back(self);
    else kids.insert(kids.begin(), self);
    // Adding and removing count one each, so taking the entry out and putting it back counts two.
    parent->Props().childListChanges += 2;
    // The walks know the quiet children by their places, which just changed.
    NoteSceneChange();
    self->Invalidate(nullptr, nullptr, true);
  }
  return true;
}

bool GUI::BringToTop() { return Restack(this, true); }
bool GUI::SendToBottom() { return Restack(this, false); }

GUI* GUI::ChildAt(uint32_t index) const { return index < p_.children.size() ? p_.children[index] : nullptr; }

int GUI::IndexOfChild(const GUI* child) const {
  for (size_t i = 0; i < p_.children.size(); ++i)
    if (p_.children[i] == child) return int(i);
  return -1;
}

GUI* GUI::NextChild(const GUI* previous) const {
  // Null starts the sequence. The last child, or a control that is not a child, ends it with null,
  // so a loop that removes the current child before asking for the next one stops early.
  if (!previous) return p_.children.empty() ? nullptr : p_.children.front();
  int i = IndexOfChild(previous);
  if (i < 0 || size_t(i + 1) >= p_.children.size()) return nullptr;
  return p_.children[size_t(i + 1)];
}

bool GUI::HasChild(const GUI* child, bool recursive) const {
  if (!child) return false;
  for (GUI* c : p_.children) {
    if (c == child) return true;
    if (recursive && c->HasChild(child, true)) return true;
  }
  return false;
}

bool GUI::IsDescendantOf(const GUI* ancestor) const {
  if (!ancestor) return false;
  for (GUI* p = p_.parent; p; p = p->p_.parent)
    if (p == ancestor) return true;
  return false;
}

GUI* GUI::HitTest(const POINT* pt) {
  if (!pt) return nullptr;
  // While the mouse is outside, no control is hit, even if the last known point lies within one.
  if (p_.root && p_.root->IsMouseOutside()) return nullptr;
  if (pt->x < p_.absPos.x || pt->x > p_.absPos.x + p_.width || pt->y < p_.absPos.y ||
      pt->y > p_.absPos.y + p_.height)
    return nullptr;
  // Going backwards tests the child drawn on top first. A hidden or disabled child is passed over
  // with its whole subtree, so the point falls through to what lies below it. Since the bounds
  // were checked above, a child part that sticks out of its parent cannot be hit.
  for (auto it = p_.children.rbegin(); it != p_.children.rend(); ++it) {
    GUI* c = *it;
    if (!c->IsVisible() || !c->IsEnabled()) continue;
    if (GUI* hit = c->HitTest(pt)) return hit;
  }
  return this;
}

// ---- state ---------------------------------------------------------------------------------
bool GUI::Show(bool visible) {
  // The handler and the repaint run only on a real change, and the flag is already set when OnShow
  // is called, so the handler sees the new state.
  if (visible != IsVisible()) {
    if (visible) p_.flags |= kFlagVisible;
    else p_.flags &= ~kFlagVisible;
    NoteSceneChange();   // a class may tick only while shown
    OnShow(visible);
    Invalidate(nullptr, nullptr, true);
  }
  return IsVisible();
}

bool GUI::SetActive(bool active) {
  if (active != IsActive()) {
    if (active) p_.flags |= kFlagActive;
    else p_.flags &= ~kFlagActive;
    // TickChildren treats an inactive child as quiet forever. Without counting the change, its
    // walks would go on passing over a child that was just made active.
    NoteSceneChange();
    Invalidate(nullptr, nullptr, false);
  }
  return IsActive();
}

bool GUI::SetEnabled(bool enabled) {
  if (enabled) p_.flags |= kFlagEnabled;
  else p_.flags &= ~kFlagEnabled;
  NoteDrawChange();
  return IsEnabled();
}

bool GUI::SetDraggable(bool draggable) {
  if (draggable) p_.dragFlags |= kDragDraggable;
  else p_.dragFlags &= ~kDragDraggable;
  NoteDrawChange();
  return IsDraggable();
}

const char* GUI::SetName(const char* name) {
  // A null or empty name is replaced by the class name, so the control does not end up nameless.
  CopyName(p_.name, name && *name ? name : GetClassInfo()->name);
  return p_.name;
}

GUI* GUI::SetListener(GUI* listener) {
  // Passing the control itself is ignored and keeps the old listener; passing null returns to the
  // parent. The result is the listener in effect, so it can be the parent.
  if (listener != this) p_.listener = listener;
  return GetListener();
}

LRESULT GUI::Notify(uint32_t code, WPARAM wp, LPARAM lp) {
  GUI* r = GetListener();
  return r ? r->OnNotify(this, code, wp, lp) : 0;
}

bool GUI::IsKindOf(const ClassInfo* record) const {
  if (!record) return false;
  // Records are compared by address along the chain of bases, so two classes with equal name text
  // are still told apart.
  for (const ClassInfo* c = GetClassInfo(); c; c = c->base)
    if (c == record) return true;
  return false;
}

plat::HCURSOR GUI::SetHoverCursor(plat::HCURSOR cursor) {
  plat::HCURSOR old = p_.hoverCursor;
  p_.hoverCursor = cursor;
  return old;
}

GUI* GUI::GetHoverControl() const { return p_.root ? p_.root->HoverControl() : nullptr; }
GUI* GUI::GetPressedControl() const { return p_.root ? p_.root->PressedLeft() : nullptr; }

// ---- geometry ----------------------------------------------------------------------------------
void GUI::GetAbsRect(RECT* out) const {
  *out = RECT{p_.absPos.x, p_.absPos.y, p_.absPos.x + p_.width, p_.absPos.y + p_.height};
}

bool GUI::SetSize(int width, int height) {
  // OnSizing may change the wanted size or refuse it. A value of 0 or less then keeps the old one:
  // SetSize(0, 50) changes only the height. OnSize is given the stored size, not the requested
  // one.
  bool ok = OnSizing(&width, &height);
  if (!ok) return false;
  if (width > 0) p_.width = width;
  if (height > 0) p_.height = height;
  NoteDrawChange();
  OnSize(p_.width, p_.height);
  return ok;
}

void GUI::UpdateAbsPos() {
  // Works from the top down: a child's absolute position is built from its parent's, so this
  // control's must be right before the children are visited.
  if (p_.parent) p_.absPos = POINT{p_.parent->p_.absPos.x + p_.pos.x, p_.parent->p_.absPos.y + p_.pos.y};
  else p_.absPos = p_.pos;
  for (GUI* c : p_.children) c->UpdateAbsPos();
}

bool GUI::MoveTo(int x, int y) {
  bool ok = OnMoving(&x, &y);
  if (!ok) return false;
  p_.pos = POINT{x, y};
  // The whole subtree has its new absolute positions before OnMove runs, so the handler can read
  // them.
  UpdateAbsPos();
  NoteDrawChange();
  OnMove(x, y);
  return ok;
}

// The difference between pos and absPos cancels the parent's origin. A control at 10 in a parent
// at 100 has absPos 110, and moving it to absolute 150 gives 10 + 150 - 110 = 50.
bool GUI::MoveToAbs(int ax, int ay) { return MoveTo(p_.pos.x + ax - p_.absPos.x, p_.pos.y + ay - p_.absPos.y); }

void GUI::CenterIn(GUI* reference, int dx, int dy) {
  GUI* ref = reference ? reference : static_cast<GUI*>(p_.root);
  if (!ref) return;
  // Half of the spare width goes on the left: a control 50 wide in a reference at 100 that is 200
  // wide gets 100 + 75 = 175, plus dx. The result is absolute, so the reference need not be the
  // parent.
  int x = ref->AbsX() + (ref->Width() - p_.width) / 2 + dx;
  int y = ref->AbsY() + (ref->Height() - p_.height) / 2 + dy;
  MoveToAbs(x, y);
}

void GUI::CenterVertically(GUI* reference, int dy) {
  GUI* ref = reference ? reference : static_cast<GUI*>(p_.root);
  if (!ref) return;
  MoveToAbs(p_.absPos.x, ref->AbsY() + (ref->Height() - p_.height) / 2 + dy);
}

// Adds all queued steps to the current position, which gives the point where the queue will end,
// and returns the number of steps, wait steps included.
int GUI::GetMoveTarget(POINT* out) const {
  POINT t = p_.pos;
  for (auto& s : p_.moveQueue) {
    t.x += s.first;
    t.y += s.second;
  }
  if (out) *out = t;
  return int(p_.moveQueue.size());
}

// The common start of both slides: false when there is nothing to queue
// (frames <= 0, or the target is the current position, which queues one wait
// step); otherwise the start point of the steps to queue.
static bool SlideStart(GUI* g, std::list<std::pair<int32_t, int32_t>>& queue, int x, int y, int frames, bool append,
                       POINT* start, bool* queued) {
  *queued = false;
  // A control that was found quiet would not be ticked, and its queue would not move, unless the
  // change is counted.
  NoteSceneChange();
  if (frames <= 0) return false;
  if (x == g->X() && y == g->Y()) {
    // The wait step gives the next tick something to take from the queue, so OnMoveQueueEmpty is
    // still called for a slide that has no distance to cover.
    queue.emplace_back(0, 0);
    *queued = true;
    return false;
  }
  *start = POINT{g->X(), g->Y()};
  // An appended slide starts where the queued steps will end, not where the control is now.
  if (append) g->GetMoveTarget(start);
  else queue.clear();
  return true;
}

bool GUI::SlideTo(int x, int y, int frames, bool append) {
  POINT start;
  bool queued;
  if (!SlideStart(this, p_.moveQueue, x, y, frames, append, &start, &queued)) return queued;
  int dx = x - start.x, dy = y - start.y;
  // Division truncates towards zero and the remainder keeps the sign, so the steps add up exactly.
  // For dx = -10 in 3 frames there are three steps of -3 and one of -1.
  int sx = dx / frames, sy = dy / frames, rx = dx % frames, ry = dy % frames;
  for (int i = 0; i < frames; ++i) p_.moveQueue.emplace_back(sx, sy);
  if (rx || ry) p_.moveQueue.emplace_back(rx, ry);
  // The closing wait step puts the end event one tick after the arrival, so the control is seen at
  // its target first.
  p_.moveQueue.emplace_back(0, 0);
  return true;
}

bool GUI::SlideToAccelerated(int x, int y, int frames, bool append) {
  POINT start;
  bool queued;
  if (!SlideStart(this, p_.moveQueue, x, y, frames, append, &start, &queued)) return queued;
  // Constant acceleration covers a * t * t / 2, hence the factor 2. For 100 pixels in 10 frames ax
  // is 2, the nine steps are 2, 4 and so on up to 18, together 90, and the correction below adds
  // the last 10.
  float ax = 2.0f * float(x - start.x) / float(frames * frames);
  float ay = 2.0f * float(y - start.y) / float(frames * frames);
  int runX = start.x, runY = start.y;
  for (int i = 1; i <= frames - 1; ++i) {
    int sx = int(ax * float(i)), sy = int(ay * float(i));
    p_.moveQueue.emplace_back(sx, sy);
    runX += sx;
    runY += sy;
  }
  // Each step was cut to whole pixels, so the distance still missing is taken from the running
  // sum, not from the formula. With one frame the loop adds nothing and this is the whole move.
  if (x - runX || y - runY) p_.moveQueue.emplace_back(x - runX, y - runY);
  p_.moveQueue.emplace_back(0, 0);
  return true;
}

// ---- per frame ------------------------------------------------------------------------------------
void GUI::DeletePending() {
  // A walk in progress may still hold pointers to these controls, so they wait until the depth is
  // back at 0.
  if (p_.walkDepth > 0 || p_.pendingDeletes.empty()) return;
  GuiChildren pending;
  // Swapped out first, so that a destructor which removes further controls does not change the
  // list being read.
  pending.swap(p_.pendingDeletes);
  for (GUI* c : pending) delete c;
}

// The copies of the children that the walks in progress iterate, one segment
// per walk stacked above the segment of the walk that started it. The storage
// is kept between frames, so a walk allocates nothing once it has grown to the
// deepest tree walked. Segments are read by index: a nested walk may grow the
// storage and move it.
namespace {
std::vector<GUI*>& WalkStack() {
  thread_local std::vector<GUI*> stack;
  return stack;
}

// Pushes one walk's copy of the children and the walk's depth mark, and takes
// both back when the walk ends, however it ends.
class WalkSegment {
 public:
  WalkSegment(const GuiChildren& children, int32_t& depth)
      : stack_(WalkStack()), base_(stack_.size()), depth_(depth) {
    stack_.insert(stack_.end(), children.begin(), children.end());
    end_ = stack_.size();
    ++depth_;
  }
  ~WalkSegment() {
    --depth_;
    // Walks nest strictly, so the segments above this one are already gone and cutting back to
    // base_ removes just this walk's copy.
    stack_.resize(base_);
  }
  WalkSegment(const WalkSegment&) = delete;
  WalkSegment& operator=(const WalkSegment&) = delete;

  size_t begin() const { return base_; }
  size_t end() const { return end_; }
  GUI* at(size_t i) const { return stack_[i]; }

 private:
  std::vector<GUI*>& stack_;
  size_t base_, end_;
  int32_t& depth_;
};
}  // namespace

void GUI::Tick(float dt) {
  // The class's own work comes first and decides whether the children are ticked. The picture and
  // the moves advance either way.
  const bool children = Update(dt);
  StepPictureAndMoves();
  if (children) TickChildren(dt);
  // Read after the children were ticked, since one of their handlers may have taken this control
  // out of its tree.
  uiRoot* root = p_.root;
  if (root && IsEnabled() && IsDraggable() && root->PressedLeft() == this) {
    // The grab offset keeps the same spot of the control under the mouse: with the mouse at (300,
    // 200) and an offset of (20, 10), the corner goes to (280, 190).
    POINT target{LastMousePoint().x - p_.grabOffset.x, LastMousePoint().y - p_.grabOffset.y};
    if (target.x != p_.absPos.x || target.y != p_.absPos.y) {
      OnDrag(&target);
      MoveToAbs(target.x, target.y);
      OnDragged();
      // Set only once the control was asked to move, so a press without any motion does not count
      // as a drag.
      p_.dragFlags |= kDragDragging;
    }
  }
}

// Each walk iterates its own copy of the children, and pending deletions run
// only when no walk of this control is in progress, so a handler may remove
// controls (even itself) at any depth.
template <class Visit, class Wanted>
void GUI::WalkChildren(Visit visit, Wanted wanted) {
  if (p_.children.empty()) return;
  p_.childListChanges = 0;
  // Old deletions run before the copy is made and the depth raised. From then on the raised depth
  // holds back deletions of this control's children until the walk ends.
  DeletePending();
  WalkSegment walk(p_.children, p_.walkDepth);
  // The number is fixed here: a child added during the walk waits for the next one. A child
  // removed during it is still visited, and one removed with del set stays allocated until then.
  const size_t n = walk.end() - walk.begin();
  // A walk is bound by loading controls that left the cache since the last
  // frame: asking for all it will look at first, and for the next one's
  // picture state before each visit, lets the loads overlap.
  for (size_t k = 0; k < n; ++k)
    if (wanted(k)) __builtin_prefetch(walk.at(walk.begin() + k));
  for (size_t k = 0; k < n; ++k) {
    if (k + 1 < n && wanted(k + 1)) __builtin_prefetch(walk.at(walk.begin() + k + 1)->p_.anim);
    visit(walk.at(walk.begin() + k), k);
  }
}

// Ends the program when CARD_CHECK_QUIET_FRAMES found a skip that was wrong.
[[noreturn]] void QuietFrameFault(const char* what, const GUI* control) {
  plat::WriteTerminalText(stderr, std::string("quiet frame check: ") + what + ": " +
                                      (control ? control->GetName() : "the root's drawing"));
  std::abort();
}

// Ticking a child that is quiet (TickQuietUntil) changes nothing until its
// time. A walk notes which children were quiet and the earliest of their
// times, and while the tick-change count stays where that walk left it and
// that time has not come the next walks pass them over without loading them:
// an idle tree costs a walk of the few controls that tick every frame. Once
// anything changes what is ticked, or the time comes, the rest of the walk
// visits every child as before, in order, and finds them out again.
void GUI::TickChildren(float dt) {
  if (p_.children.empty()) return;
  const size_t n = p_.children.size();
  // Both values are taken once, before any child runs, so that changes made during the walk show
  // up as a difference and each child is judged against the same time.
  const uint64_t at = TickChangeCount();
  const int64_t now = plat::QueryPerformanceCounter();
  const bool checking = CheckingQuietFrames();
  // Children all known quiet are passed over without a walk at all.
  if (ChildrenQuietUntil() > now && !checking) return;
  // The notes are dropped when a change was counted, when the number of children differs, or when
  // the earliest quiet time has come. With children quiet until 500 and 800, both are asked again
  // at 500.
  if (p_.quietAt != at || p_.quietChildren.size() != n || p_.quietUntil <= now) {
    p_.quietChildren.assign(n, 0);
    p_.quietUntil = kQuietForever;
  }
  std::vector<uint8_t>& quiet = p_.quietChildren;
  // Starts from the remembered time because children that are passed over are not asked again, and
  // their earliest time must not be lost.
  int64_t until = p_.quietUntil;
  bool allQuiet = true;
  WalkChildren(
      [&](GUI* c, size_t k) {
        // A quiet child changes nothing at all when ticked; it stays quiet while
        // nothing changes what is ticked (a change that is only drawn leaves it)
        // and its time has not come.
        const uint64_t before = SceneChangeCount(), tickBefore = TickChangeCount();
        // The count is compared anew for each child: if an earlier sibling changed something in
        // this same walk, the later ones are ticked even though they were noted as quiet.
        const bool known = k < quiet.size() && quiet[k] && tickBefore == at;
        if (known && !checking) return;
        if (c->IsActive()) c->Tick(dt);
        if (known) {
          if (SceneChangeCount() != before) QuietFrameFault("a control taken for quiet changed when ticked", c);
          return;
        }
        const int64_t childUntil = c->IsActive() ? c->TickQuietUntil() : kQuietForever;
        // A child that changed anything in this tick may well do so in the next, so it needs both
        // an answer later than now and unmoved counts.
        const bool still = childUntil > now && SceneChangeCount() == before && TickChangeCount() == tickBefore;
        if (k < quiet.size()) quiet[k] = still ? 1 : 0;
        if (still) until = std::min(until, childUntil);
        allQuiet = allQuiet && still;
      },
      [&](size_t k) { return k >= quiet.size() || !quiet[k]; });
  const bool settled = TickChangeCount() == at && quiet.size() == n;
  // If the walk itself caused a change, its notes describe an older state. Storing 0, which stands
  // for nothing known, makes the next walk start afresh.
  p_.quietAt = settled ? at : 0;
  p_.allQuietAt = settled && allQuiet ? at : 0;
  p_.quietUntil = until;
}

int64_t GUI::ChildrenQuietUntil() const {
  if (p_.children.empty()) return kQuietForever;
  const uint64_t at = TickChangeCount();
  // Anything short of a full, current finding answers kTickNow, which is below any time of the
  // counter, so the caller then does the walk.
  if (at == 0 || p_.allQuietAt != at || p_.quietChildren.size() != p_.children.size()) return kTickNow;
  return p_.quietUntil;
}

int64_t GUI::TickQuietUntil() const {
  // Own steps or a press mean work now. Otherwise the earlier of the class's answer and the
  // children's counts, because ticking this control ticks them too.
  if (!BaseTickQuiet()) return kTickNow;
  return std::min(QuietUntil(), ChildrenQuietUntil());
}

bool GUI::BaseTickQuiet() const {
  if (p_.baseSteps && (!AnimAdvanceChangesNothing(p_.anim) || !p_.moveQueue.empty())) return false;
  // A held control has to be ticked every frame, since the drag in Tick is what compares it with
  // the mouse point.
  return !(p_.root && p_.root->PressedLeft() == this);
}

// Private: it runs only where no class has an Update of its own.
bool GUI::Update(float) {
  // Without this mark QuietUntil answers kTickNow, which is how a subclass with its own Update is
  // kept ticking until it answers for itself.
  AnswerForOwnUpdate();
  return true;
}

int64_t GUI::QuietUntil() const { return AnsweredQuiet(kQuietForever); }

void GUI::StepPictureAndMoves() {
  if (!p_.baseSteps) return;
  if (p_.anim && AnimStepsLeft(p_.anim) != 0) {
    AnimAdvance(p_.anim, p_.root ? p_.root->IsMuted() : false);
    // Tested right after the advance, so the event comes once, in the tick that uses up the last
    // step. The handler may start the picture again.
    if (AnimStepsLeft(p_.anim) == 0) OnAnimationEnd();
  }
  if (!p_.moveQueue.empty()) {
    auto step = p_.moveQueue.front();
    // The step is copied and removed before MoveTo, because the move handlers may clear the queue
    // or add to it.
    p_.moveQueue.pop_front();
    if (step.first || step.second) MoveTo(p_.pos.x + step.first, p_.pos.y + step.second);
    // Checked after the move, so steps queued by a move handler put the event off.
    if (p_.moveQueue.empty()) OnMoveQueueEmpty();
  }
}

void GUI::Render() {
  // A Paint that returns false hides the whole subtree for this frame.
  if (Paint(p_.absPos.x, p_.absPos.y, p_.width, p_.height)) RenderChildren();
}

void GUI::RenderChildren() {
  WalkChildren(
      [](GUI* c, size_t) {
        // Done for hidden children too: a child that was just hidden is not rendered, but the area
        // it leaves must still be marked for repainting.
        if (c->IsDirty()) c->RefreshPaintRect();
        if (c->IsVisible()) c->Render();
      },
      [](size_t) { return true; });
}

bool GUI::BoundDestination(RECT* out) const {
  const FrameView* f = p_.anim ? AnimCurrentView(p_.anim) : nullptr;
  if (!f) return false;
  POINT off = FrameOffset(f);
  SIZE fs = FrameSize(f);
  // The frame's offset shifts the picture within the control: at absolute (100, 50) with an offset
  // of (5, -3) it starts at (105, 47). Stretching replaces the frame's size but keeps the offset.
  out->left = p_.absPos.x + off.x;
  out->top = p_.absPos.y + off.y;
  bool stretch = p_.flags & kFlagStretch;
  out->right = out->left + (stretch ? p_.width : fs.cx);
  out->bottom = out->top + (stretch ? p_.height : fs.cy);
  return true;
}

bool GUI::Paint(int absX, int absY, int, int) {
  // Having nothing to draw still returns true, so a control without a picture renders its
  // children.
  if (!p_.anim || AnimFrameCount(p_.anim) == 0) return true;
  const FrameView* f = AnimCurrentView(p_.anim);
  if (!f) return true;
  RECT dest;
  BoundDestination(&dest);
  RECT visible;
  // When no part is visible the changed mark is left set, so the new picture is still reported
  // once the control comes into view.
  if (!SetPaintRect(&dest, &visible, AnimChanged(p_.anim))) return true;
  bool stretch = p_.flags & kFlagStretch;
  RECT clip{absX, absY, absX + AnimWidth(p_.anim), absY + AnimHeight(p_.anim)};
  PaintFrame(Device(), AnimClips(p_.anim) ? &clip : nullptr, dest.left, dest.top, stretch ? p_.width : 0,
             stretch ? p_.height : 0, f);
  AnimClearChanged(p_.anim);
  return true;
}

// ---- painting support ----------------------------------------------------------------------------------
bool GUI::SetPaintRect(const RECT* rect, RECT* visibleOut, bool force) {
  Painter* painter = Device();
  if (!painter || !rect) return false;
  RECT clip = PainterClip(painter);
  RECT r = *rect;
  // An empty clip is taken as no clipping, and the rectangle is then used whole.
  if (!RectEmpty(clip)) {
    r = RectIntersect(*rect, clip);
    if (RectEmpty(r)) return false;
  }
  // Both the old and the new area are marked, so what the control no longer covers is handled as
  // well. The caller forces this when the picture changed but its place did not.
  if (!RectEqual(r, p_.paintRect) || force) {
    PainterMarkPainted(painter, p_.paintRect);
    PainterMarkPainted(painter, r);
    p_.paintRect = r;
  }
  if (visibleOut) *visibleOut = r;
  return true;
}

void GUI::Invalidate(RECT* out, const RECT* add, bool recurse) {
  if (add) p_.paintRect = RectUnion(p_.paintRect, *add);
  // Only notes that a refresh is due; the painter hears of it in RefreshPaintRect. Children are
  // marked without the extra rectangle, which belongs to this control alone.
  p_.flags |= kFlagDirty;
  NoteDrawChange();
  if (recurse)
    for (GUI* c : p_.children) c->Invalidate(nullptr, nullptr, true);
  if (out) *out = p_.paintRect;
}

void GUI::InvalidateNow(RECT* out, const RECT* add, bool recurse) {
  // The caller's rectangle is filled here, before the refresh, so it describes the area covered
  // until now.
  Invalidate(out, add, recurse);
  RefreshPaintRect();
}

void GUI::RefreshPaintRect() {
  p_.flags &= ~kFlagDirty;
  Painter* painter = Device();
  // The stored rectangle is still the old one here. It must be marked before SetPaintRect below
  // replaces it, or a moved control would leave its former picture behind.
  if (painter) PainterMarkDirty(painter, p_.paintRect);
  if (p_.anim && p_.boundType != kBoundNothing) {
    RECT dest;
    if (BoundDestination(&dest)) SetPaintRect(&dest, nullptr, AnimChanged(p_.anim));
  } else {
    // Without a bound picture the control's full rectangle stands for what it paints.
    RECT r;
    GetAbsRect(&r);
    SetPaintRect(&r, nullptr, false);
  }
  // The current children, not a walk's copy that may be stale.
  for (GUI* c : GuiChildren(p_.children))
    if (c->IsDirty()) c->RefreshPaintRect();
}

void GUI::SetClip(RECT* out, int x, int y, int width, int height) {
  if (Painter* painter = Device()) PainterSetClip(painter, x, y, width, height);
  if (out) *out = RECT{x, y, x + width, y + height};
}

bool GUI::SetStretch(bool stretch) {
  if (stretch) p_.flags |= kFlagStretch;
  else p_.flags &= ~kFlagStretch;
  Invalidate(nullptr, nullptr, true);
  return p_.flags & kFlagStretch;
}

// ---- binding -------------------------------------------------------------------------------------------------
bool GUI::SetAnimation(const char* resource, int firstFrame, int count, bool resize) {
  // A failed binding returns before the size, the bound type and the bound name are touched.
  if (!BindAnimationResource(&p_.anim, resource, firstFrame, count)) return false;
  if (resize) SetSize(AnimWidth(p_.anim), AnimHeight(p_.anim));
  p_.boundType = kBoundAnimation;
  CopyName(p_.boundName, resource);
  return true;
}

bool GUI::SetTexture(const char* resource, int x, int y, int width, int height, int offsetX, int offsetY, int alpha,
                     bool resize) {
  if (!BindTextureResource(&p_.anim, resource, x, y, width, height, offsetX, offsetY, alpha)) return false;
  if (resize) SetSize(AnimWidth(p_.anim), AnimHeight(p_.anim));
  p_.boundType = kBoundTexture;
  CopyName(p_.boundName, resource);
  return true;
}

// The bound type is tested as well as the instance, because a binding that failed late can leave
// an instance that shows nothing.
bool GUI::Play(int loops, int step, bool mute) { return p_.anim && p_.boundType && AnimPlay(p_.anim, loops, step, mute); }
bool GUI::SetFrame(int index, bool mute, bool force) {
  return p_.anim && p_.boundType && AnimSetFrame(p_.anim, index, mute, force);
}
bool GUI::SetAlpha(int value, int mode, int frame) {
  return p_.anim && p_.boundType && AnimSetAlpha(p_.anim, value, mode, frame);
}
int GUI::FrameCount() const { return p_.anim && p_.boundType ? AnimFrameCount(p_.anim) : 0; }
const FrameView* GUI::GetFrameView(uint32_t index) const {
  return p_.anim && p_.boundType ? AnimFrameAt(p_.anim, index) : nullptr;
}
int GUI::BoundWidth() const { return p_.anim && p_.boundType ? AnimWidth(p_.anim) : 0; }
int GUI::BoundHeight() const { return p_.anim && p_.boundType ? AnimHeight(p_.anim) : 0; }

int GUI::PlaySound(const char* resource, int volume, int pan, float speed, bool loop) {
  // Returns 0 while the root is muted. A control outside any tree has no root to mute it, so its
  // sound is requested.
  if (IsMuted()) return 0;
  return PlayEffectResource(resource, volume, pan, speed, loop);
}

// ---- through the root --------------------------------------------------------------------------------------------
plat::HWND GUI::Hwnd() const { return p_.root ? p_.root->Window() : nullptr; }
Painter* GUI::Device() const { return p_.root ? p_.root->GetPainter() : nullptr; }
// The message is posted, not sent, so the call returns before the window handles it and the
// calling control can finish its handler.
bool GUI::CloseWindow() { return p_.root && plat::PostMessage(p_.root->Window(), plat::WM_CLOSE, 0, 0); }
bool GUI::MinimizeWindow() { return p_.root && plat::ShowWindow(p_.root->Window(), plat::SW_MINIMIZE); }
bool GUI::SetWindowPos(int x, int y, int width, int height, bool clientArea) {
  if (!p_.root) return false;
  p_.root->SetWindowPos(x, y, width, height, true, clientArea);
  return true;
}
bool GUI::DragWindow() {
  if (!p_.root) return false;
  // The capture has to be given up first, or the system's own window move could not follow the
  // mouse. The posted message then poses as a press on the title bar at the last mouse point.
  plat::ReleaseCapture();
  POINT p = LastMousePoint();
  return plat::PostMessage(p_.root->Window(), plat::WM_NCLBUTTONDOWN, plat::HTCAPTION,
                           LPARAM(plat::MAKELONG(p.x, p.y)));
}
bool GUI::IsMuted() const { return p_.root && p_.root->IsMuted(); }
void GUI::EnableSound(bool on) {
  if (p_.root) p_.root->EnableSound(on);
}
// The range check keeps a kind outside 0 to 7 away from the root's role slots; such a kind, or a
// missing root, gives null.
GUI* GUI::SetRole(int kind) { return p_.root && IsRootRole(kind) ? p_.root->SetRoleHolder(kind, this) : nullptr; }
GUI* GUI::GetRole(int kind) const { return p_.root && IsRootRole(kind) ? p_.root->RoleHolder(kind) : nullptr; }
GUI* GUI::ClearRole(int kind) {
  // Empties the role whoever holds it, not just when it is this control.
  return p_.root && IsRootRole(kind) ? p_.root->SetRoleHolder(kind, nullptr) : nullptr;
}
