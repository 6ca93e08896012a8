// The frame against the loopback test server, in this thread, on the
// injected clock: the login with the key switch, the room, the heartbeat's
// schedule, ready, the leave, a refused login and a server that goes away.
#include "tests/frame/frame_fixture.h"

#include "tools/testserver/judge.h"
#include "tools/testserver/server.h"

#include <algorithm>
#include <memory>

namespace frametest {
namespace {

// The server's clock is the client's injected one.
class SharedClock : public ts::Clock {
 public:
  std::uint64_t NowMs() override { return plat::headless::Now(); }
};

class SessionTest : public FrameTest {
 protected:
  void StartServer(const ts::ServerConfig& config) {
    judge = ts::MakeRulesJudge();
    hub = std::make_unique<ts::Hub>(config, *judge, clock, log);
    server = std::make_unique<ts::Server>(*hub, clock, log);
    ASSERT_TRUE(server->Listen(0));
    StartFrame(std::to_string(server->port()));
  }
  void TearDown() override {
    if (root) root->Destroy();
    root = nullptr;
    server.reset();
    hub.reset();
    FrameTest::TearDown();
  }
  // Runs the server and the client's loop for `ms` of injected time in 10 ms
  // steps, with a frame update each step; stops early at WM_QUIT.
  void Run(uint64_t ms) {
    for (uint64_t t = 0; t < ms && !quit; t += 10) {
      for (int i = 0; i < 4; ++i) {
        server->RunOnce(0);
        if (!Pump()) return;
      }
      if (frame) frame->Update(0.01f);
      plat::headless::AdvanceTime(10);
    }
  }
  const ts::ClientTrace* Trace() {
    auto ids = hub->Connections();
    for (int id = 1; id < 10; ++id)
      if (const ts::ClientTrace* t = hub->Trace(id)) return t;
    return nullptr;
  }
  size_t Count(const std::vector<uint16_t>& codes, uint16_t code) {
    return size_t(std::count(codes.begin(), codes.end(), code));
  }

