// Animated panels: the step lists every start fills, the path steps of the four
// move operations, the reveal anchors, the end of a run with its notification,
// the hint and award panels built on them, and which of these classes' subclasses
// the walk over the children ticks.
#include "tests/support/own_update.h"
#include "tests/table/table_fixture.h"

#include <utility>

namespace {

// Records the notifications of its children.
class Recorder : public GUI {
 public:
  // Keeps the code and both parameters but not the sender, so tests that count events use one
  // running panel at a time or clear the list first.
  LRESULT OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM lp) override {
    events.push_back({code, uint32_t(wp), int64_t(lp)});
    return 0;
  }
  struct Event { uint32_t code; uint32_t wp; int64_t lp; };
  std::vector<Event> events;
  int Count(uint32_t code) const {
    int n = 0;
    for (auto& e : events) n += e.code == code;
    return n;
  }
};

class AnimatedPanels : public TableTest {
 protected:
  // The base SetUp has to run first, since the recorder is added to the table it provides. As a
  // child of the table, the recorder and its panels are reached by the table's ticks and drawing.
  void SetUp() override {
    TableTest::SetUp();
    recorder = new Recorder;
    ASSERT_TRUE(recorder->Create("记录", 1024, 768));
    ASSERT_TRUE(table->AddChild(recorder, 0, 0));
  }
  // The recorder is both parent and listener of the panel, so the notification at the end of a run
  // lands in its events. The checks are EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  AnimatedPanel* NewPanel(int w, int h, int x = 0, int y = 0) {
    auto* p = new AnimatedPanel;
    EXPECT_TRUE(p->Create("面板", w, h, recorder));
    EXPECT_TRUE(recorder->AddChild(p, x, y));
    return p;
  }
  static std::vector<std::pair<int, int>> Points(const std::list<POINT>& l) {
    std::vector<std::pair<int, int>> out;
    for (auto& p : l) out.push_back({p.x, p.y});
    return out;
  }
  static std::vector<std::pair<int, int>> Sizes(const std::list<SIZE>& l) {
    std::vector<std::pair<int, int>> out;
    for (auto& s : l) out.push_back({s.cx, s.cy});
    return out;
  }
  // The queue holds moves relative to the previous step, not positions as PositionSteps does.
  static std::vector<std::pair<int, int>> Queue(GUI* g) {
    std::vector<std::pair<int, int>> out;
    for (auto& s : g->Props().moveQueue) out.push_back({s.first, s.second});
    return out;
  }
  Recorder* recorder = nullptr;
};

using Steps = std::vector<std::pair<int, int>>;

