// An idle tree is neither walked nor drawn again until something changes,
// and what changes is shown at once; the loop's own check stops the program
// when a part of a frame it took for quiet changed something.
#include "engine_fixture.h"

#include "engine/graphics/painter.h"
#include "engine/graphics/scene_changes.h"
#include "tests/support/real_clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace plat;

namespace {

// A plain square of one colour that counts its draws.
class Swatch : public GUI {
 public:
  Swatch(const char* name, uint32_t argb) : argb_(argb) { Create(name, 10, 10); }
  bool Paint(int x, int y, int w, int h) override {
    ++paints;
    RECT r{x, y, x + w + grow, y + h};
    if (SetPaintRect(&r, nullptr, false)) Device()->FillRect(nullptr, x, y, w + grow, h, argb_);
    return true;
  }
  int paints = 0;
  int grow = 0;   // set behind the tree's back: a change only a draw finds
  uint32_t argb_;
};

// Updates of its own, quiet while it says so.
class Sleeper : public GUI {
 public:
  explicit Sleeper(const char* name) { Create(name, 4, 4); }
  bool Update(float dt) override {
    ++updates;
    if (drift) MoveTo(X() + 1, Y());   // a visible change, whatever it says
    return true;
  }
  int64_t QuietUntil() const override { return quiet ? kQuietForever : kTickNow; }
  int updates = 0;
  bool quiet = true;
  bool drift = false;
};

class QuietFrameTest : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    checking_ = CheckingQuietFrames();
    SetQuietFrameCheck(false);
  }
  void TearDown() override {
    SetQuietFrameCheck(checking_);
    RootTest::TearDown();
  }
  // Runs the loop for `frames` frames; `each(n)` runs in frame n's update
  // (1-based), before the tree below the clock is ticked.
  void RunFrames(int frames, std::function<void(int)> each) {
    Probe* clock = Add(root, "clock", 0, 0, 1, 1);
    clock->SendToBottom();
    clock->onUpdate = [&, clock] {
      each(clock->updates);
      if (clock->updates == frames) PostQuitMessage(0);
    };
    ASSERT_TRUE(root->Run(0, 0, 30, 1));
    EXPECT_EQ(clock->updates, frames) << "a control with an update of its own runs every frame";
    root->RemoveChild(clock, true);
  }
  uint32_t PixelAt(int x, int y) {
    int w = 0, h = 0;
    const std::vector<uint32_t>& px = headless::Presented(window, &w, &h);
    return x < w && y < h ? px[size_t(y) * size_t(w) + size_t(x)] : 0;
  }
  bool checking_ = false;
};

TEST_F(QuietFrameTest, AnIdleTreeIsDrawnOnceAndAChangeIsShownAtOnce) {
  auto* back = new Swatch("back", 0xFF0000FF);
  back->SetSize(200, 100);
  ASSERT_TRUE(root->AddChild(back, 0, 0));
  auto* s = new Swatch("swatch", 0xFFFF0000);
  ASSERT_TRUE(root->AddChild(s, 5, 5));
  std::vector<int> paints(31), presents(31);
  RunFrames(30, [&](int n) {
    paints[size_t(n)] = s->paints;
    presents[size_t(n)] = headless::PresentCount(window);
    if (n == 12) s->MoveTo(40, 20);
  });
  // The first frame draws; the pictures it drew are all it changed, so it
  // is the last draw until the move, and the move's draw the last after it.
  EXPECT_GE(paints[3], 1);
  EXPECT_EQ(paints[3], paints[2]) << "the frame after the first drew again";
  EXPECT_EQ(paints[12], paints[3]) << "idle frames drew";
  EXPECT_EQ(presents[12], presents[3]) << "idle frames presented";
  EXPECT_GT(paints[13], paints[12]) << "the move was not drawn in its own frame";
  EXPECT_EQ(presents[13], presents[12] + 1);
  EXPECT_EQ(paints[14], paints[13]) << "the frame after the move's drew again";
  EXPECT_EQ(paints[30], paints[15]);
  EXPECT_EQ(PixelAt(45, 25), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(7, 7), 0xFF0000FFu) << "the square's old place was not drawn again";
}

TEST_F(QuietFrameTest, QuietControlsAreTickedOnlyWhileSomethingChanges) {
  auto* sleeper = new Sleeper("sleeper");
  auto* slider = new Sleeper("slider");
  ASSERT_TRUE(root->AddChild(sleeper, 0, 0));
  ASSERT_TRUE(root->AddChild(slider, 0, 50));
  std::vector<int> updates(41), xs(41);
  RunFrames(40, [&](int n) {
    updates[size_t(n)] = sleeper->updates;
    xs[size_t(n)] = slider->X();
    if (n == 10) slider->SlideTo(60, 50, 5, false);
    if (n == 25) {
      sleeper->quiet = false;   // said with a change counted, as every control's own change is
      NoteSceneChange();
    }
  });
  EXPECT_EQ(updates[10], updates[4]) << "a quiet control was ticked in idle frames";
  // The slide is ticked every frame; its moves are only drawn, so once the
  // walk has found the sleeper quiet again it is left alone meanwhile.
  for (int n = 10; n <= 14; ++n) EXPECT_EQ(xs[size_t(n + 1)] - xs[size_t(n)], 12) << "frame " << n;
  EXPECT_EQ(slider->X(), 60);
  EXPECT_LE(updates[16] - updates[10], 2);
  EXPECT_EQ(updates[25], updates[19]);
  EXPECT_EQ(updates[40] - updates[25], 15) << "a control that is not quiet is ticked every frame";
}

