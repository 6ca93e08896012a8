// The network service against the relay on loopback, on real sockets and
// the real clock (waits are bounded): accounts, rooms, cameras and frames
// between two clients; malformed and greedy peers; the relay going away.
#include "tools/testserver/video_relay.h"
#include "platform/plat.h"
#include "video/net_video_sdk.h"
#include "video/relay_protocol.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// What one service reported, from its thread.
class Recorder : public VideoNotifyTarget {
 public:
  struct Note { uint32_t code; uintptr_t a; intptr_t b; };
  struct Frame { uint32_t user; int32_t w, h; std::vector<uint32_t> pixels; };

  void Notify(uint32_t code, uintptr_t a, intptr_t b) override {
    std::lock_guard<std::mutex> hold(m);
    notes.push_back({code, a, b});
    cv.notify_all();
  }
  static void OnFrame(uint32_t user, const uint8_t* px, uint32_t bytes, const VideoFrameInfo& info, void* self) {
    auto* r = static_cast<Recorder*>(self);
    std::lock_guard<std::mutex> hold(r->m);
    Frame f{user, info.width, info.height, std::vector<uint32_t>(bytes / 4)};
    std::memcpy(f.pixels.data(), px, bytes);
    r->frames.push_back(std::move(f));
    if (r->frames.size() > 8) r->frames.pop_front();
    ++r->frameCount;
    r->cv.notify_all();
  }
  // Waits until pred holds (under the lock), at most two seconds.
  bool Wait(const std::function<bool()>& pred) {
    std::unique_lock<std::mutex> hold(m);
    return cv.wait_for(hold, 2s, pred);
  }
  bool WaitNote(uint32_t code, uintptr_t a, intptr_t b) {
    return Wait([&] {
      for (auto& n : notes) if (n.code == code && n.a == a && n.b == b) return true;
      return false;
    });
  }
  bool WaitFrameFrom(uint32_t user, size_t after = 0) {
    return Wait([&] {
      size_t n = 0;
      for (auto& f : frames) if (f.user == user) ++n;
      return n > 0 && frameCount > after;
    });
  }
  std::mutex m;
  std::condition_variable cv;
  std::vector<Note> notes;
  std::deque<Frame> frames;
  size_t frameCount = 0;
};

struct Client {
  Recorder rec;
  NetVideoSdk sdk;
  // The moving test picture as the own camera, unless a source is given.
  explicit Client(std::unique_ptr<VideoSource> camera = std::make_unique<TestPictureSource>()) : sdk(std::move(camera)) {
    sdk.InitSdk(&rec, 1);
    sdk.SetVideoDataCallback(kVideoFormatRgb32, &Recorder::OnFrame, &rec);
  }
};

// A raw peer of the relay, blocking, for what a well-behaved client never sends.
class RawPeer {
 public:
  explicit RawPeer(uint16_t port, int receiveBuffer = 0) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    connected = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    timeval tv{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  ~RawPeer() { close(fd); }
  bool Send(const relay::Bytes& b) { return send(fd, b.data(), b.size(), MSG_NOSIGNAL) == ssize_t(b.size()); }
  // The next packet, or type 0 on a timeout or a close.
  uint16_t Next(relay::Bytes* body) {
    uint16_t type = 0;
    while (!reader.Next(&type, body)) {
      uint8_t buf[65536];
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return 0;
      reader.Feed(buf, size_t(n));
    }
    return type;
  }
  uint16_t NextNot(uint16_t skip, relay::Bytes* body) {
    uint16_t t;
    while ((t = Next(body)) == skip) {}
    return t;
  }
  bool Closed() {
    uint8_t b;
    return recv(fd, &b, 1, 0) == 0;
  }
  int fd = -1;
  bool connected = false;
  relay::Reader reader;
};

// The threads of this process, by id.
std::set<std::string> Threads() {
  std::set<std::string> out;
  for (auto& e : std::filesystem::directory_iterator("/proc/self/task")) out.insert(e.path().filename());
  return out;
}

// How often the threads were switched out so far (waits and preemptions).
uint64_t Switches(const std::set<std::string>& threads) {
  uint64_t sum = 0;
  for (const std::string& t : threads) {
    std::ifstream in("/proc/self/task/" + t + "/status");
    std::string key;
    uint64_t value = 0;
    while (in >> key) {
      if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") {
        in >> value;
        sum += value;
      }
    }
  }
  return sum;
}

