// The root window: its message table, roles, frame loop pacing and the
// routing of mouse and keys to controls.
#include "engine_fixture.h"

#include "engine/core/engine_log.h"
#include "engine/ui/gui_paint_glue.h"

using namespace plat;

namespace {

std::vector<std::string> Names(const std::vector<Event>& log, const std::string& what = "") {
  std::vector<std::string> out;
  for (auto& e : log)
    if (what.empty() || e.what == what) out.push_back(e.who + "." + e.what + std::to_string(e.a));
  return out;
}

TEST_F(RootTest, CreateRefusesASecondWindowAndNamesAnUntitledOne) {
  EXPECT_EQ(root->Create("again", 10, 10, kRootGameWindow, nullptr), nullptr);
  uiRoot* other = new uiRoot(nullptr);
  HWND w = other->Create("", 50, 40, kRootGameWindow, nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(GetWindowText(w), "Unnamed Window.");
  RECT r;
  GetClientRect(w, &r);
  EXPECT_EQ(r.right, 50);
  EXPECT_EQ(r.bottom, 40);
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, (1280 - 50) / 2);  // centred on the screen
  EXPECT_EQ(other->GetRole(kRoleFocus), other);
  other->Destroy();
}

TEST_F(RootTest, DestroyAllRootsDestroysEveryRootAndItsWindow) {
  uiRoot* other = new uiRoot(nullptr);
  HWND second = other->Create("second", 40, 30, kRootGameWindow, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(RootCount(), 2u);
  EXPECT_TRUE(DestroyAllRoots());
  root = nullptr;
  EXPECT_EQ(RootCount(), 0u);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(IsWindow(second));
}

TEST_F(RootTest, MessageTableAnswers) {
  EXPECT_EQ(SendMessage(window, WM_ERASEBKGND, 0, 0), 1);
  EXPECT_EQ(SendMessage(window, WM_SETCURSOR, 0, 0), 0);
  Probe* target = Add(root, "target", 0, 0, 10, 10);
  root->SetKeyTarget(target);
  log.clear();
  SendMessage(window, WM_SYSKEYDOWN, VK_F4, 0);     // Alt+F4 never reaches a control
  SendMessage(window, WM_SYSKEYDOWN, VK_RETURN, 0);
  SendMessage(window, WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(Names(log, "key"), (std::vector<std::string>{"target.key65"}));
}

TEST_F(RootTest, CloseAsksTheOwner) {
  struct Refusing : BaseApp {
    bool allow = false;
    int asked = 0;
    bool OnClose(uiRoot*) override {
      ++asked;
      return allow;
    }
  } owner;
  uiRoot* r = new uiRoot(&owner);
  HWND w = r->Create("c", 10, 10, kRootGameWindow, nullptr);
  SendMessage(w, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(w));
  owner.allow = true;
  SendMessage(w, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(owner.asked, 2);
  r->Destroy();
}

TEST_F(RootTest, RoleSettersNotifyAndMoveTheFocus) {
  Probe* a = Add(root, "a", 0, 0, 10, 10);
  Probe* b = Add(root, "b", 20, 0, 10, 10);
  log.clear();
  EXPECT_EQ(root->SetModal(a), nullptr);
  EXPECT_EQ(root->SetModal(b), a);
  std::vector<Event> want = {{"a", "role", kRoleModal, 1}, {"a", "role", kRoleFocus, 1},
                             {"a", "role", kRoleModal, 0}, {"b", "role", kRoleModal, 1},
                             {"a", "role", kRoleFocus, 0}, {"b", "role", kRoleFocus, 1}};
  EXPECT_EQ(log, want);
  EXPECT_EQ(a->SetRole(8), nullptr);
  EXPECT_EQ(root->RoleHolder(kRoleModal), b);
  GUI loose;
  loose.Create("loose", 1, 1);
  EXPECT_EQ(loose.SetRole(kRolePopup), nullptr);  // no root: nothing
  // Removing the holder clears the role and returns the focus to the root.
  root->RemoveChild(b, true);
  EXPECT_EQ(root->RoleHolder(kRoleModal), nullptr);
  EXPECT_EQ(root->RoleHolder(kRoleFocus), root);
}

TEST_F(RootTest, FrameLoopPacesAtThirtyAndCapsLongStalls) {
  struct Case {
    uint32_t fps, wantFps;
  } cases[] = {{0, 30}, {5000, 1000}, {30, 30}};
  for (const Case& c : cases) {
    uiRoot* r = new uiRoot(nullptr);
    HWND w = r->Create("loop", 20, 20, kRootGameWindow, nullptr);
    Probe* p = new Probe(&log, "p");
    r->AddChild(p, 0, 0);
    headless::SetTime(0);
    p->onUpdate = [&] {
      if (headless::Now() >= 1000) PostQuitMessage(0);
    };
    ASSERT_TRUE(r->Run(0, 0, c.fps, 1));
    EXPECT_EQ(r->Fps(), c.wantFps);
    if (c.wantFps == 30) {
      // Frames fall due every 33.3 ms, checked in 1 ms sleeps: 29 or 30 in a simulated second.
      EXPECT_GE(p->updates, 29);
      EXPECT_LE(p->updates, 31);
      EXPECT_NEAR(p->lastDt, 0.034f, 0.0015f);
    }
    r->Destroy();
    (void)w;
  }
  // A frame 1.5 s after the previous one advances by one nominal interval.
  uiRoot* r = new uiRoot(nullptr);
  r->Create("stall", 20, 20, kRootGameWindow, nullptr);
  Probe* p = new Probe(&log, "p");
  r->AddChild(p, 0, 0);
  headless::SetTime(0);
  p->onUpdate = [&] {
    if (p->updates == 2) headless::AdvanceTime(1500);
    if (p->updates == 3) PostQuitMessage(0);
  };
  r->Run(0, 0, 30, 1);
  EXPECT_NEAR(p->lastDt, 1.0f / 30.0f, 1e-5f);
  r->Destroy();
}

TEST_F(RootTest, MinimiseTurnsPresentationOffAndRestoreOn) {
  Add(root, "a", 0, 0, 10, 10);
  // One pass of the loop shows the first frame; a root that has shown nothing has nothing to repaint.
  PostQuitMessage(0);
  ASSERT_TRUE(root->Run(0, 0, 30, 1));
  int before = headless::PresentCount(window);
  ASSERT_GT(before, 0);
  ShowWindow(window, SW_MINIMIZE);
  root->Render();
  root->LoopPass();
  // Frames go on while minimised, the whole picture dirty each time (a run
  // that sees its quit at once draws the one frame it owes): once the frame in
  // hand is out, nothing more reaches the window.
  auto dirtyFrame = [&] {
    PainterMarkAllDirty(root->GetPainter());
    PostQuitMessage(0);
    ASSERT_TRUE(root->Run(0, 0, 30, 1));
  };
  dirtyFrame();
  const int minimised = headless::PresentCount(window);
  EXPECT_LE(minimised, before + 1);
  dirtyFrame();
  dirtyFrame();
  EXPECT_EQ(headless::PresentCount(window), minimised);
  ShowWindow(window, SW_RESTORE);
  EXPECT_GT(headless::PresentCount(window), minimised);
}

// An idle frame costs no copy to the window: with nothing dirty it presents
// nothing; the next change is shown again.
TEST_F(RootTest, AFrameWithNothingDirtyPresentsNothing) {
  Add(root, "a", 0, 0, 10, 10);
  auto frame = [&] {
    PostQuitMessage(0);   // a run that sees its quit at once draws the one frame it owes
    ASSERT_TRUE(root->Run(0, 0, 30, 1));
  };
  frame();
  const int shown = headless::PresentCount(window);
  ASSERT_GT(shown, 0);
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(headless::PresentCount(window), shown);
  PainterMarkAllDirty(root->GetPainter());
  frame();
  EXPECT_EQ(headless::PresentCount(window), shown + 1);
}

TEST_F(RootTest, NothingIsPresentedBeforeTheFirstFrameAndThatFrameComesAtOnce) {
  Add(root, "a", 0, 0, 10, 10);
  int before = headless::PresentCount(window);
  root->SetSize(200, 150);   // a resize before the loop runs: nothing is on the screen yet
  SendMessage(window, WM_PAINT, 0, 0);
  EXPECT_EQ(headless::PresentCount(window), before);
  // The quit is seen in the loop's first pass; that pass still draws the frame it owes.
  PostQuitMessage(0);
  ASSERT_TRUE(root->Run(0, 0, 30, 1));
  EXPECT_EQ(headless::PresentCount(window), before + 1);
}

TEST_F(RootTest, PressOnOneControlAndReleaseOnAnother) {
  Add(root, "a", 0, 0, 20, 20);
  Add(root, "b", 50, 0, 20, 20);
  Move(5, 5);
  Press(5, 5, true);
  Move(55, 5);
  Press(55, 5, false);
  std::vector<std::string> want = {"a.L1", "b.L0", "a.L4"};
  EXPECT_EQ(Names(log, "L"), want);
}

TEST_F(RootTest, DoubleClickSequence) {
  Add(root, "a", 0, 0, 20, 20);
  Move(5, 5);
  for (int i = 0; i < 2; ++i) {
    Press(5, 5, true);
    Press(5, 5, false);
  }
  std::vector<std::string> want = {"a.L1", "a.L0", "a.L2", "a.L3", "a.L0"};
  EXPECT_EQ(Names(log, "L"), want);
}

// The right and middle buttons follow the left one's sequence, each through its own handler.
TEST_F(RootTest, RightAndMiddleButtonsFollowTheLeftButtonsSequence) {
  struct ButtonProbe : Probe {
    using Probe::Probe;
    void OnRButton(int x, int y, int kind) override { log_->push_back({GetName(), "R", kind, x, y}); }
    void OnMButton(int x, int y, int kind) override { log_->push_back({GetName(), "M", kind, x, y}); }
  };
  auto* a = new ButtonProbe(&log, "a");
  a->SetSize(20, 20);
  ASSERT_TRUE(root->AddChild(a, 0, 0));
  auto* b = new ButtonProbe(&log, "b");
  b->SetSize(20, 20);
  ASSERT_TRUE(root->AddChild(b, 50, 0));
  for (int button : {1, 2}) {
    const std::string kind = button == 1 ? "R" : "M";
    SCOPED_TRACE(kind);
    log.clear();
    Move(5, 5);
    plat::headless::MouseButton(window, button, true, 5, 5);
    Pump();
    plat::headless::MouseButton(window, button, false, 5, 5);
    Pump();
    plat::headless::MouseButton(window, button, true, 5, 5);
    Pump();
    plat::headless::MouseButton(window, button, false, 5, 5);
    Pump();
    plat::headless::AdvanceTime(1000);  // no double click with the next press
    plat::headless::MouseButton(window, button, true, 5, 5);
    Pump();
    Move(55, 5);
    plat::headless::MouseButton(window, button, false, 55, 5);
    Pump();
    std::vector<std::string> want = {"a." + kind + "1", "a." + kind + "0", "a." + kind + "2", "a." + kind + "3",
                                     "a." + kind + "0", "a." + kind + "1", "b." + kind + "0", "a." + kind + "4"};
    EXPECT_EQ(Names(log, kind), want);
    EXPECT_TRUE(Names(log, "L").empty());
  }
}

TEST_F(RootTest, PopupMissGoesOnButModalPopupMissStopsAtTheRoot) {
  Probe* below = Add(root, "below", 0, 0, 100, 100);
  Probe* popup = Add(root, "popup", 150, 0, 20, 20);
  root->SetPopup(popup);
  Move(5, 5);
  Press(5, 5, true);
  EXPECT_FALSE(popup->IsVisible());
  EXPECT_EQ(Names(log, "L"), (std::vector<std::string>{"below.L1"}));
  Press(5, 5, false);
  log.clear();
  Probe* modal = Add(root, "modal", 150, 50, 20, 20);
  root->SetModalPopup(modal);
  Press(5, 5, true);
  EXPECT_FALSE(modal->IsVisible());
  EXPECT_TRUE(Names(log, "L").empty());
  (void)below;
}

TEST_F(RootTest, RemovingTheHoveredOrPressedControlClearsThePointers) {
  Probe* a = Add(root, "a", 0, 0, 20, 20);
  Move(5, 5);
  Press(5, 5, true);
  ASSERT_EQ(root->PressedLeft(), a);
  ASSERT_EQ(root->HoverControl(), a);
  root->RemoveChild(a, true);
  EXPECT_EQ(root->PressedLeft(), nullptr);
  EXPECT_EQ(root->HoverControl(), nullptr);
  EXPECT_EQ(root->RoleHolder(kRoleFocus), root);
  Press(5, 5, false);  // the release finds nothing dangling
}

TEST_F(RootTest, AControlRemovedByItsOwnDownHandlerIsNotRemembered) {
  Probe* a = Add(root, "a", 0, 0, 20, 20);
  a->onLButton = [&](int kind) {
    if (kind == kMouseDown) root->RemoveChild(a, true);
  };
  Move(5, 5);
  Press(5, 5, true);
  EXPECT_EQ(root->PressedLeft(), nullptr);
  Press(5, 5, false);
  root->TickChildren(0.01f);
}

TEST_F(RootTest, WheelUpIsAnyPositiveDelta) {
  struct Wheel : Probe {
    using Probe::Probe;
    std::vector<int> ups;
    void OnMouseWheel(int, int, bool up) override { ups.push_back(up); }
  };
  auto* w = new Wheel(&log, "w");
  w->SetSize(50, 50);
  root->AddChild(w, 0, 0);
  Move(5, 5);
  for (int delta : {120, -120, 240}) {
    headless::MouseWheel(window, 5, 5, delta);
    Pump();
  }
  EXPECT_EQ(w->ups, (std::vector<int>{1, 0, 1}));
}

TEST_F(RootTest, KeysGoToTheKeyTargetOrToAVisibleModalThatDoesNotHoldIt) {
  Probe* target = Add(root, "target", 0, 0, 10, 10);
  Probe* modal = Add(root, "modal", 20, 0, 10, 10);
  root->SetKeyTarget(target);
  headless::Key(window, 'A', true);
  Pump();
  root->SetModal(modal);
  root->SetKeyTarget(target);
  headless::Key(window, 'B', true);
  Pump();
  modal->Show(false);
  headless::Key(window, 'C', true);
  Pump();
  EXPECT_EQ(Names(log, "key"), (std::vector<std::string>{"target.key65", "modal.key66", "target.key67"}));
}

// The shown cursor follows the hover: a control's own cursor over it, the
// root's default over a control without one, over the root and off the window.
TEST_F(RootTest, TheHoveredControlsCursorIsShownAndTheRootsDefaultElsewhere) {
  Probe* hand = Add(root, "hand", 0, 0, 20, 20);
  Add(root, "plain", 40, 0, 20, 20);
  Probe* beam = Add(root, "beam", 80, 0, 20, 20);
  hand->SetHoverCursor(LoadCursor(IDC_HAND));
  beam->SetHoverCursor(LoadCursor(IDC_IBEAM));
  struct Step {
    int x, y;
    HCURSOR shown;
  } steps[] = {
      {5, 5, IDC_HAND}, {45, 5, IDC_ARROW}, {85, 5, IDC_IBEAM},
      {5, 5, IDC_HAND}, {150, 60, IDC_ARROW},   // over the root itself
  };
  for (const Step& s : steps) {
    Move(s.x, s.y);
    EXPECT_EQ(headless::ShownCursor(), s.shown) << s.x << "," << s.y;
  }
  Move(85, 5);
  ASSERT_EQ(headless::ShownCursor(), HCURSOR(IDC_IBEAM));
  headless::SetCursorPos(POINT{1, 1});  // off the window
  root->CheckHover();
  EXPECT_EQ(headless::ShownCursor(), HCURSOR(IDC_ARROW));
}

TEST_F(RootTest, TheCursorOverAnotherWindowMakesTheMouseOutside) {
  Probe* a = Add(root, "a", 0, 0, 20, 20);
  Move(5, 5);
  ASSERT_EQ(root->HoverControl(), a);
  headless::SetCursorPos(POINT{1, 1});  // off the window
  root->CheckHover();
  EXPECT_TRUE(root->IsMouseOutside());
  EXPECT_EQ(root->HoverControl(), nullptr);
  log.clear();
  PostMessage(window, WM_LBUTTONDOWN, 0, LPARAM(MAKELONG(5, 5)));
  Pump();
  EXPECT_TRUE(Names(log, "L").empty());
  // Back over the window: the very next press counts, before any frame has run.
  RECT r;
  GetWindowRect(window, &r);
  headless::SetCursorPos(POINT{r.left + 5, r.top + 5});
  PostMessage(window, WM_LBUTTONDOWN, 0, LPARAM(MAKELONG(5, 5)));
  Pump();
  EXPECT_EQ(Names(log, "L"), (std::vector<std::string>{"a.L1"}));
}

}  // namespace
