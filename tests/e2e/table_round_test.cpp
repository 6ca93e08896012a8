// The client with its table against the loopback test server, in this thread,
// on the injected clock: whole rounds played by clicks on the own cards and
// buttons, under trustee, and by letting every turn run out; the client's
// view of every seat checked against the server's state and transcript; and a
// return in the middle of a round.
#include "app/game_app.h"
#include "engine/core/base_app.h"
#include "engine/core/engine_log.h"
#include "engine/core/engine_module.h"
#include "engine/core/game_descriptor.h"
#include "engine/graphics/handle_pool.h"
#include "engine/graphics/painter.h"
#include "engine/graphics/soft_renderer.h"
#include "engine/movie/flash_show.h"
#include "engine/resources/file_loader.h"
#include "engine/resources/resource_manager.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_root.h"
#include "game/table/panels.h"
#include "frame/game_frame.h"
#include "frame/lobby_link.h"
#include "game/table/clock_ctrl.h"
#include "game/table/game_table.h"
#include "platform/headless.h"
#include "platform/shell.h"
#include "platform/shm.h"
#include "tools/testserver/judge.h"
#include "tools/testserver/server.h"
#include "tests/support/program_folder.h"
#include "tests/support/pump_messages.h"
#include "tests/support/start_block.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

struct SeenPlay {
  int seat;
  std::vector<uint8_t> cards;   // sorted
  bool operator==(const SeenPlay&) const = default;
};

// The table, recording every play it applies.
class WatchingTable : public GameTable {
 public:
  static std::vector<SeenPlay>& Plays() {
    static std::vector<SeenPlay> plays;
    return plays;
  }
  static int& Settlements() {
    static int n = 0;
    return n;
  }
  void OnPlayApplied(int view, const PlayInfo&, int32_t, const uint8_t* cards, int n) override {
    SeenPlay p{(view + GetOwnSeat()) % 4, std::vector<uint8_t>(cards, cards + n)};
    std::sort(p.cards.begin(), p.cards.end());
    Plays().push_back(p);
  }
  void OnGameMessage(uint16_t code, const uint8_t* data, uint16_t length) override {
    // The settlement clears the finishing order; keep who went out first.
    if (code == 39) firstOutAtSettlement = m_nFirstOut;
    GameTable::OnGameMessage(code, data, length);
    if (code == 39 && length == 190) CheckSettlement(data);
    if (code == 39) ++Settlements();
  }
  uint8_t firstOutAtSettlement = 0;

  // What the end of a round shows: the end panel with every seat's result, the
  // cards each seat kept, the history rows with the totals. Each miss is counted.
  static std::vector<std::string>& SettlementFaults() {
    static std::vector<std::string> faults;
    return faults;
  }
  void CheckSettlement(const uint8_t* d) {
    auto fault = [](const std::string& what) { SettlementFaults().push_back(what); };
    if (d[0] >= 1 && d[0] <= 3 && !m_pEndPanel->IsVisible()) fault("no end panel");
    for (int s = 0; s < 4; ++s) {
      const int v = ViewOfSeat(s);
      int left = 0;
      for (int i = 0; i < kMaxHand; ++i) left += d[6 + 27 * s + i] != 0;
      if (m_pRemaining[v]->GetCount() != left) fault("cards left of seat " + std::to_string(s));
      int64_t points = int64_t(proto::get_u64(d, 126 + 8 * size_t(s)));
      if (d[0] >= 1 && d[0] <= 3 && m_nStakeMode == 0 && m_pEndPanel->ScoreLayer(v)->GetText() != std::to_string(points))
        fault("end panel score of seat " + std::to_string(s));
    }
    int row = 0;
    for (int v = 0; v < 4; ++v) {
      if (!m_szSeatNames[v][0]) continue;
      if (m_pHistoryBox->Panel()->Cell(row, 1)->GetText() != std::to_string(m_nTotalResult[v]))
        fault("history total of view " + std::to_string(v));
      ++row;
    }
  }
};
GameBase* MakeWatchingTable() { return new WatchingTable; }

// The pack is loaded once for the program and released at its end.
class AssetsEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    ResetResourceManagerForTests();
    CloseAllPacks();
  }
};
const ::testing::Environment* const g_assets = ::testing::AddGlobalTestEnvironment(new AssetsEnvironment);

class SharedClock : public ts::Clock {
 public:
  std::uint64_t NowMs() override { return plat::headless::Now(); }
};

enum class Mode { kClicks, kTrustee, kTimeOut };

