// The preload phase of BaseApp::Run: while resources are pending, one is
// loaded each time the queue is empty, the program hears the percent done,
// and a quit ends the run before the framework is built.
#include "engine/core/base_app.h"
#include "engine/graphics/image_io.h"
#include "engine/resources/file_loader.h"
#include "engine/resources/resource_manager.h"
#include "engine/ui/ui_root.h"
#include "platform/plat.h"
#include "tests/support/real_clock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Records the loading calls and stops Run before the frame loop by refusing
// to build the framework.
struct PreloadApp : BaseApp {
  std::vector<std::pair<int, int>> loading;   // (phase, percent)
  int framework = 0;
  int quitAtStep = -1;                        // posts a quit from that progress call
  int signalAtStep = -1;                      // raises SIGINT from that progress call
  void OnLoading(uiRoot*, int phase, int percent) override {
    loading.emplace_back(phase, percent);
    if (phase == 2 && int(loading.size()) - 1 == quitAtStep) plat::PostQuitMessage(0);
    if (phase == 2 && int(loading.size()) - 1 == signalAtStep) std::raise(SIGINT);
  }
  bool InitFramework(uiRoot*) override {
    ++framework;
    return false;
  }
};

class PreloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::Init("headless"));
    dir = fs::temp_directory_path() / ("card-preload-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    GetFileLoader().SetWorkDirectory(dir.string());
    InstallGraphicsFileLoader();
    ResetResourceManagerForTests();
    Texture t(1, 1, 0xFF102030u);
    ASSERT_TRUE(SaveBmpFile(&t, (dir / "p.bmp").c_str()));
  }
  void TearDown() override {
    if (window) app.DestroyFramework(window);
    DestroyAllRoots();
    ResetResourceManagerForTests();
    GetFileLoader().SetWorkDirectory("");
    fs::remove_all(dir);
    plat::Shutdown();
  }
  // count pending pictures named prefix0, prefix1, ..., all of the one file.
  void Pending(int count, const std::string& prefix = "t") {
    std::string xml = "<resources>";
    for (int i = 0; i < count; ++i)
      xml += "<texture resname=\"" + prefix + std::to_string(i) + "\" filename=\"p.bmp\"/>";
    xml += "</resources>";
    ASSERT_TRUE(LoadResourceDescription(xml.data(), uint32_t(xml.size()), nullptr, false));
    ASSERT_EQ(GetResourceManager()->PendingCount(), count);
  }
  void Frame() {
    window = app.CreateFramework("preload", 200, 100, kRootGameWindow, nullptr);
    ASSERT_NE(window, nullptr);
  }

  fs::path dir;
  PreloadApp app;
  plat::HWND window = nullptr;
};

TEST_F(PreloadTest, ProgressIsTheWholePercentDoneAndEndsWithTheDonePhase) {
  struct Case {
    int pending;
    std::vector<int> first;    // the first percents heard
    int steps;                 // progress calls in all
  } cases[] = {
      {7, {14, 28, 42, 57, 71, 85, 100}, 7},
      {200, {0, 1, 1, 2}, 200},
      {1, {100}, 1},
  };
  for (const Case& c : cases) {
    app.loading.clear();
    app.framework = 0;
    const std::string prefix = "of" + std::to_string(c.pending) + "_";
    ASSERT_NO_FATAL_FAILURE(Pending(c.pending, prefix));
    ASSERT_NO_FATAL_FAILURE(Frame());
    EXPECT_FALSE(app.Run(window, 0, 0, 30, 1)) << "the framework is refused: Run ends there";
    ASSERT_EQ(app.loading.size(), size_t(c.steps) + 2) << c.pending;
    EXPECT_EQ(app.loading.front(), std::make_pair(0, 0));
    EXPECT_EQ(app.loading.back(), std::make_pair(1, 0));
    for (size_t i = 0; i < c.first.size(); ++i)
      EXPECT_EQ(app.loading[i + 1], std::make_pair(2, c.first[i])) << c.pending << " step " << i;
    EXPECT_EQ(app.loading[app.loading.size() - 2], std::make_pair(2, 100)) << c.pending;
    EXPECT_EQ(app.framework, 1);
    EXPECT_EQ(GetResourceManager()->PendingCount(), 0);
    EXPECT_NE(GetTextureResource((prefix + "0").c_str()), 0u);
    app.DestroyFramework(window);
    window = nullptr;
  }
}

TEST_F(PreloadTest, AQuitDuringThePreloadEndsTheRunBeforeTheFramework) {
  ASSERT_NO_FATAL_FAILURE(Pending(5));
  ASSERT_NO_FATAL_FAILURE(Frame());
  app.quitAtStep = 2;   // heard at the second progress call
  EXPECT_TRUE(app.Run(window, 0, 0, 30, 1));
  EXPECT_EQ(app.framework, 0);
  EXPECT_EQ(app.loading, (std::vector<std::pair<int, int>>{{0, 0}, {2, 20}, {2, 40}}));
  EXPECT_EQ(GetResourceManager()->PendingCount(), 3);
}

// A signal asks the program to end whatever it is doing. One that came as the
// program started, when the only window was a dialog (which its close took
// away), or one that comes while the preload runs, ends the run before the
// framework is built.
TEST_F(PreloadTest, AnEndSignalAtTheStartOrDuringThePreloadEndsTheRunBeforeTheFramework) {
  for (int at : {-1, 2}) {   // before Run; at the second progress call
    SCOPED_TRACE(at);
    plat::Shutdown();
    testsupport::RealHeadlessClock clock;   // the backend that takes the end signals
    ASSERT_TRUE(plat::Init("headless"));
    ResetResourceManagerForTests();
    plat::RegisterClass("dialog", plat::DefWindowProc, 0);
    plat::HWND dialog = plat::CreateWindowEx(0, "dialog", "d", plat::WS_POPUP, 0, 0, 20, 20, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    if (at < 0) {
      std::raise(SIGINT);
      plat::MSG m;
      while (plat::PeekMessage(&m, nullptr, 0, 0, plat::PM_REMOVE)) plat::DispatchMessage(&m);
      EXPECT_FALSE(plat::IsWindow(dialog));
    }
    ASSERT_NO_FATAL_FAILURE(Pending(5, "s" + std::to_string(at + 1) + "_"));
    ASSERT_NO_FATAL_FAILURE(Frame());
    app.loading.clear();
    app.framework = 0;
    app.signalAtStep = at;
    EXPECT_TRUE(app.Run(window, 0, 0, 30, 1));
    EXPECT_EQ(app.framework, 0);
    EXPECT_LE(app.loading.size(), 3u);
    app.DestroyFramework(window);
    window = nullptr;
    plat::Shutdown();
    ASSERT_TRUE(plat::Init("headless"));
  }
}

TEST_F(PreloadTest, NothingPendingGoesStraightToTheFramework) {
  ASSERT_NO_FATAL_FAILURE(Frame());
  EXPECT_FALSE(app.Run(window, 0, 0, 30, 1));
  EXPECT_TRUE(app.loading.empty());
  EXPECT_EQ(app.framework, 1);
}

}  // namespace
