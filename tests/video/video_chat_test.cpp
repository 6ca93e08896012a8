// The manager on the scripted service: the operations and what they pass on,
// every notification and its event, the frames from another thread into the
// surfaces, and what it refuses.
#include "tests/video/video_fixture.h"

#include "engine/graphics/handle_pool.h"

namespace {

// Tests compare this count before and after rather than with zero, so textures held elsewhere
// don't disturb the result.
uint32_t LiveTextures() { return GlobalHandlePools().texture.Count(); }

TEST_F(VideoTest, CreateStartsTheServiceWithItsCallbacks) {
  EXPECT_TRUE(fake->Called("Init 1"));
  EXPECT_TRUE(fake->Called("VideoCallback 1"));
  EXPECT_TRUE(fake->Called("AudioCallback"));
  EXPECT_TRUE(fake->Called("VolumeCallback"));
  ASSERT_NE(chat->MediaWindow(), nullptr);
  EXPECT_EQ(plat::GetParent(chat->MediaWindow()), window);
  EXPECT_FALSE(plat::IsWindowVisible(chat->MediaWindow()));
  // Until a login supplies a real id, the own user goes by the placeholder kVideoOwnUser; the room
  // starts at 0.
  EXPECT_EQ(chat->GetOwnUserId(), kVideoOwnUser);
  EXPECT_EQ(chat->GetRoomId(), 0u);
}

TEST_F(VideoTest, EmptyServerOrUserIsRefusedWithoutAsking) {
  EXPECT_FALSE(chat->Connect("", 5000));
  EXPECT_FALSE(chat->Connect(nullptr, 5000));
  EXPECT_FALSE(chat->Login("", "pw", 0));
  EXPECT_FALSE(chat->Login(nullptr, "pw", 0));
  // rfind with position 0 can only match at the start of the string, so each check reads "does not
  // begin with". The refusal has to come before the service is called at all, not from its answer.
  for (auto& c : fake->calls) {
    EXPECT_NE(c.rfind("Connect", 0), 0u) << c;
    EXPECT_NE(c.rfind("Login", 0), 0u) << c;
  }
  EXPECT_TRUE(chat->Connect("127.0.0.1", 5000));
  EXPECT_TRUE(fake->Called("Connect 127.0.0.1 5000"));
  // From here the fake answers with a nonzero code, which the manager must turn into false.
  fake->result = 7;
  EXPECT_FALSE(chat->Connect("127.0.0.1", 5000));
  EXPECT_FALSE(chat->EnterRoom(3, nullptr, 0));
}

// The order of the three notifications matters: entering the room uses the id that the login just
// stored, both in its event and in opening the own camera.
TEST_F(VideoTest, ConnectLoginAndRoomNotificationsBecomeEvents) {
  VideoLines log;
  fake->Say(kVideoNotifyConnect, 1, 0);
  fake->Say(kVideoNotifyLogin, 42, 0);
  fake->Say(kVideoNotifyEnterRoom, 5, 0);
  EXPECT_TRUE(sink.events.empty()) << "nothing before the UI thread looks at its queue";
  Pump();
  using V = std::vector<std::vector<uint32_t>>;
  // The room event carries the user, not the room: entering room 5 gives {3028, 42, 0}. The room
  // number is read through GetRoomId, and the last value is the error code.
  EXPECT_EQ(sink.Plain(), (V{{3024, 1, 0}, {3026, 42, 0}, {3028, 42, 0}}));
  EXPECT_EQ(chat->GetOwnUserId(), 42u);
  EXPECT_EQ(chat->GetRoomId(), 5u);
  EXPECT_TRUE(fake->Called("Camera 42 1")) << "the own camera opens in the room";
  EXPECT_TRUE(log.Has("成功进入编号为：5 的房间"));

  sink.events.clear();
  // Room 6 is refused with code 9 and a login with code 3. Both still raise their events with the
  // code, but the stored room 5 and id 42 must survive.
  fake->Say(kVideoNotifyEnterRoom, 6, 9);
  fake->Say(kVideoNotifyLogin, 0, 3);
  Pump();
  EXPECT_EQ(sink.Plain(), (V{{3028, 42, 9}, {3026, 0, 3}}));
  EXPECT_EQ(chat->GetRoomId(), 5u);
  EXPECT_EQ(chat->GetOwnUserId(), 42u) << "a failed login keeps the id";
  EXPECT_TRUE(log.Has("申请进入房间失败，出错代码为： 9 "));
}

TEST_F(VideoTest, UserWhoEntersAndLeavesBeforeAFrameLeavesNothing) {
  const uint32_t before = LiveTextures();
  Enter(7);
  ASSERT_NE(chat->GetSurface(7), nullptr);
  // Entering creates the surface alone; its texture stays 0 until a frame arrives, so a user who
  // leaves first has no texture to free.
  EXPECT_EQ(chat->GetSurface(7)->texture, 0u);
  EXPECT_TRUE(fake->Called("Camera 7 1"));
  fake->Say(kVideoNotifyUserAtRoom, 7, 0);
  Pump();
  using V = std::vector<std::vector<uint32_t>>;
  EXPECT_EQ(sink.Plain(), (V{{3028, 7, 0}, {3029, 7, 0}}));
  EXPECT_EQ(chat->GetSurface(7), nullptr);
  EXPECT_TRUE(fake->Called("Camera 7 0"));
  EXPECT_EQ(LiveTextures(), before);
}

TEST_F(VideoTest, FirstFrameMakesTheTextureOnTheUiThreadAndRowsTurnTopDown) {
  Enter(7);
  // 2 x 3, bottom row first: rows 0x1y, 0x2y, 0x3y.
  std::vector<uint32_t> frame = {0x11, 0x12, 0x21, 0x22, 0x31, 0x32};
  fake->PushFrame(7, 2, 3, frame);
  EXPECT_TRUE(Events(3030).empty()) << "nothing happens on the service's thread";
  EXPECT_EQ(chat->GetSurface(7)->texture, 0u);
  Pump();
  ASSERT_EQ(Events(3030).size(), 1u);
  EXPECT_EQ(Events(3030)[0].a, 7u);
  EXPECT_EQ(Events(3030)[0].thread, std::this_thread::get_id());
  SpriteDesc* s = chat->GetSurface(7);
  ASSERT_NE(s->texture, 0u);
  EXPECT_EQ(s->w, 2);
  EXPECT_EQ(s->h, 3);
  EXPECT_EQ(s->alpha, 255);
  auto row = [&](int r) {
    // Rows are stepped by the texture's own width, not by the sprite's w, because the two need not
    // be equal; only the two pixels of the picture are compared.
    const uint32_t* p = GetTexturePixels(s->texture) + size_t(r) * GetTextureWidth(s->texture, false);
    return std::vector<uint32_t>(p, p + 2);
  };
  EXPECT_EQ(row(0), (std::vector<uint32_t>{0x31, 0x32}));
  EXPECT_EQ(row(1), (std::vector<uint32_t>{0x21, 0x22}));
  EXPECT_EQ(row(2), (std::vector<uint32_t>{0x11, 0x12}));

  // A later frame only copies, and one of another size never passes the texture.
  HTEXTURE tex = s->texture;
  fake->PushFrame(7, 2, 3, {1, 2, 3, 4, 5, 6});
  Pump();
  EXPECT_EQ(row(0), (std::vector<uint32_t>{5, 6}));
  std::vector<uint32_t> big(16);
  // The buffer's last row, 112 to 115, is the top of the picture. The 2 x 3 texture keeps the left
  // two columns of the top three rows, so row 0 is 112, 113 and row 2 comes from buffer row 1:
  // 104, 105. The texture handle is unchanged, and 3030 isn't raised again because it marks the
  // first frame only.
  for (uint32_t i = 0; i < 16; ++i) big[i] = 100 + i;   // 4 x 4
  fake->PushFrame(7, 4, 4, big);
  Pump();
  EXPECT_EQ(s->texture, tex);
  EXPECT_EQ(row(0), (std::vector<uint32_t>{112, 113}));
  EXPECT_EQ(row(2), (std::vector<uint32_t>{104, 105}));
  EXPECT_EQ(Events(3030).size(), 1u);
}

TEST_F(VideoTest, FramesWaitingForTheUiThreadCollapseIntoTheLatest) {
  Enter(7);
  // All 50 frames arrive before a single pump. The one event would also follow from the texture
  // being made once; it is the pixel value 49 that shows the newest frame won.
  for (uint32_t i = 0; i < 50; ++i) fake->PushFrame(7, 1, 1, {i});
  Pump();
  EXPECT_EQ(Events(3030).size(), 1u);
  EXPECT_EQ(GetTexturePixels(chat->GetSurface(7)->texture)[0], 49u);
}

TEST_F(VideoTest, BadFramesAreDropped) {
  LogIn(42);
  Enter(7);
  // A declared value of -1 means the true byte count of the pixels. The cases past the cap supply
  // enough pixels for their sides, so only the cap can refuse them. 4 x 4 needs 64 bytes and 15
  // pixels give 60; 2 x 2 needs 16 and 12 are declared, though all 16 exist.
  struct Case { const char* what; uint32_t user; int32_t w, h, declared; size_t pixels; };
  const Case cases[] = {
      {"unknown user", 8, 2, 2, -1, 4},
      {"zero width", 7, 0, 2, -1, 4},
      {"negative height", 7, 2, -2, -1, 4},
      {"wider than the cap", 7, VideoChat::kMaxFrameSide + 1, 1, -1, size_t(VideoChat::kMaxFrameSide) + 1},
      {"taller than the cap", 7, 1, VideoChat::kMaxFrameSide + 1, -1, size_t(VideoChat::kMaxFrameSide) + 1},
      {"shorter than its sides", 7, 4, 4, -1, 15},
      {"declared shorter than its sides", 7, 2, 2, 12, 4},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> px(c.pixels, 0xFF00FF00);
    VideoFrameInfo info;
    info.width = c.w;
    info.height = c.h;
    info.bytes = c.declared >= 0 ? uint32_t(c.declared) : uint32_t(px.size() * 4);
    // Called directly instead of through PushFrame so that the refusal itself can be seen, while
    // the pump at the end shows that nothing was queued either.
    EXPECT_FALSE(chat->OnVideoFrame(c.user, reinterpret_cast<const uint8_t*>(px.data()), info.bytes, info)) << c.what;
  }
  VideoFrameInfo other;
  other.width = other.height = 1;
  other.bytes = 4;
  other.format = 2;
  uint32_t one = 0;
  EXPECT_FALSE(chat->OnVideoFrame(7, reinterpret_cast<const uint8_t*>(&one), 4, other)) << "another format";
  EXPECT_FALSE(chat->OnVideoFrame(7, nullptr, 4, VideoFrameInfo{1, 1, 4, kVideoFormatRgb32})) << "no pixels";
  Pump();
  EXPECT_TRUE(Events(3030).empty());
  EXPECT_EQ(chat->GetSurface(7)->texture, 0u);
  EXPECT_EQ(chat->GetSurface(8), nullptr);
}

TEST_F(VideoTest, OwnFramesFillTheOwnSurfaceWhichTheManagerFrees) {
  const uint32_t before = LiveTextures();
  // Before the login, 42 is just an unknown id, so this frame is dropped and must not turn up
  // later as the own picture.
  fake->PushFrame(42, 1, 1, {5});
  Pump();
  EXPECT_TRUE(Events(3030).empty()) << "no own user yet";
  LogIn(42);
  fake->PushFrame(42, 3, 2, std::vector<uint32_t>(6, 9));
  Pump();
  ASSERT_EQ(Events(3030).size(), 1u);
  // The placeholder and the real id lead to the same surface, so callers may use either one after
  // a login.
  EXPECT_EQ(chat->GetSurface(kVideoOwnUser), chat->GetSurface(42));
  EXPECT_EQ(chat->GetSurface(42)->w, 3);
  EXPECT_EQ(LiveTextures(), before + 1);
  chat->Release();
  chat.reset();
  EXPECT_EQ(LiveTextures(), before);
}

TEST_F(VideoTest, CameraStateNotificationsAndQueries) {
  VideoLines log;
  LogIn(42);
  fake->Say(kVideoNotifyCameraState, 42, 2);
  fake->Say(kVideoNotifyCameraState, 7, 0);
  fake->Say(kVideoNotifyCameraState, 7, 2);
  Pump();
  // Three notifications give two events, both for user 7; the one for 42 ends in the log.
  EXPECT_EQ(Events(3027).size(), 2u);
  EXPECT_EQ(sink.Plain().back(), (std::vector<uint32_t>{3027, 7, 2}));
  EXPECT_TRUE(log.Has("编号为：42 的用户摄像头已打开")) << "the own state is logged, not raised";
  EXPECT_TRUE(log.Has("编号为：7 的用户没有摄像头"));

  struct Case { bool known; uint32_t state; const char* line; };
  const Case cases[] = {{true, 0, "GetCameraState编号为：7 没有摄像头"},
                        {true, 1, "GetCameraState编号为：7 有摄像头但没有打开"},
                        {true, 2, "GetCameraState编号为：7 摄像头已打开"},
                        {false, 0, "GetCameraState编号为：7 获取摄像头失败"}};
  // An unknown camera returns 0, the same as a user without one, so only the log line tells them
  // apart. States and lines are cleared each round to keep an earlier case from satisfying a later
  // one.
  for (const Case& c : cases) {
    fake->cameraStates.clear();
    if (c.known) fake->cameraStates[7] = c.state;
    log.lines.clear();
    EXPECT_EQ(chat->GetCameraState(7), c.state);
    EXPECT_TRUE(log.Has(c.line)) << c.line;
  }
}

TEST_F(VideoTest, LinkClosedRaisesTheEventAndForgetsTheOwnId) {
  LogIn(42);
  fake->Say(kVideoNotifyLinkClosed, 0, 0);
  Pump();
  EXPECT_EQ(sink.Plain().back(), (std::vector<uint32_t>{3025, 0, 0}));
  // The camera is closed under the real id 42, although the same notification sets the own id back
  // to the placeholder.
  EXPECT_TRUE(fake->Called("Camera 42 0"));
  EXPECT_EQ(chat->GetOwnUserId(), kVideoOwnUser);
}

TEST_F(VideoTest, OnlineUsersGetSurfacesButNeverTheOwnOne) {
  LogIn(42);
  fake->online = {7, 42, 9};
  // The notification announces three users but five exist when the ids are fetched. The manager
  // must pass its capacity of 3, or the service could write past the buffer.
  fake->onlineGrowsBy = 2;   // more users by the time the ids are asked for
  fake->Say(kVideoNotifyOnlineUsers, 3, 5);
  Pump();
  EXPECT_EQ(Events(3028).size(), 2u);
  EXPECT_NE(chat->GetSurface(7), nullptr);
  EXPECT_NE(chat->GetSurface(9), nullptr);
  EXPECT_EQ(chat->RemoteSurfaceCount(), 2u);
  EXPECT_EQ(fake->onlineCapacities, (std::vector<uint32_t>{3})) << "the buffer's size goes with it";
  EXPECT_TRUE(fake->Called("Camera 9 1"));
}

TEST_F(VideoTest, WithoutSinkEventsArePostedToTheParent) {
  chat->SetEventSink(nullptr);
  struct Seen { uint32_t msg; plat::WPARAM wp; plat::LPARAM lp; };
  // Static because the window procedure is a lambda without captures and could not reach an
  // ordinary local; cleared because it would keep its content if the test ran again in the same
  // process.
  static std::vector<Seen> seen;
  seen.clear();
  plat::RegisterClass("VideoTestParent", [](plat::HWND w, plat::UINT m, plat::WPARAM wp, plat::LPARAM lp) -> plat::LRESULT {
    if (m >= 3024 && m <= 3030) seen.push_back({m, wp, lp});
    return plat::DefWindowProc(w, m, wp, lp);
  }, 0);
  plat::HWND parent = plat::CreateWindowEx(0, "VideoTestParent", "", 0, 0, 0, 10, 10, nullptr, nullptr);
  auto sdk = std::make_unique<FakeVideoSdk>();
  // The pointer is taken before the move, as the manager owns the fake from then on.
  FakeVideoSdk* f = sdk.get();
  VideoChat other(std::move(sdk));
  ASSERT_TRUE(other.Create("多媒体窗口", parent));
  f->Say(kVideoNotifyConnect, 1, 0);
  f->Say(kVideoNotifyUserAtRoom, 7, 1);
  Pump();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].msg, 3024u);
  EXPECT_EQ(seen[0].wp, 1u);
  EXPECT_EQ(seen[1].msg, 3028u);
  EXPECT_EQ(seen[1].wp, 7u);
  chat->SetEventSink(&sink);
  // 3031 lies just past the event range 3024 to 3030, so it is refused even with a sink in place.
  EXPECT_FALSE(chat->PostEvent(3031, 0, 0));
  EXPECT_TRUE(sink.events.empty());
  plat::DestroyWindow(parent);
}