class NetVideo : public ::testing::Test {
 protected:
  void SetUp() override {
    // The camera paces itself by the platform clock: a real one here.
    setenv("CARD_HEADLESS_CLOCK", "real", 1);
    ASSERT_TRUE(plat::Init("headless"));
    if (getenv("RELAY_LOG")) log.SetSink([](const std::string& l) { fprintf(stderr, "%s\n", l.c_str()); });
    relayServer = std::make_unique<ts::VideoRelay>(accounts, log);
    ASSERT_TRUE(relayServer->Listen(0));
    port = relayServer->port();
    accounts.Add("alice", {"pa55", 501, 7});
    accounts.Add("bob", {"w0rd", 502, 7});
    accounts.Add("carol", {"c4t", 503, 8});
    relayServer->Start();
  }
  void TearDown() override {
    relayServer->Stop();
    plat::Shutdown();
    unsetenv("CARD_HEADLESS_CLOCK");
  }

  // Connected, logged in and in room 7.
  void Join(Client& c, const char* user, const char* pw, uint32_t id) {
    ASSERT_EQ(c.sdk.Connect("127.0.0.1", port), 0);
    ASSERT_TRUE(c.rec.WaitNote(kVideoNotifyConnect, 1, 0));
    ASSERT_EQ(c.sdk.Login(user, pw, 0), 0);
    ASSERT_TRUE(c.rec.WaitNote(kVideoNotifyLogin, id, 0));
    ASSERT_EQ(c.sdk.EnterRoom(7, nullptr, 0), 0);
    ASSERT_TRUE(c.rec.WaitNote(kVideoNotifyEnterRoom, 7, 0));
  }

  ts::VideoAccounts accounts;
  ts::Log log;
  std::unique_ptr<ts::VideoRelay> relayServer;
  uint16_t port = 0;
};

TEST_F(NetVideo, LoginIsCheckedAgainstTheAccounts) {
  struct Case { const char* user; const char* pw; bool ok; };
  const Case cases[] = {{"alice", "pa55", true}, {"alice", "pa5", false}, {"alice", "pa555", false},
                        {"alice", "", false}, {"mallory", "pa55", false}};
  for (const Case& c : cases) {
    Client cl;
    ASSERT_EQ(cl.sdk.Connect("127.0.0.1", port), 0);
    ASSERT_TRUE(cl.rec.WaitNote(kVideoNotifyConnect, 1, 0));
    ASSERT_EQ(cl.sdk.Login(c.user, c.pw, 0), 0);
    if (c.ok) {
      EXPECT_TRUE(cl.rec.WaitNote(kVideoNotifyLogin, 501, 0)) << c.user << "/" << c.pw;
    } else {
      EXPECT_TRUE(cl.rec.WaitNote(kVideoNotifyLogin, 0, relay::kBadLogin)) << c.user << "/" << c.pw;
      EXPECT_NE(cl.sdk.EnterRoom(7, nullptr, 0), 0) << "no room before a login";
    }
  }
  Client wrongRoom;
  ASSERT_EQ(wrongRoom.sdk.Connect("127.0.0.1", port), 0);
  ASSERT_TRUE(wrongRoom.rec.WaitNote(kVideoNotifyConnect, 1, 0));
  wrongRoom.sdk.Login("carol", "c4t", 0);
  ASSERT_TRUE(wrongRoom.rec.WaitNote(kVideoNotifyLogin, 503, 0));
  wrongRoom.sdk.EnterRoom(7, nullptr, 0);
  EXPECT_TRUE(wrongRoom.rec.WaitNote(kVideoNotifyEnterRoom, 7, relay::kBadRoom)) << "only the account's room";
}

