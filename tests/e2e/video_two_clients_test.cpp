// Two clients at one table of the test server with its video relay, each in a
// process of its own on the headless backend and the real clock: this test
// is one client and runs the server; it starts the other as this same program
// in its peer role, which reports on its standard output. Each sees the
// other's test picture in the seat's video view within a second; the own
// camera switched off and on sends its game messages and the other side's
// view follows; the relay going away mid-round leaves both playing.
#include "app/game_app.h"
#include "engine/core/base_app.h"
#include "engine/core/engine_log.h"
#include "engine/core/engine_module.h"
#include "engine/core/game_descriptor.h"
#include "engine/graphics/handle_pool.h"
#include "engine/graphics/painter.h"
#include "engine/graphics/soft_renderer.h"
#include "engine/resources/file_loader.h"
#include "engine/resources/resource_manager.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_quad_ctrl.h"
#include "engine/ui/ui_root.h"
#include "frame/game_frame.h"
#include "game/table/game_table.h"
#include "platform/headless.h"
#include "platform/shm.h"
#include "tools/testserver/judge.h"
#include "tools/testserver/server.h"
#include "tools/testserver/video_relay.h"
#include "tests/support/program_folder.h"
#include "tests/support/start_block.h"
#include "video/video_chat.h"
#include "video/video_source.h"
#include "video/video_view.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The table, noting when each user's view was made and showed its first frame.
class VideoTable : public GameTable {
 public:
  struct Times { uint32_t ready = 0, first = 0; };
  static std::map<uint32_t, Times>& Seen() {
    static std::map<uint32_t, Times> m;
    return m;
  }
  static std::vector<std::pair<uint32_t, uint32_t>>& Cameras() {
    static std::vector<std::pair<uint32_t, uint32_t>> c;
    return c;
  }
  static int& LinkCloses() {
    static int n = 0;
    return n;
  }
  static int& GameMessages() {
    static int n = 0;
    return n;
  }
  static void ForgetAll() {
    Seen().clear();
    Cameras().clear();
    LinkCloses() = 0;
    GameMessages() = 0;
  }
  void OnUserVideoReady(uint32_t user, uint32_t error) override {
    GameTable::OnUserVideoReady(user, error);
    if (VideoViewOf(user) && !Seen()[user].ready) Seen()[user].ready = plat::GetTickCount() | 1;
  }
  void OnFirstFrame(uint32_t user, uint32_t zero) override {
    GameTable::OnFirstFrame(user, zero);
    if (VideoViewOf(user)) Seen()[user].first = plat::GetTickCount() | 1;
  }
  void OnCameraState(uint32_t user, uint32_t state) override {
    GameTable::OnCameraState(user, state);
    Cameras().emplace_back(user, state);
  }
  void OnLinkClose() override {
    GameTable::OnLinkClose();
    ++LinkCloses();
  }
  void OnGameMessage(uint16_t code, const uint8_t* data, uint16_t length) override {
    GameTable::OnGameMessage(code, data, length);
    ++GameMessages();
  }
};
GameBase* MakeVideoTable() { return new VideoTable; }

// The eight bars of the test picture inside a view, as drawn into the back buffer.
bool ShowsTestPicture(uiRoot* root, VideoView* view) {
  if (!view || !view->Picture() || !view->Picture()->IsVisible() || !view->Picture()->GetImage()) return false;
  Painter* p = root->GetPainter();
  p->MarkAllDirty();
  p->BeginScene(0);
  root->Render();
  p->EndScene(false);
  Texture* back = p->BackBuffer()->BackBuffer();
  const int x0 = view->Picture()->AbsX(), y0 = view->Picture()->AbsY();
  for (int bar = 0; bar < 8; ++bar) {
    int x = x0 + bar * int(TestPictureSource::kWidth) / 8 + 3, y = y0 + 10;
    if (x < 0 || y < 0 || x >= int(back->Width()) || y >= int(back->Height())) return false;
    uint32_t px = back->Pixels()[size_t(y) * back->Pitch() + size_t(x)] | 0xFF000000u;
    if (px != TestPictureSource::kBars[bar]) {
      if (getenv("VIDEO_E2E_PIXELS"))
        std::printf("bar %d at %d,%d: %08x, want %08x (view %d,%d %dx%d)\n", bar, x, y, px, TestPictureSource::kBars[bar],
                    view->AbsX(), view->AbsY(), view->Width(), view->Height());
      return false;
    }
  }
  return true;
}

