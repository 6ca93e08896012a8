// The server's lobby and room, driven in-process by scripted clients.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/testserver/hub_fixture.h"

namespace ts::test {
namespace {

std::vector<const Inbound*> Of(const ScriptedClient& c, u16 code) {
  std::vector<const Inbound*> v;
  for (const Inbound& m : c.messages) if (m.code == code) v.push_back(&m);
  return v;
}

TEST(Hub, LoginSwitchesKeysAndSendsTheRoomScriptInOrder) {
  for (u16 keyLength : {16, 24, 32}) {
    ServerConfig cfg = HubFixture::Defaults();
    cfg.keyLength = keyLength;
    HubFixture f(cfg);
    ScriptedClient& c = f.AddClient(501, /*play=*/false);
    f.Pump();
    // 114 and everything after it can only be read with the new key.
    ASSERT_GE(c.lobby.size(), 4u) << keyLength;
    EXPECT_EQ(c.LobbyCodes()[0], kLobbyHello);
    EXPECT_EQ(c.LobbyCodes()[1], kLobbyKey);
    EXPECT_EQ(c.sessionKey.size(), keyLength);
    EXPECT_EQ(c.LobbyCodes()[2], kLobbyLoginReply);
    EXPECT_EQ(c.loginReply.result, 0);
    EXPECT_EQ(c.loginReply.serverVersion, kGameVersion);
    EXPECT_TRUE(c.entered);
    EXPECT_EQ(c.seat, 0);
    std::vector<u16> expect = {1, 2, 5, 4, 4, 4, 4, 14, 18, 18, 18, 18, 16, 35, 20, 28};
    EXPECT_EQ(c.MessageCodes(), expect) << keyLength;
    EXPECT_TRUE(c.lengthFaults.empty());
  }
}

// Output let go of unread is gone; what the hub sends next comes as ever.
TEST(Hub, DroppedOutputIsGoneAndTheNextPacketsCome) {
  HubFixture f;
  ScriptedClient& c = f.AddClient(501, /*play=*/false);
  f.Pump();
  const size_t seen = c.messages.size();
  f.hub->InjectMessage(f.ids[0], ReadyRecord::kCode, Encode(ReadyRecord{3}));
  ASSERT_TRUE(f.hub->HasOutput(f.ids[0]));
  f.hub->DropOutput(f.ids[0]);
  EXPECT_FALSE(f.hub->HasOutput(f.ids[0]));
  EXPECT_TRUE(f.hub->TakeOutput(f.ids[0]).empty());
  f.hub->InjectMessage(f.ids[0], ReadyRecord::kCode, Encode(ReadyRecord{2}));
  f.Pump();
  ASSERT_EQ(c.messages.size(), seen + 1);
  EXPECT_EQ(c.messages.back().code, ReadyRecord::kCode);
  EXPECT_EQ(c.messages.back().body, Encode(ReadyRecord{2}));
}

TEST(Hub, PlayersAndOnlookersAreAnnouncedAndEchoed) {
  HubFixture f;
  ScriptedClient& player = f.AddClient(601, false);
  f.Pump();
  ScriptedClient& watcher = f.AddClient(602, false);
  f.Pump();

  // The own record first, marked; the bots are seated and ready; the
  // newcomer is an onlooker of the player's seat (kind and status 5).
  PlayerRecord own, bot;
  ASSERT_TRUE(PlayerRecord::Read(Of(player, 4)[0]->body.data(), 135, own));
  EXPECT_EQ(own.isSelf, 1); EXPECT_EQ(own.seat, 0); EXPECT_NE(own.kind, 5u); EXPECT_EQ(own.idLow, 601u);
  ASSERT_TRUE(PlayerRecord::Read(Of(player, 4)[1]->body.data(), 135, bot));
  EXPECT_EQ(bot.status, 2); EXPECT_EQ(bot.ready, 1); EXPECT_GE(bot.seat, 1);
  PlayerRecord w;
  ASSERT_TRUE(PlayerRecord::Read(Of(watcher, 4)[0]->body.data(), 135, w));
  EXPECT_EQ(w.kind, 5u); EXPECT_EQ(w.status, 5); EXPECT_EQ(w.isSelf, 1);
  EXPECT_EQ(watcher.messages[1].body[0], 0) << "the onlooker's reset names the watched seat";
  EXPECT_EQ(watcher.seat, -1);
  PlayerRecord announced;
  ASSERT_TRUE(PlayerRecord::Read(Of(player, 4).back()->body.data(), 135, announced));
  EXPECT_EQ(announced.idLow, 602u); EXPECT_EQ(announced.isSelf, 0);

  // Chat goes to everybody with the sender's name in front; emotes only for the own seat.
  size_t before = player.messages.size();
  ChatRecord chat; chat.colour = 0xFF000000; chat.text = "hi all";
  player.SendTunnel(ChatRecord::kCode, Encode(chat));
  player.SendTunnel(EmoteMessage::kCode, Encode(EmoteMessage{3, 1, 0, 2, 7}));
  player.SendTunnel(EmoteMessage::kCode, Encode(EmoteMessage{3, 3, 0, 2, 7}));   // a foreign seat
  player.SendTunnel(EmoteMessage::kCode, Encode(EmoteMessage{3, 1, 0, 9, 7}));   // no such style
  watcher.SendTunnel(EmoteMessage::kCode, Encode(EmoteMessage{3, 1, 0, 0, 0}));  // onlookers have no seat
  f.Pump();
  for (ScriptedClient* c : {&player, &watcher}) {
    auto chats = Of(*c, 17);
    ASSERT_EQ(chats.size(), 1u);
    ChatRecord echo;
    ASSERT_TRUE(ChatRecord::Read(chats[0]->body.data(), 331, echo));
    EXPECT_EQ(echo.text, "hi all");
    EXPECT_EQ(echo.name, std::string("玩家1说："));
    EXPECT_EQ(echo.colour, 0xFF000000u);
    auto emotes = Of(*c, 13);
    ASSERT_EQ(emotes.size(), 1u);
    EXPECT_EQ(emotes[0]->body, (Bytes{3, 1, 0, 2, 7}));
  }
  EXPECT_EQ(player.messages.size(), before + 2);

  // The onlooker leaves: the player is told.
  watcher.SendLeave();
  f.Pump();
  PlayerRecord left;
  ASSERT_TRUE(PlayerRecord::Read(Of(player, 4).back()->body.data(), 135, left));
  EXPECT_EQ(left.action, PlayerRecord::kLeave); EXPECT_EQ(left.idLow, 602u);
}

TEST(Hub, ReadyStartsTheRoundAndIsEchoed) {
  HubFixture f;
  ScriptedClient& c = f.AddClient(701, false);
  f.Pump();
  c.SendTunnel(ReadyRecord::kCode, Encode(ReadyRecord{2}));       // not its seat
  f.Pump();
  EXPECT_EQ(f.hub->engine().phase(), Phase::kIdle);
  c.SendTunnel(ReadyRecord::kCode, Encode(ReadyRecord{0}));
  f.Pump();
  auto ready = Of(c, 9);
  ASSERT_EQ(ready.size(), 1u);
  EXPECT_EQ(ready[0]->body, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_NE(f.hub->engine().phase(), Phase::kIdle);
  ASSERT_FALSE(Of(c, 10).empty());
  EXPECT_EQ(Of(c, 22).size(), 4u);
  EXPECT_EQ(c.hand.size(), 27u);
}

// A clone made in the middle of a round carries on exactly as the hub it was
// made from: the same bytes out for the same bytes in, to the settlement.
TEST(Hub, CloneCarriesOnLikeTheOriginal) {
  ServerConfig cfg = HubFixture::Defaults();
  cfg.engine.thinkMs = 500;                 // the bots wait for the clock, so the round stops midway
  HubFixture f(cfg);
  ScriptedClient& c = f.AddClient(702);
  f.Pump();
  ASSERT_NE(f.hub->engine().phase(), Phase::kIdle);
  const int id = f.IdOf(c);

  std::unique_ptr<Hub> copy = f.hub->Clone();
  ScriptedClient c2 = c;
  struct Side { Hub& hub; ScriptedClient& client; Bytes seen; } sides[2] = {{*f.hub, c, {}}, {*copy, c2, {}}};
  for (int step = 0; step < 2000 && f.rounds.size() < 2; ++step) {
    f.clock.Advance(500);
    for (Side& s : sides) {
      s.hub.Tick();
      for (int pass = 0; pass < 8; ++pass) {
        Bytes up = s.client.TakeOutput();
        if (!up.empty()) s.hub.Receive(id, up.data(), up.size());
        Bytes down = s.hub.TakeOutput(id);
        s.seen.insert(s.seen.end(), down.begin(), down.end());
        if (!down.empty()) s.client.Receive(down.data(), down.size());
        if (up.empty() && down.empty()) break;
      }
    }
    ASSERT_EQ(sides[0].seen, sides[1].seen) << "step " << step;
  }
  // Each hub settled the round once; the observer came along with the copy.
  ASSERT_EQ(f.rounds.size(), 2u);
  EXPECT_EQ(f.rounds[0].plays.size(), f.rounds[1].plays.size());
  EXPECT_EQ(c.settlements.size(), 1u);
  EXPECT_EQ(c2.settlements.size(), 1u);
  for (int s = 0; s < kSeats; ++s) EXPECT_EQ(f.hub->engine().total(s), copy->engine().total(s));
  // The original's connection is untouched by what the copy was told.
  EXPECT_EQ(f.hub->Trace(id)->messages.size(), copy->Trace(id)->messages.size());
}

TEST(Hub, LobbyAnswersForTests) {
  ServerConfig cfg = HubFixture::Defaults();
  cfg.loginResult = 1; cfg.noticeTitle = "T"; cfg.noticeText = "welcome";
  cfg.loginError = 5; cfg.countedLists = true;
  cfg.textLines = {"line one"}; cfg.roomTexts = {"room line"}; cfg.endNotice = "bye";
  HubFixture f(cfg);
  ScriptedClient& c = f.AddClient(801, false);
  f.Pump();
  EXPECT_EQ(c.loginReply.result, 1);
  EXPECT_STREQ(c.loginReply.notice.title, "T");
  EXPECT_STREQ(c.loginReply.notice.text, "welcome");
  EXPECT_TRUE(c.entered) << "result 1 still enters";
  auto body = [&](u16 code) -> Bytes* {
    for (auto& p : c.lobby) if (p.code == code) return &p.body;
    return nullptr;
  };
  ASSERT_TRUE(body(kLobbyLoginError));
  EXPECT_EQ(*body(kLobbyLoginError), Bytes{5});
  ASSERT_TRUE(body(kLobbyCountedLists));
  {
    CountedListsRecord r; ByteStream s = ByteStream::InitReader(); s.Attach(body(kLobbyCountedLists)->data(), u32(body(kLobbyCountedLists)->size()));
    ReadCountedListsRecord(s, &r);
    EXPECT_EQ(r.count1, 1);
  }
  ASSERT_TRUE(body(kLobbyText));
  {
    TextRecord r; ByteStream s = ByteStream::InitReader(); s.Attach(body(kLobbyText)->data(), u32(body(kLobbyText)->size()));
    ReadTextRecord(s, &r);
    EXPECT_STREQ(r.text, "line one");
  }
  ASSERT_TRUE(body(kLobbyNotice));
  {
    NoticeRecord r; ByteStream s = ByteStream::InitReader(); s.Attach(body(kLobbyNotice)->data(), u32(body(kLobbyNotice)->size()));
    ReadNoticeMessage(s, &r);
    EXPECT_STREQ(r.text, "bye");
    EXPECT_STREQ(r.title, kDefaultNoticeTitle);
  }
  auto texts = Of(c, 12);
  ASSERT_EQ(texts.size(), 1u);
  RoomTextRecord rt;
  ASSERT_TRUE(RoomTextRecord::Read(texts[0]->body.data(), texts[0]->body.size(), rt));
  EXPECT_EQ(rt.text, "room line");
}

TEST(Hub, RefusedLoginsDoNotEnter) {
  struct { const char* what; u8 result; u32 version; } cases[] = {
      {"refused by option", 2, 120090702}, {"refused by option 3", 3, 120090702}, {"wrong game version", 0, 1}};
  for (auto& k : cases) {
    ServerConfig cfg = HubFixture::Defaults();
    cfg.loginResult = k.result;
    HubFixture f(cfg);
    ScriptedClient& c = f.AddClient(901, false);
    c.gameVersion = k.version;
    f.Pump();
    EXPECT_GE(c.loginReply.result, 2) << k.what;
    EXPECT_FALSE(c.entered) << k.what;
    // An enter request sent anyway is ignored.
    Bytes enter(EnterRoomRecord::kWireSize, 0);
    c.SendLobby(kLobbyEnterRoom, enter);
    f.Pump();
    EXPECT_TRUE(c.messages.empty()) << k.what;
    EXPECT_FALSE(f.hub->WantsClose(f.IdOf(c))) << "the link stays open";
  }
}

TEST(Hub, OnlookerSeesCardsOnlyWithConsent) {
  HubFixture f;
  ScriptedClient& player = f.AddClient(1001, false);
  f.Pump();
  ScriptedClient& a = f.AddClient(1002, false);
  ScriptedClient& b = f.AddClient(1003, false);
  f.Pump();
  player.SendTunnel(ReadyRecord::kCode, Encode(ReadyRecord{0}));
  f.Pump();
  ASSERT_NE(f.hub->engine().phase(), Phase::kIdle);
  for (const Inbound* m : Of(a, 22)) EXPECT_EQ(m->body[3], kCardBack) << "onlookers see backs only";

  // The request reaches the player with the onlooker's id, whatever id it carried.
  a.SendTunnel(SeeCardsMsg::kCode, Encode(SeeCardsMsg{SeeCardsMsg::kRequest, 4444, 0, "x"}));
  f.Pump();
  auto req = Of(player, 29);
  ASSERT_EQ(req.size(), 1u);
  SeeCardsMsg r;
  ASSERT_TRUE(SeeCardsMsg::Read(req[0]->body.data(), 41, r));
  EXPECT_EQ(r.kind, SeeCardsMsg::kRequest); EXPECT_EQ(r.idLow, 1002u);
  // A second request for the same seat meanwhile is told to wait.
  b.SendTunnel(SeeCardsMsg::kCode, Encode(SeeCardsMsg{SeeCardsMsg::kRequest, 1003, 0, "b"}));
  // An answer naming another requester is refused.
  player.SendTunnel(SeeCardsMsg::kCode, Encode(SeeCardsMsg{SeeCardsMsg::kConsent, 1003, 0, "p"}));
  f.Pump();
  ASSERT_EQ(Of(b, 29).size(), 1u);
  EXPECT_EQ(Of(b, 29)[0]->body[0], SeeCardsMsg::kBusy);
  EXPECT_TRUE(Of(a, 29).empty());
  player.SendTunnel(SeeCardsMsg::kCode, Encode(SeeCardsMsg{SeeCardsMsg::kConsent, 1002, 0, "p"}));
  f.Pump();
  ASSERT_EQ(Of(a, 29).size(), 1u);
  SeeCardsMsg consent;
  ASSERT_TRUE(SeeCardsMsg::Read(Of(a, 29)[0]->body.data(), 41, consent));
  EXPECT_EQ(consent.kind, SeeCardsMsg::kConsent);
  EXPECT_EQ(consent.name, std::string("玩家1"));
  auto watched = Of(a, 30);
  ASSERT_EQ(watched.size(), 1u);
  WatchedHandMsg wh;
  ASSERT_TRUE(WatchedHandMsg::Read(watched[0]->body.data(), 28, wh));
  EXPECT_EQ(FromRow(wh.cards, wh.count), f.hub->engine().hand(0));
  EXPECT_TRUE(Of(b, 30).empty());
}

TEST(Hub, DroppedPlayerComesBackToItsSeat) {
  ServerConfig cfg = HubFixture::Defaults();
  cfg.engine.thinkMs = 100;
  HubFixture f(cfg);
  ScriptedClient& first = f.AddClient(1101);
  first.roundsWanted = 1;
  f.Pump(50, 40);                                 // into the round, a few moves
  ASSERT_NE(f.hub->engine().phase(), Phase::kIdle);
  f.Drop(first);
  f.Pump(100, 3);                                 // the table plays for the seat meanwhile
  ASSERT_NE(f.hub->engine().phase(), Phase::kIdle) << "the test needs the round still running";
  EXPECT_FALSE(f.hub->Finished()) << "a dropped player's seat is kept";

  ScriptedClient& back = f.AddClient(1101);
  back.roundsWanted = 2;
  f.Pump();
  EXPECT_EQ(back.seat, 0);
  auto full = Of(back, 37);
  ASSERT_EQ(full.size(), 1u);
  FullStateMsg fs;
  ASSERT_TRUE(FullStateMsg::Read(full[0]->body.data(), 288, fs));
  EXPECT_NE(fs.phase, 0u);
  EXPECT_EQ(back.hand, f.hub->engine().hand(0));
  f.Pump(100, 5000);
  EXPECT_EQ(back.settlements.size(), 2u);
  ASSERT_EQ(f.rounds.size(), 2u);
  for (const RoundResult& r : f.rounds) ExpectRoundInvariants(r, *f.judge);
  EXPECT_TRUE(back.lengthFaults.empty());
  ExpectTranscriptInvariants(first.messages, 0);
  ExpectTranscriptInvariants(back.messages, 0);
}

TEST(Hub, VideoIdsAreMadeUpPerSeatUntilAClientReportsItsOwn) {
  HubFixture f;
  ScriptedClient& player = f.AddClient(1201, false);
  f.Pump();
  ScriptedClient& watcher = f.AddClient(1202, false);
  f.Pump();
  auto ids = [](const ScriptedClient& c) {
    SeatVideoIdsMsg m;
    EXPECT_TRUE(SeatVideoIdsMsg::Read(Of(c, 35).back()->body.data(), 16, m));
    return m.ids;
  };
  EXPECT_EQ(ids(player), (std::array<u32, 4>{80001, 80002, 80003, 80004}));
  EXPECT_EQ(ids(watcher), ids(player));

  // The client's own id after its video login goes to everybody else; the
  // camera kinds, foreign seats, zero ids and onlookers are not passed on.
  player.SendTunnel(SeatVideoIdMsg::kCode, Encode(SeatVideoIdMsg{2, 5555, 0}));
  player.SendTunnel(SeatVideoIdMsg::kCode, Encode(SeatVideoIdMsg{1, 5555, 2}));
  player.SendTunnel(SeatVideoIdMsg::kCode, Encode(SeatVideoIdMsg{1, 0, 0}));
  watcher.SendTunnel(SeatVideoIdMsg::kCode, Encode(SeatVideoIdMsg{1, 6666, 0}));
  player.SendTunnel(SeatVideoIdMsg::kCode, Encode(SeatVideoIdMsg{1, 5555, 0}));
  f.Pump();
  ASSERT_EQ(Of(watcher, 34).size(), 1u);
  EXPECT_EQ(Of(watcher, 34)[0]->body, (Bytes{1, 0xB3, 0x15, 0, 0, 0}));
  EXPECT_TRUE(Of(player, 34).empty()) << "the sender is not told its own id";
  ScriptedClient& late = f.AddClient(1203, false);
  f.Pump();
  EXPECT_EQ(ids(late)[0], 5555u);

  // The seat's id returns to the made-up one when its player leaves, and the
  // next player at that seat is announced with it.
  player.SendLeave();
  f.Pump();
  ScriptedClient& next = f.AddClient(1204, false);
  f.Pump();
  EXPECT_EQ(next.seat, 0);
  EXPECT_EQ(ids(next)[0], 80001u);
  EXPECT_EQ(Of(watcher, 34).back()->body, (Bytes{1, 0x81, 0x38, 0x01, 0, 0}));
  for (ScriptedClient* c : {&watcher, &late, &next}) ExpectTranscriptInvariants(c->messages, c->seat);
}

TEST(Hub, DroppedSeatIsGivenUpAfterTheGraceTime) {
  ServerConfig cfg = HubFixture::Defaults();
  cfg.engine.thinkMs = 100;
  cfg.reconnectSeconds = 30;
  HubFixture f(cfg);
  ScriptedClient& c = f.AddClient(1151);
  f.Pump(50, 20);
  ASSERT_NE(f.hub->engine().phase(), Phase::kIdle);
  f.Drop(c);
  EXPECT_LE(f.hub->NextDueMs(), f.clock.NowMs() + 30000);
  f.clock.Advance(29999);
  f.hub->Tick();
  EXPECT_FALSE(f.hub->Finished());
  f.clock.Advance(1);
  f.hub->Tick();
  EXPECT_TRUE(f.hub->Finished()) << "nobody is left or awaited";
  EXPECT_TRUE(f.LogHas("given up"));
}

TEST(Hub, TracesWhatTheClientSentAndInjectsWhatATestWants) {
  HubFixture f;
  ScriptedClient& c = f.AddClient(1401, false);
  f.Pump();
  int id = f.IdOf(c);
  f.clock.Advance(61000);
  c.SendLobby(kLobbyHeartbeat, {1, 0});
  f.Pump();
  f.clock.Advance(61000);
  c.SendLobby(kLobbyHeartbeat, {1, 0});
  c.SendTunnel(ReadyRecord::kCode, Encode(ReadyRecord{0}));
  f.Pump();
  const ClientTrace* t = f.hub->Trace(id);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->lobbyCodes, (std::vector<u16>{1, 11, 113, 11100, 2, 2, 11201}));
  EXPECT_EQ(t->gameVersion, 120090702u);
  EXPECT_EQ(t->idLow, 1401u);
  EXPECT_EQ(t->enterValue, 77u);
  EXPECT_EQ(t->heartbeatMs, (std::vector<std::uint64_t>{61000, 122000}));
  ASSERT_EQ(t->messages.size(), 1u);
  EXPECT_EQ(t->messages[0].first, ReadyRecord::kCode);

  // A message at a wrong length reaches the client as it is.
  f.hub->InjectMessage(id, TurnMsg::kCode, Bytes(8, 1));
  f.hub->InjectLobby(id, kLobbyText, {0});
  f.Pump();
  ASSERT_EQ(c.lengthFaults.size(), 1u);
  EXPECT_EQ(c.messages.back().code, TurnMsg::kCode);
  EXPECT_EQ(c.lobby.back().code, kLobbyText);
  c.SendLeave();
  f.Pump();
  EXPECT_NE(f.hub->Trace(id), nullptr) << "the trace outlives the link";
}

TEST(Hub, StopsWhenTheLastClientLeaves) {
  HubFixture f;
  EXPECT_FALSE(f.hub->Finished());
  ScriptedClient& c = f.AddClient(1201, false);
  f.Pump();
  EXPECT_FALSE(f.hub->Finished());
  c.SendLeave();
  f.Pump();
  EXPECT_TRUE(f.hub->Finished());
}

TEST(Hub, LogNamesEveryMessageButNeverTheEnterText) {
  HubFixture f;
  ScriptedClient& c = f.AddClient(1301);
  c.roundsWanted = 1;
  f.Pump();
  ASSERT_EQ(c.settlements.size(), 1u);
  size_t tunnelLines = 0;
  for (const std::string& l : f.logLines) {
    if (l.find(" -> room ") != std::string::npos || l.find(" -> game ") != std::string::npos) ++tunnelLines;
    EXPECT_EQ(l.find(c.enterText), std::string::npos) << l;
    std::string key(c.sessionKey.begin(), c.sessionKey.end());
    EXPECT_EQ(l.find(key), std::string::npos);
  }
  EXPECT_EQ(tunnelLines, c.messages.size()) << "one line for every room or game message sent";
  EXPECT_TRUE(f.LogHas("<- lobby 11100 enter (44 bytes)"));
  EXPECT_TRUE(f.LogHas("<- game 26 Play (42 bytes)"));
}

// The bytes of three seeded rounds, pinned: every byte the hub sent to a
// player and to an onlooker (under a fixed key), with the log, over rounds
// with think delays, passes, tricks and settlements. The table and the bots
// may be made cheaper, never different.
TEST(Hub, SeededRoundsSendThePinnedBytes) {
  ServerConfig cfg = HubFixture::Defaults();
  cfg.engine.seed = 5;
  cfg.engine.thinkMs = 250;
  cfg.keySource = [](u8* key, size_t n) { for (size_t i = 0; i < n; ++i) key[i] = u8(i * 29 + 3); };
  HubFixture f(cfg);
  ScriptedClient& player = f.AddClient(77);
  player.roundsWanted = 3;
  f.AddClient(78);                                   // the table is full: an onlooker
  std::uint64_t hash = 14695981039346656037ull;      // FNV-1a over what the hub sent and logged
  auto mix = [&](const u8* d, size_t n) {
    for (size_t i = 0; i < n; ++i) hash = (hash ^ d[i]) * 1099511628211ull;
  };
  for (int pass = 0; pass < 20000 && player.settlements.size() < 3; ++pass) {
    for (size_t i = 0; i < f.owned.size(); ++i) {
      Bytes up = f.owned[i]->TakeOutput();
      if (!up.empty()) f.hub->Receive(f.ids[i], up.data(), up.size());
      Bytes down = f.hub->TakeOutput(f.ids[i]);
      mix(down.data(), down.size());
      if (!down.empty()) f.owned[i]->Receive(down.data(), down.size());
    }
    f.clock.Advance(250);
    f.hub->Tick();
  }
  for (const std::string& line : f.logLines) mix(reinterpret_cast<const u8*>(line.data()), line.size());
  ASSERT_EQ(player.settlements.size(), 3u);
  ASSERT_EQ(f.rounds.size(), 3u);
  EXPECT_EQ(hash, 0xbb365f31f15cf9f7ull) << std::hex << hash;
}

}  // namespace
}  // namespace ts::test
