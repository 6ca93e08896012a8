// The engine's process services: crash reports (written by a child that
// crashes on purpose), the report's file name, and the script host.
#include "engine/core/crash_handler.h"
#include "engine/script/lua_host.h"
#include "platform/crash.h"

#include <gtest/gtest.h>
#include <lua5.1/lua.hpp>

#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(CrashReportPath, SpacesAndPointsAreReplacedBesideTheProgram) {
  struct Case {
    const char* folder;
    const char* base;
    const char* path;
  } cases[] = {
      {"/opt/game/", "_crash", "/opt/game/_crash.dmp"},
      {"/opt/game/", "my game.dat", "/opt/game/my_game-dat.dmp"},
      {"", "a.b c.d", "a-b_c-d.dmp"},
      {"/x/", "", "/x/.dmp"},
  };
  for (const Case& c : cases) EXPECT_EQ(CrashReportPath(c.folder, c.base), c.path) << c.base;
  // The whole path is bounded as a 260-byte path, so the extension can be cut.
  std::string longName(300, 'n');
  EXPECT_EQ(CrashReportPath("/x/", longName.c_str()).size(), 259u);
}

// This run of the program, the same in the death tests' children (which
// start the program again and inherit its environment) as in the process
// that started them.
const std::string& RunId() {
  static const std::string id = [] {
    constexpr const char* kName = "CARD_CRASH_TEST_RUN";
    if (const char* given = std::getenv(kName)) return std::string(given);
    std::string own = std::to_string(getpid());
    setenv(kName, own.c_str(), 1);
    return own;
  }();
  return id;
}

struct CrashReport : ::testing::Test {
  // One file per test and run: ctest runs the tests of this fixture side by
  // side, and another run of this program may be in the same test.
  std::string path = ::testing::TempDir() + "crash_report_" + RunId() + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".dmp";
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::remove(path.c_str());
  }
  void TearDown() override { std::remove(path.c_str()); }
  void Install() const {
    plat::CrashReporterSettings s;
    s.reportPath = path.c_str();
    s.messageText = "crashed #[%d]";
    s.messageCaption = "caption";
    s.showBox = false;
    plat::InstallCrashReporter(s);
  }
};

// A secret on the crashing thread's stack, as a session key would be.
[[gnu::noinline]] void CrashWithASecretOnTheStack(int how) {
  volatile char secret[64];
  const char text[] = "SESSION-KEY-7f3a9c21d4e8b605";
  for (size_t i = 0; i < sizeof text; ++i) secret[i] = text[i];
  if (how == 0) {
    volatile uintptr_t nowhere = 16;   // an unmapped page near address 0
    *reinterpret_cast<volatile int*>(nowhere) = secret[0];
  } else if (how == 1) {
    std::raise(SIGFPE);
  } else {
    throw std::runtime_error(text);
  }
}

// An exception that nothing catches: it leaves a function that must not throw.
void ThrowPastNoexcept() noexcept { CrashWithASecretOnTheStack(2); }

TEST_F(CrashReport, ASegmentationFaultWritesTheSignalAddressAndBacktraceButNoMemory) {
  EXPECT_EXIT(
      {
        Install();
        CrashWithASecretOnTheStack(0);
      },
      ::testing::ExitedWithCode(128 + SIGSEGV), "crashed #\\[11\\]");
  std::string report = ReadAll(path);
  ASSERT_FALSE(report.empty());
  EXPECT_NE(report.find("signal: 11 (SIGSEGV)"), std::string::npos) << report;
  EXPECT_NE(report.find("address: 0x0000000000000010"), std::string::npos) << report;
  // Frames as module+offset[address], several of them in the program itself,
  // and the program among the mapped modules, so the frames can be resolved.
  size_t trace = report.find("backtrace:\n"), modules = report.find("modules:\n");
  ASSERT_NE(trace, std::string::npos);
  ASSERT_NE(modules, std::string::npos);
  std::string frames = report.substr(trace, modules - trace);
  size_t ours = 0;
  for (size_t at = frames.find("engine_tests("); at != std::string::npos; at = frames.find("engine_tests(", at + 1))
    ++ours;
  EXPECT_GE(ours, 3u) << frames;
  EXPECT_NE(report.find("engine_tests\n", modules), std::string::npos) << report;
  EXPECT_EQ(report.find("SESSION-KEY"), std::string::npos);
}

TEST_F(CrashReport, OtherSignalsAndUncaughtExceptionsEndNonZeroWithAReport) {
  EXPECT_EXIT(
      {
        Install();
        CrashWithASecretOnTheStack(1);
      },
      ::testing::ExitedWithCode(128 + SIGFPE), "");
  EXPECT_NE(ReadAll(path).find("signal: 8 (SIGFPE)"), std::string::npos);

  EXPECT_EXIT(
      {
        Install();
        ThrowPastNoexcept();
      },
      ::testing::ExitedWithCode(128 + SIGABRT), "");
  std::string report = ReadAll(path);
  EXPECT_NE(report.find("signal: 6 (SIGABRT)"), std::string::npos) << report;
  EXPECT_NE(report.find("reason: uncaught exception of type St13runtime_error"), std::string::npos) << report;
  EXPECT_EQ(report.find("SESSION-KEY"), std::string::npos);   // the exception's text stays out
}