class TableRound : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::Init("headless"));
    if (GlobalHandlePools().texture.Capacity() == 0) { ASSERT_TRUE(InitHandlePools()); }
    setenv("CARD_LOG_DIR", ::testing::TempDir().c_str(), 1);
    InitLogSystem("table_e2e", false, false);
    InstallGraphicsFileLoader();
    InitModuleInfo(nullptr);
    ASSERT_NO_FATAL_FAILURE(testsupport::UseOwnProgramFolder());   // no settings left by a person or a test
    EnsureGameRegistered();
    static GameDescriptor d = LiveGameDescriptor();
    static const GameTableFactory factories[1] = {MakeWatchingTable};
    RegisterGameDescriptor(&d, factories);
    static bool loaded = [] {
      ResetResourceManagerForTests();
      static GameApp once;
      return GetResourceManager() && once.LoadGlobalResources();
    }();
    ASSERT_TRUE(loaded);
    plat::headless::SetTime(5000000);
    block = "table-e2e-" + std::to_string(getpid());
    WatchingTable::Plays().clear();
    WatchingTable::Settlements() = 0;
    WatchingTable::SettlementFaults().clear();
  }
  void TearDown() override {
    if (root) root->Destroy();
    root = nullptr;
    DestroyAllRoots();
    server.reset();
    hub.reset();
    plat::shm::Remove(block.c_str());
    SetProcessCommandLine({});
  }

  void StartServer(ts::ServerConfig config) {
    if (getenv("TABLE_E2E_LOG")) log.SetSink(ts::StderrSink(clock));
    judge = ts::MakeRulesJudge();
    hub = std::make_unique<ts::Hub>(config, *judge, clock, log);
    hub->roundObserver = [this](const ts::RoundResult& r) { results.push_back(r); };
    server = std::make_unique<ts::Server>(*hub, clock, log);
    ASSERT_TRUE(server->Listen(0));
  }
  // A client as the lobby starts it: a start block, a root, the frame with its table.
  void StartClient() {
    ASSERT_NO_FATAL_FAILURE(WriteStartBlock(block, std::to_string(server->port())));
    root = new uiRoot(&app);
    window = root->Create("client", 1024, 768, 0x161, nullptr);
    ASSERT_NE(window, nullptr);
    plat::ShowWindow(window, plat::SW_SHOW);
    frame = new GameFrame;
    ASSERT_TRUE(frame->CreateControl(0, 1024, 768));
    ASSERT_TRUE(root->AddChild(frame, 0, 0));
    table = static_cast<WatchingTable*>(frame->Game());
    ASSERT_NE(table, nullptr);
    quit = false;
  }
  void DropClient() {
    root->Destroy();
    root = nullptr;
    frame = nullptr;
    table = nullptr;
    for (int i = 0; i < 20; ++i) server->RunOnce(0);
  }
  bool Pump() { return PumpMessages(quit); }
  // One frame of 33 ms: the server, the client's messages, the tree's update.
  void Step() {
    for (int i = 0; i < 3; ++i) {
      server->RunOnce(0);
      if (!Pump()) return;
    }
    root->Tick(0.033f);
    plat::headless::AdvanceTime(33);
  }
  void ClickAt(GUI* c, int button = 0) {
    int x = c->AbsX() + c->Width() / 2, y = c->AbsY() + c->Height() / 2;
    plat::headless::MouseMove(window, x, y);
    Pump();
    root->CheckHover();
    plat::headless::MouseButton(window, button, true, x, y);
    Pump();
    plat::headless::MouseButton(window, button, false, x, y);
    Pump();
    plat::headless::MouseMove(window, 2, 2);   // away, so the next click starts fresh
    Pump();
  }
  // The top-left visible part of a card of the own hand.
  void ClickCard(int i) {
    CardCtrl* c = table->m_pHand[0]->CardAt(i);
    int x = c->AbsX() + 4, y = c->AbsY() + 30;
    plat::headless::MouseMove(window, x, y);
    Pump();
    plat::headless::MouseButton(window, 0, true, x, y);
    Pump();
    plat::headless::MouseButton(window, 0, false, x, y);
    Pump();
    plat::headless::AdvanceTime(700);   // no double click with the next press
  }
  bool Visible(GUI* b) const { return b && b->IsVisible(); }
  bool Usable(uiButton* b) const { return b && b->IsVisible() && b->IsButtonEnabled(); }

  // What the own player does this frame.
  void Act(Mode mode, int round) {
    if (!table || table->QueuedMessageCount() > 0) return;
    if (Usable(table->m_pStartButton)) {
      ClickAt(table->m_pStartButton);
      return;
    }
    if (mode == Mode::kTrustee) {
      if (Usable(table->m_pTrusteeButton) && table->m_nPhase != 0 && !table->m_bOwnTrustee && !trusteeAsked) {
        ClickAt(table->m_pTrusteeButton);
        trusteeAsked = true;
      }
      return;
    }
    if (mode == Mode::kTimeOut) {
      if (table->IsOwnTurn() && table->m_nPhase != 0 && Visible(table->m_pClock)) sawClock = true;
      if (sawClock && !table->IsOwnTurn()) {
        ++timeOuts;
        sawClock = false;
      }
      // Every turn runs out; the server's trustee is switched off again each time.
      if (Usable(table->m_pUntrusteeButton) && !untrusteeAsked) {
        ClickAt(table->m_pUntrusteeButton);
        untrusteeAsked = true;
      }
      if (!table->m_bOwnTrustee) untrusteeAsked = false;
      return;
    }
    if (Usable(table->m_pNoRoarButton)) {
      ClickAt(round % 4 == 3 ? table->m_pRoarButton : table->m_pNoRoarButton);
      return;
    }
    bool myTurn = table->m_nPhase == 2 && Visible(table->m_pOutButton) && table->IsOwnTurn();
    if (!myTurn) {
      acted = false;
      return;
    }
    if (acted) return;
    acted = true;
    ++ownTurns;
    if (ownTurns % 5 == 1 && table->m_pHand[0]->GetCount() > 1) {
      ClickCard(0);   // select and deselect a card by hand
      ClickCard(0);
    }
    ClickAt(table->m_pHintButton);
    if (Usable(table->m_pOutButton)) {
      if (ownTurns % 3 == 0) ClickAt(table->m_pHand[0]->CardAt(0), 1);   // a right click plays it
      else ClickAt(table->m_pOutButton);
    } else if (Usable(table->m_pPassButton)) {
      ClickAt(table->m_pPassButton);
    }
  }

  // The client's view of every seat against the server's, once the client is
  // up to date with a turn the server waits on.
  void CheckSeats() {
    if (!table || table->QueuedMessageCount() > 0 || hub->engine().phase() != ts::Phase::kPlay) return;
    int turn = hub->engine().turn();
    if (table->m_nTurnSeat != turn + 1 || table->m_nPhase != 2) return;
    for (int s = 0; s < 4; ++s) {
      int v = table->ViewOfSeat(s);
      ASSERT_EQ(size_t(table->m_pHand[v]->GetCount()), hub->engine().hand(s).size()) << "seat " << s;
    }
    std::vector<uint8_t> own, server;
    CardFace f[kMaxHand];
    int n = table->m_pHand[0]->GetCards(f);
    for (int i = 0; i < n; ++i) own.push_back(f[i].id);
    const auto& hand = hub->engine().hand(table->GetOwnSeat());
    server.assign(hand.begin(), hand.end());
    std::sort(own.begin(), own.end());
    std::sort(server.begin(), server.end());
    ASSERT_EQ(own, server);
    ++checks;
  }

  // Plays rounds until `rounds` more have been settled and shown.
  void PlayRounds(Mode mode, int rounds, uint64_t limitMs) {
    size_t target = results.size() + size_t(rounds);
    uint64_t end = plat::headless::Now() + limitMs;
    while (plat::headless::Now() < end) {
      if (quit) {
        // A round that ends under trustee play leaves the room; the player comes back.
        DropClient();
        StartClient();
        trusteeAsked = untrusteeAsked = false;
        ++restarts;
      }
      Step();
      Act(mode, int(results.size()));
      CheckSeats();
      if (HasFatalFailure()) return;
      if (results.size() >= target && WatchingTable::Settlements() >= int(target) && table->QueuedMessageCount() == 0)
        break;
    }
    ASSERT_GE(results.size(), target) << "rounds did not finish in time";
    for (int i = 0; i < 90; ++i) Step();   // the messages that follow a settlement
  }

  // Every settled round: the plays the client applied match the server's, in order.
  void CheckTranscript(bool sameClient) {
    std::vector<SeenPlay> server;
    for (auto& r : results)
      for (auto& p : r.plays)
        if (!p.cards.empty()) {
          SeenPlay s{p.seat, std::vector<uint8_t>(p.cards.begin(), p.cards.end())};
          std::sort(s.cards.begin(), s.cards.end());
          server.push_back(s);
        }
    ASSERT_EQ(WatchingTable::Plays().size(), server.size());
    for (size_t i = 0; i < server.size(); ++i) ASSERT_EQ(WatchingTable::Plays()[i], server[i]) << "play " << i;
    for (const std::string& f : WatchingTable::SettlementFaults()) ADD_FAILURE() << "settlement: " << f;
    // A client that left and came back starts its history again, so its totals
    // can match the server's only when it stayed.
    if (sameClient) { EXPECT_EQ(restarts, 0) << "the client left the room: a round ended under trustee"; }
    // Who went out, the last round's points on the panels, and the totals.
    const ts::RoundResult& last = results.back();
    if (!last.finishOrder.empty()) { EXPECT_EQ(table->firstOutAtSettlement, last.finishOrder[0] + 1); }
    for (int s = 0; s < 4; ++s) {
      EXPECT_EQ(table->m_pSeatInfo[table->ViewOfSeat(s)]->Score(), int(hub->engine().points(s))) << s;
      if (sameClient) { EXPECT_EQ(table->m_nTotalResult[table->ViewOfSeat(s)], hub->engine().total(s)) << s; }
    }
  }

  BaseApp app;
  uiRoot* root = nullptr;
  plat::HWND window = nullptr;
  GameFrame* frame = nullptr;
  WatchingTable* table = nullptr;
  std::string block;
  bool quit = false;
  bool acted = false, trusteeAsked = false, untrusteeAsked = false;
  int ownTurns = 0, checks = 0, restarts = 0, timeOuts = 0;
  bool sawClock = false;
  SharedClock clock;
  ts::Log log;
  std::unique_ptr<ts::PlayJudge> judge;
  std::unique_ptr<ts::Hub> hub;
  std::unique_ptr<ts::Server> server;
  std::vector<ts::RoundResult> results;
};

