// The scroll bar under scripted mouse input: the thumb's place for a table of
// ranges and positions, arrows with auto-repeat, page presses, the wheel,
// thumb drags, and bars that cannot be laid out.
#include "engine/ui/notify_codes.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_scroll_bar.h"
#include "tests/ui/controls_fixture.h"

#include <cstring>

namespace {

class ScrollBarTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // Every frame 10 x 10: 0-3 back arrow, 4-7 thumb, 8-11 forward arrow, 12 track.
    std::vector<Cell> cells;
    for (int i = 0; i < 13; ++i) cells.push_back({10, 10, 0xFF000000u | uint32_t(0x10 * (i + 1)) << 8});
    AddSolidFrames("bar13", cells);
    AddSolidFrames("bar12", std::vector<Cell>(cells.begin(), cells.begin() + 12));
    AddSolidFrames("bar11", std::vector<Cell>(cells.begin(), cells.begin() + 11));
  }
  // A bar added to the listener at (0, 50): horizontal ones are 100 x 10, so
  // the back arrow covers x 0..9, the forward arrow 90..99 and the track 70 pixels.
  uiScrollBar* AddBar(const char* set, bool vertical, int minLength = 100, bool expectAdded = true) {
    ScrollBarDesc d;
    d.orientation = vertical ? 1 : 0;
    std::strcpy(d.resource, set);
    auto* bar = new uiScrollBar;
    EXPECT_TRUE(bar->Create("bar", &d, minLength, nullptr));
    d.orientation = vertical ? 0 : 1;  // the bar keeps its own copy of the description
    std::memset(d.resource, 0xAB, sizeof d.resource);
    bool added = listener->AddChild(bar, 0, 50);
    EXPECT_EQ(added, expectAdded);
    if (!added) {
      delete bar;
      return nullptr;
    }
    return bar;
  }
  std::vector<int> Positions(uint32_t code) const {
    std::vector<int> out;
    for (const Note& n : listener->Codes(code)) out.push_back(n.wp);
    return out;
  }
};

TEST_F(ScrollBarTest, ThumbFollowsRangePageAndPosition) {
  uiScrollBar* bar = AddBar("bar13", false);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Width(), 100);
  EXPECT_EQ(bar->Height(), 10);
  struct Case {
    int range, page, step, pos;
    int wantRange, wantPage, wantStep, wantPos, thumbX;
    bool thumbShown;
  } cases[] = {
      {100, 10, 1, 0, 100, 10, 1, 0, 10, true},
      {100, 10, 1, 50, 100, 10, 1, 50, 45, true},
      {100, 10, 1, 100, 100, 10, 1, 100, 80, true},   // the position can reach the range itself
      {100, 10, 1, 500, 100, 10, 1, 100, 80, true},
      {100, 10, 1, -5, 100, 10, 1, 0, 10, true},
      {3, 1, 1, 1, 3, 1, 1, 1, 33, true},             // 70 * 1/3 truncated
      {50, 80, 0, 7, 50, 50, 1, 7, 19, true},         // page and step clamped to 1..range
      {1, 5, 9, 1, 1, 1, 1, 1, 80, true},
      {0, 10, 1, 5, 0, 0, 0, 0, 10, false},           // no range: nothing to move, no thumb
      {-3, 10, 1, 5, 0, 0, 0, 0, 10, false},
  };
  for (const Case& c : cases) {
    listener->notes.clear();
    bar->SetRange(c.range, c.page, c.step);
    bar->SetPos(c.pos);
    EXPECT_EQ(bar->GetRange(), c.wantRange) << c.range << "/" << c.pos;
    EXPECT_EQ(bar->GetPage(), c.wantPage) << c.range << "/" << c.pos;
    EXPECT_EQ(bar->GetStep(), c.wantStep) << c.range << "/" << c.pos;
    EXPECT_EQ(bar->GetPos(), c.wantPos) << c.range << "/" << c.pos;
    EXPECT_EQ(bar->Thumb()->X(), c.thumbX) << c.range << "/" << c.pos;
    EXPECT_EQ(bar->Thumb()->IsVisible(), c.thumbShown) << c.range << "/" << c.pos;
    const int look = c.wantRange > 0 ? 0 : 3;
    EXPECT_EQ(Look(bar->BackArrow()), look);
    EXPECT_EQ(Look(bar->ForwardArrow()), look);
    EXPECT_TRUE(listener->Codes(kNotifyHorzScroll).empty()) << "SetPos and SetRange never notify";
  }
  EXPECT_EQ(bar->ForwardArrow()->X(), 90);
  ASSERT_NE(bar->Background(), nullptr);
  EXPECT_EQ(bar->Background()->X(), 10);
  EXPECT_EQ(bar->Background()->Width(), 80);
}

TEST_F(ScrollBarTest, ArrowsStepAndRepeatWhileHeld) {
  uiScrollBar* bar = AddBar("bar13", false);
  bar->SetRange(5, 2, 1);
  Frame(1000);
  Click(95, 55);
  Click(2, 55);
  Frame(1000);
  Click(2, 55);  // already at 0: the position stays, the report is still sent
  EXPECT_EQ(Positions(kNotifyHorzScroll), (std::vector<int>{1, 0, 0}));
  listener->notes.clear();
  // Held: nothing for half a second, then one step each frame, still reporting at the end.
  Frame(1000);
  Move(95, 55);
  Press(95, 55, true);
  for (int i = 0; i < 15; ++i) Frame(100);
  Press(95, 55, false);
  std::vector<int> got = Positions(kNotifyHorzScroll);
  // Ten repeats from 600 ms on, then the click of the release.
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 4, 5, 5, 5, 5, 5, 5, 5}));
  listener->notes.clear();
  bar->SetRange(0, 0, 0);
  Frame(1000);
  Click(95, 55);
  EXPECT_TRUE(Positions(kNotifyHorzScroll).empty());
}

