// Video at the table on the scripted service: the connect on sitting down and
// the login chain, a view per seat by the server's video ids, the seats'
// buttons by camera state, the own toggle and its game messages, the remote
// buttons, users leaving, the link closing, and the multimedia strip.
#include "frame/game_frame.h"
#include "tests/support/channel_capture.h"
#include "tests/support/fake_video_sdk.h"
#include "tests/support/start_block.h"
#include "tests/table/table_fixture.h"
#include "game/table/media_strip.h"
#include "engine/ui/ui_quad_ctrl.h"
#include "video/video_chat.h"
#include "video/video_view.h"

#include <memory>
#include <unistd.h>

namespace {

class AllLines : public plat::LogSink {
 public:
  AllLines() : previous_(plat::SetLogSink(this)) {}
  ~AllLines() { plat::SetLogSink(previous_); }
  void Write(plat::LogChannel, int, const char* text) override {
    std::lock_guard<std::mutex> hold(m_);
    lines.emplace_back(text);
  }
  std::vector<std::string> lines;

 private:
  plat::LogSink* previous_;
  std::mutex m_;
};

class TableVideo : public TableTest {
 protected:
  void SetUp() override {
    SetVideoSdkFactory([this] {
      auto sdk = std::make_unique<FakeVideoSdk>();
      fake = sdk.get();
      return std::unique_ptr<VideoSdk>(std::move(sdk));
    });
    TableTest::SetUp();
    ASSERT_NE(fake, nullptr);
    ASSERT_NE(table->m_pVideoChat, nullptr);
  }
  void TearDown() override {
    TableTest::TearDown();
    SetVideoSdkFactory(nullptr);
  }
  void Pump() {
    plat::MSG m;
    while (plat::PeekMessage(&m, nullptr, 0, 0, plat::PM_REMOVE)) plat::DispatchMessage(&m);
  }
  void Say(uint32_t code, uintptr_t a, intptr_t b) {
    fake->Say(code, a, b);
    Pump();
  }
  void Record() {
    VideoLoginRecord r;
    r.server = "127.0.0.1";
    r.port = 5000;
    r.user = "video90001";
    r.password = "s3cret-pw";
    r.room = 12;
    table->SetVideoLoginRecord(r);
  }
  // Seat video ids by seat (message 35); the own seat is 0.
  void Ids(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    proto::SeatVideoIdsMsg m;
    m.ids = {a, b, c, d};
    ASSERT_EQ(Send(m), 1);
  }
  // Logged in as 42 and in the room: the own view exists.
  void InRoom() {
    Say(kVideoNotifyLogin, 42, 0);
    Say(kVideoNotifyEnterRoom, 12, 0);
  }
  void SitAndTick(uint8_t seat, const char* name) {
    Sit(seat, name);
    root->Tick(0.033f);
  }
  void Click(GUI* button) { table->OnNotify(button, kNotifyButtonClicked, 0, 0); }
  std::vector<std::vector<uint8_t>> Sent34() const {
    std::vector<std::vector<uint8_t>> out;
    for (auto& m : host.Sent(34)) out.push_back(m.body);
    return out;
  }
  static std::vector<uint8_t> Msg34(uint8_t kind, uint32_t id, uint8_t seat) {
    return {kind, uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24), seat};
  }

  FakeVideoSdk* fake = nullptr;
};

