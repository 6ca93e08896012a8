// The control tree: creation, AddChild's refusals, re-parenting, deferred
// deletion during handlers and walks, hit tests, names, listeners, slides.
#include "engine_fixture.h"

namespace {

// A zero width or height becomes 1, so 0x5 gives a 1x5 control, while a negative size or an empty
// or null name makes Create fail.
TEST(GuiCreate, SizesAndRefusals) {
  struct Case {
    const char* name;
    int w, h;
    bool ok;
    int wantW, wantH;
  } cases[] = {
      {"a", 0, 5, true, 1, 5}, {"a", 7, 0, true, 7, 1}, {"a", -1, 5, false, 0, 0}, {"", 5, 5, false, 0, 0},
      {nullptr, 5, 5, false, 0, 0},
  };
  for (const Case& c : cases) {
    GUI g;
    EXPECT_EQ(g.Create(c.name, c.w, c.h), c.ok) << c.w << "x" << c.h;
    if (c.ok) {
      EXPECT_EQ(g.Width(), c.wantW);
      EXPECT_EQ(g.Height(), c.wantH);
      EXPECT_FALSE(g.Create("again", 3, 3));  // a second create is refused
    }
  }
  GUI g;
  // An overlong name is cut rather than refused: 400 characters go in and 259 are kept.
  std::string longName(400, 'x');
  ASSERT_TRUE(g.Create(longName.c_str(), 1, 1));
  EXPECT_EQ(std::string(g.GetName()).size(), 259u);
}

TEST(GuiTree, AddChildRefusesCyclesDuplicatesAndUncreatedControls) {
  // The children come from new because a parent deletes those it still holds when it is destroyed,
  // so b and c go with a. The refused control never gets an owner, and the test has to delete it
  // itself.
  GUI a, *b = new GUI, *c = new GUI, *never = new GUI;
  ASSERT_TRUE(a.Create("a", 10, 10));
  ASSERT_TRUE(b->Create("b", 10, 10));
  ASSERT_TRUE(c->Create("c", 10, 10));
  EXPECT_FALSE(a.AddChild(nullptr, 0, 0));
  EXPECT_FALSE(a.AddChild(&a, 0, 0));
  EXPECT_FALSE(a.AddChild(never, 0, 0));
  ASSERT_TRUE(a.AddChild(b, 1, 2));
  EXPECT_FALSE(a.AddChild(b, 0, 0));          // already a direct child
  ASSERT_TRUE(b->AddChild(c, 3, 4));
  EXPECT_FALSE(c->AddChild(&a, 0, 0));        // an ancestor
  EXPECT_EQ(a.ChildCount(), 1u);
  // An absolute position adds up the offsets along the chain of parents: 1 + 3 across and 2 + 4
  // down, with a itself at the origin.
  EXPECT_EQ(c->AbsX(), 4);
  EXPECT_EQ(c->AbsY(), 6);
  EXPECT_TRUE(a.HasChild(c, true));
  EXPECT_FALSE(a.HasChild(c, false));
  EXPECT_TRUE(c->IsDescendantOf(&a));
  EXPECT_FALSE(a.IsDescendantOf(&a));
  // Null asks for the first child; the last child, or a control that is not a direct child, gives
  // null, so a loop over the children ends there.
  EXPECT_EQ(a.NextChild(nullptr), b);
  EXPECT_EQ(a.NextChild(b), nullptr);
  EXPECT_EQ(a.NextChild(c), nullptr);        // not a child
  delete never;
}

TEST(GuiTree, AddingAChildOfAnotherParentMovesIt) {
  // Declared before the parents so that it is destroyed after them: the child still writes to it
  // when its parent deletes it.
  std::vector<Event> log;
  GUI a, b;
  ASSERT_TRUE(a.Create("a", 10, 10));
  ASSERT_TRUE(b.Create("b", 10, 10));
  auto* child = new Probe(&log, "child");
  ASSERT_TRUE(a.AddChild(child, 0, 0));
  ASSERT_TRUE(b.AddChild(child, 0, 0));
  EXPECT_EQ(a.ChildCount(), 0u);
  EXPECT_EQ(b.ChildCount(), 1u);
  EXPECT_EQ(child->GetParent(), &b);
  // Destroying both parents deletes the child exactly once (the log would show two otherwise).
}

TEST(GuiTree, CreationHookRunsOnceAndAFailureLeavesTheChildDetached) {
  // Counts the hook's calls and can refuse the attachment, so the test sees both outcomes on one
  // object.
  struct Hooked : GUI {
    int created = 0;
    bool fail = true;
    bool OnCreate(int, int) override {
      ++created;
      return !fail;
    }
  };
  GUI a;
  ASSERT_TRUE(a.Create("a", 10, 10));
  auto* h = new Hooked;
  ASSERT_TRUE(h->Create("h", 1, 1));
  EXPECT_FALSE(a.AddChild(h, 0, 0));
  EXPECT_EQ(h->GetParent(), nullptr);
  // The refused attempt does not use up the hook: it runs again here and succeeds, which makes the
  // second and last call.
  h->fail = false;
  EXPECT_TRUE(a.AddChild(h, 0, 0));
  // False detaches the control without deleting it, so h can be added again. That last AddChild
  // leaves the count at 2, since the hook has already succeeded once.
  a.RemoveChild(h, false);
  EXPECT_TRUE(a.AddChild(h, 0, 0));
  EXPECT_EQ(h->created, 2);
}

TEST_F(RootTest, AButtonThatRemovesItselfOnClickIsDeletedOnTheParentsNextWalk) {
  GUI* panel = Add(root, "panel", 0, 0, 100, 100);
  Probe* button = Add(panel, "button", 10, 10, 20, 20);
  // The panel needs a child that stays: with no children left, its TickChildren would not walk and
  // the button would not be deleted below.
  Add(panel, "other", 50, 50, 5, 5);
  button->onLButton = [&](int kind) {
    if (kind == kMouseClick) panel->RemoveChild(button, true);
  };
  Move(15, 15);
  Press(15, 15, true);
  Press(15, 15, false);
  // Still alive after its own handler: no "deleted" yet.
  for (auto& e : log) EXPECT_NE(e.what, "deleted");
  // The root must have let go of the button by now, before the deletion, or the next walk would
  // leave it with a pointer to a deleted control.
  EXPECT_EQ(root->PressedLeft(), nullptr);
  EXPECT_EQ(root->HoverControl(), nullptr);
  panel->TickChildren(0.033f);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), (Event{"button", "deleted"}));
}