TEST_F(NetVideo, NoRelayListeningReportsAFailedConnect) {
  Client c;
  relayServer->Stop();
  ASSERT_EQ(c.sdk.Connect("127.0.0.1", port), 0);
  EXPECT_TRUE(c.rec.WaitNote(kVideoNotifyConnect, 0, 0));
  EXPECT_NE(c.sdk.Connect("", port), 0);
  EXPECT_NE(c.sdk.Connect("127.0.0.1", 0), 0);
}

TEST_F(NetVideo, TwoClientsSeeEachOthersUsersCamerasAndPictures) {
  Client a, b;
  Join(a, "alice", "pa55", 501);
  Join(b, "bob", "w0rd", 502);
  // bob finds alice in the room; alice hears bob enter.
  EXPECT_TRUE(b.rec.WaitNote(kVideoNotifyOnlineUsers, 1, 7));
  EXPECT_TRUE(a.rec.WaitNote(kVideoNotifyUserAtRoom, 502, 1));
  uint32_t ids[4] = {}, n = 4;
  ASSERT_EQ(b.sdk.GetOnlineUser(ids, &n), 0);
  ASSERT_EQ(n, 1u);
  EXPECT_EQ(ids[0], 501u);
  char name[256];
  ASSERT_EQ(b.sdk.GetUserName(501, name, sizeof name), 0);
  EXPECT_STREQ(name, "alice");
  ASSERT_EQ(b.sdk.GetUserName(kVideoOwnUser, name, sizeof name), 0);
  EXPECT_STREQ(name, "bob");
  uint32_t state = 9;
  ASSERT_EQ(b.sdk.GetCameraState(501, &state), 0);
  EXPECT_EQ(state, kCameraClosed);
  EXPECT_NE(b.sdk.GetCameraState(999, &state), 0);

  // alice opens her camera; bob asks for her pictures and gets the test picture.
  ASSERT_EQ(b.sdk.UserCameraControl(501, 1), 0);
  ASSERT_EQ(a.sdk.UserCameraControl(kVideoOwnUser, 1), 0);
  EXPECT_TRUE(a.rec.WaitNote(kVideoNotifyCameraState, 501, kCameraOpen));
  EXPECT_TRUE(b.rec.WaitNote(kVideoNotifyCameraState, 501, kCameraOpen));
  ASSERT_TRUE(b.rec.WaitFrameFrom(501));
  ASSERT_TRUE(a.rec.WaitFrameFrom(501)) << "the own pictures come to the own callback too";
  {
    std::lock_guard<std::mutex> hold(b.rec.m);
    const Recorder::Frame& f = b.rec.frames.back();
    ASSERT_EQ(f.w, int32_t(TestPictureSource::kWidth));
    ASSERT_EQ(f.h, int32_t(TestPictureSource::kHeight));
    // Top row (the last in the buffer): the eight bars.
    const uint32_t* top = f.pixels.data() + size_t(f.h - 1) * size_t(f.w);
    for (int bar = 0; bar < 8; ++bar) EXPECT_EQ(top[bar * f.w / 8 + 2], TestPictureSource::kBars[bar]) << bar;
  }
  // Closing the camera: bob is told, and the pictures stop.
  ASSERT_EQ(a.sdk.UserCameraControl(501, 0), 0);
  EXPECT_TRUE(b.rec.WaitNote(kVideoNotifyCameraState, 501, kCameraClosed));
  // Bob leaves: alice is told.
  ASSERT_EQ(b.sdk.LeaveRoom(kVideoOwnUser), 0);
  EXPECT_TRUE(a.rec.WaitNote(kVideoNotifyUserAtRoom, 502, 0));
}