TEST_F(ScrollBarTest, TrackPressesMoveByAPage) {
  uiScrollBar* bar = AddBar("bar13", false);
  bar->SetRange(100, 30, 5);
  bar->SetPos(50);  // thumb at 45..54
  Press(70, 55, true);
  Press(70, 55, false);
  Frame(1000);
  Press(20, 55, true);
  Press(20, 55, false);
  EXPECT_EQ(Positions(kNotifyHorzScroll), (std::vector<int>{80, 50}));
  // A press exactly at the thumb's edge moves nothing, but still reports.
  listener->notes.clear();
  bar->OnLButton(bar->Thumb()->X(), 5, kMouseDown);
  EXPECT_EQ(Positions(kNotifyHorzScroll), (std::vector<int>{50}));
}

// The bar has no wheel of its own: a notch over its track, its thumb or an
// arrow goes on to its listener, at the point in the listener's coordinates,
// which scrolls by its own step; the bar neither moves nor reports.
TEST_F(ScrollBarTest, TheWheelGoesOnToTheListenerAndMovesNoBar) {
  using Wheel = Listener::Wheel;
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical);
    uiScrollBar* bar = AddBar("bar13", vertical, 40);   // arrows 0..9 and 30..39, the thumb 15..24
    bar->SetRange(100, 30, 5);
    bar->SetPos(50);
    listener->notes.clear();
    listener->wheels.clear();
    // Along the bar: the track, the thumb, the forward arrow.
    std::vector<Wheel> want;
    for (auto [along, delta] : {std::pair{27, -120}, {20, 120}, {35, -240}}) {
      const int x = vertical ? 5 : along, y = vertical ? 50 + along : 55;
      plat::headless::MouseWheel(window, x, y, delta);
      Pump();
      want.push_back({x, y, delta > 0});
    }
    EXPECT_EQ(listener->wheels, want);
    EXPECT_EQ(bar->GetPos(), 50);
    EXPECT_TRUE(listener->notes.empty());
    listener->RemoveChild(bar, true);
  }
}

TEST_F(ScrollBarTest, DraggingTheThumbStaysBetweenTheArrows) {
  uiScrollBar* bar = AddBar("bar13", false);
  bar->SetRange(100, 10, 1);
  // Grab the thumb 2 pixels into it; the thumb's left edge follows the mouse.
  Move(12, 55);
  Press(12, 55, true);
  struct Step {
    int mouseX, mouseY;
    int thumbX, pos;
  } steps[] = {
      {47, 58, 45, 50},    // the thumb never leaves the bar's axis
      {300, 55, 80, 100},  // beyond the forward arrow
      {-50, 40, 10, 0},    // beyond the back arrow
      {30, 55, 28, 25},
  };
  for (const Step& s : steps) {
    Move(s.mouseX, s.mouseY);
    Frame();
    EXPECT_EQ(bar->Thumb()->X(), s.thumbX) << s.mouseX;
    EXPECT_EQ(bar->Thumb()->Y(), 0) << s.mouseX;
    EXPECT_EQ(bar->GetPos(), s.pos) << s.mouseX;
  }
  Press(30, 55, false);
  EXPECT_EQ(Positions(kNotifyHorzScroll), (std::vector<int>{50, 100, 0, 25}));
  // The same mouse moves report nothing more once released.
  Move(60, 55);
  Frame();
  EXPECT_EQ(Positions(kNotifyHorzScroll).size(), 4u);
}

TEST_F(ScrollBarTest, VerticalBarsKeepTheirThickness) {
  uiScrollBar* bar = AddBar("bar12", true, 60);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsVertical());
  EXPECT_EQ(bar->Background(), nullptr);  // twelve frames: no track picture
  EXPECT_EQ(bar->Width(), 10);
  EXPECT_EQ(bar->Height(), 60);
  bar->SetSize(40, 45);
  EXPECT_EQ(bar->Width(), 10);
  EXPECT_EQ(bar->Height(), 45);
  bar->SetRange(10, 2, 1);
  bar->SetPos(5);
  EXPECT_EQ(bar->Thumb()->Y(), 10 + 7);
  EXPECT_EQ(bar->ForwardArrow()->Y(), 35);
  Click(5, 50 + 40);
  EXPECT_EQ(Positions(kNotifyVertScroll), (std::vector<int>{6}));
}

TEST_F(ScrollBarTest, BarsThatCannotBeLaidOut) {
  // Fewer than 12 frames: the bar does not initialise and is not added.
  EXPECT_EQ(AddBar("bar11", false, 100, false), nullptr);
  auto* missing = new uiScrollBar;
  ScrollBarDesc d;
  std::strcpy(d.resource, "no_such_set");
  EXPECT_FALSE(missing->Create("bar", &d, 100, nullptr));
  EXPECT_FALSE(missing->Create("bar", nullptr, 100, nullptr));
  delete missing;
  // Shorter than its arrows and thumb: no track, no thumb, and a drag maps onto nothing.
  uiScrollBar* bar = AddBar("bar13", false, 25);
  ASSERT_NE(bar, nullptr);
  bar->SetRange(100, 10, 1);
  bar->SetPos(40);
  EXPECT_FALSE(bar->Thumb()->IsVisible());
  POINT p{bar->AbsX() + 12, bar->AbsY()};
  bar->OnChildDrag(bar->Thumb(), &p);
  EXPECT_EQ(bar->GetPos(), 40);
  EXPECT_TRUE(Positions(kNotifyHorzScroll).empty());
}

}  // namespace