TEST_F(RootTest, RemovalDuringANestedWalkWaitsForTheOutermostWalk) {
  Probe* panel = Add(root, "panel", 0, 0, 100, 100);
  Probe* a = Add(panel, "a", 0, 0, 5, 5);
  Probe* b = Add(panel, "b", 0, 0, 5, 5);
  bool bDeleted = false;
  b->onDelete = [&] { bDeleted = true; };
  int bUpdatesBefore = 0;
  a->onUpdate = [&] {
    // The nested walk updates a again, with updates at 2. Without this guard the handler would
    // start walk after walk without end.
    if (a->updates != 1) return;
    panel->RemoveChild(b, true);
    panel->TickChildren(0.01f);  // a nested walk of the same control
    EXPECT_FALSE(bDeleted);
    bUpdatesBefore = b->updates;
  };
  panel->TickChildren(0.01f);
  // The end of the walk that removed b does not delete it either; that is left to the next walk
  // that starts while no other is running.
  EXPECT_FALSE(bDeleted);
  EXPECT_GE(b->updates, bUpdatesBefore);  // b was still visited in the walk that removed it
  panel->TickChildren(0.01f);
  EXPECT_TRUE(bDeleted);
}

// A handler that grows another part of the tree and walks it in the middle of
// a walk: the outer walk still visits exactly the children it started with, in
// order, including one removed on the way and not one added on the way.
TEST_F(RootTest, AWalkKeepsItsChildrenWhileANestedWalkOfAnotherControlGrows) {
  Probe* panel = Add(root, "panel", 0, 0, 100, 100);
  Probe* other = Add(root, "other", 0, 0, 100, 100);
  std::vector<std::string> visited;
  Probe* a = Add(panel, "a", 0, 0, 5, 5);
  Probe* b = Add(panel, "b", 0, 0, 5, 5);
  Probe* c = Add(panel, "c", 0, 0, 5, 5);
  for (Probe* p : {a, b, c}) p->onUpdate = [&visited, p] { visited.push_back(p->GetName()); };
  bool cDeleted = false;
  c->onDelete = [&] { cDeleted = true; };
  // Replaces the recorder set in the loop above, so this handler has to note its own visit. It
  // changes the tree in the first walk only.
  a->onUpdate = [&] {
    visited.push_back("a");
    if (a->updates != 1) return;
    // With 500 children the nested walk is far larger than the outer one, so storage shared by the
    // two would have to grow while the outer walk is still reading its three children.
    for (int i = 0; i < 500; ++i) Add(other, "many", 0, 0, 1, 1);
    other->TickChildren(0.01f);
    Add(panel, "late", 0, 0, 5, 5);
    panel->RemoveChild(c, true);
  };
  panel->TickChildren(0.01f);
  EXPECT_EQ(visited, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_FALSE(cDeleted);
  visited.clear();
  panel->TickChildren(0.01f);
  EXPECT_TRUE(cDeleted);
  EXPECT_EQ(visited, (std::vector<std::string>{"a", "b"}));
  // With c gone, the late child moves up to index 2, behind a and b. It has no recorder, so it is
  // missing from the visited list, and its single update comes from the second walk.
  EXPECT_EQ(panel->ChildAt(2) ? std::string(panel->ChildAt(2)->GetName()) : "", "late");
  EXPECT_EQ(static_cast<Probe*>(panel->ChildAt(2))->updates, 1);
}

TEST_F(RootTest, LastChildRemovedWithDeleteWaitsUntilDestruction) {
  Probe* panel = Add(root, "panel", 0, 0, 100, 100);
  Probe* only = Add(panel, "only", 0, 0, 5, 5);
  panel->RemoveChild(only, true);
  panel->TickChildren(0.01f);  // no children: no walk, nothing deleted
  for (auto& e : log) EXPECT_NE(e.who, "only");
  root->RemoveChild(panel, true);
  Add(root, "keeper", 0, 0, 5, 5);  // the root walks again once it has a child
  root->TickChildren(0.01f);
  // Two deletions are expected: the panel, deleted by the root's walk, and its former child, which
  // was still waiting in the panel and goes with it.
  int deletions = 0;
  for (auto& e : log) deletions += e.what == "deleted";
  EXPECT_EQ(deletions, 2);
}

// A 20 wide control at 10 is hit from 10 to 30 inclusive, and 31 falls through to the root. At
// 30,30 both controls match, and the one added later wins.
TEST_F(RootTest, HitTestIncludesTheRightAndBottomEdgeAndSkipsHiddenOrDisabled) {
  Probe* a = Add(root, "a", 10, 10, 20, 20);
  Probe* top = Add(root, "top", 25, 25, 20, 20);
  struct Case {
    int x, y;
    GUI* want;
  } cases[] = {{10, 10, a}, {30, 10, a}, {31, 10, root}, {30, 30, top}, {45, 45, top}, {46, 46, root}, {9, 9, root}};
  for (const Case& c : cases) {
    POINT p{c.x, c.y};
    EXPECT_EQ(root->HitTest(&p), c.want) << c.x << "," << c.y;
  }
  top->Show(false);
  POINT p{28, 28};
  EXPECT_EQ(root->HitTest(&p), a);
  a->SetEnabled(false);
  EXPECT_EQ(root->HitTest(&p), root);
}

// SetListener and SetName return the value in effect after the call. A null listener falls back to
// the parent, and a null name to the name of the class.
TEST(GuiNames, ListenerNameAndClassRecords) {
  GUI parent, listener;
  ASSERT_TRUE(parent.Create("p", 1, 1));
  ASSERT_TRUE(listener.Create("l", 1, 1));
  auto* c = new GUI;
  ASSERT_TRUE(c->Create("c", 1, 1));
  parent.AddChild(c, 0, 0);
  EXPECT_EQ(c->SetListener(&listener), &listener);
  EXPECT_EQ(c->SetListener(c), &listener);  // itself: no change
  EXPECT_EQ(c->SetListener(nullptr), &parent);
  EXPECT_STREQ(c->SetName(nullptr), "GUI");
  EXPECT_STREQ(c->SetName("x"), "x");
  EXPECT_TRUE(c->IsKindOf(&GUI::s_classInfo));
  EXPECT_FALSE(c->IsKindOf(&uiRoot::s_classInfo));
  EXPECT_FALSE(c->IsKindOf(nullptr));
  uiRoot r(nullptr);
  // Kinds reach from a class to its base and not the other way: a root counts as a GUI, while the
  // plain GUI above does not count as a root.
  EXPECT_TRUE(r.IsKindOf(&GUI::s_classInfo));
  EXPECT_STREQ(r.SetName(nullptr), "uiRoot");
}

// Steps are truncated toward zero, and a last step takes the rest: 10 in 3 frames moves 3, 3, 3
// and 1, and -7 in 2 moves -3, -3 and -1. One further update moves nothing and reports the empty
// queue, here the fifth and the fourth. A slide to the current position has only that still
// update, so its report comes at the first.
TEST(GuiMotion, SlideStepTables) {
  struct Case {
    bool accelerated;
    int to, frames;
    std::vector<int> positions;  // x after each update
    int endUpdate;               // the update that reports the empty queue (1-based), 0 = none
  } cases[] = {
      {false, 10, 3, {3, 6, 9, 10, 10}, 5},
      {false, 0, 3, {0}, 1},                       // to the current position: one wait step
      {true, 100, 4, {12, 37, 74, 100, 100}, 5},   // steps 12, 25, 37, then the rest 26
      {false, -7, 2, {-3, -6, -7, -7}, 4},
  };
  for (const Case& c : cases) {
    struct Mover : GUI {
      int ended = 0, updates = 0;
      void OnMoveQueueEmpty() override { ended = updates; }
    } m;
    ASSERT_TRUE(m.Create("m", 1, 1));
    ASSERT_TRUE(c.accelerated ? m.SlideToAccelerated(c.to, 0, c.frames, false) : m.SlideTo(c.to, 0, c.frames, false));
    for (size_t i = 0; i < c.positions.size(); ++i) {
      // Counted before the tick, because the hook runs inside it and copies the number of the
      // current update.
      ++m.updates;
      m.Tick(0.03f);
      EXPECT_EQ(m.X(), c.positions[i]) << "to " << c.to << " update " << i + 1;
    }
    EXPECT_EQ(m.ended, c.endUpdate) << "to " << c.to;
  }
  GUI g;
  ASSERT_TRUE(g.Create("g", 1, 1));
  // A frame count of zero or less is refused and queues nothing, as the 0 from GetMoveTarget
  // confirms.
  EXPECT_FALSE(g.SlideTo(5, 5, 0, false));
  EXPECT_FALSE(g.SlideTo(5, 5, -2, false));
  EXPECT_EQ(g.GetMoveTarget(nullptr), 0);
}

// OnMoving can veto a move, but the step leaves the queue all the same. If it stayed, a control
// that refuses its moves would never come to the end of them.
TEST(GuiMotion, ARefusedMoveStillConsumesItsStep) {
  struct Stuck : GUI {
    bool OnMoving(int*, int*) override { return false; }
  } s;
  ASSERT_TRUE(s.Create("s", 1, 1));
  s.QueueMoveStep(5, 0);
  s.Tick(0.03f);
  EXPECT_EQ(s.X(), 0);
  EXPECT_EQ(s.GetMoveTarget(nullptr), 0);
}

}  // namespace