  uint64_t startedAt = 0;
  SharedClock clock;
  ts::Log log;
  std::unique_ptr<ts::PlayJudge> judge;
  std::unique_ptr<ts::Hub> hub;
  std::unique_ptr<ts::Server> server;
};

TEST_F(SessionTest, LogsInEntersTheRoomBeatsAndLeaves) {
  for (uint16_t keyLength : {16, 24, 32}) {
    SCOPED_TRACE(keyLength);
    if (root) {
      root->Destroy();
      root = nullptr;
      root = new uiRoot(&app);
      window = root->Create("frame", 1024, 768, 0x161, nullptr);
      server.reset();
      hub.reset();
      quit = false;
    }
    ts::ServerConfig config;
    config.keyLength = keyLength;
    config.bots = 3;
    config.engine.thinkMs = 0;
    startedAt = plat::headless::Now();
    StartServer(config);
    Run(2000);
    const ts::ClientTrace* trace = Trace();
    ASSERT_NE(trace, nullptr);
    // Hello, answer, version under the new key, enter: the server read them all.
    ASSERT_GE(trace->lobbyCodes.size(), 4u);
    EXPECT_EQ(std::vector<uint16_t>(trace->lobbyCodes.begin(), trace->lobbyCodes.begin() + 4),
              (std::vector<uint16_t>{1, 11, 113, 11100}));
    EXPECT_EQ(trace->gameVersion, 120090702u);
    EXPECT_EQ(trace->idLow, 10001u);
    EXPECT_EQ(trace->enterValue, 7u);
    EXPECT_TRUE(frame->HasEntered());
    EXPECT_EQ(frame->GetSeatedUserCount(), 4);
    // The own user at view 0, the three others around the table.
    for (uint8_t v = 0; v < 4; ++v) {
      ASSERT_NE(frame->GetUserByView(v), nullptr);
      EXPECT_TRUE(frame->GetUserByView(v)->Occupied()) << int(v);
    }
    EXPECT_EQ(frame->GetUserByView(0)->idLow, 10001u);
    // The start was allowed, the game asked for it: a ready message went out.
    bool ready = false;
    for (auto& m : trace->messages)
      if (m.first == 9 && m.second.size() == 9 && m.second[0] == game->GetOwnSeat()) ready = true;
    EXPECT_TRUE(ready);
  }

  // The room senders go through the frame as tunnel messages of their code and length.
  {
    proto::EmoteMessage e;
    e.seatPlus1 = uint8_t(game->GetOwnSeat() + 1);
    auto eb = proto::Encode(e);
    proto::ChatRecord c;
    c.text = "大家好";
    auto cb = proto::Encode(c);
    EXPECT_TRUE(SendEmoteRecord(eb.data()));
    EXPECT_TRUE(SendChatRecord(cb.data()));
    Run(200);
    const ts::ClientTrace* t = Trace();
    bool emote = false, chat = false;
    for (auto& m : t->messages) {
      if (m.first == 13 && m.second == eb) emote = true;
      if (m.first == 17 && m.second == cb) chat = true;
    }
    EXPECT_TRUE(emote);
    EXPECT_TRUE(chat);
  }

  // The heartbeat: the first right after entering, then every 61 seconds.
  const ts::ClientTrace* trace = Trace();
  Run(125000);
  ASSERT_GE(trace->heartbeatMs.size(), 3u);
  EXPECT_LT(trace->heartbeatMs[0] - startedAt, 2000u);
  for (size_t i = 1; i < trace->heartbeatMs.size(); ++i) {
    uint64_t gap = trace->heartbeatMs[i] - trace->heartbeatMs[i - 1];
    EXPECT_GE(gap, 60000u);
    EXPECT_LE(gap, 62000u);
  }

  // Closing: the game agrees, the leave goes out.
  EXPECT_TRUE(frame->RequestClose());
  Run(200);
  EXPECT_EQ(trace->lobbyCodes.back(), 11101);
}

TEST_F(SessionTest, ARefusedLoginShowsItsNoticeAndEntersNothing) {
  ts::ServerConfig config;
  config.loginResult = 2;
  config.noticeTitle = "提示";
  config.noticeText = "账号已在别处登录";
  StartServer(config);
  Run(2000);
  auto lines = Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "提示:账号已在别处登录"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "服务器当前版本:120090702，你的游戏当前版本:120090702"),
            lines.end());
  const ts::ClientTrace* trace = Trace();
  ASSERT_NE(trace, nullptr);
  EXPECT_EQ(Count(trace->lobbyCodes, 11100), 0u);
  EXPECT_FALSE(frame->HasEntered());
  // The client waits; when the server hangs up, the countdown closes it.
  Run(5000);
  EXPECT_FALSE(quit);
  server.reset();
  hub.reset();
  for (int i = 0; i < 20 && !quit; ++i) {
    plat::headless::AdvanceTime(1000);
    Pump();
  }
  EXPECT_TRUE(quit);
  EXPECT_EQ(Lines().back(), "自动关闭倒计时,剩余1秒");
}

TEST_F(SessionTest, AServerThatGoesAwayEndsInTheCountdown) {
  ts::ServerConfig config;
  StartServer(config);
  Run(1000);
  ASSERT_TRUE(frame->HasEntered());
  server.reset();        // every link closes
  hub.reset();
  server = nullptr;
  // Without the server the loop only pumps the client.
  for (int i = 0; i < 20 && !quit; ++i) {
    plat::headless::AdvanceTime(1000);
    Pump();
  }
  auto lines = Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "[系统提示]网络连接断开!"), lines.end());
  EXPECT_EQ(lines.back(), "自动关闭倒计时,剩余1秒");
  EXPECT_TRUE(quit);
}

TEST_F(SessionTest, AServerNoticeEndsTheClient) {
  ts::ServerConfig config;
  config.endNotice = "服务器维护";
  StartServer(config);
  Run(2000);
  bool box = false;
  for (auto& b : plat::headless::MessageBoxes())
    if (b.text == "服务器维护" && b.caption == "系统提示") box = true;
  EXPECT_TRUE(box);
  EXPECT_TRUE(quit);
  for (int i = 0; i < 10; ++i) server->RunOnce(0);
  EXPECT_EQ(Trace()->lobbyCodes.back(), 11101);
}

}  // namespace
}  // namespace frametest
