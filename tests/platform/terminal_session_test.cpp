// The platform for a program started from a terminal, a script or a session:
// the end signals, the video drivers that show nothing, message boxes that
// cannot be shown and a desktop without its web page opener.
#include "platform/audio.h"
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
#include <optional>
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

// Lines on stderr while f runs, one string each.
template <class F>
std::vector<std::string> StderrLines(F f) {
  testing::internal::CaptureStderr();
  f();
  const std::string text = testing::internal::GetCapturedStderr();
  std::vector<std::string> lines;
  for (size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

// Without a display SDL would fall back on a driver that draws into memory,
// and the client would play where nobody sees it: the window backend does not
// start, and says on one line why (no display named, or the one named not
// reached) and what to do. A driver asked for by name is taken as it is. A
// backend name that names none says which names there are.
TEST(VideoDriverTest, DriversThatShowNothingAreRefusedUnlessAskedFor) {
  struct Case {
    const char* what;
    std::optional<std::string> driver, display;
    bool starts;
    std::string starting, says;
    const char* backend = "sdl";
  } cases[] = {
      {"no display named", std::nullopt, std::nullopt, false, "No display: ",
       "neither DISPLAY nor WAYLAND_DISPLAY names a display"},
      {"a display that is not there", std::nullopt, ":4093", false, "No display: ",
       "the display DISPLAY=:4093 cannot be reached"},
      {"offscreen asked for", "offscreen", std::nullopt, true, "", ""},
      {"dummy asked for", "dummy", ":4093", true, "", ""},
      {"no such backend", "offscreen", std::nullopt, false, "CARD_PLATFORM=vulkan ", "sdl (a window) or headless",
       "vulkan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv env{{"SDL_VIDEODRIVER", c.driver}, {"SDL_AUDIODRIVER", "dummy"}, {"DISPLAY", c.display},
                  {"WAYLAND_DISPLAY", std::nullopt}, {"CARD_NO_MESSAGE_BOXES", std::nullopt}};
    bool started = false;
    const std::vector<std::string> lines = StderrLines([&] { started = Init(c.backend); });
    if (started) Shutdown();
    EXPECT_EQ(started, c.starts);
    if (c.starts) {
      EXPECT_TRUE(lines.empty()) << testing::PrintToString(lines);
      continue;
    }
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0].find(c.starting), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("headless"), std::string::npos) << lines[0];
  }
}

// A machine without sound: one line says so (the sound library's own lines
// about each device name it tried stay away), and the client goes on.
TEST(AudioTest, AnOutputThatCannotOpenSaysSoOnOneLine) {
  ScopedEnv env = OffscreenSdl();
  ScopedEnv alsa{{"SDL_AUDIODRIVER", "alsa"}, {"AUDIODEV", "no_such_device"}};
  ASSERT_TRUE(Init("sdl"));
  bool opened = true;
  const std::vector<std::string> lines =
      StderrLines([&] { opened = OpenAudioOutput(44100, 2, [](void*, float*, int) { return 0; }, nullptr); });
  if (opened) CloseAudioOutput();
  Shutdown();
  EXPECT_FALSE(opened);
  ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
  EXPECT_EQ(lines[0].find("No sound: "), 0u) << lines[0];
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

// The one rule for every address from outside (the help, shop and pay pages,
// the prize, the HTML view's links): an absolute http or https address with a
// host, printable and without spaces, at most 2048 bytes. Nothing else reaches
// the opener.
TEST(WebAddressTest, OnlyAbsoluteHttpAddressesWithAHostOpen) {
  ASSERT_TRUE(Init("headless"));
  const std::string longest = "http://h/" + std::string(2048 - 9, 'a');
  struct Case { std::string url; bool ok; } cases[] = {
      {"http://prize.example/claim?id=7", true}, {"HTTPS://prize.example", true},
      {"https://example.com/a?b=c&d", true},     {longest, true},
      {longest + "a", false},                    {"http:///local", false},
      {"https:///x", false},                     {"http://", false},
      {"http://?q", false},                      {"http://#f", false},
      {"file:///etc/passwd", false},             {"javascript:alert(1)", false},
      {"/usr/bin/xterm", false},                 {"-e http://x", false},
      {"http://a b", false},                     {"http://a\nb", false},
      {"http://a\x7F", false},                  {"", false},
      {"ftp://x", false},                        {"httpx://x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.substr(0, 40));
    EXPECT_EQ(IsWebAddress(c.url.c_str()), c.ok);
    headless::ClearOpenedUrls();
    EXPECT_EQ(OpenUrlInBrowser(c.url.c_str()), c.ok);
    EXPECT_EQ(headless::OpenedUrls().size(), c.ok ? 1u : 0u);
  }
  EXPECT_FALSE(IsWebAddress(nullptr));
  EXPECT_FALSE(OpenUrlInBrowser(nullptr));
  Shutdown();
}

// A desktop without xdg-open: the open fails, and the log says what to install.
TEST_F(OpenerTest, AMissingOpenerFailsAndSaysWhatToInstall) {
  ScopedEnv path{{"PATH", dir}};
  LogLines log;
  EXPECT_FALSE(detail::SpawnUrlOpener("https://example.com/help"));
  EXPECT_TRUE(log.Has("xdg-utils"));
}

// An opener that is no program (a file without its "#!" line) cannot be
// started: the terminal names it as the file system does, the GBK log in GBK.
TEST_F(OpenerTest, AnOpenerThatCannotStartIsNamedOnTheTerminalAndInTheLog) {
  const std::string folder = dir + "/\xE6\xB8\xB8\xE6\x88\x8F";   // "游戏" in UTF-8
  ::mkdir(folder.c_str(), 0755);
  std::ofstream(folder + "/xdg-open") << "no program\n";
  ::chmod((folder + "/xdg-open").c_str(), 0755);
  ScopedEnv env{{"PATH", folder}, {"LC_ALL", "C.UTF-8"}};
  LogLines log;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(detail::SpawnUrlOpener("https://example.com/help"));
  const std::string terminal = testing::internal::GetCapturedStderr();
  std::remove((folder + "/xdg-open").c_str());
  ::rmdir(folder.c_str());
  EXPECT_NE(terminal.find(folder + "/xdg-open could not be started"), std::string::npos) << terminal;
  EXPECT_TRUE(log.Has(dir + "/游戏/xdg-open could not be started"));   // the literal is GBK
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