// One client in this process: the lobby's start block, a root, the frame and its table.
class Client {
 public:
  bool Start(uint16_t port, uint32_t idLow, const std::string& block) {
    block_ = block;
    WriteStartBlock(block, std::to_string(port), idLow);
    if (::testing::Test::HasFatalFailure()) return false;
    root = new uiRoot(&app);
    window = root->Create("client", 1024, 768, 0x161, nullptr);
    if (!window) return false;
    plat::ShowWindow(window, plat::SW_SHOW);
    frame = new GameFrame;
    if (!frame->CreateControl(0, 1024, 768) || !root->AddChild(frame, 0, 0)) return false;
    table = static_cast<VideoTable*>(frame->Game());
    return table != nullptr;
  }
  ~Client() {
    if (root) root->Destroy();
    DestroyAllRoots();
    plat::shm::Remove(block_.c_str());
  }
  // Messages, then one update of the tree. False on WM_QUIT.
  bool Step() {
    plat::MSG m;
    while (plat::PeekMessage(&m, nullptr, 0, 0, plat::PM_REMOVE)) {
      if (m.message == plat::WM_QUIT) return false;
      plat::TranslateMessage(&m);
      plat::DispatchMessage(&m);
    }
    uint32_t now = plat::GetTickCount();
    root->Tick(float(plat::TickDiff(now, last_)) / 1000.0f);
    last_ = now;
    return true;
  }
  void Click(GUI* c) {
    int x = c->AbsX() + c->Width() / 2, y = c->AbsY() + c->Height() / 2;
    plat::headless::MouseMove(window, x, y);
    Step();
    root->CheckHover();
    plat::headless::MouseButton(window, 0, true, x, y);
    Step();
    plat::headless::MouseButton(window, 0, false, x, y);
    Step();
    plat::headless::MouseMove(window, 2, 2);
    Step();
  }
  bool Usable(uiButton* b) const { return b && b->IsVisible() && b->IsButtonEnabled(); }
  // Presses start whenever it is offered.
  void PressStart() {
    if (table && table->QueuedMessageCount() == 0 && Usable(table->m_pStartButton)) Click(table->m_pStartButton);
  }
  uint32_t SeatVideoId(int view) const { return table->m_nVideoUserId[view]; }
  // Plays the own turns: no roar, the first hint, or a pass.
  void Play() {
    if (!table || table->QueuedMessageCount() > 0) return;
    if (Usable(table->m_pNoRoarButton)) {
      Click(table->m_pNoRoarButton);
      return;
    }
    bool myTurn = table->m_nPhase == 2 && table->m_pOutButton->IsVisible() && table->IsOwnTurn();
    if (!myTurn) {
      acted_ = false;
      return;
    }
    if (acted_) return;
    acted_ = true;
    Click(table->m_pHintButton);
    if (Usable(table->m_pOutButton)) Click(table->m_pOutButton);
    else if (Usable(table->m_pPassButton)) Click(table->m_pPassButton);
  }

  BaseApp app;
  uiRoot* root = nullptr;
  plat::HWND window = nullptr;
  GameFrame* frame = nullptr;
  VideoTable* table = nullptr;

 private:
  std::string block_;
  bool acted_ = false;
  uint32_t last_ = plat::GetTickCount();
};