// A run of n frames gives n steps and then the exact target, so 10 frames make 11 positions or
// alphas. In "left and up" the x offsets -7/3, -14/3 and -7 get a half added and are cut toward
// zero to -1, -4 and -6, which gives 49, 46 and 44 before the target 43. A growing size starts at
// 1 x 1 and adds whole-number steps: 100 x 50 in 4 frames adds 25 x 12 a time, and the full size
// replaces the last sum.
TEST_F(AnimatedPanels, StartFillsTheStepListsFrameByFrame) {
  struct Case {
    const char* what;
    int w, h, x0, y0;
    int move, alpha, size, x, y;
    uint32_t frames, show;
    Steps positions;
    std::vector<uint32_t> alphas;
    Steps sizes;
  } cases[] = {
      {"fade in sliding right", 100, 50, 0, 0, 1, 1, 0, 20, 0, 10, 1,
       {{2, 0}, {4, 0}, {6, 0}, {8, 0}, {10, 0}, {12, 0}, {14, 0}, {16, 0}, {18, 0}, {20, 0}, {20, 0}},
       {0, 25, 51, 76, 102, 127, 153, 178, 204, 229, 255}, {}},
      {"fade out", 100, 50, 0, 0, 0, 1, 0, 0, 0, 10, 0, {}, {255, 230, 204, 179, 153, 128, 102, 77, 51, 26, 0}, {}},
      // Negative steps round toward zero, then the target itself follows.
      {"left and up", 10, 10, 50, 50, 1, 0, 0, 43, 47, 3, 1, {{49, 50}, {46, 49}, {44, 48}, {43, 47}}, {}, {}},
      {"already there: no path", 10, 10, 5, 5, 1, 0, 0, 5, 5, 4, 1, {}, {}, {}},
      {"grow", 100, 50, 0, 0, 0, 0, 6, 0, 0, 4, 1, {}, {}, {{1, 1}, {26, 13}, {51, 25}, {76, 37}, {100, 50}}},
      {"shrink", 100, 50, 0, 0, 0, 0, 1, 0, 0, 4, 0, {}, {}, {{99, 49}, {74, 37}, {49, 25}, {24, 13}}},
      {"grow by less than a pixel", 3, 2, 0, 0, 0, 0, 9, 0, 0, 4, 1, {}, {}, {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {3, 2}}},
      // Sizes with a side below one are left out.
      {"shrink a sliver", 1, 10, 0, 0, 0, 0, 3, 0, 0, 2, 0, {}, {}, {}},
      {"grow a sliver", 1, 10, 0, 0, 0, 0, 3, 0, 0, 2, 1, {}, {}, {{1, 1}, {1, 6}, {1, 10}}},
      {"size mode 10 is no reveal", 100, 50, 0, 0, 0, 0, 10, 0, 0, 4, 1, {}, {}, {}},
  };
  for (const Case& c : cases) {
    AnimatedPanel* p = NewPanel(c.w, c.h, c.x0, c.y0);
    EXPECT_EQ(p->Start(c.move, c.alpha, c.size, c.x, c.y, c.frames, c.show), 1);
    EXPECT_EQ(p->IsRunning(), 1u) << c.what;
    EXPECT_EQ(Points(p->PositionSteps()), c.positions) << c.what;
    EXPECT_EQ(std::vector<uint32_t>(p->AlphaSteps().begin(), p->AlphaSteps().end()), c.alphas) << c.what;
    EXPECT_EQ(Sizes(p->SizeSteps()), c.sizes) << c.what;
    // Takes the panel away before the next case, so the recorder holds one panel at a time.
    recorder->RemoveChild(p, true);
  }
}

TEST_F(AnimatedPanels, SetSizeStepsRefillsWithoutDroppingSmallSides) {
  AnimatedPanel* p = NewPanel(50, 20);
  // The arguments are the step's width and height, the number of steps and the show flag.
  p->SetSizeSteps(30, 10, 3, 0);   // no size mode yet: nothing
  EXPECT_TRUE(p->SizeSteps().empty());
  p->Start(0, 0, 4, 0, 0, 5, 0);
  p->SetSizeSteps(30, 10, 3, 0);
  // Shrinking starts one below the base size of 50 x 20 and subtracts 30 x 10 a time: 49, 19, -11
  // wide and 19, 9, -1 high. Start would have left out the last entry; here it stays.
  EXPECT_EQ(Sizes(p->SizeSteps()), (Steps{{49, 19}, {19, 9}, {-11, -1}}));
  p->SetSizeSteps(30, 10, 2, 1);
  // The list is replaced, not extended, and growing again ends with the full size.
  EXPECT_EQ(Sizes(p->SizeSteps()), (Steps{{1, 1}, {31, 11}, {50, 20}}));
}