TEST_F(QuietFrameTest, AControlMovedInTheDrawingOrderIsTickedInItsNewPlace) {
  // The walk knows its quiet children by their places: a quiet control
  // brought above a sliding one leaves its place to it, which must still move.
  auto* sleeper = new Sleeper("sleeper");
  auto* slider = new Sleeper("slider");
  ASSERT_TRUE(root->AddChild(sleeper, 0, 0));
  ASSERT_TRUE(root->AddChild(slider, 0, 50));
  std::vector<int> xs(31);
  RunFrames(30, [&](int n) {
    xs[size_t(n)] = slider->X();
    if (n == 5) slider->SlideTo(100, 50, 10, false);
    if (n == 8) sleeper->BringToTop();
  });
  for (int n = 9; n <= 14; ++n) EXPECT_EQ(xs[size_t(n + 1)] - xs[size_t(n)], 10) << "frame " << n;
  EXPECT_EQ(slider->X(), 100);
}

TEST_F(QuietFrameTest, TheCheckStopsAtAChangeTheSkipWouldHaveMissed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A control that calls itself quiet and moves in its update.
  EXPECT_DEATH(
      {
        auto* liar = new Sleeper("liar");
        root->AddChild(liar, 0, 0);
        SetQuietFrameCheck(true);
        RunFrames(10, [&](int n) { liar->drift = n == 6; });
      },
      "quiet frame check: a control taken for quiet changed when ticked: liar");
  // A picture whose size changed without telling the tree: only a draw finds it.
  EXPECT_DEATH(
      {
        auto* s = new Swatch("swatch", 0xFFFF0000);
        root->AddChild(s, 5, 5);
        SetQuietFrameCheck(true);
        RunFrames(10, [&](int n) { s->grow = n >= 6 ? 4 : 0; });
      },
      "quiet frame check: a draw taken for unchanged drew");
  // The same two runs without the faults pass the check.
  auto* sleeper = new Sleeper("sleeper");
  auto* s = new Swatch("swatch", 0xFFFF0000);
  root->AddChild(sleeper, 0, 0);
  root->AddChild(s, 5, 5);
  SetQuietFrameCheck(true);
  RunFrames(10, [&](int n) {
    if (n == 6) sleeper->MoveTo(3, 0);
  });
}

// The loop on the real clock. An idle tree does not wake the loop at the
// frame rate: it sleeps until something happens, and what happens is shown
// at once, in a frame that advances by one nominal step.
class IdleLoopTest : public QuietFrameTest {
  testsupport::RealHeadlessClock realClock_;
};

using SteadyClock = std::chrono::steady_clock;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now().time_since_epoch()).count();
}

constexpr UINT kWake = WM_USER + 21;
constexpr uintptr_t kGiveUpTimer = 7;

// Gets the window's messages first: the post from the other thread moves
// the swatch and adds a control that ticks, whose first update ends the run.
class Handler : public GUI {
 public:
  Handler(GUI* swatch, std::vector<Event>* log) : swatch_(swatch), log_(log) { Create("handler", 1, 1); }
  LRESULT WindowProc(uint32_t msg, WPARAM wp, LPARAM lp) override {
    if (msg == kWake) {
      swatch_->MoveTo(60, 30);
      probe = new Probe(log_, "ticker");
      probe->onUpdate = [] { PostQuitMessage(0); };
      Root()->AddChild(probe, 0, 0);
      return 0;
    }
    if (msg == WM_TIMER && wp == kGiveUpTimer) {
      PostQuitMessage(0);
      return 0;
    }
    return GUI::WindowProc(msg, wp, lp);
  }
  Probe* probe = nullptr;

 private:
  GUI* swatch_;
  std::vector<Event>* log_;
};

