// The frame against the loopback test server, in this thread, on the
// injected clock: the login with the key switch, the room, the heartbeat's
// schedule, ready, the leave, a refused login and a server that goes away.
#include "tests/frame/frame_fixture.h"
#include "tests/support/quiet_frames_off.h"

#include "engine/movie/flash_show.h"
#include "engine/sound/sound.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_edit_ctrl.h"
#include "engine/ui/ui_flash_ctrl.h"
#include "engine/ui/ui_list_ctrl.h"
#include "frame/txt_button.h"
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
  // A fresh root window and no server, for the next case of a test.
  void StartAgain() {
    root->Destroy();
    root = new uiRoot(&app);
    window = root->Create("frame", 1024, 768, 0x161, nullptr);
    server.reset();
    hub.reset();
    quit = false;
  }
  // Runs the server and the client's loop for `ms` of injected time in 10 ms
  // steps, with a tick of the tree each step (which updates the frame while
  // it has work); stops early at WM_QUIT.
  void Run(uint64_t ms) {
    for (uint64_t t = 0; t < ms && !quit; t += 10) {
      for (int i = 0; i < 4; ++i) {
        server->RunOnce(0);
        if (!Pump()) return;
      }
      root->Tick(0.01f);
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
    if (root) StartAgain();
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

// Alone in the room nothing else happens, and the root's loop waits idle
// between the frame's times: each heartbeat still goes in the update that
// the idle wait ends with, at the start of the second that is due, wherever
// in a second the client started. The room runs in the root's own loop
// (the server is served as the loop looks at its queue).
TEST_F(SessionTest, AnIdleRoomBeatsOnTheSecond) {
  // The quiet-frame check wakes the loop for every frame, which is what this
  // test must see not happening.
  testsupport::QuietFrameCheckOff realIdleLoop;
  ts::ServerConfig config;
  config.bots = 0;
  plat::headless::AdvanceTime(250);
  StartServer(config);
  Run(2000);
  ASSERT_TRUE(frame->HasEntered());
  const ts::ClientTrace* trace = Trace();
  const uint64_t end = plat::headless::Now() + 125000;
  int passes = 0;
  bool ended = false;
  const int hook = plat::AddPollHook([&] {
    ++passes;
    server->RunOnce(0);
    if (!ended && plat::headless::Now() >= end) {
      ended = true;
      plat::PostQuitMessage(0);
    }
  });
  ASSERT_TRUE(root->Run(0, 0, 30, 1));
  plat::RemovePollHook(hook);
  EXPECT_TRUE(ended) << "the loop ended before its time";
  // A loop that woke for its frames would have looked 30 times a second.
  EXPECT_LT(passes, 125 * 8) << "the loop did not wait idle";
  ASSERT_GE(trace->heartbeatMs.size(), 3u);
  for (size_t i = 1; i < trace->heartbeatMs.size(); ++i) {
    EXPECT_EQ(trace->heartbeatMs[i] / 1000 - trace->heartbeatMs[i - 1] / 1000, 61u) << "heartbeat " << i;
    EXPECT_EQ(trace->heartbeatMs[i] % 1000, 0u) << "heartbeat " << i << " came after the start of its second";
  }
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
  // The client waits, past the login's bound too (the refusal was the login's
  // answer); when the server hangs up, the countdown closes it.
  Run(20000);
  EXPECT_FALSE(quit);
  EXPECT_FALSE(Has(Lines(), "网络连接失败!"));
  server.reset();
  hub.reset();
  for (int i = 0; i < 20 && !quit; ++i) {
    plat::headless::AdvanceTime(1000);
    Pump();
  }
  EXPECT_TRUE(quit);
  EXPECT_EQ(Lines().back(), "自动关闭倒计时,剩余1秒");
  EXPECT_EQ(frame->ExitStatus(), kExitLinkLost);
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
  EXPECT_EQ(frame->ExitStatus(), kExitLinkLost);
}

// The room's own ends are no failure: the game's quit, and the countdown of a
// delayed quit (a round played on trustee) even when the server then hangs up.
TEST_F(SessionTest, TheRoomsOwnEndsAreNoFailure) {
  for (bool later : {false, true}) {
    SCOPED_TRACE(later ? "a delayed quit" : "the game's quit");
    if (server) StartAgain();
    ts::ServerConfig config;
    StartServer(config);
    Run(1000);
    ASSERT_TRUE(frame->HasEntered());
    if (later) {
      ASSERT_TRUE(frame->QuitLater(3));
      Run(200);
      server.reset();
      hub.reset();
      for (int i = 0; i < 10 && !quit; ++i) Second();
    } else {
      frame->Quit();
      Pump();
    }
    EXPECT_TRUE(quit);
    EXPECT_EQ(frame->ExitStatus(), kExitClosed);
  }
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


// The room as a player sees it against the server: the four players with
// their titles, a chat line typed into the input and echoed to everybody's
// view, and a quick phrase picked in the panel, shown, spoken and animated.
TEST_F(SessionTest, TheRoomShowsThePlayersTheChatAndThePhrases) {
  ts::ServerConfig config;
  config.bots = 3;
  config.engine.thinkMs = 0;
  StartServer(config);
  Run(2000);
  ASSERT_TRUE(frame->HasEntered());

  uiUserList* list = frame->PlayerList();
  ASSERT_EQ(list->RowCount(), 4u);
  uiListCtrl* rows = list->List();
  char cell[260];
  int own = 0;
  for (ListRow* row = rows->NextRow(nullptr); row; row = rows->NextRow(row)) {
    rows->GetCellText(row, 1, cell);
    std::string name = cell;
    rows->GetCellText(row, 3, cell);
    EXPECT_STREQ(cell, TitleFor(list->PositionTitles(), 0)) << name;
    rows->GetCellText(row, 4, cell);
    EXPECT_STRNE(cell, "") << name;
    rows->GetCellText(row, 11, cell);
    EXPECT_NE(std::string(cell).find('%'), std::string::npos);
    if (rows->GetCellColour(row, 1) == 0xFFFF0000u) ++own;
  }
  EXPECT_EQ(own, 1);                      // the own row alone is red
  EXPECT_GT(list->LevelTitles().count, 0);

  // Chat: a click into the input, the text typed, Enter.
  uiEditCtrl* edit = frame->GetChatEdit();
  ASSERT_NE(edit, nullptr);
  const int ex = edit->AbsX() + 5, ey = edit->AbsY() + edit->Height() / 2;
  plat::headless::MouseButton(window, 0, true, ex, ey);
  plat::headless::MouseButton(window, 0, false, ex, ey);
  Pump();
  plat::headless::Text(window, "大家好<b>&");
  plat::headless::Key(window, plat::VK_RETURN, true);
  plat::headless::Key(window, plat::VK_RETURN, false);
  Run(300);
  EXPECT_STREQ(edit->GetText(), "");
  const ts::ClientTrace* trace = Trace();
  bool sent = false;
  for (auto& m : trace->messages) {
    proto::ChatRecord c;
    if (m.first == 17 && proto::ChatRecord::Read(m.second.data(), m.second.size(), c) && c.text == "大家好<b>&")
      sent = c.flags == 4 && c.name.empty();
  }
  EXPECT_TRUE(sent);
  auto lines = Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("说：大家好<b>&"), std::string::npos) << lines.back();
  std::string source = frame->ChatView()->Browser()->View()->Document().Source();
  EXPECT_NE(source.find("大家好&lt;b&gt;&amp;"), std::string::npos);
  EXPECT_EQ(source.find("<b>"), std::string::npos);

  // A quick phrase: the joke button opens the panel, a line is pressed.
  txtButton* joke = frame->SayButton();
  ASSERT_TRUE(joke->IsVisible());
  frame->OnNotify(joke, kNotifyLButton, kMouseDown, 0);
  ASSERT_TRUE(frame->EmotePanel()->IsVisible());
  EmoteUI* panel = frame->Emotes();
  EmoteItem* first = panel->Item(0);
  ASSERT_TRUE(first->IsVisible());
  const int style = panel->Style();
  EmoteRecord phrase;
  panel->GetRecord(&phrase, style, 0);
  panel->OnNotify(first, kNotifyLButton, kMouseDown, 0);
  EXPECT_FALSE(frame->EmotePanel()->IsVisible());
  Run(300);
  bool emote = false;
  for (auto& m : trace->messages)
    if (m.first == 13 && m.second.size() == 5 && m.second[0] == 3 && m.second[1] == game->GetOwnSeat() + 1 &&
        m.second[3] == style && m.second[4] == 0)
      emote = true;
  EXPECT_TRUE(emote);
  lines = Lines();
  EXPECT_EQ(lines.back(), std::string(game->GetOwnName()) + "说道:" + phrase.say);
  EXPECT_EQ(frame->LastPhraseSound(), phrase.ogg_res);
  EXPECT_NE(frame->LastPhraseChannel(), 0);
  if (*phrase.ani_res) {
    FlashShow* show = frame->JokeFlash()->GetFlashShow();
    ASSERT_NE(show, nullptr);
    EXPECT_GT(show->TotalFrames(), 1);
    EXPECT_TRUE(frame->JokeFlash()->IsPlayingMovie());
    EXPECT_TRUE(frame->JokeFlash()->IsVisible());
  }
}

// The flood limits and the word list on a table of GBK texts, against the
// server that counts what arrives.
TEST_F(SessionTest, FloodLimitsAndForbiddenWordsDecideWhatIsSent) {
  ts::ServerConfig config;
  config.bots = 3;
  config.engine.thinkMs = 0;
  StartServer(config);
  Run(2000);
  ASSERT_TRUE(frame->HasEntered());
  ASSERT_FALSE(frame->ForbiddenWords().empty());   // Data/minganci.txt of the program folder
  uiEditCtrl* edit = frame->GetChatEdit();
  auto sentTexts = [&] {
    std::vector<std::string> out;
    for (auto& m : Trace()->messages) {
      proto::ChatRecord c;
      if (m.first == 17 && proto::ChatRecord::Read(m.second.data(), m.second.size(), c)) out.push_back(c.text);
    }
    return out;
  };
  auto send = [&](const std::string& text) {
    edit->Clear();
    edit->InsertText(text.c_str());
    frame->SendChat();
    Run(100);
  };
  std::string longText;
  while (longText.size() < 300) longText += "中";
  struct Case {
    const char* what;
    std::string text;
    std::string sent;           // empty: nothing goes out
    const char* line;           // the red line, or null
    bool inputKept;
  } cases[] = {
      {"a plain line", "你好", "你好", nullptr, false},
      {"a forbidden word", "来赌博吧", "", "非法敏感词语，无法发送，请检查后再发！", false},
      {"the last word of the file, without a comma after it", "有作弊器吗", "", "非法敏感词语，无法发送，请检查后再发！",
       false},
      {"a match across two characters is none", "\xB0\xC4\xB2\xA9", "\xB0\xC4\xB2\xA9", nullptr, false},
      {"a long line goes out as whole characters", longText, longText.substr(0, 254), nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t before = sentTexts().size();
    size_t lines = Lines().size();
    send(c.text);
    auto now = sentTexts();
    if (c.sent.empty()) {
      EXPECT_EQ(now.size(), before);
    } else {
      ASSERT_EQ(now.size(), before + 1);
      EXPECT_EQ(now.back(), c.sent);
    }
    if (c.line) {
      ASSERT_GT(Lines().size(), lines);
      EXPECT_EQ(Lines().back(), c.line);
      EXPECT_EQ(LastLineColour(), 0xFFFF0000u);
    }
    EXPECT_EQ(std::string(edit->GetText()).empty(), !c.inputKept);
  }

  // A chat interval of 3: a send closes the gate until the update after
  // three more seconds; a send in between is refused and keeps its text.
  proto::FloodLimitsRecord limits;
  limits.chatSeconds = 3;
  limits.emoteSeconds = 0x7FFFFFFF;     // the sum with the clock does not wrap
  Room(14, proto::Encode(limits));
  Run(1100);                            // the last send's gate opens
  const size_t before = sentTexts().size();
  send("一");
  EXPECT_EQ(sentTexts().size(), before + 1);
  Run(2000);
  send("二");
  EXPECT_EQ(sentTexts().size(), before + 1);
  EXPECT_EQ(Lines().back(), "你聊天的速度太快了。");
  EXPECT_STREQ(edit->GetText(), "二");
  Run(2000);
  send("三");
  EXPECT_EQ(sentTexts().size(), before + 2);
  EXPECT_EQ(sentTexts().back(), "三");
  // An empty press closes the gate all the same.
  Run(4000);
  send("");
  send("四");
  EXPECT_EQ(sentTexts().back(), "三");
  // The phrase gate: the first phrase goes, the next is refused and closes the panel.
  frame->ShowEmotePanel();
  frame->OnPhrasePicked(frame->Emotes()->Style(), 0);
  frame->ShowEmotePanel();
  frame->OnPhrasePicked(frame->Emotes()->Style(), 1);
  EXPECT_EQ(Lines().back(), "太快了,表情不是这么发滴..^_^，请歇下再发吧。");
  EXPECT_FALSE(frame->EmotePanel()->IsVisible());
  EXPECT_FALSE(frame->EmoteGateOpen());
  Run(5000);
  EXPECT_FALSE(frame->EmoteGateOpen());
  // Limits of 0 lift both at once.
  limits.chatSeconds = 0;
  limits.emoteSeconds = 0;
  Room(14, proto::Encode(limits));
  send("五");
  send("六");
  EXPECT_EQ(sentTexts().back(), "六");
}

}  // namespace
}  // namespace frametest