ts::ServerConfig Config(uint64_t seed) {
  ts::ServerConfig c;
  c.bots = 3;
  c.engine.seed = seed;
  c.engine.thinkMs = 400;
  c.engine.turnSeconds = 20;
  c.engine.roarSeconds = 10;
  c.stopWhenEmpty = false;   // a player who leaves comes back
  return c;
}

TEST_F(TableRound, RoundsPlayedByClicksMatchTheServer) {
  StartServer(Config(11));
  StartClient();
  PlayRounds(Mode::kClicks, 13, 3600 * 1000);
  CheckTranscript(true);
  EXPECT_GT(ownTurns, 30);
  EXPECT_GT(checks, 100);
}

// The same in the game's own window size (not maximised): the own hand takes
// two rows and the play buttons stand higher, next to the table's notices.
TEST_F(TableRound, RoundsPlayedByClicksInTheGameWindowSize) {
  ASSERT_NO_FATAL_FAILURE(testsupport::UseOwnProgramFolder("[GAME]\r\nSND=1\r\nWNDTOP=0\r\nWNDFLASH=1\r\nMAXWND=0\r\n"));
  StartServer(Config(11));
  StartClient();
  ASSERT_EQ(table->m_bMaximized, 0u);
  PlayRounds(Mode::kClicks, 6, 3600 * 1000);
  CheckTranscript(true);
  EXPECT_GT(ownTurns, 15);
}