// Checks the queue for the four operations, which share one signature and so run through one
// member pointer. For the linear case, x offsets of 2.5, 5, 7.5 and 10 with a half added are cut
// to 3, 5, 8 and 10, whose differences are 3, 2, 3, 2. The y offsets become 0, -2, -3 and -4 in
// the same way. Accelerating over 8 in 2 frames covers a quarter of the way first, 2 then 6, and
// decelerating mirrors it.
TEST_F(AnimatedPanels, PathOperationsQueueRelativeSteps) {
  struct Case {
    const char* what;
    int (AnimatedPanel::*op)(int, int, uint32_t, bool);
    int x0, y0, x, y;
    uint32_t frames;
    Steps steps;
  } cases[] = {
      // Linear rounds each offset half up toward positive, toward zero below: -5 in 4 ends at -4.
      {"linear", &AnimatedPanel::MoveLinear, 0, 0, 10, -5, 4, {{3, 0}, {2, -2}, {3, -1}, {2, -1}, {0, 0}}},
      {"accelerated", &AnimatedPanel::MoveAccelerated, 0, 0, 8, 0, 2, {{2, 0}, {6, 0}, {0, 0}}},
      {"decelerated", &AnimatedPanel::MoveDecelerated, 0, 0, 8, 0, 2, {{6, 0}, {2, 0}, {0, 0}}},
      {"arc up: x eases out, y decelerates", &AnimatedPanel::MoveArc, 0, 0, 8, -8, 2, {{4, -7}, {4, -1}, {0, 0}}},
      {"arc down: x linear, y accelerates", &AnimatedPanel::MoveArc, 0, 0, 8, 8, 2, {{4, 2}, {4, 6}, {0, 0}}},
      {"at the target: one empty step", &AnimatedPanel::MoveLinear, 7, 7, 7, 7, 5, {{0, 0}}},
  };
  for (const Case& c : cases) {
    AnimatedPanel* p = NewPanel(10, 10, c.x0, c.y0);
    EXPECT_EQ((p->*c.op)(c.x, c.y, c.frames, false), 1) << c.what;
    EXPECT_EQ(Queue(p), c.steps) << c.what;
    recorder->RemoveChild(p, true);
  }
  AnimatedPanel* p = NewPanel(10, 10);
  // Zero frames is refused with 0 and leaves the queue empty.
  EXPECT_EQ(p->MoveLinear(5, 5, 0, false), 0);
  EXPECT_TRUE(p->Props().moveQueue.empty());
  // Appending starts from the end of the queued moves; without append the queue starts anew.
  p->MoveLinear(4, 0, 2, false);
  // The first move ends at (4, 0), so the way to (4, 4) is 0 across and 4 down. Measured from the
  // panel, still at (0, 0), x would have been moved a second time.
  p->MoveLinear(4, 4, 2, true);
  EXPECT_EQ(Queue(p), (Steps{{2, 0}, {2, 0}, {0, 0}, {0, 2}, {0, 2}, {0, 0}}));
  // No tick has run, so the new path starts from the panel's own place at (0, 0).
  p->MoveLinear(0, 2, 2, false);
  EXPECT_EQ(Queue(p), (Steps{{0, 1}, {0, 1}, {0, 0}}));
  // At the target the empty step is added to what is queued.
  p->MoveLinear(0, 0, 3, true);
  // The target is compared with the panel's position, not with the end of the queue at (0, 2): one
  // empty step joins the three, not a path back.
  EXPECT_EQ(Queue(p).size(), 4u);
}

TEST_F(AnimatedPanels, RevealAnchorsPlaceTheClipInsideTheBase) {
  struct Case { int mode, x, y; } cases[] = {
      {1, 0, 0}, {2, 0, 15}, {3, 0, 29}, {4, 35, 29}, {5, 70, 29}, {6, 35, 15}, {7, 70, 0}, {8, 35, 0}, {9, 35, 15}, {0, 0, 0},
  };
  for (auto& c : cases) {
    // The middle is half the base less half the clip, each cut to a whole number first: 50 - 15 =
    // 35 across and 25 - 10 = 15 down. Halving the difference of 29 would give 14.
    POINT p = RevealOffset(c.mode, 101, 50, 31, 21);
    EXPECT_EQ(p.x, c.x) << c.mode;
    EXPECT_EQ(p.y, c.y) << c.mode;
  }
}