TEST_F(VideoTest, ReleaseLeavesLogsOutAndNothingReachesTheServiceAfterwards) {
  Enter(7);
  Enter(9);
  EXPECT_TRUE(chat->Release());
  std::vector<std::string> after;   // every call from here on (outlives the fake)
  // Resetting the manager destroys the fake and its own call list with it, so calls made during
  // destruction can only be read from this outside vector.
  fake->mirror = &after;
  std::vector<std::string> tail(fake->calls.end() - 3, fake->calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Leave -1", "Logout", "Release"}));
  // After a release the room reads as kVideoOwnUser, not as the 0 it had at the start.
  EXPECT_EQ(chat->GetRoomId(), kVideoOwnUser);
  EXPECT_FALSE(chat->OpenCamera(7));
  EXPECT_FALSE(chat->Connect("127.0.0.1", 1));
  std::string name;
  EXPECT_FALSE(chat->GetUserName(7, name));
  // The 0 is an answer without a query: the mirror must still be empty at the end.
  EXPECT_EQ(chat->GetCameraState(7), 0u);
  fake->Say(kVideoNotifyUserAtRoom, 11, 1);   // a late word from the service
  Pump();
  EXPECT_EQ(chat->GetSurface(11), nullptr);
  chat.reset();                                // the destructor frees, asks nothing
  EXPECT_TRUE(after.empty()) << after.front();
}

// The users enter as 9, then 7, but are closed as 7, then 9. The exact list also shows that the
// destructor alone doesn't leave the room, log out or release the service, and that the frame
// callback is removed after the cameras are closed.
TEST_F(VideoTest, DestructorWithoutReleaseClosesCamerasInIdOrderAndStopsFrames) {
  Enter(9);
  Enter(7);
  std::vector<std::string> calls;
  fake->mirror = &calls;
  chat.reset();
  EXPECT_EQ(calls, (std::vector<std::string>{"Camera 7 0", "Camera 9 0", "VideoCallback off"}));
}

// A name of 300 characters is cut to 255 and still counts as success; an id the service has no
// name for gives false.
TEST_F(VideoTest, UserNamesComeFromTheServiceBounded) {
  fake->names[7] = std::string(300, 'x');
  std::string name;
  EXPECT_TRUE(chat->GetUserName(7, name));
  EXPECT_EQ(name.size(), 255u);
  EXPECT_FALSE(chat->GetUserName(8, name));
}

}  // namespace