TEST_F(TableRound, RoundsUnderTrustee) {
  StartServer(Config(23));
  StartClient();
  PlayRounds(Mode::kTrustee, 3, 3600 * 1000);
  EXPECT_GT(restarts, 0);   // each round under trustee ends with the client leaving
  CheckTranscript(false);
}

TEST_F(TableRound, RoundsWhereEveryOwnTurnRunsOut) {
  ts::ServerConfig c = Config(31);
  c.engine.turnSeconds = 2;
  c.engine.roarSeconds = 2;
  StartServer(c);
  StartClient();
  PlayRounds(Mode::kTimeOut, 3, 3600 * 1000);
  EXPECT_GT(timeOuts, 10);
  CheckTranscript(false);
}

// The frame's buttons the table disables at its creation keep taking the mouse:
// the root's hit test finds each title and emote button at its centre (not the
// title bar below it), and a click on a web button whose address has come opens
// the address. The emote button stays disabled: it only shows its look.
TEST_F(TableRound, TheButtonsTheTableDisablesStillTakeTheirClicks) {
  ts::ServerConfig c = Config(7);
  c.webPages = {"", "http://shop.example/", "http://pay.example/", "https://help.example/"};
  StartServer(c);
  StartClient();
  auto button = [&](int id) { return static_cast<uiButton*>(frame->GetFrameButton(id)); };
  for (int i = 0; i < 300 && !(frame->HasEntered() && button(kHelpButton)->IsButtonEnabled()); ++i) Step();
  ASSERT_TRUE(button(kHelpButton)->IsButtonEnabled()) << "no web addresses came";
  EXPECT_FALSE(button(kEmoteButton)->IsButtonEnabled());
  const std::pair<int, const char*> web[] = {
      {kPayButton, "http://pay.example/"}, {kShopButton, "http://shop.example/"}, {kHelpButton, "https://help.example/"}};
  for (auto [id, url] : web) {
    uiButton* b = button(id);
    POINT centre{b->AbsX() + b->Width() / 2, b->AbsY() + b->Height() / 2};
    EXPECT_EQ(root->HitTest(&centre), b) << url;
    plat::headless::ClearOpenedUrls();
    ClickAt(b);
    EXPECT_EQ(plat::headless::OpenedUrls(), std::vector<std::string>{url});
  }
  uiButton* emote = button(kEmoteButton);
  POINT centre{emote->AbsX() + emote->Width() / 2, emote->AbsY() + emote->Height() / 2};
  EXPECT_EQ(root->HitTest(&centre), emote);
}

