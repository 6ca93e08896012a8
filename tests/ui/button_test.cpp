// Image buttons: looks, notifications and sounds under scripted mouse input,
// the root's roles, a button that removes itself, and auto-repeat.
#include "engine/ui/ui_button.h"
#include "tests/support/quiet_frames_off.h"
#include "tests/ui/ui_fixture.h"

namespace {

class ButtonTest : public UiTest {
 protected:
  uiButton* AddButton(const char* name, int x, int y, GUI* parent = nullptr) {
    auto* b = new uiButton;
    EXPECT_TRUE(b->Create(name, "button", nullptr));
    EXPECT_TRUE((parent ? parent : listener)->AddChild(b, x, y));
    return b;
  }
  std::vector<Note> Clicks() const { return listener->Codes(kNotifyButtonClicked); }
};

TEST_F(ButtonTest, CreateBindsFourFramesAtTheAnimationsSize) {
  uiButton* b = AddButton("b", 0, 0);
  EXPECT_EQ(b->Width(), 10);
  EXPECT_EQ(b->Height(), 10);
  EXPECT_EQ(b->FrameCount(), 4);
  EXPECT_TRUE(b->IsKindOf(&uiButton::s_classInfo));
  EXPECT_STREQ(b->GetClassInfo()->name, "uiButton");
  auto* second = new uiButton;
  EXPECT_TRUE(second->CreateFromFrame("f", "button", 0, nullptr));
  EXPECT_EQ(second->FrameCount(), 4);
  delete second;
  auto* bad = new uiButton;
  EXPECT_FALSE(bad->Create("bad", "no_such_animation", nullptr));
  delete bad;
  b->SetState(5, 1);
  EXPECT_EQ(Look(b), 0);
  b->SetState(3, 1);
  EXPECT_EQ(Look(b), 3);
}

// Two overlapping buttons: A at 0..10, B at 5..15 on top of it.
TEST_F(ButtonTest, RoutingAcrossTwoOverlappingButtons) {
  uiButton* a = AddButton("A", 0, 0);
  uiButton* b = AddButton("B", 5, 0);
  struct Step {
    const char* what;
    std::function<void()> act;
    int lookA, lookB;
    std::vector<Note> notes;   // notifications of this step, in order
  } steps[] = {
      {"enter A", [&] { Move(2, 2); }, 1, 0, {{"A", kNotifyMouseEnter, 0}}},
      {"onto B where they overlap", [&] { Move(7, 2); }, 0, 1, {{"A", kNotifyMouseLeave, 0}, {"B", kNotifyMouseEnter, 0}}},
      {"press B", [&] { Press(7, 2, true); }, 0, 2, {{"B", kNotifyLButton, 1}}},
      {"held, onto A", [&] { Move(2, 2); }, 1, 2, {{"B", kNotifyMouseLeave, 0}, {"A", kNotifyMouseEnter, 0}}},
      {"released over A", [&] { Press(2, 2, false); }, 1, 0, {{"A", kNotifyLButton, 0}, {"B", kNotifyLButton, 4}}},
      {"click A", [&] { Frame(1000); Click(2, 2); }, 1, 0,
       {{"A", kNotifyLButton, 1}, {"A", kNotifyLButton, 0}, {"A", kNotifyButtonClicked, 1}, {"A", kNotifyLButton, 2}}},
      {"second press is a double click", [&] { Click(2, 2); }, 1, 0, {{"A", kNotifyLButton, 3}, {"A", kNotifyLButton, 0}}},
  };
  for (auto& s : steps) {
    listener->notes.clear();
    s.act();
    EXPECT_EQ(Look(a), s.lookA) << s.what;
    EXPECT_EQ(Look(b), s.lookB) << s.what;
    EXPECT_EQ(listener->notes, s.notes) << s.what;
  }
}

TEST_F(ButtonTest, ADisabledButtonReportsMouseEventsButNeverClicks) {
  uiButton* a = AddButton("A", 0, 0);
  a->Enable(0);
  EXPECT_EQ(Look(a), 3);
  Move(2, 2);
  Click(2, 2);
  EXPECT_EQ(Look(a), 3);
  EXPECT_TRUE(Clicks().empty());
  EXPECT_EQ(listener->Codes(kNotifyLButton).size(), 3u);
  EXPECT_EQ(listener->Codes(kNotifyMouseEnter).size(), 1u);
  // Enabled again under the mouse, it shows the hover look at once.
  a->Enable(1);
  EXPECT_EQ(Look(a), 1);
  Frame(1000);
  Press(2, 2, true);
  a->Enable(1);
  EXPECT_EQ(Look(a), 2);
}

TEST_F(ButtonTest, OnlyEnteringAndPressingMakeASoundAndTheRootCanMuteThem) {
  uiButton* a = AddButton("A", 0, 0);
  Move(2, 2);         // hover look, with its sound
  Press(2, 2, true);  // pressed look, with its sound
  Press(2, 2, false);
  Move(50, 50);
  EXPECT_EQ(sounds.size(), 2u);
  root->EnableSound(false);
  sounds.clear();
  Move(2, 2);
  Click(2, 2);
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(Clicks().size(), 1u);
  (void)a;
}

TEST_F(ButtonTest, ModalAndPopupRolesDecideWhoGetsTheClick) {
  auto* dialog = new Listener;
  dialog->Create("dialog", 30, 30);
  ASSERT_TRUE(listener->AddChild(dialog, 100, 0));
  uiButton* inside = AddButton("inside", 5, 5, dialog);
  AddButton("outside", 0, 0);

  root->SetModal(dialog);
  Click(2, 2);
  Click(107, 7);
  EXPECT_TRUE(Clicks().empty());   // the outside button got nothing
  EXPECT_EQ(dialog->Codes(kNotifyButtonClicked), (std::vector<Note>{{"inside", kNotifyButtonClicked, 1}}));
  root->ClearRole(kRoleModal);

  // A popup is hidden by a press outside it, and the press goes on below.
  root->SetPopup(dialog);
  Frame(1000);
  Click(2, 2);
  EXPECT_FALSE(dialog->IsVisible());
  EXPECT_EQ(Clicks(), (std::vector<Note>{{"outside", kNotifyButtonClicked, 1}}));
  root->ClearRole(kRolePopup);

  // A modal popup is hidden too, but the press stops at the root.
  dialog->Show(true);
  root->SetModalPopup(dialog);
  listener->notes.clear();
  Frame(1000);
  Click(2, 2);
  EXPECT_FALSE(dialog->IsVisible());
  EXPECT_TRUE(Clicks().empty());
  (void)inside;
}

TEST_F(ButtonTest, AButtonThatRemovesItselfOnPressLeavesNoPointerBehind) {
  AddButton("A", 0, 0);
  bool deleted = false;
  struct Watched : uiButton {
    bool* flag = nullptr;
    ~Watched() override { *flag = true; }
  };
  auto* w = new Watched;
  w->flag = &deleted;
  ASSERT_TRUE(w->Create("W", "button", nullptr));
  ASSERT_TRUE(listener->AddChild(w, 50, 0));
  // Like the frame's buttons, this one acts on the press: it removes itself.
  listener->onNote = [&](GUI* sender, uint32_t code, int kind) {
    if (sender == w && code == kNotifyLButton && kind == kMouseDown) w->Detach(true);
  };
  Move(52, 2);
  Press(52, 2, true);
  EXPECT_EQ(root->PressedLeft(), nullptr);
  EXPECT_NE(root->HoverControl(), w);
  EXPECT_NE(root->RoleHolder(kRoleFocus), w);
  Press(52, 2, false);
  Frame();
  Frame();
  EXPECT_TRUE(deleted);
  // Routing goes on normally.
  listener->notes.clear();
  Move(2, 2);
  Click(2, 2);
  EXPECT_EQ(Clicks(), (std::vector<Note>{{"A", kNotifyButtonClicked, 1}}));
}

TEST_F(ButtonTest, AutoRepeatClicksEveryFrameAfterHalfASecondWhileHeldOverTheButton) {
  uiButton* a = AddButton("A", 0, 0);
  a->SetAutoRepeat(1);
  Move(2, 2);
  Press(2, 2, true);
  auto frames = [&](int n, uint32_t ms) {
    size_t before = Clicks().size();
    for (int i = 0; i < n; ++i) Frame(ms);
    return Clicks().size() - before;
  };
  EXPECT_EQ(frames(5, 100), 0u);   // 500 ms: not yet
  EXPECT_EQ(frames(1, 1), 1u);     // 501 ms
  EXPECT_EQ(frames(4, 33), 4u);    // one a frame
  Move(50, 50);                    // off the button, still held
  EXPECT_EQ(frames(3, 33), 0u);
  Move(2, 2);                      // back over it: at once again
  EXPECT_EQ(frames(2, 33), 2u);
  size_t before = Clicks().size();
  Press(2, 2, false);              // the release is one more ordinary click
  EXPECT_EQ(Clicks().size(), before + 1);
  EXPECT_EQ(frames(3, 600), 0u);

  // Without auto-repeat a held button clicks once, on release.
  a->SetAutoRepeat(0);
  listener->notes.clear();
  Press(2, 2, true);
  EXPECT_EQ(frames(10, 200), 0u);
  Press(2, 2, false);
  EXPECT_EQ(Clicks().size(), 1u);
}

TEST_F(ButtonTest, AutoRepeatSurvivesTheWrapOfTheTickCount) {
  plat::headless::SetTime(0xFFFFFFFFull - 100);
  uiButton* a = AddButton("A", 0, 0);
  a->SetAutoRepeat(1);
  Move(2, 2);
  Press(2, 2, true);
  Frame(200);   // the tick count wrapped; only 200 ms have passed
  EXPECT_TRUE(Clicks().empty());
  Frame(400);
  EXPECT_EQ(Clicks().size(), 1u);
}

TEST_F(ButtonTest, PushButtonTogglesOnClickAndSetCheckIsSilent) {
  auto* p = new uiPushButton;
  ASSERT_TRUE(p->Create("P", "check", nullptr));
  ASSERT_TRUE(listener->AddChild(p, 0, 0));
  EXPECT_EQ(p->FrameCount(), 2);
  EXPECT_STREQ(p->GetClassInfo()->name, "uiPushButton");
  p->SetCheck(1);
  EXPECT_EQ(Look(p), 1);
  EXPECT_TRUE(listener->Codes(kNotifyPushButtonChanged).empty());
  Move(2, 2);
  Click(2, 2);
  Frame(1000);
  Click(2, 2);
  EXPECT_EQ(listener->Codes(kNotifyPushButtonChanged),
            (std::vector<Note>{{"P", kNotifyPushButtonChanged, 0}, {"P", kNotifyPushButtonChanged, 1}}));
  EXPECT_EQ(Look(p), 1);
  EXPECT_EQ(p->IsChecked(), 1u);
}

// Buttons of subclasses with an Update of their own, in the frame loop: the
// button's quiet answer is for the button's own update, so such a button is
// ticked every frame, unless its class answers for its update itself.
class OwnUpdateButton : public uiButton {
 public:
  int updates = 0;