TEST_F(TableVideo, SittingDownConnectsOnceAndTheLoginChainFollows) {
  AllLines log;
  EXPECT_FALSE(fake->Called("Connect 127.0.0.1 5000")) << "no record yet: nothing to connect to";
  Record();
  Sit(1, "乙");
  proto::SeatVideoIdsMsg ids;
  ids.ids = {42, 501, 0, 0};
  ASSERT_TRUE(table->PostGameMessage(35, proto::Encode(ids).data(), 16));
  root->Tick(0.033f);
  EXPECT_FALSE(fake->Called("Connect 127.0.0.1 5000")) << "not before the seats' video ids are read";
  table->DispatchOneMessage();
  root->Tick(0.033f);
  EXPECT_TRUE(fake->Called("Connect 127.0.0.1 5000"));
  size_t connects = std::count(fake->calls.begin(), fake->calls.end(), "Connect 127.0.0.1 5000");
  SitAndTick(2, "丙");
  EXPECT_EQ(std::count(fake->calls.begin(), fake->calls.end(), "Connect 127.0.0.1 5000"), long(connects))
      << "no second connect while one is under way";

  Say(kVideoNotifyConnect, 1, 0);
  EXPECT_TRUE(fake->Called("Login video90001 0"));
  Say(kVideoNotifyLogin, 42, 0);
  EXPECT_TRUE(fake->Called("Enter 12 0"));
  EXPECT_EQ(Sent34(), (std::vector<std::vector<uint8_t>>{Msg34(1, 42, 0)}));
  EXPECT_EQ(table->m_nOwnVideoUserId, 42u);
  for (auto& l : log.lines) EXPECT_EQ(l.find("s3cret-pw"), std::string::npos) << l;

  // A failed connect lets the next seat try again.
  Say(kVideoNotifyConnect, 0, 0);
  SitAndTick(3, "丁");
  EXPECT_EQ(std::count(fake->calls.begin(), fake->calls.end(), "Connect 127.0.0.1 5000"), long(connects) + 1);
  Say(kVideoNotifyLogin, 0, 5);
  EXPECT_EQ(host.Sent(34).size(), 1u) << "a refused login sends nothing";
}

TEST_F(TableVideo, WithoutSeatIdsTheConnectWaitsASecondAndAHalf) {
  Record();
  Sit(1, "乙");
  for (int i = 0; i < 40; ++i) {
    root->Tick(0.033f);
    plat::headless::AdvanceTime(33);
  }
  EXPECT_FALSE(fake->Called("Connect 127.0.0.1 5000"));
  plat::headless::AdvanceTime(300);
  root->Tick(0.033f);
  EXPECT_TRUE(fake->Called("Connect 127.0.0.1 5000"));
}

TEST_F(TableVideo, VideoReadyMakesTheSeatsViewWithButtonsByCameraState) {
  struct Case { uint32_t state; bool enabled; };
  for (const Case c : {Case{kCameraNone, false}, Case{kCameraClosed, true}, Case{kCameraOpen, true}}) {
    Ids(42, 501, 0, 503);
    fake->cameraStates[501] = c.state;
    Say(kVideoNotifyUserAtRoom, 501, 1);
    VideoView* view = table->VideoViewOf(501);
    ASSERT_NE(view, nullptr) << c.state;
    EXPECT_EQ(view->GetParent(), table->m_pVideoFrame[1]);
    EXPECT_TRUE(table->m_pVideoButton[1]->IsVisible());
    EXPECT_FALSE(table->m_pVideoOffButton[1]->IsVisible());
    EXPECT_EQ(table->m_pVideoButton[1]->IsButtonEnabled(), c.enabled) << c.state;
    EXPECT_EQ(table->m_pVideoOffButton[1]->IsButtonEnabled(), c.enabled) << c.state;
    Say(kVideoNotifyUserAtRoom, 501, 0);
    EXPECT_EQ(table->VideoViewOf(501), nullptr);
    EXPECT_FALSE(table->m_pVideoButton[1]->IsVisible());
    EXPECT_FALSE(table->m_pVideoOffButton[1]->IsVisible());
  }
}

TEST_F(TableVideo, UsersWithoutASeatIdGetNoView) {
  Ids(42, 501, 0, 0);
  Say(kVideoNotifyUserAtRoom, 777, 1);
  EXPECT_EQ(table->VideoViewOf(777), nullptr);
  Ids(42, 501, 777, 0);
  EXPECT_EQ(table->VideoViewOf(777), nullptr) << "a later message 35 does not make it";
  EXPECT_EQ(table->m_pVideoFrame[2]->ChildCount(), 1u) << "only the placeholder picture";
  // Video id 0 is an empty seat, never a user.
  Say(kVideoNotifyUserAtRoom, 0, 1);
  EXPECT_EQ(table->VideoViewOf(0), nullptr);
  for (int v = 0; v < 4; ++v) EXPECT_EQ(table->m_pVideoFrame[v]->ChildCount(), 1u) << v;
}

