// Engine services: path resolution, random numbers, the log, engine start
// and release, and the game registration.
#include "engine/core/base_app.h"
#include "engine/core/engine_log.h"
#include "engine/core/engine_module.h"
#include "engine/core/game_descriptor.h"
#include "engine/graphics/handles.h"
#include "engine/resources/res_log.h"
#include "engine/resources/resource_manager.h"
#include "platform/base/log.h"
#include "platform/encoding.h"
#include "platform/headless.h"
#include "platform/plat.h"
#include "tests/support/handle_pools.h"
#include "tests/support/scoped_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

TEST(Paths, DriveLetterAlgorithmCases) {
  struct Case {
    const char* path;
    const char* base;
    const char* want;
  } cases[] = {
      {"resource.dat", "C:\\Game\\", "C:\\Game\\resource.dat"},
      {"..\\x.txt", "C:\\Game\\", "C:\\x.txt"},
      {"./a/b.png", "C:\\Game\\", "C:\\Game\\a\\b.png"},
      {"..\\..\\x", "C:\\Game\\", "C:x"},
      {"\\root.txt", "C:\\Game\\", "C:\\root.txt"},
      {"a/b", "/opt/g", "/opt/g/a/b"},
      {"x", "", "x"},
  };
  for (const Case& c : cases) {
    char out[260];
    EXPECT_STREQ(ResolvePath(c.path, c.base, out), c.want) << c.path << " on " << c.base;
  }
  const char* abs = "D:\\y";
  char out[260];
  EXPECT_EQ(ResolvePath(abs, "C:\\Game\\", out), abs);  // the same pointer
}

TEST(Paths, NativeForm) {
  struct Case {
    const char* path;
    const char* base;
    const char* want;
  } cases[] = {
      {"Data\\minganci.txt", "/opt/g/", "/opt/g/Data/minganci.txt"},
      {"flash/dao.swf", "/opt/g", "/opt/g/flash/dao.swf"},
      {"../x", "/opt/g/", "/opt/x"},
      {"../../../../x", "/opt/g/", "/x"},  // never above the root
      {"/etc/hosts", "/opt/g/", "/etc/hosts"},
      {"./a/./b", "/opt/", "/opt/a/b"},
      {"", "/opt/g/", "/opt/g/"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolvePathNative(c.path, c.base), c.want) << c.path;
}

TEST(Paths, WorkDirectoryAndFullPath) {
  InitModuleInfo(nullptr);
  std::string dir = GetModuleDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  EXPECT_STREQ(GetWorkDirectory(), dir.c_str());
  EXPECT_EQ(std::string(GetFullPath("resource.dat")), dir + "resource.dat");
  char out[260];
  GetFullPath("sub\\f.txt", out);
  EXPECT_EQ(std::string(out), dir + "sub/f.txt");
  SetWorkDirectory("/no/such/folder");
  EXPECT_STREQ(GetWorkDirectory(), dir.c_str());
  SetWorkDirectory("relative");
  EXPECT_STREQ(GetWorkDirectory(), dir.c_str());
  SetWorkDirectory("/tmp//");
  EXPECT_STREQ(GetWorkDirectory(), "/tmp/");
  SetWorkDirectory("");
  EXPECT_STREQ(GetWorkDirectory(), "");
  SetWorkDirectory(nullptr);
  EXPECT_STREQ(GetWorkDirectory(), dir.c_str());
}

TEST(Random, GoldenSequences) {
  SetRandomSeed(0);
  std::vector<uint32_t> ints;
  for (int i = 0; i < 5; ++i) ints.push_back(RandomInt(1, 6));
  EXPECT_EQ(ints, (std::vector<uint32_t>{3, 4, 6, 1, 6}));
  SetRandomSeed(12345);
  EXPECT_NEAR(RandomFloat(0, 10), 6.15732f, 1e-4f);
  EXPECT_NEAR(RandomFloat(0, 10), 2.92424f, 1e-4f);
  SetRandomSeed(1);
  uint32_t before = GetRandomSeed();
  EXPECT_EQ(RandomInt(7, 7), 7u);
  EXPECT_NE(GetRandomSeed(), before);  // the seed still advances
  SetRandomSeed(7);
  EXPECT_EQ(RandomInt(5, 4), 4029145u);  // the whole range: no division by zero
  SetRandomSeed(99);
  for (int i = 0; i < 1000; ++i) {
    float f = RandomFloat(-1.0f, 1.0f);
    EXPECT_GE(f, -1.0f);
    EXPECT_LE(f, 1.0f);
  }
}

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::Init("headless"));
    dir = fs::temp_directory_path() / ("cardlog-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    setenv("CARD_LOG_DIR", dir.c_str(), 1);
  }
  void TearDown() override {
    CloseLogSystem();
    unsetenv("CARD_LOG_DIR");
    fs::remove_all(dir);
    // A start and release of the engine makes the process's one resource
    // manager and releases it; the next test's start makes it anew.
    ResetResourceManagerForTests();
    plat::Shutdown();
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  fs::path dir;
  testsupport::EnginePools pools;   // some of these start the engine
};