TEST_F(IdleLoopTest, AnIdleTreeSleepsUntilAPostWakesItAndItsChangeIsDrawnAtOnce) {
  auto* s = new Swatch("swatch", 0xFFFF0000);
  ASSERT_TRUE(root->AddChild(s, 5, 5));
  auto* handler = new Handler(s, &log);
  ASSERT_TRUE(root->AddChild(handler, 0, 0));
  root->SetWindowHandler(handler);
  // Every pass of the loop looks at the queue: a poll hook sees each one.
  std::atomic<int> passes{0};
  std::atomic<int64_t> lastPassMs{NowMs()};
  std::atomic<int> presents{0};
  const int hook = AddPollHook([&] {
    ++passes;
    lastPassMs = NowMs();
    presents = headless::PresentCount(window);
  });
  std::atomic<int64_t> postedMs{0};
  std::atomic<int> idlePasses{-1}, presentsBefore{0};
  std::thread other([&] {
    // A loop that wakes for its frames passes at least every 34 ms: a gap of
    // 150 ms is an idle wait. Count the passes of one second after it, then
    // post in the middle of the next idle wait.
    auto idleGap = [&] {
      const int64_t give_up = NowMs() + 5000;
      while (NowMs() - lastPassMs < 150 && NowMs() < give_up) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    idleGap();
    const int start = passes;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    idlePasses = passes - start;
    idleGap();
    presentsBefore = int(presents);
    postedMs = NowMs();
    PostMessage(window, kWake, 0, 0);
  });
  SetTimer(window, kGiveUpTimer, 10000);
  ASSERT_TRUE(root->Run(0, 0, 30, 1));
  const int64_t endedMs = NowMs();
  other.join();
  RemovePollHook(hook);
  Probe* ticker = handler->probe;
  EXPECT_GE(idlePasses, 0);
  EXPECT_LE(idlePasses, 10) << "an idle loop woke for its frames";
  ASSERT_NE(ticker, nullptr) << "the post was never handled";
  // The post was handled, drawn and presented in the pass that it woke.
  EXPECT_LT(endedMs - postedMs, 250) << "the post did not end the idle wait";
  EXPECT_EQ(ticker->updates, 1);
  EXPECT_NEAR(ticker->lastDt, 1.0f / 30.0f, 0.005f) << "the frame after the wait was not one nominal step";
  EXPECT_GT(headless::PresentCount(window), presentsBefore) << "the move was not shown";
  EXPECT_EQ(PixelAt(65, 35), 0xFFFF0000u);
}

// Quiet until a time of its own, then done: its update at that time ends the run.
class Alarm : public GUI {
 public:
  explicit Alarm(int64_t inMs) : inMs_(inMs) { Create("alarm", 1, 1); }
  bool Update(float) override {
    const int64_t now = QueryPerformanceCounter();
    if (due == 0) due = now + inMs_ * QueryPerformanceFrequency() / 1000;
    if (now >= due && rangAt == 0) {
      rangAt = now;
      PostQuitMessage(0);
    }
    return true;
  }
  int64_t QuietUntil() const override { return rangAt ? kQuietForever : due; }
  int64_t due = 0, rangAt = 0;

 private:
  int64_t inMs_;
};

// A control quiet until a time is left alone until then, and the loop's
// wait ends at that time, not at the longest idle wait: the control's
// update comes at its time, within about a frame.
TEST_F(IdleLoopTest, AQuietClaimsTimeEndsTheIdleWait) {
  auto* alarm = new Alarm(150);
  ASSERT_TRUE(root->AddChild(alarm, 0, 0));
  std::atomic<int> passes{0};
  const int hook = AddPollHook([&] { ++passes; });
  auto* handler = new Handler(alarm, &log);
  ASSERT_TRUE(root->AddChild(handler, 0, 0));
  root->SetWindowHandler(handler);
  SetTimer(window, kGiveUpTimer, 3000);
  ASSERT_TRUE(root->Run(0, 0, 30, 1));
  RemovePollHook(hook);
  ASSERT_NE(alarm->rangAt, 0) << "the control's time never came";
  const int64_t lateMs = (alarm->rangAt - alarm->due) * 1000 / QueryPerformanceFrequency();
  EXPECT_GE(lateMs, 0);
  EXPECT_LT(lateMs, 250) << "the wait did not end at the control's time";
  EXPECT_LE(passes, 12) << "the loop woke for its frames before the time";
}

// Frames of a tree that ticks every frame come one interval apart on the real
// clock: 1000/30 ms, however the waits between them round. Measured as the
// mean of the intervals without the five longest and the five shortest: a
// frame that comes late on a busy machine, and the short one after it, are
// left out.
TEST_F(IdleLoopTest, FramesComeAtTheFrameRate) {
  Probe* ticker = Add(root, "ticker", 0, 0, 1, 1);
  constexpr size_t kFrames = 46;
  std::vector<SteadyClock::time_point> at;
  ticker->onUpdate = [&] {
    at.push_back(SteadyClock::now());
    if (at.size() == kFrames) PostQuitMessage(0);
  };
  ASSERT_TRUE(root->Run(0, 0, 30, 1));
  ASSERT_EQ(at.size(), kFrames);
  std::vector<double> intervals;   // ms
  for (size_t i = 1; i < at.size(); ++i)
    intervals.push_back(std::chrono::duration<double, std::milli>(at[i] - at[i - 1]).count());
  std::sort(intervals.begin(), intervals.end());
  double sum = 0;
  for (size_t i = 5; i + 5 < intervals.size(); ++i) sum += intervals[i];
  EXPECT_NEAR(sum / double(intervals.size() - 10), 1000.0 / 30.0, 0.4) << "ms from frame to frame";
}

}  // namespace