// The reveal advances by painting: the test never ticks the panel, and three paints use up the
// three sizes of a two-frame run.
TEST_F(AnimatedPanels, ARevealDrawsOneGrowingRectanglePerPaint) {
  auto* p = new AnimatedPanel;
  ASSERT_TRUE(p->CreateAnimated("面板", "game.giftback", 0, 0, recorder));
  ASSERT_TRUE(recorder->AddChild(p, 100, 100));
  const int w = p->Width(), h = p->Height();
  // Keeps the sample points near the right edge well apart from the one at x = 10.
  ASSERT_GT(w, 40);
  p->Start(0, 0, 5, 0, 0, 2, 1);   // anchored bottom right: 1 x 1, then about a quarter, then whole
  auto paint = [&] {
    // Refilled before each paint, so a changed pixel was drawn by this paint and is not left from
    // the one before.
    root->GetPainter()->BackBuffer()->BackBuffer()->Fill(0xFF123456);
    Texture* t = Draw();
    auto at = [&](int x, int y) { return t->Row(uint32_t(p->AbsY() + y))[p->AbsX() + x] != 0xFF123456u; };
    // The samples are the anchored corner, a point ten pixels in from it and one near the opposite
    // corner. The 1 x 1 clip reaches the first, the half-sided one the second as well, and the
    // whole panel all three.
    return std::vector<bool>{at(w - 1, h - 1), at(w - 10, h - 10), at(10, 10)};
  };
  EXPECT_EQ(paint(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(paint(), (std::vector<bool>{true, true, false}));
  EXPECT_EQ(paint(), (std::vector<bool>{true, true, true}));
}

// Ten frames make eleven steps, one a tick, so the twelfth tick ends the run. That tick notifies
// with the end flag as wp, clears IsRunning and leaves the panel shown or hidden as the flag says.
TEST_F(AnimatedPanels, ARunEndsOnTheTickAfterItsLastStep) {
  struct Case { uint32_t endFlag; bool visibleAfter; } cases[] = {{1, true}, {0, false}};
  for (auto& c : cases) {
    recorder->events.clear();
    AnimatedPanel* p = NewPanel(100, 50, 10, 10);
    // Hidden beforehand, so the loop below proves that a run shows its panel, even one that hides
    // it at the end.
    p->Show(false);
    // Play takes the show flag first, where Start takes it last; the modes, target and frames keep
    // their order.
    p->Play(c.endFlag, 1, 1, 0, 30, 10, 10);
    for (int tick = 1; tick <= 11; ++tick) {
      p->Tick(1 / 30.f);
      EXPECT_TRUE(p->IsVisible()) << tick;
      EXPECT_EQ(recorder->Count(kNotifyPanelAnimationEnd), 0) << tick;
    }
    EXPECT_EQ(p->X(), 30);
    p->Tick(1 / 30.f);
    ASSERT_EQ(recorder->Count(kNotifyPanelAnimationEnd), 1);
    EXPECT_EQ(recorder->events.back().wp, c.endFlag);
    EXPECT_EQ(p->IsRunning(), 0u);
    EXPECT_EQ(p->IsVisible(), c.visibleAfter);
    p->Tick(1 / 30.f);
    EXPECT_EQ(recorder->Count(kNotifyPanelAnimationEnd), 1);
    recorder->RemoveChild(p, true);
  }
}

TEST_F(AnimatedPanels, NoFramesOnlyShowsOrHidesAndStopEndsSilently) {
  AnimatedPanel* p = NewPanel(10, 10);
  // With 0 frames the flag applies at once, with no run and no move to (50, 50).
  p->Play(0, 1, 1, 0, 50, 50, 0);
  EXPECT_FALSE(p->IsVisible());
  EXPECT_EQ(p->IsRunning(), 0u);
  p->Play(1, 1, 1, 0, 50, 50, 0);
  EXPECT_TRUE(p->IsVisible());
  for (int i = 0; i < 5; ++i) p->Tick(1 / 30.f);
  EXPECT_EQ(p->X(), 0);
  p->Play(1, 1, 1, 0, 50, 50, 10);
  p->Tick(1 / 30.f);
  p->Stop();
  // Twenty ticks are more than the twelve the stopped run would have needed in full, so a
  // notification still to come would have shown up.
  for (int i = 0; i < 20; ++i) p->Tick(1 / 30.f);
  EXPECT_EQ(recorder->Count(kNotifyPanelAnimationEnd), 0);
  EXPECT_TRUE(p->AlphaSteps().empty());
  // Replay runs the stored parameters again.
  p->SetParams(1, 0, 0, 0, 0, 2);
  p->Replay(1);
  // Two frames make at most three steps, and the fourth tick ends the run. The count of 1 is this
  // run's alone, since nothing had been notified before it.
  for (int i = 0; i < 4; ++i) p->Tick(1 / 30.f);
  EXPECT_EQ(p->X(), 0);
  EXPECT_EQ(recorder->Count(kNotifyPanelAnimationEnd), 1);
}

// Four frames fade through five alphas, which reach the label's text colour as well. The tick
// after the last one hides the panel, then leaves full alpha and the size the panel was created
// with, so the next showing does not start transparent or resized.
TEST_F(AnimatedPanels, AHidingRunRestoresFullAlphaAndTheBaseSize) {
  AnimatedPanel* p = NewPanel(100, 50);
  uiTextCtrl* label = MakeLabel(p, "字", 0, 0, 10, 10, 0xFFFFFFFF, 0);
  ASSERT_NE(label, nullptr);
  label->SetText("字");
  p->Play(0, 0, 1, 0, 0, 0, 4);
  p->Tick(1 / 30.f);
  p->Tick(1 / 30.f);
  EXPECT_EQ(label->GetColour() >> 24, 255u - 63u);   // the second value of 255, 192, 128, 64, 0 reached the text
  // Changed in the middle of the run, so that the size checks at the end have something to
  // restore.
  p->SetSize(40, 40);
  // Three ticks for the alphas still left and one that ends the run.
  for (int i = 0; i < 4; ++i) p->Tick(1 / 30.f);
  EXPECT_FALSE(p->IsVisible());
  EXPECT_EQ(label->GetColour(), 0xFFFFFFFFu);
  EXPECT_EQ(p->Width(), 100);
  EXPECT_EQ(p->Height(), 50);
}

TEST_F(AnimatedPanels, AHintStaysFourSecondsAndARepeatRestartsItWithoutAFade) {
  HintPanel* hint = table->m_pFriendHint;
  hint->ShowText("【温馨提示】您手中有\n明鸡牌！");
  const int restX = hint->X(), restY = hint->Y();
  // Centred in the table, moved by (10, its height), then sliding 20 to the right while it fades in.
  EXPECT_EQ(restX, (table->Width() - hint->Width()) / 2 + 10);
  EXPECT_EQ(restY, (table->Height() - hint->Height()) / 2 + hint->Height());
  // Twelve ticks cover the eleven steps of a ten-frame run and the tick that ends it.
  for (int i = 0; i < 12; ++i) table->Tick(1 / 30.f);
  EXPECT_TRUE(hint->IsVisible());
  EXPECT_EQ(hint->IsRunning(), 0u);
  EXPECT_EQ(hint->X(), restX + 20);
  // Two seconds later the same notice again: back at its place, no new fade, four seconds anew.
  for (int i = 0; i < 60; ++i) table->Tick(1 / 30.f);
  hint->ShowText("又一次");
  EXPECT_EQ(hint->X(), restX);
  EXPECT_EQ(hint->IsRunning(), 0u);
  EXPECT_FLOAT_EQ(hint->Timer(), 1.0f);
  // 110 ticks at 30 a second are about 3.7 seconds, still within the four; the next 12 bring it to
  // about 4.1. Had the repeat not restarted the time, the hint would have begun to fade during
  // this loop.
  for (int i = 0; i < 110; ++i) table->Tick(1 / 30.f);
  EXPECT_TRUE(hint->IsVisible());
  EXPECT_EQ(hint->IsRunning(), 0u);
  for (int i = 0; i < 12; ++i) table->Tick(1 / 30.f);
  EXPECT_EQ(hint->IsRunning(), 1u);   // the fade-out runs
  for (int i = 0; i < 12; ++i) table->Tick(1 / 30.f);
  EXPECT_FALSE(hint->IsVisible());
  // The fade-out slides too: the repeat had put the hint back at restX, and it ends 20 to the
  // right.
  EXPECT_EQ(hint->X(), restX + 20);
}

TEST_F(AnimatedPanels, TheSecondHintKeepsItsTextInPlaceAboveTheCentre) {
  HintPanel* hint = table->m_pPrizeHint;
  hint->ShowText("奖励");
  EXPECT_EQ(hint->Label()->X(), 15);
  EXPECT_EQ(hint->Label()->Y(), 10);
  // Half its own height above the centre, where the friend hint sits a full height below.
  EXPECT_EQ(hint->Y(), (table->Height() - hint->Height()) / 2 - hint->Height() / 2);
}

TEST_F(AnimatedPanels, TheAwardPanelPlacesItsTextsAndAsksForTheAddressOnRelease) {
  AwardPanel* award = table->m_pAward;
  award->Show("自己", "【  四个王  】", "http://example.org/prize", "12345", "2026-12-19");
  EXPECT_EQ(std::string(award->Combination()->GetText()), "【  四个王  】");
  EXPECT_EQ(award->Combination()->X(), 15);
  EXPECT_EQ(award->Combination()->Y(), 148);
  EXPECT_EQ(award->Name()->X(), 55);
  EXPECT_EQ(award->UrlButton()->X(), 110);
  EXPECT_EQ(std::string(award->UrlButton()->Caption()->GetText()), "http://example.org/prize");
  EXPECT_EQ(award->Phone()->Y(), 225);
  EXPECT_EQ(award->Date()->X(), award->Width() - 100);
  EXPECT_EQ(award->Date()->GetColour(), 0xFF000000u);
  EXPECT_EQ(award->Name()->GetColour(), 0xFFFF0000u);
  // Starts 20 left of the centre, slides into it while appearing and ends 20 right of it when it
  // goes.
  EXPECT_EQ(award->X(), (table->Width() - award->Width()) / 2 - 20);
  for (int i = 0; i < 12; ++i) table->Tick(1 / 30.f);
  EXPECT_TRUE(award->IsVisible());
  EXPECT_EQ(award->X(), (table->Width() - award->Width()) / 2);
  // No timeout: it stays.
  for (int i = 0; i < 300; ++i) table->Tick(1 / 30.f);
  EXPECT_TRUE(award->IsVisible());
  // Only a release over the address button asks the table to open it.
  Recorder r;
  // The listener is a local object, so the table must be set back before the test ends; the reset
  // further down also needs the panel in its usual state.
  award->SetListener(&r);
  // A press on the button and a release over another child each miss one half of the condition, so
  // neither is passed on.
  award->OnNotify(award->UrlButton(), kNotifyLButton, kMouseDown, 0);
  award->OnNotify(award->Name(), kNotifyLButton, kMouseUp, 0);
  EXPECT_TRUE(r.events.empty());
  award->OnNotify(award->UrlButton(), kNotifyLButton, kMouseUp, 0);
  ASSERT_EQ(r.events.size(), 1u);
  EXPECT_EQ(r.events[0].code, uint32_t(kNotifyLButton));
  EXPECT_EQ(r.events[0].wp, 0u);
  // The request reaches the listener under the same button code, told apart by wp 0 and lp 1.
  EXPECT_EQ(r.events[0].lp, 1);
  award->SetListener(table);
  // A new round fades it out from where it stands and hides it.
  table->ResetTableUi();
  for (int i = 0; i < 12; ++i) table->Tick(1 / 30.f);
  EXPECT_FALSE(award->IsVisible());
  EXPECT_EQ(award->X(), (table->Width() - award->Width()) / 2 + 20);
}

// A class's quiet answer is for its own update: a subclass with an update of
// its own is ticked every frame, beside one that answers for its update and
// is left alone once quiet.
TEST_F(AnimatedPanels, ASubclassWithAnUpdateOfItsOwnIsTickedUntilItAnswersForIt) {
  using testsupport::AnsweringUpdate;
  using testsupport::OwnUpdate;
  // Each object appears twice, as the GUI to create and add and as the UpdateCount to read,
  // because GUI itself has no access to the counter.
  struct Case {
    const char* what;
    GUI* own;
    testsupport::UpdateCount* ownCount;
    GUI* answering;
    testsupport::UpdateCount* answeringCount;
  };
  // The generic lambda still knows the full class, so both conversions to a base are implicit and
  // need no cast.
  auto pair = [](const char* what, auto* own, auto* answering) { return Case{what, own, own, answering, answering}; };
  const Case cases[] = {
      pair("animated panel", new OwnUpdate<AnimatedPanel>, new AnsweringUpdate<AnimatedPanel>),
      pair("hint", new OwnUpdate<HintPanel>, new AnsweringUpdate<HintPanel>),
      pair("table", new OwnUpdate<GameTable>, new AnsweringUpdate<GameTable>),
  };
  for (const Case& c : cases)
    for (GUI* g : {c.own, c.answering}) {
      ASSERT_TRUE(g->Create(c.what, 100, 50, recorder)) << c.what;
      ASSERT_TRUE(recorder->AddChild(g, 0, 0)) << c.what;
    }
  // Runs with the quiet-frame check off; with it on, the answering controls would be ticked in
  // quiet frames too and the limit below would fail.
  testsupport::TickChildrenFrames(recorder, 30);
  for (const Case& c : cases) {
    EXPECT_EQ(c.ownCount->updates, 30) << c.what << ": a subclass with an update of its own was left alone";
    // The answer is given inside Update, so at least one tick has to come before the control can
    // be left alone; the limit of 2 leaves room for that.
    EXPECT_LE(c.answeringCount->updates, 2) << c.what << ": a subclass that answers was ticked in quiet frames";
  }
}

}  // namespace