void SetUpProcess(const char* logName) {
  setenv("CARD_HEADLESS_CLOCK", "real", 1);
  setenv("CARD_VIDEO_SOURCE", "test", 1);   // each client's own camera is the moving test picture
  ASSERT_TRUE(plat::Init("headless"));
  if (GlobalHandlePools().texture.Capacity() == 0) { ASSERT_TRUE(InitHandlePools()); }
  if (!getenv("CARD_LOG_DIR")) setenv("CARD_LOG_DIR", ::testing::TempDir().c_str(), 1);
  InitLogSystem(logName, false, false);
  InstallGraphicsFileLoader();
  InitModuleInfo(nullptr);
  ASSERT_NO_FATAL_FAILURE(testsupport::UseOwnProgramFolder());   // no settings left by a person or a test
  EnsureGameRegistered();
  static GameDescriptor d = LiveGameDescriptor();
  static const GameTableFactory factories[1] = {MakeVideoTable};
  RegisterGameDescriptor(&d, factories);
  ResetResourceManagerForTests();
  static GameApp once;
  ASSERT_TRUE(GetResourceManager() && once.LoadGlobalResources());
}

// Each test sets up its process for a client (SetUpProcess) and takes down
// what that loaded, so that a test run again in the same process starts as
// the first run did: the pictures, the pack they came from (a pack already
// open is not opened again) and what the table noted.
class ClientProcess : public ::testing::Test {
 protected:
  void TearDown() override {
    ResetResourceManagerForTests();
    CloseAllPacks();
    VideoTable::ForgetAll();
  }
};
class VideoPeer : public ClientProcess {};
class VideoTwoClients : public ClientProcess {};

// ---- the peer: started by the test below, reports one line per finding -----------------------------

void Report(const std::string& line) {
  std::printf("PEER %s\n", line.c_str());
  std::fflush(stdout);
}

void RunPeer(const char* port);

TEST_F(VideoPeer, Run) {
  const char* port = getenv("VIDEO_E2E_PORT");
  if (!port) GTEST_SKIP() << "the peer role of VideoTwoClients";
  SetUpProcess("video_peer");
  RunPeer(port);
}

void RunPeer(const char* port) {
  Client c;
  ASSERT_TRUE(c.Start(uint16_t(std::atoi(port)), 10002, "video-e2e-peer-" + std::to_string(getpid())));
  fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
  bool sawPicture = false, linkClosed = false;
  size_t cameras = 0;
  const uint32_t end = plat::GetTickCount() + 60000;
  while (plat::TickDiff(end, plat::GetTickCount()) > 0) {
    if (!c.Step()) break;
    c.PressStart();
    c.Play();
    char b;
    ssize_t n = read(0, &b, 1);
    if (n == 0) break;                        // the test is done with us
    GameTable* t = c.table;
    for (int v = 1; v < 4; ++v) {
      uint32_t id = c.SeatVideoId(v);
      VideoView* view = t->VideoViewOf(id);
      auto it = VideoTable::Seen().find(id);
      if (!sawPicture && view && it != VideoTable::Seen().end() && it->second.first &&
          ShowsTestPicture(c.root, view)) {
        sawPicture = true;
        Report("saw " + std::to_string(id) + " " + std::to_string(int(it->second.first - it->second.ready)));
      }
    }
    for (; cameras < VideoTable::Cameras().size(); ++cameras) {
      auto [id, state] = VideoTable::Cameras()[cameras];
      VideoView* view = t->VideoViewOf(id);
      Report("camera " + std::to_string(id) + " " + std::to_string(state) + " " +
             (view && view->Picture()->IsVisible() ? "shown" : "hidden"));
    }
    if (!linkClosed && VideoTable::LinkCloses() > 0) {
      linkClosed = true;
      Report("link closed, views " + std::to_string(t->m_VideoViews.size()));
    }
    plat::WaitMessage(5);
  }
  Report("end messages " + std::to_string(VideoTable::GameMessages()) + " phase " + std::to_string(c.table->m_nPhase));
}

// ---- the test: this process is the other client and the server --------------------------------------