// A link with nothing to do sleeps; a queued send and a packet from the relay each wake it.
TEST_F(NetVideo, AnIdleLinkSleepsUntilItHasSomethingToDo) {
  const std::set<std::string> before = Threads();
  Client a, b;
  Join(a, "alice", "pa55", 501);
  Join(b, "bob", "w0rd", 502);
  ASSERT_TRUE(a.rec.WaitNote(kVideoNotifyUserAtRoom, 502, 1));
  ASSERT_TRUE(b.rec.WaitNote(kVideoNotifyOnlineUsers, 1, 7));
  std::set<std::string> links;
  for (const std::string& t : Threads()) if (!before.count(t)) links.insert(t);
  ASSERT_EQ(links.size(), 2u) << "one thread a link";
  std::this_thread::sleep_for(100ms);
  const uint64_t start = Switches(links);
  std::this_thread::sleep_for(500ms);
  EXPECT_LE(Switches(links) - start, 4u) << "both links, half a second in the room with nothing happening";
  // alice's leave is queued on her link; bob's link hears of it from the relay.
  ASSERT_EQ(a.sdk.LeaveRoom(kVideoOwnUser), 0);
  EXPECT_TRUE(b.rec.WaitNote(kVideoNotifyUserAtRoom, 501, 0));
  // Opening the camera is queued too: the pictures start at once and keep coming.
  ASSERT_EQ(b.sdk.UserCameraControl(kVideoOwnUser, 1), 0);
  ASSERT_TRUE(b.rec.WaitFrameFrom(502));
  const size_t seen = b.rec.frameCount;
  EXPECT_TRUE(b.rec.WaitFrameFrom(502, seen + 3));
}

TEST_F(NetVideo, MalformedPacketsAreRefusedAndOthersStayServed) {
  Client a, b;
  Join(a, "alice", "pa55", 501);
  Join(b, "bob", "w0rd", 502);
  ASSERT_TRUE(b.rec.WaitNote(kVideoNotifyOnlineUsers, 1, 7));
  ASSERT_EQ(b.sdk.UserCameraControl(501, 1), 0);
  ASSERT_EQ(a.sdk.UserCameraControl(501, 1), 0);
  ASSERT_TRUE(b.rec.WaitFrameFrom(501));

  accounts.Add("dave", {"d", 504, 7});
  RawPeer bad(port);
  ASSERT_TRUE(bad.connected);
  relay::Bytes body;
  ASSERT_TRUE(bad.Send(relay::Packet(99, {1, 2, 3})));                  // unknown type
  ASSERT_TRUE(bad.Send(relay::Packet(relay::kLogin, {1, 2})));           // short login
  ASSERT_TRUE(bad.Send(relay::LoginPacket("dave", "d")));
  ASSERT_EQ(bad.Next(&body), relay::kLoginResult);
  ASSERT_TRUE(bad.Send(relay::U32Packet(relay::kEnterRoom, 7)));
  ASSERT_EQ(bad.NextNot(relay::kUserCamera, &body), relay::kEnterResult);
  ASSERT_TRUE(bad.Send(relay::CameraPacket(2)));
  // Frames whose sides and lengths disagree or pass the cap.
  relay::Bytes frame = relay::FramePacket(0, false, 4, 4, std::vector<uint8_t>(64).data());
  relay::Bytes shortFrame(frame.begin(), frame.end() - 4);
  relay::PutU32(shortFrame.data(), uint32_t(shortFrame.size() - 4));
  ASSERT_TRUE(bad.Send(shortFrame));
  relay::Bytes wide = relay::Packet(relay::kFrameOut, relay::Bytes(8));
  relay::PutU32(wide.data() + 6, relay::kMaxSide + 1);
  relay::PutU32(wide.data() + 10, 1);
  ASSERT_TRUE(bad.Send(wide));
  ASSERT_TRUE(bad.Send(relay::Packet(relay::kCamera, {7})));             // no such state
  auto before = b.rec.frameCount;
  ASSERT_TRUE(b.rec.WaitFrameFrom(501, before)) << "bob still gets alice's pictures";

  // A length no packet can have: that link alone is closed.
  relay::Bytes huge(6);
  relay::PutU32(huge.data(), uint32_t(relay::kMaxBody + 3));
  ASSERT_TRUE(bad.Send(huge));
  EXPECT_TRUE(bad.Closed());
  before = b.rec.frameCount;
  EXPECT_TRUE(b.rec.WaitFrameFrom(501, before));
  EXPECT_TRUE(a.rec.WaitNote(kVideoNotifyUserAtRoom, 504, 0)) << "the closed link left the room";
}

