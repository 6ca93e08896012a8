// The client's own start: the global resources load from the generated main
// pack beside the program, and the room frame is built on the root from the
// start record that the command line names. Without a valid start record the
// frame refuses to start, and says why.
#ifdef CARD_TEST_START_PATH

#include "app/game_app.h"
#include "engine/core/engine_log.h"
#include "engine/core/engine_module.h"
#include "engine/resources/file_loader.h"
#include "engine/ui/ui_text_ctrl.h"
#include "frame/game_frame.h"
#include "frame/lobby_link.h"
#include "platform/shm.h"
#include "tests/support/program_folder.h"
#include "tests/ui/ui_fixture.h"

#include <unistd.h>

namespace {

class StartPath : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::Init("headless"));
    setenv("CARD_LOG_DIR", ::testing::TempDir().c_str(), 1);
    InitLogSystem("start_path_test", false, false);   // level-1 lines show a box
    if (GlobalHandlePools().texture.Capacity() == 0) { ASSERT_TRUE(InitHandlePools()); }
    InstallGraphicsFileLoader();
    InitModuleInfo(nullptr);   // the work directory is the program's folder, where the assets are
    ASSERT_NO_FATAL_FAILURE(testsupport::UseOwnProgramFolder());   // without the settings left there
    EnsureGameRegistered();
    ResetResourceManagerForTests();
    ASSERT_TRUE(app.LoadGlobalResources());
    root = new uiRoot(&app);
    window = root->Create("start", 1024, 768, 0x161, nullptr);
    ASSERT_NE(window, nullptr);
    plat::headless::ClearMessageBoxes();
    block = "start-path-test-" + std::to_string(getpid());
  }
  void TearDown() override {
    if (root) root->Destroy();
    DestroyAllRoots();
    plat::shm::Remove(block.c_str());
    SetProcessCommandLine({});
    ResetResourceManagerForTests();
    CloseAllPacks();
    plat::Shutdown();
  }
  void WriteBlock(uint32_t size) {
    LobbyRecord r;
    r.size = LobbyRecord::kSize;
    r.host = "127.0.0.1";
    r.port = "1";            // nothing listens there: the connect fails later, not the start
    r.title = "测试窗口";
    r.roomName = "测试房间";
    std::vector<uint8_t> bytes(std::max<uint32_t>(size, LobbyRecord::kSize));
    r.Write(bytes.data());
    int h = plat::shm::Create(block.c_str(), size, 0);
    ASSERT_NE(h, -1);
    std::memcpy(plat::shm::GetWritableData(h), bytes.data(), size);
    plat::shm::Close(h);
  }

  GameApp app;
  uiRoot* root = nullptr;
  plat::HWND window = nullptr;
  std::string block;
};

TEST_F(StartPath, TheFrameStartsFromTheRecordTheCommandLineNames) {
  WriteBlock(LobbyRecord::kSize);
  SetProcessCommandLine({"cardclient", block});
  ASSERT_TRUE(app.InitFramework(root));
  auto* frame = GetGameFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(app.Frame(), frame);
  EXPECT_EQ(root->RoleHolder(kRoleWindowHandler), frame);
  EXPECT_NE(frame->Game(), nullptr);
  EXPECT_EQ(frame->GetLobbyRecord().roomName, "测试房间");
  EXPECT_EQ(plat::GetWindowText(window), "测试窗口");
  EXPECT_NE(frame->GetSocket(), nullptr);   // the connect is under way

  // The room's skin (its back fill) shows where the table draws nothing before a deal.
  Painter* p = root->GetPainter();
  p->MarkAllDirty();
  p->BeginScene(0);
  root->Render();
  p->EndScene(false);
  EXPECT_EQ(p->BackBuffer()->BackBuffer()->At(400, 330), 0xFF2A2418u);
}

TEST_F(StartPath, ABadStartFailsTheCreation) {
  struct Case {
    const char* what;
    std::deque<std::string> tokens;
    uint32_t blockSize;       // 0: no block
    bool box;                 // a warning box says why
  } cases[] = {
      {"program name alone", {"cardclient"}, 0, true},
      {"no such block", {"cardclient", "no-such-start-block"}, 0, false},
      {"a path as the name", {"cardclient", "../etc/passwd"}, 0, false},
      {"a block one byte short", {"cardclient", "@"}, 659, false},
      {"a block one byte long", {"cardclient", "@"}, 661, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::shm::Remove(block.c_str());
    if (c.blockSize) WriteBlock(c.blockSize);
    std::deque<std::string> tokens = c.tokens;
    for (auto& t : tokens)
      if (t == "@") t = block;
    SetProcessCommandLine(tokens);
    plat::headless::ClearMessageBoxes();
    EXPECT_FALSE(app.InitFramework(root));
    EXPECT_EQ(GetGameFrame(), nullptr);
    EXPECT_EQ(GetHostInterface(), nullptr);
    bool sawBox = false;
    for (auto& b : plat::headless::MessageBoxes())
      if (b.text.find("命令行数据不完整") != std::string::npos) sawBox = true;
    EXPECT_EQ(sawBox, c.box);
  }
}

}  // namespace

#endif
