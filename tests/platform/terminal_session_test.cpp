// The platform for a program started from a terminal, a script or a session:
// the end signals, the video drivers that show nothing, message boxes that
// cannot be shown and a desktop without its web page opener.
#include "platform/backend.h"
#include "platform/base/log.h"
#include "platform/plat.h"
#include "platform/shell.h"
#include "tests/support/channel_capture.h"
#include "tests/support/scoped_env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace plat;
using testsupport::ScopedEnv;

namespace {

// The sdl backend on SDL's offscreen driver, asked for by name, with no display
// and no dialog program reachable: nothing is shown and nothing can block.
ScopedEnv OffscreenSdl() {
  return ScopedEnv{{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}, {"DISPLAY", std::nullopt},
                   {"WAYLAND_DISPLAY", std::nullopt}, {"CARD_NO_MESSAGE_BOXES", std::nullopt},
                   {"PATH", "/nonexistent"}};
}

// The engine channel's lines, where the platform says what it could not do.
class LogLines : public ChannelCapture {
 public:
  LogLines() : ChannelCapture(LogChannel::kEngine) {}
  bool Has(const std::string& part) const {
    for (auto& l : lines_)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

 protected:
  void Take(int, const std::string& line) override { lines_.push_back(line); }

 private:
  std::vector<std::string> lines_;
};

std::vector<UINT> g_closes;
LRESULT CountCloses(HWND, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_CLOSE) g_closes.push_back(msg);
  return 0;
}

TEST(VideoDriverTest, DriversThatShowNothingAreRefusedUnlessAskedFor) {
  struct Case {
    const char* chosen;
    const char* asked;
    bool refused;
  } cases[] = {
      {"offscreen", nullptr, true}, {"dummy", nullptr, true},      {"offscreen", "", true},
      {"x11", nullptr, false},      {"wayland", nullptr, false},   {"kmsdrm", nullptr, false},
      {"offscreen", "offscreen", false}, {"dummy", "dummy", false}, {"x11", "x11", false},
      {nullptr, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.chosen ? c.chosen : "(none)") + " asked " + (c.asked ? c.asked : "(none)"));
    EXPECT_EQ(detail::RefusesVideoDriver(c.chosen, c.asked), c.refused);
  }
}

// TERM and INT ask the program to end without a question: every top-level
// window is asked to close once and EndRequested says why, until the
// platform goes. One Ctrl+C often comes twice before the loop looks (the
// terminal signals its whole group, and the launcher in it passes its own
// on), or three times: every copy is the same request.
TEST(EndSignalTest, TermAndIntAskTheProgramToEndOnceHoweverManyCopiesCome) {
  for (const char* backend : {"sdl", "headless"}) {
    for (int sig : {SIGTERM, SIGINT}) {
      for (int copies : {1, 2, 3}) {
        SCOPED_TRACE(std::string(backend) + " signal " + std::to_string(sig) + " x" + std::to_string(copies));
        ScopedEnv sdl = OffscreenSdl();
        ScopedEnv clock{{"CARD_HEADLESS_CLOCK", "real"}};
        ASSERT_TRUE(Init(backend));
        RegisterClass("end", CountCloses, 0);
        HWND top = CreateWindowEx(0, "end", "t", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr);
        HWND child = CreateWindowEx(0, "end", "c", WS_CHILD, 0, 0, 10, 10, top, nullptr);
        ASSERT_NE(child, nullptr);
        g_closes.clear();
        EXPECT_FALSE(EndRequested());
        for (int i = 0; i < copies; ++i) std::raise(sig);
        MSG m;
        for (int i = 0; i < 10; ++i) {
          WaitMessage(10);
          while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
        }
        EXPECT_EQ(g_closes.size(), 1u);
        EXPECT_TRUE(EndRequested());
        Shutdown();
        EXPECT_FALSE(EndRequested());
      }
    }
  }
}

// A program still running seconds after the first signal is stuck: a further
// signal then ends it at once, as the signal does by default.
void SignalTwiceSecondsApart() {
  ScopedEnv clock{{"CARD_HEADLESS_CLOCK", "real"}};
  if (!Init("headless")) std::_Exit(3);
  std::raise(SIGINT);
  std::this_thread::sleep_for(std::chrono::milliseconds(3200));
  std::raise(SIGINT);
  std::_Exit(0);
}

TEST(EndSignalDeathTest, ASignalSecondsAfterTheFirstEndsAProgramThatIsStillRunning) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(SignalTwiceSecondsApart(), ::testing::KilledBySignal(SIGINT), "");
}

// Without a way to show a box (no display, no dialog program) the box's text
// goes to the log, and a question is answered with its refusing button.
TEST(MessageBoxTest, ABoxThatCannotBeShownIsLoggedAndAQuestionAnswersNo) {
  ScopedEnv env = OffscreenSdl();
  ASSERT_TRUE(Init("sdl"));
  LogLines log;
  EXPECT_EQ(MessageBox(nullptr, "游戏还没有结束，你真的要退出吗？", "退出", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBox(nullptr, "要保存吗？", "设置", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBox(nullptr, "网络连接失败!", "提示", MB_OK), IDOK);
  EXPECT_TRUE(log.Has("游戏还没有结束，你真的要退出吗？"));
  EXPECT_TRUE(log.Has("网络连接失败!"));
  Shutdown();
}

class OpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ::testing::TempDir() + "opener-" + std::to_string(getpid());
    ::mkdir(dir.c_str(), 0755);
  }
  void TearDown() override {
    std::remove((dir + "/xdg-open").c_str());
    std::remove((dir + "/opened").c_str());
    ::rmdir(dir.c_str());
  }
  std::string dir;
};

// A desktop without xdg-open: the open fails, and the log says what to install.
TEST_F(OpenerTest, AMissingOpenerFailsAndSaysWhatToInstall) {
  ScopedEnv path{{"PATH", dir}};
  LogLines log;
  EXPECT_FALSE(detail::SpawnUrlOpener("https://example.com/help"));
  EXPECT_TRUE(log.Has("xdg-utils"));
}

// The opener found on the path gets the address as its one argument.
TEST_F(OpenerTest, TheOpenerOnThePathGetsTheAddress) {
  {
    std::ofstream script(dir + "/xdg-open");
    script << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << dir << "/opened.tmp\" && mv \"" << dir << "/opened.tmp\" \""
           << dir << "/opened\"\n";
  }
  ::chmod((dir + "/xdg-open").c_str(), 0755);
  ScopedEnv path{{"PATH", dir + ":/usr/bin:/bin"}};
  EXPECT_TRUE(detail::SpawnUrlOpener("https://example.com/help?a=1&b=2"));
  std::string opened;
  for (int i = 0; i < 200 && opened.empty(); ++i) {
    std::ifstream in(dir + "/opened");
    std::getline(in, opened);
    if (opened.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(opened, "https://example.com/help?a=1&b=2");
}

}  // namespace