TEST_F(TableVideo, AUserReadyBeforeItsSeatIdIsReadGetsItsViewOnceTheQueueIsRead) {
  Ids(42, 0, 0, 0);
  proto::SeatVideoIdMsg m{1, 501, 1};
  ASSERT_TRUE(table->PostGameMessage(34, proto::Encode(m).data(), 6));   // still waiting in the queue
  Say(kVideoNotifyUserAtRoom, 501, 1);
  EXPECT_EQ(table->VideoViewOf(501), nullptr);
  table->DispatchOneMessage();
  root->Tick(0.033f);
  ASSERT_NE(table->VideoViewOf(501), nullptr);
  EXPECT_EQ(table->VideoViewOf(501)->GetParent(), table->m_pVideoFrame[1]);
}

TEST_F(TableVideo, FirstFrameShowsThePictureCentredInTheFrame) {
  Ids(42, 501, 0, 0);
  Sit(1, "乙");
  Say(kVideoNotifyUserAtRoom, 501, 1);
  fake->PushFrame(501, 100, 80, std::vector<uint32_t>(8000, 0xFF112233));
  Pump();
  VideoView* view = table->VideoViewOf(501);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->Picture()->IsVisible());
  EXPECT_EQ(view->Width(), 100);
  EXPECT_EQ(view->Height(), 80);
  const RECT& in = table->m_pVideoFrame[1]->Inner();
  EXPECT_EQ(view->X(), in.left - (100 - in.right) / 2);
  EXPECT_EQ(view->Y(), in.top - (80 - in.bottom) / 2);
}

TEST_F(TableVideo, RemoteCameraStateDecidesPictureAndButtons) {
  Ids(42, 501, 0, 0);
  Sit(1, "乙");
  fake->cameraStates[501] = kCameraClosed;
  Say(kVideoNotifyUserAtRoom, 501, 1);
  Say(kVideoNotifyCameraState, 501, kCameraOpen);
  VideoView* view = table->VideoViewOf(501);
  EXPECT_TRUE(view->Picture()->IsVisible());
  EXPECT_FALSE(table->m_pSexShow[1]->IsVisible());
  EXPECT_TRUE(table->m_pVideoButton[1]->IsButtonEnabled());
  fake->calls.clear();
  Say(kVideoNotifyCameraState, 501, kCameraClosed);
  EXPECT_FALSE(view->Picture()->IsVisible());
  EXPECT_TRUE(table->m_pSexShow[1]->IsVisible());
  EXPECT_EQ(table->m_pVideoFrame[1]->ChildAt(table->m_pVideoFrame[1]->ChildCount() - 1), table->m_pSexShow[1])
      << "the placeholder on top";
  EXPECT_TRUE(fake->Called("Camera 501 0"));
  EXPECT_FALSE(table->m_pVideoButton[1]->IsButtonEnabled());
  EXPECT_FALSE(table->m_pVideoOffButton[1]->IsButtonEnabled());
}

TEST_F(TableVideo, RemoteButtonsHideAndBringBackThePictureLocally) {
  Ids(42, 501, 0, 0);
  Sit(1, "乙");
  fake->cameraStates[501] = kCameraOpen;
  Say(kVideoNotifyUserAtRoom, 501, 1);
  Say(kVideoNotifyCameraState, 501, kCameraOpen);
  fake->calls.clear();
  Click(table->m_pVideoButton[1]);
  EXPECT_TRUE(table->m_pSexShow[1]->IsVisible());
  EXPECT_FALSE(table->m_pVideoButton[1]->IsVisible());
  EXPECT_TRUE(table->m_pVideoOffButton[1]->IsVisible());
  Click(table->m_pVideoOffButton[1]);
  EXPECT_FALSE(table->m_pSexShow[1]->IsVisible());
  EXPECT_TRUE(table->m_pVideoButton[1]->IsVisible());
  EXPECT_FALSE(table->m_pVideoOffButton[1]->IsVisible());
  for (auto& c : fake->calls) EXPECT_NE(c.rfind("Camera ", 0), 0u) << "the camera itself is untouched: " << c;
  EXPECT_TRUE(host.Sent(34).empty());
}

