// The video view: frame rates, captions and their colours, refused surfaces,
// the middle-click toggle, the redraw cadence and the ticks of a subclass with
// an update of its own, on the scripted service.
#include "tests/support/own_update.h"
#include "tests/video/video_fixture.h"

#include "engine/ui/ui_quad_ctrl.h"
#include "engine/ui/ui_text_ctrl.h"
#include "video/video_view.h"

namespace {

class VideoViewTest : public VideoTest {
 protected:
  VideoView* AddView(int x = 40, int y = 30) {
    VideoView* v = chat->CreateVideoView();
    EXPECT_NE(v, nullptr);
    EXPECT_TRUE(listener->AddChild(v, x, y));
    return v;
  }
  // A remote user with a first frame of w x h.
  void UserWithFrame(uint32_t user, int w, int h) {
    // Entering first gives the user a surface; the frame then fills it, and the second pump
    // delivers it before the return.
    Enter(user);
    fake->PushFrame(user, w, h, std::vector<uint32_t>(size_t(w) * h, 0xFF3366CC));
    Pump();
  }
};

TEST_F(VideoViewTest, FrameRateTable) {
  VideoView* v = AddView();
  EXPECT_EQ(v->GetFrameRate(), 8u);
  EXPECT_EQ(v->Interval(), 125u);
  struct Case { uint32_t ask, returned, rate, interval; };
  // The rows run in order on one view, since SetFrameRate returns the rate it replaces: 25 returns
  // 8, then 99 returns 25. The limits 1 and 99 are taken; 0, 100 and 250 leave 8 standing. The
  // interval is 1000 / rate in whole milliseconds, so 99 gives 10 and 3 gives 333.
  const Case cases[] = {
      {0, 8, 8, 125}, {100, 8, 8, 125}, {250, 8, 8, 125}, {8, 8, 8, 125},
      {25, 8, 25, 40}, {99, 25, 99, 10}, {1, 99, 1, 1000}, {3, 1, 3, 333},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(v->SetFrameRate(c.ask), c.returned) << c.ask;
    EXPECT_EQ(v->GetFrameRate(), c.rate) << c.ask;
    EXPECT_EQ(v->Interval(), c.interval) << c.ask;
  }
}

TEST_F(VideoViewTest, CreationMakesAHiddenDisabledPictureAndAWhiteCaption) {
  VideoView* v = AddView();
  ASSERT_NE(v->Picture(), nullptr);
  ASSERT_NE(v->Caption(), nullptr);
  EXPECT_FALSE(v->Picture()->IsVisible());
  EXPECT_FALSE(v->Picture()->IsEnabled());
  EXPECT_EQ(v->Picture()->GetImage(), nullptr);
  EXPECT_STREQ(v->Caption()->GetName(), "uiQuadCtrl");
  EXPECT_EQ(v->Caption()->X(), -30);
  EXPECT_EQ(v->Caption()->Y(), -12);
  EXPECT_EQ(v->Caption()->GetColour(), 0xFFFFFFFFu);
  EXPECT_STREQ(v->GetName(), "视频");
}

TEST_F(VideoViewTest, CaptionsByUserAndName) {
  LogIn(42);
  // This push has no pump of its own; the ones in the UserWithFrame calls below deliver it before
  // any view is shown.
  fake->PushFrame(42, 6, 4, std::vector<uint32_t>(24, 1));
  UserWithFrame(0x01020304, 5, 3);
  UserWithFrame(77, 5, 3);
  fake->names[42] = "me";
  fake->names[0x01020304] = "peer";
  struct Case { uint32_t user; const char* caption; uint32_t colour; int w, h; };
  const Case cases[] = {
      {42, "0.0.0.42", 0xFFFF0000, 6, 4},
      {0x01020304, "1.2.3.4", 0xFFFFFFFF, 5, 3},
      {77, "FPS: 8 DELAY:125", 0xFFFFFFFF, 5, 3},   // no name known
  };
  for (const Case& c : cases) {
    VideoView* v = AddView();
    // Hidden first, so that the visibility check below proves ShowUser shows the view again.
    v->Show(false);
    EXPECT_TRUE(v->ShowUser(c.user)) << c.user;
    EXPECT_STREQ(v->Caption()->GetText(), c.caption);
    EXPECT_EQ(v->Caption()->GetColour(), c.colour) << c.user;
    EXPECT_TRUE(v->IsVisible());
    EXPECT_TRUE(v->Picture()->IsVisible());
    EXPECT_EQ(v->Width(), c.w);
    EXPECT_EQ(v->Height(), c.h);
    EXPECT_EQ(v->UserId(), c.user);
    ASSERT_NE(v->Picture()->GetImage(), nullptr);
    EXPECT_EQ(v->Picture()->GetImage()->texture, chat->GetSurface(c.user)->texture);
  }
}

TEST_F(VideoViewTest, MissingAndRefusedSurfaces) {
  VideoView* v = AddView();
  // A marker text: with no surface, ShowUser must fail without touching the caption.
  v->Caption()->SetText("before");
  EXPECT_FALSE(v->ShowUser(5)) << "no surface";
  EXPECT_STREQ(v->Caption()->GetText(), "before");
  EXPECT_FALSE(v->Picture()->IsVisible());

  Enter(6);
  EXPECT_TRUE(v->ShowUser(6)) << "a surface without a frame yet is accepted";
  EXPECT_EQ(v->Picture()->GetImage(), nullptr);

  UserWithFrame(7, 4, 4);
  // The change is made on the manager's own surface, so ShowUser meets it. Unlike a missing
  // surface, an empty one replaces the caption.
  chat->GetSurface(7)->w = 0;   // a texture with an empty rectangle
  EXPECT_FALSE(v->ShowUser(7));
  EXPECT_STREQ(v->Caption()->GetText(), "无效视频");

  VideoView bare(chat.get());   // never created: no children
  EXPECT_FALSE(bare.ClearPicture());
  EXPECT_FALSE(bare.ShowUser(6));
}

TEST_F(VideoViewTest, MiddleClickTogglesTheCamera) {
  UserWithFrame(7, 20, 10);
  fake->cameraStates[7] = kCameraClosed;
  VideoView* v = AddView(40, 30);
  ASSERT_TRUE(v->ShowUser(7));
  // A closed camera and a hidden picture make the starting state, so the first click must open.
  v->Picture()->Show(false);
  fake->calls.clear();
  auto middleClick = [&] {
    plat::headless::AdvanceTime(1000);   // never a double click
    // The view is at 40,30 and takes the 20 x 10 size of the frame, so 45,35 falls inside it.
    plat::headless::MouseButton(window, 2, true, 45, 35);
    plat::headless::MouseButton(window, 2, false, 45, 35);
    Pump();
  };
  middleClick();
  EXPECT_TRUE(fake->Called("Camera 7 1"));
  EXPECT_TRUE(v->Picture()->IsVisible());
  EXPECT_TRUE(v->IsCameraOpen());
  middleClick();
  EXPECT_TRUE(fake->Called("Camera 7 0"));
  EXPECT_FALSE(v->Picture()->IsVisible());
  EXPECT_STREQ(v->Caption()->GetText(), "视频已关闭");
  EXPECT_FALSE(v->IsCameraOpen());
  EXPECT_TRUE(listener->Codes(kNotifyMButton).empty()) << "the click is not passed on";

  fake->result = 1;   // the service refuses: nothing changes
  EXPECT_FALSE(v->OpenVideo(true));
  EXPECT_FALSE(v->Picture()->IsVisible());
  EXPECT_FALSE(v->CloseVideo());
  v->OnMButton(0, 0, kMouseDown);
  EXPECT_FALSE(v->Picture()->IsVisible());
}

TEST_F(VideoViewTest, RedrawsAtItsFrameRateNotEveryFrame) {
  UserWithFrame(7, 20, 10);
  VideoView* v = AddView();
  ASSERT_TRUE(v->ShowUser(7));
  auto countRedraws = [&](int frames) {
    int redraws = 0;
    for (int i = 0; i < frames; ++i) {
      // Cleared before each frame, so IsDirty afterwards tells whether that frame asked for a
      // redraw.
      v->Props().flags &= uint8_t(~kFlagDirty);
      Frame(33);
      if (v->IsDirty()) ++redraws;
    }
    return redraws;
  };
  int redraws = countRedraws(30);   // one second at 30 frames a second
  // The 30 frames cover 990 ms and the interval is 125 ms, so about 7.9 redraws are due; the range
  // allows for rounding to 33 ms frames.
  EXPECT_GE(redraws, 7);
  EXPECT_LE(redraws, 9);
  v->SetFrameRate(30);
  // Rate 30 gives an interval of 33 ms, one frame long; 14 still passes if only every second frame
  // redraws.
  EXPECT_GE(countRedraws(30), 14) << "a higher rate redraws more often";

  v->Picture()->Show(false);
  EXPECT_EQ(countRedraws(30), 0) << "nothing to redraw while the picture is hidden";
}

TEST_F(VideoViewTest, CadenceSurvivesTheTickWrapping) {
  // Starts 200 ms below the 32-bit limit, so the 990 ms of frames cross it and a 32-bit tick
  // restarts near 0. A due time compared without regard to wrapping could stall or redraw every
  // frame, and either falls outside the range below.
  plat::headless::SetTime(uint64_t(0xFFFFFFFFu) - 200);
  UserWithFrame(7, 20, 10);
  VideoView* v = AddView();
  ASSERT_TRUE(v->ShowUser(7));
  int redraws = 0;
  for (int i = 0; i < 30; ++i) {
    v->Props().flags &= uint8_t(~kFlagDirty);
    Frame(33);
    if (v->IsDirty()) ++redraws;
  }
  EXPECT_GE(redraws, 7);
  EXPECT_LE(redraws, 9);
}

// The view's quiet answer is for its own update: a subclass with an update of
// its own is ticked every frame, one that answers for it is left alone while
// it shows no picture, as the view itself is.
TEST_F(VideoViewTest, ASubclassWithAnUpdateOfItsOwnIsTickedUntilItAnswersForIt) {
  // Neither view is given a user, so neither has a picture to redraw.
  auto* own = new testsupport::OwnUpdate<VideoView>(chat.get());
  auto* answering = new testsupport::AnsweringUpdate<VideoView>(chat.get());
  for (GUI* g : {static_cast<GUI*>(own), static_cast<GUI*>(answering)}) {
    ASSERT_TRUE(g->Create("视频", 0, 0, nullptr, 0));
    ASSERT_TRUE(listener->AddChild(g, 0, 0));
  }
  testsupport::TickChildrenFrames(listener, 30);
  EXPECT_EQ(own->updates, 30) << "a view with an update of its own was left alone";
  EXPECT_LE(answering->updates, 2) << "a view that answers for its update was ticked in quiet frames";
}

}  // namespace