class Peer {
 public:
  bool Start(uint16_t port) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return false;
    pid = fork();
    if (pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      for (int fd = 3; fd < 1024; ++fd) close(fd);   // none of this process's sockets
      setenv("VIDEO_E2E_PORT", std::to_string(port).c_str(), 1);
      std::string dir = ::testing::TempDir() + "/video_peer";
      mkdir(dir.c_str(), 0700);
      setenv("CARD_LOG_DIR", dir.c_str(), 1);
      execl("/proc/self/exe", "video_e2e_tests", "--gtest_filter=VideoPeer.Run", nullptr);
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toPeer = in[1];
    fromPeer = out[0];
    fcntl(fromPeer, F_SETFL, fcntl(fromPeer, F_GETFL) | O_NONBLOCK);
    return pid > 0;
  }
  // The peer's report lines so far.
  void Read() {
    char buf[4096];
    ssize_t n;
    while ((n = read(fromPeer, buf, sizeof buf)) > 0) pending.append(buf, size_t(n));
    size_t nl;
    while ((nl = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      if (line.rfind("PEER ", 0) == 0) lines.push_back(line.substr(5));
      else output.push_back(line);
    }
  }
  bool Has(const std::string& prefix) const {
    for (auto& l : lines) if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }
  bool HasAfter(size_t index, const std::string& prefix) const {
    for (size_t i = index; i < lines.size(); ++i) if (lines[i].rfind(prefix, 0) == 0) return true;
    return false;
  }
  std::string Line(const std::string& prefix) const {
    for (auto& l : lines) if (l.rfind(prefix, 0) == 0) return l;
    return "";
  }
  int Finish() {
    if (toPeer >= 0) close(toPeer);
    toPeer = -1;
    int status = 0;
    for (int i = 0; i < 500; ++i) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        Read();
        return status;
      }
      Read();
      usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  ~Peer() {
    if (pid > 0 && toPeer >= 0) Finish();
  }
  pid_t pid = -1;
  int toPeer = -1, fromPeer = -1;
  std::string pending;
  std::vector<std::string> lines;
  std::vector<std::string> output;   // the rest of what it printed (its test's own report)
};

TEST_F(VideoTwoClients, SeeEachOtherFollowTheCameraAndOutliveTheRelay) {
  SetUpProcess("video_e2e");
  ts::SteadyClock clock;
  ts::Log log;
  if (getenv("VIDEO_E2E_LOG")) log.SetSink(ts::StderrSink(clock));
  auto accounts = std::make_shared<ts::VideoAccounts>();
  ts::VideoRelay relay(*accounts, log);
  ASSERT_TRUE(relay.Listen(0));
  relay.Start();
  ts::ServerConfig cfg;
  cfg.bots = 2;
  cfg.engine.thinkMs = 100;
  cfg.videoAccounts = accounts;
  cfg.videoPort = relay.port();
  auto judge = ts::MakeRulesJudge();
  ts::Hub hub(cfg, *judge, clock, log);
  ts::Server server(hub, clock, log);
  ASSERT_TRUE(server.Listen(0));

  Client a;
  ASSERT_TRUE(a.Start(server.port(), 10001, "video-e2e-" + std::to_string(getpid())));
  auto run = [&](uint32_t ms, const std::function<bool()>& until) {
    const uint32_t end = plat::GetTickCount() + ms;
    while (plat::TickDiff(end, plat::GetTickCount()) > 0) {
      server.RunOnce(0);
      if (!a.Step()) return false;
      a.PressStart();
      a.Play();
      if (until && until()) return true;
      plat::WaitMessage(2);
    }
    return false;
  };
  ASSERT_TRUE(run(5000, [&] { return a.table->m_nOwnVideoUserId != kVideoOwnUser; })) << "the own video login";
  const uint32_t ownId = a.table->m_nOwnVideoUserId;

  Peer peer;
  ASSERT_TRUE(peer.Start(server.port()));
  // Both see each other's picture, each within a second of the view being made.
  uint32_t peerId = 0;
  VideoView* peerView = nullptr;
  bool seen = run(20000, [&] {
    peer.Read();
    for (int v = 1; v < 4 && !peerView; ++v) {
      uint32_t id = a.SeatVideoId(v);
      auto it = VideoTable::Seen().find(id);
      if (id && it != VideoTable::Seen().end() && it->second.first && ShowsTestPicture(a.root, a.table->VideoViewOf(id))) {
        peerId = id;
        peerView = a.table->VideoViewOf(id);
      }
    }
    return peerView && peer.Has("saw ");
  });
  if (!seen) {
    for (auto& [id, tm] : VideoTable::Seen()) std::printf("seen %u ready %u first %u\n", id, tm.ready, tm.first);
    for (int v = 0; v < 4; ++v) {
      VideoView* vv = a.table->VideoViewOf(a.SeatVideoId(v));
      std::printf("view %d id %u view %p visible %d image %p\n", v, a.SeatVideoId(v), (void*)vv,
                  vv ? int(vv->Picture()->IsVisible()) : -1, vv ? (const void*)vv->Picture()->GetImage() : nullptr);
    }
    for (auto& l : peer.lines) std::printf("peer: %s\n", l.c_str());
  }
  ASSERT_TRUE(seen) << "peer: " << peer.Line("saw");
  const auto t = VideoTable::Seen()[peerId];
  EXPECT_LT(int(t.first - t.ready), 1000) << "this side's first picture";
  std::istringstream saw(peer.Line("saw "));
  std::string word;
  uint32_t sawId = 0;
  int sawMs = -1;
  saw >> word >> sawId >> sawMs;
  EXPECT_EQ(sawId, ownId) << "the peer sees this client's picture";
  EXPECT_GE(sawMs, 0);
  EXPECT_LT(sawMs, 1000) << "the peer's first picture";

  // The own camera off and on again: the messages go out, the peer's view follows.
  ASSERT_TRUE(a.table->m_pVideoButton[0]->IsVisible());
  const std::string closed = "camera " + std::to_string(ownId) + " 1 hidden";
  const std::string opened = "camera " + std::to_string(ownId) + " 2 shown";
  a.Click(a.table->m_pVideoButton[0]);
  ASSERT_TRUE(run(5000, [&] { peer.Read(); return peer.Has(closed); })) << "the peer's view closes";
  const size_t afterClose = peer.lines.size();
  run(700, nullptr);   // no double click
  ASSERT_TRUE(a.table->m_pVideoOffButton[0]->IsVisible());
  a.Click(a.table->m_pVideoOffButton[0]);
  ASSERT_TRUE(run(5000, [&] { peer.Read(); return peer.HasAfter(afterClose, opened); })) << "the peer's view opens again";
  std::vector<uint8_t> kinds;
  run(2000, [&] {
    kinds.clear();
    for (int id : hub.Connections())
      if (const ts::ClientTrace* tr = hub.Trace(id))
        for (auto& [code, body] : tr->messages)
          if (code == 34 && body.size() == 6 && (body[1] | body[2] << 8 | body[3] << 16 | uint32_t(body[4]) << 24) == ownId)
            kinds.push_back(body[0]);
    return kinds.size() >= 3;
  });
  EXPECT_EQ(kinds, (std::vector<uint8_t>{1, 3, 2}));

  // Mid-round, the relay goes away: both go on playing.
  ASSERT_TRUE(run(20000, [&] { return hub.engine().phase() != ts::Phase::kIdle && a.table->m_nPhase != 0; }))
      << "a round starts";
  relay.Stop();
  bool closedBoth = run(5000, [&] { peer.Read(); return VideoTable::LinkCloses() > 0 && peer.Has("link closed"); });
  if (!closedBoth) {
    std::printf("link closes here %d, quit %d\n", VideoTable::LinkCloses(), int(!a.Step()));
    for (auto& l : peer.lines) std::printf("peer: %s\n", l.c_str());
  }
  ASSERT_TRUE(closedBoth);
  EXPECT_TRUE(a.table->m_VideoViews.empty());
  for (int v = 1; v < 4; ++v)
    if (a.SeatVideoId(v) == peerId) { EXPECT_TRUE(a.table->m_pSexShow[v]->IsVisible()) << "the placeholder again"; }
  const int before = VideoTable::GameMessages();
  run(4000, nullptr);
  EXPECT_GT(VideoTable::GameMessages(), before) << "the game goes on for this client";
  EXPECT_EQ(hub.Connections().size(), 2u) << "both clients are still at the table";
  const int status = peer.Finish();
  EXPECT_EQ(status, 0);
  if (status != 0)
    for (auto& l : peer.output) std::printf("peer output: %s\n", l.c_str());
  EXPECT_TRUE(peer.Has("end messages"));
  for (auto& l : peer.lines) std::printf("peer: %s\n", l.c_str());
}

}  // namespace
