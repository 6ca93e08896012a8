// The frame's room messages, seats, clocks, countdowns and closing, and the
// ticks of a subclass with an update of its own, with a recording game and no
// server (the connection to port 1 fails, which the countdown tests use).
#include "tests/frame/frame_fixture.h"
#include "tests/support/own_update.h"

#include "engine/ui/ui_list_ctrl.h"
#include "engine/ui/ui_text_ctrl.h"
#include "frame/txt_button.h"
#include "net/room_records.h"

#include <algorithm>
#include <functional>

namespace frametest {
namespace {

using proto::Bytes;


// A start that fails says why, and whether the arguments were wrong (the
// program's status follows from it): the arguments name no block that holds a
// start record, or the block was read and the game refused it.
TEST_F(FrameTest, AFailedStartSaysWhyAndWhetherTheArgumentsWereWrong) {
  const std::string missing = block + "-missing";
  struct Case {
    const char* what;
    std::function<void()> arrange;
    bool wrongArgument;
    std::string text;
  } cases[] = {
      {"no block named", [] { SetProcessCommandLine({"cardclient"}); }, true, "no start block was named"},
      {"not a block's name", [] { SetProcessCommandLine({"cardclient", "../x"}); }, true,
       "\"../x\" is not the name of a start block"},
      {"a name in Chinese, as the system's UTF-8",
       [] { SetProcessCommandLine({"cardclient", "\xE6\xB8\xB8\xE6\x88\x8F"}); }, true,
       "\"游戏\" is not the name of a start block"},
      {"no such block", [&] { SetProcessCommandLine({"cardclient", missing}); }, true,
       "there is no start block named \"" + missing + "\""},
      {"a block of 659 bytes",
       [&] {
         plat::shm::Remove(block.c_str());
         int h = plat::shm::Create(block.c_str(), 659, 0);
         ASSERT_NE(h, -1);
         plat::shm::Close(h);
         SetProcessCommandLine({"cardclient", block});
       },
       true, "the start block \"" + block + "\" holds 659 bytes, not a start record"},
      {"a start record the game refuses",
       [&] {
         ASSERT_NO_FATAL_FAILURE(WriteStartBlock(block, "1"));
         NextGameResets() = false;
       },
       false, "the game refused the start record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(c.arrange());
    auto* f = new GameFrame;
    ASSERT_TRUE(f->CreateControl(0, 1024, 768));
    EXPECT_FALSE(root->AddChild(f, 0, 0));
    delete f;
    NextGameResets() = true;
    EXPECT_EQ(LastStartFailure().wrongArgument, c.wrongArgument);
    EXPECT_EQ(LastStartFailure().text, c.text);
  }
  // A start that goes through leaves no failure behind.
  StartFrame();
  EXPECT_TRUE(LastStartFailure().text.empty());
}

TEST_F(FrameTest, RoomMessagesTakeEffectOnlyAtTheirExactLength) {
  StartFrame();
  struct Case {
    const char* what;
    uint16_t code;
    Bytes body;
    std::function<bool()> took;     // the effect is there
  };
  proto::CountdownRecord cd;
  cd.seat = 3;
  cd.seconds = 15;
  Bytes table(221, 0);
  table[0] = 1;
  table[13] = 42;
  proto::FloodLimitsRecord fl;
  fl.chatSeconds = 3;
  fl.emoteSeconds = 5;
  proto::StartPermissionRecord sp;
  sp.flagA = 1;
  sp.flagB = 3;
  proto::WebPageRecord web;
  web.kind = 1;
  web.url = "http://shop.example/";
  proto::ChatRecord chat;
  chat.colour = 0xFF123456;
  chat.name = "张三说：";
  chat.text = "你好";
  proto::VideoLoginRecord video;
  video.server = "10.0.0.1";
  video.port = 8906;
  Case cases[] = {
      {"version warning", 1, proto::Encode(proto::RoomVersion{2012060400}),
       [&] { return Has(Lines(), "警告:客户端于服务端版本不同，最新版本为2012060501"); }},
      {"countdown to the view", 3, proto::Encode(cd), [] { return Has(GameCalls(), "countdown 3 15"); }},
      {"table record", 5, table,
       [&] { return frame->GetTableNumber() == 42 && frame->IsRoundRunning() == 1 && game->GetTableRecord().bytes[13] == 42; }},
      {"flood limits", 14, proto::Encode(fl), [&] { return frame->ChatInterval() == 3 && frame->EmoteInterval() == 5; }},
      {"video login", 15, proto::Encode(video), [&] { return game->GetVideoLoginRecord().port == 8906; }},
      {"start permission", 16, proto::Encode(sp), [] { return Has(GameCalls(), "start on"); }},
      {"chat line", 17, proto::Encode(chat), [&] {
         auto l = ChatLines(frame->ChatView());
         return !l.empty() && l.back().text == "张三说：你好" && (l.back().argb | 0xFF000000u) == 0xFF123456u;
       }},
      {"web page", 18, proto::Encode(web),
       [&] { return frame->WebUrl(1) == "http://shop.example/" && Has(GameCalls(), "web 1 http://shop.example/"); }},
      {"round start", 10, Bytes{1}, [&] { return frame->IsRoundRunning() == 1 && Has(GameCalls(), "round"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int delta : {-1, +1}) {    // one byte short, one byte long: nothing
      if (c.body.empty() && delta < 0) continue;
      Bytes wrong = c.body;
      if (delta < 0) wrong.pop_back();
      else wrong.push_back(0);
      Room(c.code, wrong);
      EXPECT_FALSE(c.took()) << "length " << wrong.size();
    }
    Room(c.code, c.body);
    EXPECT_TRUE(c.took());
    GameCalls().clear();
  }
  // The right version warns of nothing; a larger one names itself.
  size_t lines = Lines().size();
  Room(1, proto::Encode(proto::RoomVersion{2012060501}));
  EXPECT_EQ(Lines().size(), lines);
  Room(1, proto::Encode(proto::RoomVersion{2012060600}));
  EXPECT_EQ(Lines().back(), "警告:客户端于服务端版本不同，最新版本为2012060600");
  // Code 16 without bit 0 of flag A does nothing; code 11 sets only the flag.
  sp.flagA = 2;
  Room(16, proto::Encode(sp));
  EXPECT_TRUE(GameCalls().empty());
  Room(11, Bytes{0});
  EXPECT_EQ(frame->IsRoundRunning(), 0u);
  EXPECT_TRUE(GameCalls().empty());
}

TEST_F(FrameTest, UsersArriveLeaveAndChangeInTheirSeats) {
  StartFrame();
  Room(5, [] { Bytes t(221, 0); t[13] = 7; return t; }());
  Room(4, Player(0, "我", 2, 10001, true));
  EXPECT_TRUE(frame->HasEntered());
  EXPECT_EQ(game->GetOwnSeat(), 2);
  EXPECT_EQ(game->GetOwnStatus(), 1);
  EXPECT_STREQ(game->GetOwnName(), "我");
  EXPECT_EQ(game->GetOwnIdLow(), 10001u);
  EXPECT_STREQ(frame->RoomName()->GetText(), "测试房间-第7桌");
  Room(4, Player(0, "东", 3, 2, false));
  Room(4, Player(0, "南", 0, 3, false));
  EXPECT_EQ(frame->GetSeatedUserCount(), 3);
  // Own seat 2: seat 3 is view 1, seat 0 view 2.
  ASSERT_NE(frame->GetUserByView(1), nullptr);
  EXPECT_STREQ(frame->GetUserByView(0)->name, "我");
  EXPECT_STREQ(frame->GetUserByView(1)->name, "东");
  EXPECT_STREQ(frame->GetUserByView(2)->name, "南");
  EXPECT_FALSE(frame->GetUserByView(3)->Occupied());
  EXPECT_EQ(frame->GetUser(4), nullptr);
  EXPECT_TRUE(Has(GameCalls(), "sit 我 self"));

  // Ready for seat 3; the list shows 2 to a seated viewer.
  Room(9, Bytes{3, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(frame->GetUser(3)->status, 2u);
  EXPECT_TRUE(Has(GameCalls(), "status 东 2"));
  EXPECT_EQ(ListStatus(2), 2);
  Room(9, Bytes{4, 0, 0, 0, 0, 0, 0, 0, 0});   // no such seat: nothing
  // An update keeps the seat and tells the game.
  Bytes upd = Player(2, "东", 3, 2, false);
  upd[5] = 9;   // wins
  Room(4, upd);
  EXPECT_TRUE(Has(GameCalls(), "update 东 9"));
  // A leave frees the seat, says so, and tells the game.
  Room(4, Player(1, "东", 3, 2, false));
  EXPECT_FALSE(frame->GetUser(3)->Occupied());
  EXPECT_EQ(frame->GetSeatedUserCount(), 2);
  EXPECT_EQ(Lines().back(), "【系统提示】东 退出了。");
  EXPECT_TRUE(Has(GameCalls(), "leave 东"));
  EXPECT_EQ(ListStatus(2), -1);
  // Seat 256 is not seat 0: it changes the count but no seat.
  Room(4, Player(0, "外", 256, 9, false));
  EXPECT_STREQ(frame->GetUser(0)->name, "南");
  EXPECT_EQ(frame->GetSeatedUserCount(), 3);
  // A phrase from a seat without a user, or with no seat at all, does nothing.
  GameCalls().clear();
  Room(13, Bytes{3, 0, 0, 0, 0});
  Room(13, Bytes{3, 4, 0, 0, 0});
  Room(13, Bytes{3, 5, 0, 0, 0});
  EXPECT_TRUE(GameCalls().empty());
  // Clear all empties the seats, not the count.
  Room(4, Player(3, "", 0, 0, false));
  for (uint8_t s = 0; s < 4; ++s) EXPECT_FALSE(frame->GetUser(s)->Occupied());
  EXPECT_TRUE(Has(GameCalls(), "cleared"));
  EXPECT_EQ(frame->GetSeatedUserCount(), 3);
  // A reset sets the game's own seat from the message; the seats keep their numbers.
  Room(2, Bytes{1, 0});
  EXPECT_EQ(game->GetOwnSeat(), 1);
  EXPECT_EQ(frame->GetUser(3)->seat, 3);
  EXPECT_EQ(frame->SeatToView(0), 3);
}

TEST_F(FrameTest, RoomMessagesNamingASeatOutsideTheTableAreRefusedWhole) {
  StartFrame();
  Room(4, Player(0, "我", 2, 10001, true));
  Room(4, Player(0, "东", 0, 7, false));
  ASSERT_EQ(game->GetOwnSeat(), 2);
  proto::CountdownRecord cd;
  cd.seat = 4;
  cd.seconds = 9;
  struct Case {
    const char* what;
    uint16_t code;
    Bytes body;
  } cases[] = {
      {"a reset naming own seat 201", 2, Bytes{201, 0}},
      {"a reset naming own seat 4 of four", 2, Bytes{4, 0}},
      {"a countdown at seat 4", 3, proto::Encode(cd)},
      {"an own enter at seat 257", 4, Player(0, "我", 257, 10001, true)},
      {"a ready seat 4", 9, Bytes{4, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"a phrase from seat 5", 13, Bytes{3, 5, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::headless::AdvanceTime(1000);   // each refusal a second apart: each one logged
    FrameLog log;
    GameCalls().clear();
    Room(c.code, c.body);
    EXPECT_EQ(game->GetOwnSeat(), 2);
    EXPECT_STREQ(frame->GetUser(0)->name, "东");
    EXPECT_STREQ(frame->GetUser(2)->name, "我");
    for (const std::string& call : GameCalls())
      EXPECT_TRUE(call.rfind("countdown", 0) != 0 && call != "reset" && call.rfind("status", 0) != 0) << call;
    if (c.code != 4) {
      EXPECT_TRUE(log.Has("outside the table")) << c.code;
    }
  }
  // The seats map onto the table's views and back.
  for (uint8_t s = 0; s < 4; ++s) EXPECT_EQ(frame->ViewToSeat(frame->SeatToView(s)), s);
  EXPECT_EQ(frame->SeatToView(2), 0);
  // A reset inside the table is taken.
  Room(2, Bytes{1, 0});
  EXPECT_EQ(game->GetOwnSeat(), 1);
}

// A server that repeats what the frame refuses gets one line a second for
// each kind of line: the first at once, then, when the burst is over, the last
// one with the count of the rest; a line of another kind is not held back by
// the burst. The counts come with the timers a second later, with nothing
// more from the server.
TEST_F(FrameTest, RepeatedRefusalsGetOneLineASecondForEachKindWithTheCountWhenTheBurstEnds) {
  StartFrame();
  ASSERT_NE(frame->GetSocket(), nullptr);
  plat::headless::AdvanceTime(1000);
  FrameLog engine, network(plat::LogChannel::kNetwork);
  const Bytes cutShort = {2, 1, 0};                          // a login reply cut short
  Bytes shortKey(33, 7);
  shortKey[0] = 20;                                           // a key of 20 bytes: refused
  for (int i = 0; i < 3000; ++i) frame->OnLobbyMessage(kLobbyLoginReply, cutShort.data(), int(cutShort.size()));
  for (int i = 0; i < 3000; ++i) frame->OnLobbyMessage(kLobbyKey, shortKey.data(), int(shortKey.size()));
  for (int i = 0; i < 50; ++i) Room(2, Bytes{201, 0});
  Room(12, Bytes{2, 200, 'a'});
  EXPECT_EQ(network.Count("packet 114 dropped"), 1) << network.lines.size() << " lines";
  EXPECT_EQ(engine.Count("session key of 20 bytes refused"), 1);
  EXPECT_EQ(engine.Count("outside the table"), 1);
  EXPECT_EQ(engine.Count("room message 12 refused"), 1) << "held back by the seat refusals";
  EXPECT_EQ(engine.Count("times since"), 0);

  Second();
  EXPECT_EQ(network.Count("packet 114 dropped"), 2);
  EXPECT_EQ(network.Count("(2999 times since the last line)"), 1) << ::testing::PrintToString(network.lines);
  EXPECT_EQ(engine.Count("session key of 20 bytes refused; the key stays (2999 times since the last line)"), 1)
      << ::testing::PrintToString(engine.lines);
  EXPECT_EQ(engine.Count("outside the table of 4 seats (49 times since the last line)"), 1);
  EXPECT_EQ(engine.Count("room message 12 refused"), 1);
  // The chat view's lines (the countdown of the failed connection) aside.
  auto refusals = [&] { return engine.lines.size() - size_t(engine.Count("chat: ")) + network.lines.size(); };
  const size_t lines = refusals();
  Second();
  EXPECT_EQ(refusals(), lines) << "each count is written once";
}

// Each kind's count comes when its own second is over: a burst of another
// kind that starts later does not hold it back to that burst's second.
TEST_F(FrameTest, ABurstsCountIsNotHeldBackByALaterBurstOfAnotherKind) {
  StartFrame();
  plat::headless::AdvanceTime(1000);
  FrameLog engine;
  for (int i = 0; i < 3; ++i) Room(2, Bytes{201, 0});   // its count is due a second after the first
  plat::headless::AdvanceTime(500);
  Pump();
  for (int i = 0; i < 3; ++i) Room(12, Bytes{2, 200, 'a'});   // due half a second after that
  plat::headless::AdvanceTime(600);
  Pump();
  EXPECT_EQ(engine.Count("outside the table of 4 seats (2 times since the last line)"), 1)
      << ::testing::PrintToString(engine.lines);
  EXPECT_EQ(engine.Count("(2 times since the last line)"), 1) << "the other burst's second is not over";
  plat::headless::AdvanceTime(500);
  Pump();
  EXPECT_EQ(engine.Count("(2 times since the last line)"), 2) << ::testing::PrintToString(engine.lines);
}

// The frame's counts still waiting are written when the frame goes.
TEST_F(FrameTest, ACountStillWaitingIsWrittenWhenTheFrameGoes) {
  StartFrame();
  plat::headless::AdvanceTime(1000);
  FrameLog engine;
  for (int i = 0; i < 5; ++i) Room(2, Bytes{201, 0});
  EXPECT_EQ(engine.Count("outside the table"), 1);
  root->Destroy();
  root = nullptr;
  EXPECT_EQ(engine.Count("outside the table of 4 seats (4 times since the last line)"), 1)
      << ::testing::PrintToString(engine.lines);
}

TEST_F(FrameTest, AnOnlookerWatchesAndIsClosedWhenItsSeatEmpties) {
  StartFrame();
  Room(4, Player(0, "西", 1, 5, false));
  Room(4, Player(0, "看客", 1, 10001, true, proto::PlayerRecord::kOnlooker));
  EXPECT_EQ(game->GetOwnStatus(), 3);
  EXPECT_EQ(frame->GetSeatedUserCount(), 1);
  ASSERT_EQ(frame->Onlookers().size(), 1u);
  EXPECT_STREQ(frame->GetUser(1)->name, "西");
  Room(9, Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(ListStatus(5), 5);      // an onlooker sees 5 for a ready seat
  Room(4, Player(1, "西", 1, 5, false));         // the watched seat leaves: 3 seconds
  Second();
  EXPECT_EQ(Lines().back(), "自动关闭倒计时,剩余2秒");
  Second();
  EXPECT_EQ(Lines().back(), "自动关闭倒计时,剩余1秒");
  EXPECT_FALSE(quit);
  Second();
  EXPECT_TRUE(quit);
  // The onlooker's own leave takes it out of the room's onlookers.
  Room(4, Player(1, "看客", 1, 10001, true, proto::PlayerRecord::kOnlooker));
  EXPECT_TRUE(frame->Onlookers().empty());
}

TEST_F(FrameTest, APlayerNameEndingInsideACharacterShowsWholeCharactersOnly) {
  StartFrame();
  // 57 bytes of text and the lead byte of a character whose trail did not fit the field.
  const std::string whole(57, 'a');
  Room(4, Player(0, (whole + "\xB2").c_str(), 1, 7, false));
  ASSERT_NE(frame->GetUser(1), nullptr);
  EXPECT_EQ(std::string(frame->GetUser(1)->name), whole);
  PlayerListEntry* e = frame->PlayerList()->Find(MakeUserId(0, 7));
  ASSERT_TRUE(e && e->row);
  char cell[260];
  frame->PlayerList()->List()->GetCellText(e->row, 1, cell);
  EXPECT_EQ(std::string(cell), whole);
}

TEST_F(FrameTest, ServerTextIsBoundedByItsFieldsAndTheBody) {
  StartFrame();
  auto text = [](uint8_t kind, const std::string& name, int16_t len, const std::string& body, uint8_t hl) {
    Bytes b{kind, uint8_t(name.size())};
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);                       // no second text
    b.push_back(uint8_t(len));
    b.push_back(uint8_t(uint16_t(len) >> 8));
    b.insert(b.end(), body.begin(), body.end());
    b.push_back(hl);
    return b;
  };
  struct Case {
    const char* what;
    Bytes body;
    std::string line;        // empty: no line
    uint32_t argb;
  } cases[] = {
      {"system text", text(1, "", 4, "公告", 0), "公告\n", 0xFF966400u},
      {"speech", text(2, "李四", 2, "hi", 0), "李四说道:hi", 0xFF433D32u},
      {"highlighted speech", text(2, "李四", 2, "hi", 1), "李四说道:hi", 0xFFFF0000u},
      {"other kind", text(9, "", 2, "ok", 0), "ok\n", 0xFF433D32u},
      {"a name of 50 bytes", text(2, std::string(50, 'a'), 1, "x", 0), std::string(50, 'a') + "说道:x", 0xFF433D32u},
      {"a name of 60 bytes", text(2, std::string(60, 'a'), 1, "x", 0), "", 0},
      {"a text of 1024 bytes", text(1, "", 1024, std::string(1024, 'y'), 0), "", 0},
      {"negative text length", text(1, "", -1, "abc", 0), "", 0},
      {"text length past the body", text(1, "", 40, "abc", 0), "", 0},
      {"name length past the body", Bytes{2, 200, 'a'}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The frame takes exactly what the shared codec takes.
    proto::RoomTextRecord parsed;
    EXPECT_EQ(proto::RoomTextRecord::Read(c.body.data(), c.body.size(), parsed), !c.line.empty());
    size_t before = Lines().size();
    Room(12, c.body);
    if (c.line.empty()) {
      EXPECT_EQ(Lines().size(), before);
    } else {
      ASSERT_EQ(Lines().size(), before + 1);
      EXPECT_EQ(Lines().back(), c.line);
      EXPECT_EQ(LastLineColour(), c.argb | 0xFF000000u);
    }
  }
  // A 1023-byte text fits the line whole; the speech form of it is cut to the buffer.
  std::string big(1023, 'z');
  Room(12, text(1, "", 1023, big, 0));
  // The line is "%s\n" cut to 1023 bytes; the view keeps what fits one
  // fragment with its colour and closing tag.
  EXPECT_EQ(Lines().back(), std::string(kFragmentMax - std::strlen("<FONT COLOR=\"#000000\"></FONT>"), 'z'));
}

TEST_F(FrameTest, ClocksTickDownToZeroTwiceAndRefuseTheFramesOwnIds) {
  StartFrame();
  EXPECT_TRUE(frame->SetClock(1, 3));
  for (int i = 0; i < 6; ++i) Second();
  std::vector<std::string> clock;
  for (auto& c : GameCalls())
    if (c.rfind("clock", 0) == 0) clock.push_back(c);
  EXPECT_EQ(clock, (std::vector<std::string>{"clock 1 2", "clock 1 1", "clock 1 0", "clock 1 0"}));
  EXPECT_EQ(frame->Clocks().at(101), -1);

  // A restart takes a fresh phase; a stop removes the clock at once.
  GameCalls().clear();
  EXPECT_TRUE(frame->SetClock(1, 5));
  plat::headless::AdvanceTime(600);
  Pump();
  EXPECT_TRUE(frame->SetClock(1, 5));
  plat::headless::AdvanceTime(600);
  Pump();
  EXPECT_TRUE(GameCalls().empty()) << ::testing::PrintToString(GameCalls());        // 1.2 s after the first start, 0.6 s after the restart
  plat::headless::AdvanceTime(400);
  Pump();
  EXPECT_EQ(GameCalls(), (std::vector<std::string>{"clock 1 4"}));
  EXPECT_TRUE(frame->SetClock(1, 0));
  EXPECT_FALSE(frame->SetClock(1, 0));
  EXPECT_EQ(frame->Clocks().count(101), 0u);
  // Ids that would be the auto-close or onlooker timer are refused.
  EXPECT_FALSE(frame->SetClock(-90, 3));
  EXPECT_FALSE(frame->SetClock(-88, 3));
  EXPECT_FALSE(frame->SetClock(INT32_MAX, 3));
  EXPECT_TRUE(frame->Clocks().empty());
}

TEST_F(FrameTest, AFailedConnectionCountsDownAndQuits) {
  StartFrame("1");
  std::vector<std::string> countdown;
  for (int i = 0; i < 15 && !quit; ++i) {
    Second();
  }
  EXPECT_TRUE(quit);
  auto lines = Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "网络连接失败!");
  for (int n = 9; n >= 1; --n) EXPECT_TRUE(Has(lines, "自动关闭倒计时,剩余" + std::to_string(n) + "秒")) << n;
  EXPECT_EQ(lines.back(), "自动关闭倒计时,剩余1秒");
  EXPECT_TRUE(frame->IsAutoCloseRunning());
  EXPECT_EQ(frame->ExitStatus(), kExitNoConnection);
}

TEST_F(FrameTest, QuitLaterCountsDownFromItsSeconds) {
  StartFrame("1");
  for (int i = 0; i < 1000 && Lines().empty(); ++i) Pump();   // the failed connect first
  ASSERT_EQ(Lines(), (std::vector<std::string>{"网络连接失败!"}));
  EXPECT_FALSE(frame->IsAutoCloseRunning());
  frame->QuitLater(3);
  EXPECT_TRUE(frame->IsAutoCloseRunning());
  Second();
  EXPECT_EQ(Lines().back(), "自动关闭倒计时,剩余2秒");
  Second();
  EXPECT_EQ(Lines().back(), "自动关闭倒计时,剩余1秒");
  EXPECT_FALSE(quit);
  Second();
  EXPECT_TRUE(quit);
}

TEST_F(FrameTest, ClosingAsksTheGameUnlessTheCountdownRuns) {
  StartFrame();
  game->closeAnswer = false;
  EXPECT_FALSE(frame->RequestClose());
  game->closeAnswer = true;
  EXPECT_TRUE(frame->RequestClose());
  game->closeAnswer = false;
  frame->QuitLater(5);
  EXPECT_TRUE(frame->RequestClose());
}

TEST_F(FrameTest, HostOperationsKeepTheirBounds) {
  StartFrame();
  for (auto [n, expect] : {std::pair{0, 4}, {5, 4}, {2, 2}, {4, 4}}) {
    frame->SetSeatCount(uint8_t(n));
    EXPECT_EQ(frame->GetSeatCount(), expect) << n;
  }
  frame->SetSeatCount(2);
  EXPECT_EQ(frame->GetUser(2), nullptr);
  EXPECT_EQ(frame->SeatToView(3), 0);
  frame->SetSeatCount(4);

  EXPECT_FALSE(frame->AddChatLine(0xFF000000, nullptr));
  size_t n = Lines().size();
  EXPECT_TRUE(frame->AddChatLine(0xFF000000, ""));
  frame->AddSystemLine("", 1);
  EXPECT_EQ(Lines().size(), n);
  frame->AddSystemLine("黑", 7);
  EXPECT_EQ(LastLineColour(), 0xFF000000u);

  std::vector<uint8_t> big(2041, 1);
  EXPECT_FALSE(frame->SendGameData(26, big.data(), 2041));   // cannot go out whole
  for (int id : {0, 12}) EXPECT_EQ(frame->GetFrameButton(id), nullptr);
  EXPECT_EQ(frame->GetFrameButton(11), static_cast<GUI*>(frame->SayButton()));

  // Game messages go to the game's queue, one per update; room codes 0 and 19 are dropped.
  uint8_t b[4] = {1, 2, 3, 4};
  frame->QueuePacket(21, b, 4);
  frame->QueuePacket(19, b, 4);
  frame->QueuePacket(22, b, 3);
  for (int i = 0; i < 3; ++i) frame->UpdateRoom();
  EXPECT_EQ(GameCalls(), (std::vector<std::string>{"game 21 4", "game 22 3"}));
}

TEST_F(FrameTest, ChatLinesReachTheLogOnlyUnderTheHeadlessBackend) {
  for (auto [backend, logged] : {std::pair{"sdl", false}, {"headless", true}, {"", false}})
    EXPECT_EQ(ChatGoesToLog(backend), logged) << backend;
  StartFrame();
  FrameLog log;
  frame->AddChatLine(0xFF000000u, "秘密的话");
  EXPECT_EQ(log.Has("秘密的话"), ChatGoesToLog(plat::BackendName()));
  EXPECT_TRUE(log.Has("秘密的话"));   // this rig runs headless
}

// The start logs the command line (the program and the block's name), never
// the block's ticket.
TEST_F(FrameTest, TheStartLogsTheCommandLineAndNotTheTicket) {
  FrameLog log;
  StartFrame();
  EXPECT_TRUE(log.Has("CommandLine:cardclient " + block)) << ::testing::PrintToString(log.lines);
  for (const std::string& line : log.lines) EXPECT_EQ(line.find("ticket"), std::string::npos) << line;
}

TEST_F(FrameTest, ClampChildKeepsAPositionInsideTheTable) {
  StartFrame();
  frame->OnSize(1024, 768);   // the table at (0, 25), 805 x 743
  GUI child;
  ASSERT_TRUE(child.Create("child", 100, 50, nullptr, 0));
  struct Case {
    int x, y, wantX, wantY;
  } cases[] = {
      {-5, 0, 10, 25},          // left and top edges
      {2000, 2000, 705, 708},   // right and bottom edges, the child whole inside
      {300, 300, 300, 300},     // inside: unchanged
  };
  for (const Case& c : cases) {
    int x = c.x, y = c.y;
    frame->ClampChild(&child, &x, &y);
    EXPECT_EQ(x, c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(y, c.wantY) << c.x << "," << c.y;
  }
  int x = -5, y = -5;
  frame->ClampChild(nullptr, &x, &y);
  EXPECT_EQ(x, -5);
}

TEST_F(FrameTest, TheFrameKeepsOneScriptStateForItsLifetime) {
  const int before = LuaHost::OpenStates();
  StartFrame();
  EXPECT_EQ(LuaHost::OpenStates(), before + 1);
  EXPECT_NE(frame->Lua()->State(), nullptr);
  root->Destroy();
  root = nullptr;
  EXPECT_EQ(LuaHost::OpenStates(), before);
}

TEST_F(FrameTest, TheGameGoesFirstAndTheGlobalsAreClearedWithTheFrame) {
  StartFrame();
  EXPECT_EQ(GetHostInterface(), frame);
  EXPECT_EQ(GetGameFrame(), frame);
  root->Destroy();
  root = nullptr;
  EXPECT_TRUE(Has(GameCalls(), "destroyed host=4")) << ::testing::PrintToString(GameCalls());
  EXPECT_EQ(GetHostInterface(), nullptr);
  EXPECT_EQ(GetGameFrame(), nullptr);
  uint8_t record[9] = {};
  EXPECT_FALSE(SendReadyRecord(record));
}

// The frame's quiet answer is for its own update: a subclass with an update
// of its own is ticked every frame, one that answers for it is left alone
// while the room is idle, as the frame itself is.
TEST_F(FrameTest, ASubclassWithAnUpdateOfItsOwnIsTickedUntilItAnswersForIt) {
  for (bool answers : {false, true}) {
    GameFrame* made;
    testsupport::UpdateCount* count;
    if (answers) {
      auto* f = new testsupport::AnsweringUpdate<GameFrame>;
      made = f;
      count = f;
    } else {
      auto* f = new testsupport::OwnUpdate<GameFrame>;
      made = f;
      count = f;
    }
    ASSERT_NO_FATAL_FAILURE(StartFrame("1", made));
    testsupport::TickChildrenFrames(root, 30);
    if (answers) EXPECT_LE(count->updates, 2) << "a frame that answers for its update was ticked in quiet frames";
    else EXPECT_EQ(count->updates, 30) << "a frame with an update of its own was left alone";
    ASSERT_NE(root->RemoveChild(frame, true), nullptr);
    frame = nullptr;
  }
}

}  // namespace
}  // namespace frametest

namespace frametest {
namespace {

template <class Fn>
std::vector<uint8_t> Written(Fn&& write) {
  std::vector<uint8_t> b(4096);
  ByteStream s = ByteStream::InitWriter();
  s.Attach(b.data(), uint32_t(b.size()));
  write(s);
  b.resize(s.Tell());
  return b;
}

std::vector<uint8_t> Reply(uint8_t result) {
  LoginReply r;
  r.result = result;
  r.serverVersion = 120090801;
  std::strcpy(r.notice.title, "标题");
  std::strcpy(r.notice.text, "内容");
  return Written([&](ByteStream& s) { WriteLoginReply(s, r); });
}

TEST_F(FrameTest, LobbyMessagesTakeEffectAndBadBodiesAreDropped) {
  StartFrame();
  ASSERT_NE(frame->GetSocket(), nullptr);
  const std::string notice = "标题:内容", version = "服务器当前版本:120090801，你的游戏当前版本:120090702";
  TunnelRecord bigTunnel;
  bigTunnel.code = 26;
  bigTunnel.length = 2049;
  TunnelRecord smallTunnel;
  smallTunnel.code = 21;
  smallTunnel.length = 10;
  TextRecord text;
  std::strcpy(text.text, "欢迎");
  struct Case {
    const char* what;
    uint16_t code;
    std::vector<uint8_t> body;
    std::vector<std::string> lines;
    size_t queued;
  } cases[] = {
      {"accepted", 114, Reply(0), {}, 0},
      {"accepted with a notice", 114, Reply(1), {notice, version}, 0},
      {"refused", 114, Reply(2), {notice, version}, 0},
      {"refused too", 114, Reply(3), {notice, version}, 0},
      {"an unknown result", 114, Reply(4), {}, 0},
      {"a reply cut short", 114, {2, 1, 0}, {}, 0},
      {"login error 0", 11103, {0}, {}, 0},
      {"login error 5", 11103, {5}, {"登陆错误,代码:5"}, 0},
      {"a text line", 107, Written([&](ByteStream& s) { WriteTextRecord(s, text); }), {"欢迎"}, 0},
      {"counted lists cut short", 11051, {1, 2, 3}, {}, 0},
      {"a key longer than 32 bytes", 12, std::vector<uint8_t>(41, 40), {}, 0},
      {"a tunnel message", 11200, Written([&](ByteStream& s) { WriteTunnelRecord(s, smallTunnel); }), {}, 1},
      {"a tunnel message over an entry", 11200, Written([&](ByteStream& s) { WriteTunnelRecord(s, bigTunnel); }), {}, 0},
      {"an unknown code", 999, {1, 2, 3}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t before = Lines().size(), queued = frame->QueuedCount();
    frame->OnLobbyMessage(c.code, c.body.data(), int(c.body.size()));
    auto lines = Lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + long(before), lines.end()), c.lines);
    EXPECT_EQ(frame->QueuedCount() - queued, c.queued);
  }
  // The accepted login marked the own row.
  EXPECT_EQ(frame->OwnListId(), 10001u);
  // Without a socket nothing is handled.
  frame->Close();
  size_t before = Lines().size();
  auto err = std::vector<uint8_t>{5};
  frame->OnLobbyMessage(11103, err.data(), 1);
  EXPECT_EQ(Lines().size(), before);
}


// A server notice ends the client through the game; a frame without a game
// shows nothing and keeps running.
TEST_F(FrameTest, AServerNoticeWithoutAGameDoesNothing) {
  NoticeRecord notice;
  std::strcpy(notice.title, "公告");
  std::strcpy(notice.text, "再见");
  const auto body = Written([&](ByteStream& s) { WriteNoticeRecord(s, notice); });
  {
    GameFrame bare;
    ASSERT_TRUE(bare.Connect(nullptr, "127.0.0.1", "1"));
    ASSERT_NE(bare.GetSocket(), nullptr);
    bare.OnLobbyMessage(kLobbyNotice, body.data(), int(body.size()));
    EXPECT_TRUE(plat::headless::MessageBoxes().empty());
    EXPECT_TRUE(Pump());
    EXPECT_FALSE(quit);
  }
  StartFrame();
  frame->OnLobbyMessage(kLobbyNotice, body.data(), int(body.size()));
  ASSERT_EQ(plat::headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(plat::headless::MessageBoxes()[0].text, "再见");
  EXPECT_FALSE(Pump());
  EXPECT_TRUE(quit);
}

}  // namespace
}  // namespace frametest