TEST_F(TableVideo, OwnToggleClosesAndOpensTheCameraWithItsMessages) {
  Ids(42, 501, 0, 0);
  fake->cameraStates[42] = kCameraClosed;
  InRoom();   // entering opens the own camera
  ASSERT_NE(table->VideoViewOf(42), nullptr);
  EXPECT_EQ(fake->cameraStates[42], kCameraOpen);
  host.sent.clear();
  Click(table->m_pVideoButton[0]);
  EXPECT_EQ(fake->cameraStates[42], kCameraClosed);
  EXPECT_FALSE(table->m_pVideoButton[0]->IsVisible());
  EXPECT_TRUE(table->m_pVideoOffButton[0]->IsVisible());
  Click(table->m_pVideoOffButton[0]);
  EXPECT_EQ(fake->cameraStates[42], kCameraOpen);
  EXPECT_TRUE(table->m_pVideoButton[0]->IsVisible());
  EXPECT_EQ(Sent34(), (std::vector<std::vector<uint8_t>>{Msg34(3, 42, 0), Msg34(2, 42, 0)}));
}

TEST_F(TableVideo, OwnToggleWithoutAViewDoesNothing) {
  table->ToggleOwnVideo();
  Click(table->m_pVideoButton[0]);
  EXPECT_TRUE(host.Sent(34).empty());
}

TEST_F(TableVideo, LinkClosingPutsThePlaceholdersBack) {
  Ids(42, 501, 0, 0);
  Sit(1, "乙");
  fake->cameraStates[501] = kCameraOpen;
  InRoom();
  Say(kVideoNotifyUserAtRoom, 501, 1);
  Say(kVideoNotifyCameraState, 501, kCameraOpen);
  ASSERT_FALSE(table->m_pSexShow[1]->IsVisible());
  Say(kVideoNotifyLinkClosed, 0, 0);
  EXPECT_TRUE(table->m_VideoViews.empty());
  EXPECT_TRUE(table->m_pSexShow[1]->IsVisible());
  EXPECT_TRUE(table->m_pSexShow[0]->IsVisible());
  EXPECT_TRUE(table->m_pVideoButton[1]->IsVisible()) << "a seated user keeps its button";
  // The next seat connects again.
  Record();
  fake->calls.clear();
  SitAndTick(2, "丙");
  EXPECT_TRUE(fake->Called("Connect 127.0.0.1 5000"));
}

TEST_F(TableVideo, MediaStripShowsOnlyKindFourAndNeverNavigates) {
  MediaStrip* strip = table->m_MediaWindow;
  ASSERT_NE(strip, nullptr);
  table->ShowWebPage("http://example.invalid/a", 0);
  table->ShowWebPage("", 4);
  EXPECT_FALSE(strip->IsVisible());
  EXPECT_TRUE(strip->Url().empty());
  table->ShowWebPage("http://example.invalid/b", 4);
  EXPECT_TRUE(strip->IsVisible());
  EXPECT_EQ(strip->Url(), "http://example.invalid/b");
}

TEST_F(TableVideo, ARefusedLoginLetsTheNextSeatConnectAgain) {
  Record();
  Ids(42, 501, 502, 0);
  SitAndTick(1, "乙");
  ASSERT_EQ(std::count(fake->calls.begin(), fake->calls.end(), "Connect 127.0.0.1 5000"), 1);
  Say(kVideoNotifyConnect, 1, 0);
  Say(kVideoNotifyLogin, 0, 5);
  SitAndTick(2, "丙");
  EXPECT_EQ(std::count(fake->calls.begin(), fake->calls.end(), "Connect 127.0.0.1 5000"), 2);
}

TEST_F(TableVideo, ASeatedUserHasItsVideoButtonWithoutAnyVideo) {
  Sit(1, "乙");
  Sit(2, "丙", 5);   // an onlooker's record changes no seat
  EXPECT_TRUE(table->m_pVideoButton[1]->IsVisible());
  EXPECT_FALSE(table->m_pVideoOffButton[1]->IsVisible());
  EXPECT_FALSE(table->m_pVideoButton[2]->IsVisible());
  EXPECT_TRUE(table->m_pVideoButton[0]->IsVisible()) << "the own seat too";
}