TEST_F(TableRound, AReturnInTheMiddleOfARoundRestoresTheTable) {
  StartServer(Config(5));
  StartClient();
  // Into the play phase, a few tricks deep.
  uint64_t end = plat::headless::Now() + 600 * 1000;
  while (plat::headless::Now() < end && WatchingTable::Plays().size() < 12) {
    Step();
    Act(Mode::kClicks, 0);
  }
  ASSERT_GE(WatchingTable::Plays().size(), 12u);
  DropClient();
  for (int i = 0; i < 30; ++i) {   // the table plays on for the absent seat
    server->RunOnce(0);
    plat::headless::AdvanceTime(100);
  }
  WatchingTable::Plays().clear();
  StartClient();
  // The restore: the own hand and every seat's count as the server has them.
  bool restored = false;
  for (int i = 0; i < 600 && !restored; ++i) {
    Step();
    if (table->QueuedMessageCount() == 0 && frame->HasEntered() && table->m_nPhase == 2 &&
        table->m_pHand[0]->GetCount() > 0) {
      int before = checks;
      CheckSeats();
      restored = checks > before;
    }
  }
  ASSERT_TRUE(restored);
  // Play continues to the settlement.
  size_t settled = results.size();
  PlayRounds(Mode::kClicks, 1, 1800 * 1000);
  EXPECT_GT(results.size(), settled);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(table->m_nTotalResult[table->ViewOfSeat(s)], hub->engine().total(s)) << s;
}

}  // namespace

// The effects and voices of a round's plays: each play's effect sound comes
// with its picture on the table, every voice played is a resource of the
// generated set, and every seat is heard.
TEST_F(TableRound, PlaysShowTheirEffectsAndSpeakTheirVoices) {
  InstallMoviePlayer();
  LoadFlashModule(nullptr);
  struct Pending {
    std::string sound;
    GUI* GameTable::*picture = nullptr;
  } pending;
  const std::pair<const char*, GUI* GameTable::*> pictures[] = {
      {"game.snd_bomb1", &GameTable::m_pBombAnim},      {"game.snd_510k", &GameTable::m_p510kAnim},
      {"game.snd_plane", &GameTable::m_pPlaneAnim},     {"game.snd_rocket", &GameTable::m_pRocketAnim},
      {"game.snd_lianzha", &GameTable::m_pBombChainAnim}, {"game.snd_hema", &GameTable::m_pHemaAnim}};
  int effects = 0, effectsShown = 0, voices = 0;
  std::set<char> seatsHeard;
  std::vector<std::string> missing;
  GameTable::SoundObserver() = [&](const char* name) {
    std::string n = name;
    // The effect starts right after its sound; by the play's voice that follows, it shows.
    if (pending.picture && table) {
      ++effects;
      effectsShown += (table->*pending.picture)->IsVisible();
      pending = {};
    }
    for (auto& [sound, picture] : pictures)
      if (n == sound) pending = {n, picture};
    if (n.rfind("game.snd_m_", 0) == 0 || n.rfind("game.snd_g_", 0) == 0) {
      ++voices;
      seatsHeard.insert(n[11]);
      if (!GetResourceManager()->Find(RES_EFFECT, name)) missing.push_back(n);
    }
  };
  StartServer(Config(23));
  StartClient();
  PlayRounds(Mode::kTrustee, 3, 3600 * 1000);
  GameTable::SoundObserver() = nullptr;
  UnloadFlashModule();
  EXPECT_GT(effects, 5);
  EXPECT_EQ(effectsShown, effects);
  EXPECT_GT(voices, 100);
  EXPECT_EQ(seatsHeard, (std::set<char>{'1', '2', '3', '4'}));
  EXPECT_TRUE(missing.empty()) << missing.front();
}