TEST_F(NetVideo, APeerAsksForNoMoreSendersThanTheRelayHasLinks) {
  accounts.Add("dave", {"d", 504, 7});
  RawPeer peer(port);
  ASSERT_TRUE(peer.connected);
  relay::Bytes body;
  ASSERT_TRUE(peer.Send(relay::LoginPacket("dave", "d")));
  ASSERT_EQ(peer.Next(&body), relay::kLoginResult);
  ASSERT_TRUE(peer.Send(relay::U32Packet(relay::kEnterRoom, 7)));
  ASSERT_EQ(peer.Next(&body), relay::kEnterResult);
  ASSERT_EQ(peer.Next(&body), relay::kRoomUsers);
  // Ids nobody has: up to one a link are kept, asking again for a kept one
  // and dropping one are fine, the ids past that are refused.
  const uint32_t cap = uint32_t(ts::VideoRelay::kMaxLinks);
  for (uint32_t id = 1; id <= cap; ++id) ASSERT_TRUE(peer.Send(relay::SubscribePacket(100000 + id, true)));
  ASSERT_TRUE(peer.Send(relay::SubscribePacket(100001, true)));
  ASSERT_TRUE(peer.Send(relay::SubscribePacket(200001, true)));
  ASSERT_TRUE(peer.Send(relay::SubscribePacket(200002, true)));
  ASSERT_TRUE(peer.Send(relay::SubscribePacket(100002, false)));
  ASSERT_TRUE(peer.Send(relay::SubscribePacket(200003, true)));
  // An answered packet after them: everything before it has been handled.
  ASSERT_TRUE(peer.Send(relay::U32Packet(relay::kEnterRoom, 7)));
  ASSERT_EQ(peer.Next(&body), relay::kEnterResult);
  relayServer->Stop();
  EXPECT_EQ(relayServer->PacketsRefused(), 2u);
}