// The video buttons follow the seats: every seated user has one, whether it
// had a view when the link closed or never had one, and a seat left empty has
// none, whichever of the two it showed.
TEST_F(TableVideo, EverySeatedUserHasAVideoButtonAndNoEmptySeat) {
  auto hasButton = [this](int v) { return table->m_pVideoButton[v]->IsVisible() || table->m_pVideoOffButton[v]->IsVisible(); };
  Ids(42, 501, 502, 503);
  Sit(1, "乙");
  Sit(2, "丙");
  Sit(3, "丁");
  fake->cameraStates[501] = kCameraOpen;
  InRoom();
  Say(kVideoNotifyUserAtRoom, 501, 1);   // seat 1 has a view, seats 2 and 3 none
  Say(kVideoNotifyCameraState, 501, kCameraOpen);
  ASSERT_NE(table->VideoViewOf(501), nullptr);
  Click(table->m_pVideoButton[2]);   // seat 2 shows its other button
  Say(kVideoNotifyLinkClosed, 0, 0);
  for (int v = 0; v < 4; ++v) EXPECT_TRUE(hasButton(v)) << "view " << v;
  for (uint8_t seat : {uint8_t(2), uint8_t(3)}) {
    UserRecord u;
    u.seat = seat;
    u.status = 1;
    table->OnUserLeave(u, false);
    EXPECT_FALSE(hasButton(seat)) << "empty seat " << int(seat);
  }
  EXPECT_FALSE(table->m_pSexShow[2]->IsVisible());
  EXPECT_FALSE(table->m_pSexShow[3]->IsVisible());
  // The next user of the seat has its button again.
  Sit(3, "戊");
  EXPECT_TRUE(table->m_pVideoButton[3]->IsVisible());
}

// The strip's place is one in the window: centred on the table's width, the
// table's height down from the window's top, wherever the table itself stands.
TEST_F(TableVideo, TheMediaStripStandsCentredBelowTheTable) {
  MediaStrip* strip = table->m_MediaWindow;
  ASSERT_NE(std::make_pair(table->AbsX(), table->AbsY()), std::make_pair(0, 0));
  for (auto [w, h] : {std::pair{1024, 768}, std::pair{800, 600}}) {
    table->SetSize(w, h);
    EXPECT_EQ(strip->AbsX(), (w - 400) / 2) << w;
    EXPECT_EQ(strip->AbsY(), h) << w;
    EXPECT_EQ(strip->Width(), 400);
    EXPECT_EQ(strip->Height(), 22);
  }
  // The table moved since its last layout: the page shows where it stands now.
  table->MoveTo(20, 40);
  table->ShowWebPage("http://example.invalid/b", 4);
  EXPECT_TRUE(strip->IsVisible());
  EXPECT_EQ(strip->AbsX(), (800 - 400) / 2);
  EXPECT_EQ(strip->AbsY(), 600);
}

// A seat's next user has working video buttons: the previous user's late
// "video gone" takes that user's picture away and leaves the new user's
// buttons be, whether the new user's video id is read yet or not, and a
// previous user without a camera leaves no disabled button behind. A seated
// user whose own video goes keeps working buttons too.
TEST_F(TableVideo, EverySeatedUserKeepsWorkingVideoButtons) {
  struct Case { const char* what; uint32_t camera; bool leaves, newIdRead; } cases[] = {
      {"camera, next id not read", kCameraOpen, true, false},
      {"camera, next id read", kCameraOpen, true, true},
      {"no camera, next id not read", kCameraNone, true, false},
      {"no camera, next id read", kCameraNone, true, true},
      {"the seated user's own video", kCameraNone, false, false},
  };
  UserRecord left;
  left.seat = 1;
  left.status = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ids(42, 501, 0, 0);
    Sit(1, "乙");
    fake->cameraStates[501] = c.camera;
    Say(kVideoNotifyUserAtRoom, 501, 1);
    Say(kVideoNotifyCameraState, 501, c.camera);
    ASSERT_NE(table->VideoViewOf(501), nullptr);
    auto working = [&](const char* when) {
      EXPECT_TRUE(table->m_pVideoButton[1]->IsVisible()) << when;
      EXPECT_FALSE(table->m_pVideoOffButton[1]->IsVisible()) << when;
      EXPECT_TRUE(table->m_pVideoButton[1]->IsButtonEnabled()) << when;
      EXPECT_TRUE(table->m_pVideoOffButton[1]->IsButtonEnabled()) << when;
    };
    if (c.leaves) {
      table->OnUserLeave(left, false);
      Sit(1, "丙");
      if (c.newIdRead) Ids(42, 502, 0, 0);
      working("sat down");
    }
    Say(kVideoNotifyUserAtRoom, 501, 0);   // the video of seat 1's first user goes
    EXPECT_EQ(table->VideoViewOf(501), nullptr);
    EXPECT_EQ(table->m_pVideoFrame[1]->ChildCount(), 1u) << "only the placeholder picture";
    EXPECT_TRUE(table->m_pSexShow[1]->IsVisible());
    working("after the video went");
    Click(table->m_pVideoButton[1]);
    EXPECT_TRUE(table->m_pVideoOffButton[1]->IsVisible()) << "the button works";
    Click(table->m_pVideoOffButton[1]);
    working("clicked twice");
    table->OnUserLeave(left, false);
  }
}