 private:
  bool Update(float) override {
    ++updates;
    return true;
  }
};

// The same, with the answer for its update: quiet for good.
class AnsweringButton : public uiButton {
 public:
  int updates = 0;

 private:
  bool Update(float) override {
    AnswerForOwnUpdate();
    ++updates;
    return true;
  }
  int64_t QuietUntil() const override { return AnsweredQuiet(kQuietForever); }
};

// Its own update every frame: the frame count, and the quit after the last.
class FrameCounter : public GUI {
 public:
  explicit FrameCounter(int frames) : frames_(frames) { Create("frames", 1, 1); }
  int frames = 0;

 private:
  bool Update(float) override {
    if (++frames == frames_) plat::PostQuitMessage(0);
    return true;
  }
  int frames_;
};

TEST_F(ButtonTest, ASubclassWithAnUpdateOfItsOwnIsTickedUntilItAnswersForIt) {
  auto* plain = new OwnUpdateButton;
  auto* answering = new AnsweringButton;
  ASSERT_TRUE(plain->Create("plain", "button", nullptr));
  ASSERT_TRUE(answering->Create("answering", "button", nullptr));
  ASSERT_TRUE(listener->AddChild(plain, 0, 0));
  ASSERT_TRUE(listener->AddChild(answering, 20, 0));
  auto* counter = new FrameCounter(30);
  ASSERT_TRUE(root->AddChild(counter, 0, 0));
  testsupport::QuietFrameCheckOff uncheckedTicks;
  ASSERT_TRUE(root->Run(0, 0, 30, 1));
  ASSERT_EQ(counter->frames, 30);
  EXPECT_EQ(plain->updates, 30) << "a button with an update of its own was left alone";
  EXPECT_LE(answering->updates, 2) << "a button that answers for its update was ticked in quiet frames";
}

}  // namespace