TEST_F(NetVideo, ASlowReceiverLosesFramesNotMemory) {
  accounts.Add("slow", {"s", 505, 7});
  accounts.Add("fast", {"f", 506, 7});
  RawPeer slow(port, 4096);
  relay::Bytes body;
  ASSERT_TRUE(slow.Send(relay::LoginPacket("slow", "s")));
  ASSERT_EQ(slow.Next(&body), relay::kLoginResult);
  ASSERT_TRUE(slow.Send(relay::U32Packet(relay::kEnterRoom, 7)));
  ASSERT_EQ(slow.Next(&body), relay::kEnterResult);
  ASSERT_EQ(slow.Next(&body), relay::kRoomUsers);
  RawPeer fast(port);
  ASSERT_TRUE(fast.Send(relay::LoginPacket("fast", "f")));
  ASSERT_EQ(fast.Next(&body), relay::kLoginResult);
  ASSERT_TRUE(fast.Send(relay::U32Packet(relay::kEnterRoom, 7)));
  ASSERT_EQ(fast.Next(&body), relay::kEnterResult);
  ASSERT_TRUE(slow.Send(relay::SubscribePacket(506, true)));
  ASSERT_TRUE(fast.Send(relay::CameraPacket(2)));
  // 200 frames of 256 x 256 (256 KiB each, 50 MiB in all) to a peer that reads nothing.
  std::vector<uint8_t> px(256 * 256 * 4, 0x5A);
  relay::Bytes packet = relay::FramePacket(0, false, 256, 256, px.data());
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(fast.Send(packet)) << i;
  // The relay keeps serving: a third client logs in and enters at once.
  Client c;
  Join(c, "alice", "pa55", 501);
  EXPECT_TRUE(c.rec.WaitNote(kVideoNotifyOnlineUsers, 2, 7));
  // Now the slow one reads: it gets a few whole frames, far fewer than were sent.
  int frames = 0;
  timeval tv{0, 300000};
  setsockopt(slow.fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  for (uint16_t t; (t = slow.Next(&body)) != 0;) {
    if (t != relay::kFrameIn) continue;
    uint32_t from, w, h;
    size_t off;
    ASSERT_TRUE(relay::ReadFrame(body, true, &from, &w, &h, &off));
    EXPECT_EQ(from, 506u);
    ++frames;
  }
  EXPECT_GE(frames, 1);
  EXPECT_LT(frames, 100);
}

TEST_F(NetVideo, TheRelayGoingAwayClosesTheLinkOnce) {
  Client a;
  Join(a, "alice", "pa55", 501);
  a.sdk.UserCameraControl(501, 1);
  relayServer->Stop();
  EXPECT_TRUE(a.rec.WaitNote(kVideoNotifyLinkClosed, 0, 0));
  uint32_t n = 0;
  EXPECT_NE(a.sdk.GetOnlineUser(nullptr, &n), 0) << "no room any more";
  EXPECT_NE(a.sdk.UserCameraControl(501, 1), 0);
  // A new link can be made later.
  ASSERT_TRUE(relayServer->Listen(port));
  relayServer->Start();
  ASSERT_EQ(a.sdk.Connect("127.0.0.1", port), 0);
  EXPECT_TRUE(a.rec.Wait([&] {
    int n1 = 0;
    for (auto& x : a.rec.notes) if (x.code == kVideoNotifyConnect && x.a == 1) ++n1;
    return n1 == 2;
  }));
  EXPECT_EQ(a.sdk.Release(), 0);
  EXPECT_NE(a.sdk.Connect("127.0.0.1", port), 0) << "nothing after release";
}

// Without a camera the own camera stays closed and says so, to the own user
// and to the others, and no picture is ever sent; the test picture is a source
// chosen by its setting.
TEST_F(NetVideo, WithoutACameraTheOwnCameraReportsClosedAndSendsNothing) {
  unsetenv("CARD_VIDEO_SOURCE");
  Client a(MakeCameraSource()), b;
  Join(a, "alice", "pa55", 501);
  Join(b, "bob", "w0rd", 502);
  ASSERT_TRUE(b.rec.WaitNote(kVideoNotifyOnlineUsers, 1, 7));
  ASSERT_TRUE(a.rec.WaitNote(kVideoNotifyUserAtRoom, 502, 1));
  ASSERT_EQ(b.sdk.UserCameraControl(501, 1), 0);
  ASSERT_EQ(a.sdk.UserCameraControl(kVideoOwnUser, 1), 0);
  EXPECT_TRUE(a.rec.WaitNote(kVideoNotifyCameraState, 501, kCameraClosed));
  uint32_t state = 9;
  ASSERT_EQ(a.sdk.GetCameraState(kVideoOwnUser, &state), 0);
  EXPECT_EQ(state, kCameraClosed);
  ASSERT_EQ(b.sdk.GetCameraState(501, &state), 0);
  EXPECT_EQ(state, kCameraClosed);
  // Bob's camera is the test picture: his frames arrive while none of alice's do.
  ASSERT_EQ(a.sdk.UserCameraControl(502, 1), 0);
  ASSERT_EQ(b.sdk.UserCameraControl(kVideoOwnUser, 1), 0);
  ASSERT_TRUE(a.rec.WaitFrameFrom(502));
  ASSERT_TRUE(b.rec.WaitFrameFrom(502));
  std::lock_guard<std::mutex> hold(b.rec.m);
  for (auto& f : b.rec.frames) EXPECT_NE(f.user, 501u);

  setenv("CARD_VIDEO_SOURCE", "test", 1);
  std::unique_ptr<VideoSource> test = MakeCameraSource();
  unsetenv("CARD_VIDEO_SOURCE");
  ASSERT_TRUE(test->Open());
  std::vector<uint32_t> px;
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(test->Frame(0, &px, &w, &h));
  EXPECT_EQ(w, TestPictureSource::kWidth);
  std::unique_ptr<VideoSource> none = MakeCameraSource();
  none->Open();
  EXPECT_FALSE(none->IsOpen());
  EXPECT_FALSE(none->Frame(0, &px, &w, &h));
}

}  // namespace