// A player without a camera: the own camera reports closed after the room is
// entered, and the own seat keeps its seat picture on top.
TEST_F(TableVideo, WithoutACameraTheOwnSeatKeepsItsPicture) {
  GUI* frame = table->m_pVideoFrame[0];
  auto top = [frame] { return frame->ChildAt(frame->ChildCount() - 1); };
  Ids(42, 501, 0, 0);
  fake->cameraStates[42] = kCameraNone;
  InRoom();
  VideoView* own = table->VideoViewOf(42);
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(table->m_pSexShow[0]->IsVisible());
  EXPECT_EQ(top(), table->m_pSexShow[0]);
  table->ToggleOwnVideo();   // nothing opens
  EXPECT_EQ(top(), table->m_pSexShow[0]);
  // With a camera the own picture comes over the seat's, and goes under it when closed.
  fake->cameraStates[42] = kCameraClosed;
  table->ToggleOwnVideo();
  EXPECT_EQ(top(), own);
  table->ToggleOwnVideo();
  EXPECT_EQ(top(), table->m_pSexShow[0]);
}

// The room frame with the real table, in the game's window of 1024 x 768: the
// frame puts the table below its title strip, so the strip of room code 18
// kind 4 stands in the window at ((table width - 400) / 2, table height).
TEST(TableInRoom, TheMediaStripOfCodeEighteenIsDrawnOverTheTablesBottom) {
  ASSERT_TRUE(LoadGeneratedAssets());
  ASSERT_TRUE(plat::Init("headless"));
  ASSERT_NO_FATAL_FAILURE(testsupport::UseOwnProgramFolder());
  const std::string block = "table-media-" + std::to_string(getpid());
  ASSERT_NO_FATAL_FAILURE(WriteStartBlock(block, "1"));   // no server: the frame stays in its room
  BaseApp app;
  uiRoot* root = new uiRoot(&app);
  ASSERT_NE(root->Create("room", 1024, 768, 0x161, nullptr), nullptr);
  auto* frame = new GameFrame;
  ASSERT_TRUE(frame->CreateControl(0, 1024, 768));
  ASSERT_TRUE(root->AddChild(frame, 0, 0));
  auto* table = static_cast<GameTable*>(frame->Game());
  ASSERT_NE(table, nullptr);
  ASSERT_GT(table->AbsY(), 0) << "the table stands below the title strip";
  auto draw = [root] {
    Texture* bb = DrawRoot(root);
    std::vector<uint32_t> px;
    for (uint32_t y = 0; y < 768; ++y)
      for (uint32_t x = 0; x < 1024; ++x) px.push_back(bb->At(x, y));
    return px;
  };
  const std::vector<uint32_t> before = draw();
  proto::WebPageRecord page;
  page.kind = 4;
  page.url = "http://media.example/strip";
  const proto::Bytes body = proto::Encode(page);
  frame->OnRoomMessage(proto::WebPageRecord::kCode, body.data(), uint16_t(body.size()));
  ASSERT_TRUE(table->m_MediaWindow->IsVisible());
  const std::vector<uint32_t> after = draw();
  const int w = table->Width(), h = table->Height();
  const int left = (w - 400) / 2, top = h;   // in the window
  int inside = 0, changed = 0, outside = 0;
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) {
      const size_t i = size_t(y) * 1024 + size_t(x);
      const bool in = x >= left && x < left + 400 && y >= top && y < top + 22;
      inside += in;
      if (before[i] == after[i]) continue;
      (in ? changed : outside) += 1;
    }
  ASSERT_EQ(inside, 400 * 22) << "the strip lies within the window";
  EXPECT_GT(changed, inside * 3 / 4) << "the strip's pixels reach the window";
  EXPECT_EQ(outside, 0) << "nothing else changes";
  root->Destroy();
  DestroyAllRoots();
  plat::shm::Remove(block.c_str());
  SetProcessCommandLine({});
}

}  // namespace