// Recursion without end (the stop depth is never reached): each frame keeps a
// page of its own, so the thread's stack runs out.
volatile int g_neverDeeperThan = -1;
[[gnu::noinline]] int Unbounded(int depth) {
  volatile char page[4096];
  page[0] = char(depth);
  if (depth == g_neverDeeperThan) return 0;
  return Unbounded(depth + 1) + page[0];
}

// Threads the program starts, and a thread a library started (as SDL starts
// its audio thread) that asks for its crash stack.
TEST_F(CrashReport, AStackOverflowOnAnotherThreadIsReported) {
  const std::function<std::thread()> starts[] = {
      [] { return plat::StartThread([] { Unbounded(0); }); },
      [] {
        return std::thread([] {
          plat::EnsureThreadCrashStack();
          plat::EnsureThreadCrashStack();   // a second call changes nothing
          Unbounded(0);
        });
      },
  };
  for (const auto& start : starts) {
    std::remove(path.c_str());
    EXPECT_EXIT(
        {
          Install();
          start().join();
        },
        ::testing::ExitedWithCode(128 + SIGSEGV), "crashed #\\[11\\]");
    EXPECT_NE(ReadAll(path).find("signal: 11 (SIGSEGV)"), std::string::npos);
  }
}

// The box is shown by a program started for it: here a script that prints
// its arguments (flag, text, caption), after `delay` seconds.
struct CrashBox : CrashReport {
  std::string script = ::testing::TempDir() + "crash_box_" + RunId() + "_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".sh";
  void TearDown() override {
    std::remove(script.c_str());
    CrashReport::TearDown();
  }
  void WriteScript(const char* delay) {
    std::ofstream out(script, std::ios::trunc);
    out << "#!/bin/sh\nsleep " << delay << "\necho \"box: $3: $2\" >&2\n";
    out.close();
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  }
  // Runs in the dying child: a display to show the box on, and no test backend.
  void InstallWithBox() const {
    setenv("DISPLAY", ":99", 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("CARD_PLATFORM");
    plat::CrashReporterSettings s;
    s.reportPath = path.c_str();
    s.messageText = "crashed #[%d]";
    s.messageCaption = "caption";
    s.showBox = true;
    s.boxProgram = script.c_str();
    ASSERT_TRUE(plat::InstallCrashReporter(s));
  }
};

// The handler may have interrupted a thread that held a lock the fork
// handlers (or the allocator's own fork preparation) take: the box program is
// started without running them.
TEST_F(CrashBox, TheBoxProgramIsStartedWithoutTheForkHandlers) {
  WriteScript("0");
  EXPECT_EXIT(
      {
        pthread_atfork([] { _exit(99); }, nullptr, nullptr);
        InstallWithBox();
        CrashWithASecretOnTheStack(0);
      },
      ::testing::ExitedWithCode(128 + SIGSEGV), "box: caption: crashed #\\[11\\]");
}

// A second thread that crashes while the first crash is being reported waits:
// the first report and its box are finished, and the process ends with the
// first crash's status.
TEST_F(CrashBox, ASecondCrashOnAnotherThreadWaitsForTheFirstReport) {
  WriteScript("1");
  EXPECT_EXIT(
      {
        InstallWithBox();
        std::thread second([this] {
          struct stat st;
          while (stat(path.c_str(), &st) != 0) usleep(1000);
          std::raise(SIGFPE);
        });
        second.detach();
        CrashWithASecretOnTheStack(0);
      },
      ::testing::ExitedWithCode(128 + SIGSEGV), "box: caption: crashed #\\[11\\]");
  EXPECT_NE(ReadAll(path).find("signal: 11 (SIGSEGV)"), std::string::npos);
}

TEST(CrashReportInstall, RefusesAMissingPath) {
  plat::CrashReporterSettings s;
  EXPECT_FALSE(plat::InstallCrashReporter(s));
  s.reportPath = "";
  EXPECT_FALSE(plat::InstallCrashReporter(s));
}

TEST(LuaHost, OpensAReadyInterpreterAndSkipsTheLibrariesWithoutAState) {
  {
    LuaHost host;
    lua_State* L = host.State();
    ASSERT_NE(L, nullptr);
    ASSERT_EQ(luaL_dostring(L, "return string.format('%d', 1 + math.floor(1.5))"), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "2");
  }
  LuaHost none([]() -> lua_State* { return nullptr; });
  EXPECT_EQ(none.State(), nullptr);
}

}  // namespace