TEST_F(LogTest, LinesCarryTheTimeAndLevelOneShowsAWarning) {
  ASSERT_TRUE(InitLogSystem("game", false, false));
  EngineLog(0, "Version: %d.%d.%d", 2, 6, 1016);
  plat::headless::ClearMessageBoxes();
  EngineLog(1, "careful %s", "now");
  std::string text = Read(dir / "game~0.log");
  ASSERT_GE(text.size(), 11u);
  EXPECT_EQ(text[0], '[');
  EXPECT_EQ(text[9], ']');
  EXPECT_NE(text.find("] Version: 2.6.1016\n"), std::string::npos);
  EXPECT_NE(text.find("] careful now\n"), std::string::npos);
  ASSERT_EQ(plat::headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(plat::headless::MessageBoxes()[0].caption, "Warning");
  EXPECT_EQ(plat::headless::MessageBoxes()[0].text, "careful now");
  EngineLog(2, "bad");
  EXPECT_EQ(plat::headless::MessageBoxes().back().caption, "Error");
}

TEST_F(LogTest, LongMessagesAreCutAndNothingIsWrittenBeforeOpenOrAfterClose) {
  EngineLog(0, "before");
  ASSERT_TRUE(InitLogSystem("cut", false, false));
  std::string big(20000, 'x');
  EngineLog(0, "%s", big.c_str());
  CloseLogSystem();
  EngineLog(0, "after");
  std::string text = Read(dir / "cut~0.log");
  EXPECT_EQ(text.find("before"), std::string::npos);
  EXPECT_EQ(text.find("after"), std::string::npos);
  EXPECT_EQ(text.size(), std::string("[00:00:00] ").size() + 8191 + 1);
}

// Every channel writes to the one open log file with its text unchanged and
// the same level rules; the sink in place before the log opened is back after
// it closes.
TEST_F(LogTest, EveryChannelLandsInTheOpenFileAndTheSinkBeforeComesBack) {
  struct Recorder final : plat::LogSink {
    std::vector<std::string> lines;
    void Write(plat::LogChannel c, int, const char* text) override {
      lines.push_back(std::string(plat::LogChannelName(c)) + ": " + text);
    }
  } recorder;
  plat::LogSink* before = plat::SetLogSink(&recorder);
  ASSERT_TRUE(InitLogSystem("channels", false, false));
  plat::headless::ClearMessageBoxes();
  EngineLog(0, "engine %d", 1);
  GraphicsLog(0, "ERROR: POOL_HTEXTURE.");
  res::Log(0, "Can't find '%s' from all packs.", "a.png");
  plat::Log(plat::LogChannel::kNetwork, 0, "packet %u dropped", 7u);
  EXPECT_TRUE(plat::headless::MessageBoxes().empty());
  GraphicsLog(1, "Can't begin scene!");
  ASSERT_EQ(plat::headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(plat::headless::MessageBoxes()[0].caption, "Warning");
  EXPECT_TRUE(recorder.lines.empty());
  std::string text = Read(dir / "channels~0.log");
  for (const char* line : {"] engine 1\n", "] ERROR: POOL_HTEXTURE.\n", "] Can't find 'a.png' from all packs.\n",
                           "] packet 7 dropped\n", "] Can't begin scene!\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;

  CloseLogSystem();
  EXPECT_EQ(plat::CurrentLogSink(), &recorder);
  res::Log(0, "after %s", "close");
  EXPECT_EQ(recorder.lines, std::vector<std::string>{"resources: after close"});
  plat::SetLogSink(before);
}

TEST_F(LogTest, The3601stLineStartsTheNextFile) {
  ASSERT_TRUE(InitLogSystem("roll", false, false));
  for (int i = 1; i <= 3601; ++i) EngineLog(0, "line %d", i);
  CloseLogSystem();
  EXPECT_EQ(SeeTheLogText().InCharset("UTF-8"), "see the log file " + (dir / "roll~1.log").string());   // the file last written
  std::string first = Read(dir / "roll~0.log"), second = Read(dir / "roll~1.log");
  EXPECT_NE(first.find("line 3600\n"), std::string::npos);
  EXPECT_NE(first.find("日志文件已满,创建新文件 "), std::string::npos);
  EXPECT_EQ(second.find("创建新文件 "), 0u);
  EXPECT_NE(second.find("line 3601\n"), std::string::npos);
  EXPECT_EQ(first.find("line 3601\n"), std::string::npos);
}

// The rollover file cannot be made (a folder holds its name): the program goes
// on without a log, the box says so, and it is shown with the log's lock free,
// so another thread that logs meanwhile is not held up by the modal box.
TEST_F(LogTest, AFailedRolloverStopsTheLogAndSaysSoOutsideTheLock) {
  ASSERT_TRUE(InitLogSystem("stuck", false, false));
  fs::create_directories(dir / "stuck~1.log");
  bool otherThreadLogged = false;
  std::future<void> other;   // joined after the lines, when no lock can be held any more
  plat::headless::ClearMessageBoxes();
  plat::headless::SetMessageBoxHook([&](const plat::headless::BoxRecord&) {
    other = std::async(std::launch::async, [] { EngineLog(0, "from another thread"); });
    otherThreadLogged = other.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    return plat::IDOK;
  });
  for (int i = 1; i <= 3602; ++i) EngineLog(0, "line %d", i);
  plat::headless::SetMessageBoxHook(nullptr);
  if (other.valid()) other.wait();
  ASSERT_EQ(plat::headless::MessageBoxes().size(), 1u) << "one box, at the failed rollover";
  EXPECT_EQ(plat::headless::MessageBoxes()[0].caption, "日志系统");
  EXPECT_EQ(plat::headless::MessageBoxes()[0].text, "无法创建日志文件！日志已停止，程序继续运行。");
  EXPECT_TRUE(otherThreadLogged) << "the box was shown under the log's lock";
  EXPECT_TRUE(IsLogOpen());
  std::string first = Read(dir / "stuck~0.log");
  EXPECT_NE(first.find("line 3600\n"), std::string::npos);
  EXPECT_EQ(first.find("line 3601\n"), std::string::npos);
}

// The program's folder cannot take the log (here a folder holds the file's
// name there, which stops root too): the log goes to the user's state folder,
// in a folder of the program's name, and the start says where, on the
// terminal and in the log's first line.
TEST_F(LogTest, ALogThatCannotBeMadeBesideTheProgramGoesToTheUsersStateFolder) {
  testsupport::ScopedEnv noOverride("CARD_LOG_DIR", nullptr);
  const std::string base = "readonly-" + std::to_string(::getpid());
  const fs::path program = ProgramFolder(), taken = program / (base + "~0.log");
  std::error_code ec;
  fs::create_directory(taken, ec);
  if (ec) GTEST_SKIP() << "the program's folder cannot be written at all";
  struct Remove {
    fs::path path;
    ~Remove() {
      std::error_code ignored;
      fs::remove(path, ignored);
    }
  } removeTaken{taken};
  const std::string name = fs::path(plat::ProgramPath()).stem().string();
  struct Case {
    const char* what;
    std::optional<std::string> stateHome;
    fs::path folder;
  } cases[] = {
      {"XDG_STATE_HOME", (dir / "xdg").string(), dir / "xdg" / name},
      {"no XDG_STATE_HOME", std::nullopt, dir / "home/.local/state" / name},
      {"a relative XDG_STATE_HOME is not used", std::string("relative/state"), dir / "home/.local/state" / name},
      // "游戏" in UTF-8: the terminal shows it as it is, the GBK file in GBK.
      {"a folder named in Chinese", (dir / "\xE6\xB8\xB8\xE6\x88\x8F").string(),
       dir / "\xE6\xB8\xB8\xE6\x88\x8F" / name},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::ScopedEnv home("HOME", (dir / "home").c_str());
    testsupport::ScopedEnv state("XDG_STATE_HOME", c.stateHome ? c.stateHome->c_str() : nullptr);
    testing::internal::CaptureStderr();
    const bool opened = InitLogSystem(base.c_str(), false, false);
    const std::string terminal = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(opened);
    const std::string path = (c.folder / (base + "~0.log")).string();
    EXPECT_EQ(CurrentLogPath(), path);
    EngineLog(0, "a line");
    CloseLogSystem();
    EXPECT_EQ(SeeTheLogText().InCharset("UTF-8"), "see the log file " + path);   // for the messages that send the user there
    const std::string text = Read(path);
    EXPECT_NE(text.substr(0, text.find('\n')).find(plat::Utf8ToGbk(path)), std::string::npos) << text;
    EXPECT_NE(text.find("] a line\n"), std::string::npos);
    EXPECT_NE(terminal.find(path), std::string::npos) << terminal;
    EXPECT_FALSE(fs::exists("relative"));
    fs::remove_all(dir / "xdg");
    fs::remove_all(dir / "\xE6\xB8\xB8\xE6\x88\x8F");
    fs::remove_all(dir / "home");
  }
  // Neither folder takes it: the start stops with the box, and the terminal names both files.
  {
    std::ofstream(dir / "file") << "x";
    testsupport::ScopedEnv state("XDG_STATE_HOME", (dir / "file").c_str());
    plat::headless::ClearMessageBoxes();
    testing::internal::CaptureStderr();
    const bool opened = InitLogSystem(base.c_str(), false, false);
    const std::string terminal = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(opened);
    ASSERT_EQ(plat::headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(plat::headless::MessageBoxes()[0].text, "无法创建日志文件！程序结束！");
    EXPECT_NE(terminal.find(taken.string()), std::string::npos) << terminal;
    const std::string second = (dir / "file" / name / (base + "~0.log")).string();
    EXPECT_NE(terminal.find(second), std::string::npos) << terminal;
    EXPECT_EQ(LastLogPath(), "");
    const std::string see = SeeTheLogText().InCharset("UTF-8");
    EXPECT_EQ(see.find("no log file could be created (" + taken.string() + ": "), 0u) << see;
    EXPECT_NE(see.find(second), std::string::npos);
  }
}

// A log in use by a running client is never taken by another: a second
// client started from the same folder writes the next free name and says so,
// on the terminal and in its first line, and the rollover of either passes by
// a file the other holds. Paths are the file system's bytes (UTF-8): the
// terminal shows them as they are, the GBK file their GBK form, with the
// nearest letter for one GBK lacks.
TEST_F(LogTest, ALogInUseIsNeverTakenAndPathsKeepTheirCharacters) {
  testsupport::ScopedEnv locale("LC_ALL", "C.UTF-8");
  const std::string folder = dir.string() + "/\xE7\x8A\xB6\xE6\x80\x81-\xC3\xB6";   // "状态-ö" in UTF-8
  const std::string gbkFolder = dir.string() + "/\xD7\xB4\xCC\xAC-o";                 // its GBK form
  fs::create_directories(folder);
  testsupport::ScopedEnv logDir("CARD_LOG_DIR", folder.c_str());
  const std::string taken = folder + "/shared~0.log", next = folder + "/shared~1.log";

  Logger running;   // the client that started first
  ASSERT_TRUE(running.Init(nullptr, "shared", false, false, true));
  running.Log(0, "first client starts");
  testing::internal::CaptureStderr();
  const bool opened = InitLogSystem("shared", false, false);
  const std::string terminal = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(opened);
  EngineLog(0, "second client starts");
  running.Log(0, "first client goes on");
  EXPECT_EQ(CurrentLogPath(), next);
  EXPECT_NE(terminal.find(taken), std::string::npos) << terminal;
  EXPECT_NE(terminal.find(next), std::string::npos) << terminal;
  EXPECT_EQ(std::count(terminal.begin(), terminal.end(), '\n'), 1) << terminal;

  const std::string first = Read(taken), second = Read(next);
  EXPECT_NE(first.find("] first client starts\n"), std::string::npos) << first;
  EXPECT_NE(first.find("] first client goes on\n"), std::string::npos) << first;
  EXPECT_EQ(first.find("second client"), std::string::npos) << first;
  const std::string firstLine = second.substr(0, second.find('\n'));
  EXPECT_NE(firstLine.find(gbkFolder + "/shared~0.log"), std::string::npos) << firstLine;
  EXPECT_NE(firstLine.find(gbkFolder + "/shared~1.log"), std::string::npos) << firstLine;
  EXPECT_EQ(second.find("\xE7\x8A\xB6"), std::string::npos) << "UTF-8 bytes in the GBK file";
  EXPECT_NE(second.find("] second client starts\n"), std::string::npos) << second;

  // The first client's rollover passes by the second's file.
  for (int i = 0; i <= Logger::kFlushesPerFile; ++i) running.Log(0, "roll");
  EXPECT_EQ(running.Path(), folder + "/shared~2.log");
  EXPECT_EQ(Read(next).substr(0, second.size()), second);
  const std::string rolled = Read(taken);
  EXPECT_NE(rolled.find(gbkFolder + "/shared~2.log"), std::string::npos) << "the rollover line names the GBK path";

  // A log whose client has ended is free again, and a start overwrites it.
  running.Close();
  CloseLogSystem();
  ASSERT_TRUE(InitLogSystem("shared", false, false));
  EXPECT_EQ(CurrentLogPath(), taken);
  CloseLogSystem();
  EXPECT_EQ(Read(taken).find("first client"), std::string::npos);
}

// Without a log file the engine's lines have nowhere to go: the release says
// nothing on the terminal.
TEST_F(LogTest, AReleaseWithoutALogSaysNothing) {
  std::ofstream(dir / "file") << "x";
  testsupport::ScopedEnv logDir("CARD_LOG_DIR", (dir / "file").c_str());
  EngineParams params;
  params.Reset();
  params.logName = "none";
  plat::headless::ClearMessageBoxes();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(EngineInit(kEngineInterfaceVersion, nullptr, &params, "BANNER"));
  EXPECT_TRUE(EngineShutdown("Successful release."));
  const std::string terminal = testing::internal::GetCapturedStderr();
  EXPECT_EQ(terminal.find("Successful release."), std::string::npos) << terminal;
  EXPECT_NE(terminal.find("The log file cannot be created"), std::string::npos) << terminal;
}

// Text for the console is written in the terminal's own character set, one
// line each; the file keeps the program's GBK bytes.
TEST_F(LogTest, TheConsoleMirrorIsInTheTerminalsCharacterSet) {
  testsupport::ScopedEnv locale("LC_ALL", "C.UTF-8");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(InitLogSystem("console", true, false));
  EngineLog(0, "缓冲区溢出");
  CloseLogSystem();
  const std::string terminal = testing::internal::GetCapturedStderr();
  EXPECT_EQ(terminal.substr(terminal.find(']') + 1), " \xE7\xBC\x93\xE5\x86\xB2\xE5\x8C\xBA\xE6\xBA\xA2\xE5\x87\xBA\n");
  EXPECT_NE(Read(dir / "console~0.log").find("] \xBB\xBA\xB3\xE5\xC7\xF8\xD2\xE7\xB3\xF6\n"), std::string::npos);
}

TEST_F(LogTest, EngineStartAndReleaseInOrder) {
  EngineParams params;
  // A wrong interface version fails silently: no log file at all.
  EXPECT_FALSE(EngineInit(0x02060001, nullptr, &params, "x"));
  EXPECT_TRUE(fs::is_empty(dir));
  params.logName = "engine";
  ASSERT_TRUE(EngineInit(kEngineInterfaceVersion, nullptr, &params, "BANNER"));
  EXPECT_TRUE(EngineShutdown("bye"));
  std::string text = Read(dir / "engine~0.log");
  size_t banner = text.find("] BANNER\n"), version = text.find("] Version: 2.6.1016\n"), bye = text.find("] bye\n");
  ASSERT_NE(banner, std::string::npos);
  ASSERT_NE(version, std::string::npos);
  ASSERT_NE(bye, std::string::npos);
  EXPECT_LT(banner, version);
  EXPECT_LT(version, bye);
  EXPECT_FALSE(IsLogOpen());
}

TEST_F(LogTest, BaseAppRunRefusesAStrangerAndTheStartSequenceRunsItsSlots) {
  struct Recording : BaseApp {
    std::vector<std::string> calls;
    bool OnStarted() override {
      calls.push_back("started");
      return true;
    }
    bool LoadGlobalResources() override {
      calls.push_back("global");
      return true;
    }
    bool OnRelease() override {
      calls.push_back("release");
      return true;
    }
  } app;
  EngineParams params;
  params.logName = "app";
  ASSERT_TRUE(app.Start(nullptr, &params, nullptr));
  EXPECT_FALSE(app.Run(nullptr, 0, 0, 30, 1));
  EXPECT_TRUE(app.Release(nullptr));
  EXPECT_EQ(app.calls, (std::vector<std::string>{"global", "started", "release"}));
  std::string text = Read(dir / "app~0.log");
  EXPECT_NE(text.find("] ORMA'S GAME ENGINE.\n"), std::string::npos);
  EXPECT_NE(text.find("] Successful release.\n"), std::string::npos);
}

TEST(Registration, TheLiveDescriptorIsACopy) {
  static GameBase* (*factory)() = [] { return static_cast<GameBase*>(nullptr); };
  static const GameTableFactory table[1] = {factory};
  GameDescriptor templ;
  std::snprintf(templ.title, sizeof templ.title, "%s", "title");
  templ.width = 1024;
  templ.seatCount = 4;
  RegisterGameDescriptor(&templ, table);
  templ.width = 1;
  EXPECT_EQ(LiveGameDescriptor().width, 1024);
  EXPECT_STREQ(LiveGameDescriptor().title, "title");
  ASSERT_NE(GameFactoryTable(), nullptr);
  EXPECT_EQ(GameFactoryTable()[0](), nullptr);
}

}  // namespace
