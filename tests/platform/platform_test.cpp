// The platform layer's queue, timers, windows and scripted input on the
// headless backend.
#include "platform/backend.h"
#include "platform/base/log.h"
#include "platform/base/terminal.h"
#include "platform/encoding.h"
#include "platform/headless.h"
#include "platform/plat.h"
#include "tests/platform/message_record.h"
#include "tests/support/scoped_env.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace plat;

namespace {

std::vector<MSG> g_seen;

LRESULT RecordingProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  g_seen.push_back(MessageRecord(w, msg, wp, lp));
  return msg == WM_ERASEBKGND ? 1 : 0;
}

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Init("headless"));
    RegisterClass("test", RecordingProc, CS_DBLCLKS);
    g_seen.clear();
  }
  void TearDown() override { Shutdown(); }

  HWND MakeWindow(int w = 100, int h = 80) {
    return CreateWindowEx(0, "test", "t", WS_POPUP, 10, 20, w, h, nullptr, nullptr);
  }
  std::vector<UINT> Drain(HWND filter = nullptr) {
    std::vector<UINT> out;
    MSG m;
    while (PeekMessage(&m, filter, 0, 0, PM_REMOVE)) {
      out.push_back(m.message);
      if (m.message == WM_QUIT) break;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    return out;
  }
};

TEST_F(PlatformTest, PostedMessagesComeInOrderAndQuitComesAfterThem) {
  HWND w = MakeWindow();
  PostMessage(w, WM_USER + 1, 1, 0);
  PostQuitMessage(3);
  PostMessage(w, WM_USER + 2, 2, 0);
  MSG m;
  std::vector<UINT> order;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    order.push_back(m.message);
    if (m.message == WM_QUIT) {
      EXPECT_EQ(m.wParam, 3u);
      break;
    }
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_QUIT}));
}

TEST_F(PlatformTest, PeekFiltersByWindowAndRange) {
  HWND a = MakeWindow(), b = MakeWindow();
  PostMessage(a, WM_USER + 1, 0, 0);
  PostMessage(b, WM_USER + 2, 0, 0);
  PostMessage(b, WM_USER + 3, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, b, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 3);
  ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 2);
  EXPECT_EQ(Drain(a), (std::vector<UINT>{WM_USER + 1}));
  EXPECT_EQ(Drain(), (std::vector<UINT>{WM_USER + 2}));
}

TEST_F(PlatformTest, PostFromAnotherThreadArrives) {
  HWND w = MakeWindow();
  g_seen.clear();
  std::thread t([w] {
    for (int i = 0; i < 100; ++i) PostMessage(w, WM_USER + 7, WPARAM(i), 0);
  });
  t.join();
  std::vector<UINT> got = Drain();
  ASSERT_EQ(got.size(), 100u);
  for (size_t i = 0; i < g_seen.size(); ++i) EXPECT_EQ(g_seen[i].wParam, WPARAM(i));
}

TEST_F(PlatformTest, TimersCoalesceAndRestartTheirPhase) {
  HWND w = MakeWindow();
  headless::SetTime(1000);
  SetTimer(w, 5, 100);
  headless::AdvanceTime(99);
  EXPECT_TRUE(Drain().empty());
  headless::AdvanceTime(1);
  EXPECT_EQ(Drain(), (std::vector<UINT>{WM_TIMER}));
  EXPECT_EQ(g_seen.back().wParam, 5u);
  // A stall of ten intervals gives one message, not ten.
  headless::AdvanceTime(1000);
  EXPECT_EQ(Drain().size(), 1u);
  // Setting the same id again restarts the phase.
  headless::AdvanceTime(60);
  SetTimer(w, 5, 100);
  headless::AdvanceTime(60);
  EXPECT_TRUE(Drain().empty());
  headless::AdvanceTime(40);
  EXPECT_EQ(Drain().size(), 1u);
  EXPECT_TRUE(KillTimer(w, 5));
  headless::AdvanceTime(500);
  EXPECT_TRUE(Drain().empty());
  // Timers are per window: the same id on two windows are two timers.
  HWND v = MakeWindow();
  SetTimer(w, 1, 10);
  SetTimer(v, 1, 10);
  headless::AdvanceTime(10);
  EXPECT_EQ(Drain().size(), 2u);
}

TEST_F(PlatformTest, TickCountWrapsAndDifferencesStaySigned) {
  EXPECT_EQ(TickDiff(5u, 0xFFFFFFFBu), 10);
  EXPECT_EQ(TickDiff(0xFFFFFFFBu, 5u), -10);
  headless::SetTime(0x1'0000'0005ull);
  EXPECT_EQ(GetTickCount(), 5u);
}

TEST_F(PlatformTest, TranslateTurnsEditingKeysIntoCharacters) {
  HWND w = MakeWindow();
  g_seen.clear();
  for (UINT vk : {UINT(VK_RETURN), UINT(VK_TAB), UINT(VK_ESCAPE), UINT(VK_BACK), UINT('A')}) headless::Key(w, vk, true);
  Drain();
  std::vector<std::pair<UINT, WPARAM>> seen;
  for (auto& m : g_seen) seen.emplace_back(m.message, m.wParam);
  std::vector<std::pair<UINT, WPARAM>> want = {
      {WM_KEYDOWN, VK_RETURN}, {WM_CHAR, 13}, {WM_KEYDOWN, VK_TAB}, {WM_CHAR, 9}, {WM_KEYDOWN, VK_ESCAPE},
      {WM_CHAR, 27},           {WM_KEYDOWN, VK_BACK}, {WM_CHAR, 8},  {WM_KEYDOWN, 'A'}};
  EXPECT_EQ(seen, want);
}

TEST_F(PlatformTest, DestroyDeliversDestroyAtOnceAndDropsQueuedMessages) {
  HWND w = MakeWindow();
  PostMessage(w, WM_USER, 0, 0);
  SetTimer(w, 1, 10);
  ASSERT_TRUE(DestroyWindow(w));
  ASSERT_FALSE(g_seen.empty());
  EXPECT_EQ(g_seen.back().message, WM_DESTROY);
  EXPECT_FALSE(IsWindow(w));
  headless::AdvanceTime(100);
  EXPECT_TRUE(Drain().empty());
  EXPECT_FALSE(PostMessage(w, WM_USER, 0, 0));
  EXPECT_FALSE(DestroyWindow(w));
}

TEST_F(PlatformTest, MessageOnlyWindowsTakeMessagesButAreNeverShown) {
  HWND w = CreateWindowEx(0, "test", "R5NET", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr);
  ASSERT_NE(w, nullptr);
  ShowWindow(w, SW_SHOW);
  EXPECT_FALSE(IsWindowVisible(w));
  PostMessage(w, 2024, 1, 2);
  EXPECT_EQ(Drain(), (std::vector<UINT>{2024}));
}

TEST_F(PlatformTest, DoubleClicksAreSynthesisedWithinTimeAndDistance) {
  HWND w = MakeWindow();
  struct Case {
    uint64_t gapMs;
    int dx;
    std::vector<UINT> want;
  } cases[] = {
      {100, 0, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
      {600, 0, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
      {100, 5, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
  };
  for (const Case& c : cases) {
    headless::AdvanceTime(5000);
    headless::MouseButton(w, 0, true, 10, 10);
    headless::MouseButton(w, 0, false, 10, 10);
    headless::AdvanceTime(c.gapMs);
    headless::MouseButton(w, 0, true, 10 + c.dx, 10);
    headless::MouseButton(w, 0, false, 10 + c.dx, 10);
    EXPECT_EQ(Drain(), c.want) << "gap " << c.gapMs << " dx " << c.dx;
  }
  // A third quick press is a plain down again.
  headless::AdvanceTime(5000);
  for (int i = 0; i < 3; ++i) headless::MouseButton(w, 0, true, 1, 1);
  EXPECT_EQ(Drain(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
}

TEST_F(PlatformTest, ShowAndMoveReportThroughWindowMessages) {
  HWND w = MakeWindow();
  g_seen.clear();
  SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
  ASSERT_FALSE(g_seen.empty());
  EXPECT_EQ(g_seen[0].message, WM_WINDOWPOSCHANGED);
  EXPECT_TRUE(reinterpret_cast<const WINDOWPOS*>(g_seen[0].lParam) != nullptr);
  EXPECT_TRUE(IsWindowVisible(w));
  g_seen.clear();
  ShowWindow(w, SW_MINIMIZE);
  bool sawMinimised = false;
  for (auto& m : g_seen) sawMinimised |= m.message == WM_SIZE && m.wParam == SIZE_MINIMIZED;
  EXPECT_TRUE(sawMinimised);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right - r.left, 100);
}

TEST_F(PlatformTest, MessageBoxesAreRecordedAndAnsweredByTheHook) {
  headless::SetMessageBoxHook([](const headless::BoxRecord& b) { return b.caption == "Q" ? IDNO : IDOK; });
  EXPECT_EQ(MessageBox(nullptr, "text", "Q", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBox(nullptr, "other", "Warning", MB_ICONEXCLAMATION), IDOK);
  ASSERT_EQ(headless::MessageBoxes().size(), 2u);
  EXPECT_EQ(headless::MessageBoxes()[1].caption, "Warning");
  headless::SetMessageBoxHook(nullptr);
}

TEST_F(PlatformTest, PresentationCopiesOnlyTheDirtyRectangle) {
  HWND w = MakeWindow(4, 3);
  std::vector<uint32_t> px(12, 0xFF112233u);
  EXPECT_TRUE(PresentRect(w, px.data(), 4, 3, 16, RECT{0, 0, 4, 3}));
  std::fill(px.begin(), px.end(), 0xFFFFFFFFu);
  EXPECT_TRUE(PresentRect(w, px.data(), 4, 3, 16, RECT{1, 1, 3, 2}));
  int pw, ph;
  const auto& shown = headless::Presented(w, &pw, &ph);
  ASSERT_EQ(pw, 4);
  ASSERT_EQ(ph, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(shown[size_t(y * 4 + x)], (y == 1 && x >= 1 && x < 3) ? 0xFFFFFFFFu : 0xFF112233u) << x << "," << y;
  EXPECT_EQ(headless::PresentCount(w), 2);
}

// A destroyed window's record stays until shutdown (handles are never reused),
// so its copy of the presented pixels must go with the window, or a run that
// opens and closes windows grows by a back buffer each time.
TEST_F(PlatformTest, DestroyedWindowDropsItsPresentedPixels) {
  HWND w = MakeWindow(640, 480);
  std::vector<uint32_t> px(640 * 480, 0xFF112233u);
  ASSERT_TRUE(PresentRect(w, px.data(), 640, 480, 640 * 4, RECT{0, 0, 640, 480}));
  ASSERT_GE(w->presented.capacity(), px.size());
  ASSERT_TRUE(DestroyWindow(w));
  EXPECT_EQ(w->presented.capacity(), 0u);
  int pw = -1, ph = -1;
  EXPECT_TRUE(headless::Presented(w, &pw, &ph).empty());
  EXPECT_EQ(pw, 0);
  EXPECT_EQ(ph, 0);
}

TEST_F(PlatformTest, PollHooksRunWhenTheQueueIsExamined) {
  int calls = 0;
  int id = AddPollHook([&] { ++calls; });
  MSG m;
  PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
  PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_EQ(calls, 2);
  RemovePollHook(id);
  PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_EQ(calls, 2);
}

TEST(EncodingTest, GbkRoundTripsThroughUtf8) {
  std::string gbk = "网络连接失败!";
  std::string utf8 = GbkToUtf8(gbk);
  EXPECT_EQ(utf8, "\xe7\xbd\x91\xe7\xbb\x9c\xe8\xbf\x9e\xe6\x8e\xa5\xe5\xa4\xb1\xe8\xb4\xa5!");
  EXPECT_EQ(Utf8ToGbk(utf8), gbk);
  // A lone lead byte at the end is replaced, never read past.
  EXPECT_EQ(GbkToUtf8(std::string("A\xCD", 2)), "A?");
  EXPECT_EQ(GbkToUtf32("A网"), (std::u32string{U'A', U'\u7F51'}));
  // A conversion cut short leaves nothing behind for the next one.
  EXPECT_EQ(GbkToUtf8(std::string("\xCD", 1)), "?");
  EXPECT_EQ(GbkToUtf8("网"), "\xe7\xbd\x91");
  EXPECT_EQ(Utf8ToGbk(std::string("\xe7\xbd", 2)), "?");
  EXPECT_EQ(Utf8ToGbk("\xe7\xbd\x91"), "网");
  EXPECT_EQ(GbkToUtf32(std::string("\xCD", 1)), std::u32string(U"?"));
  EXPECT_EQ(GbkToUtf32("网"), std::u32string(U"\u7F51"));
}

// A character GBK cannot hold takes its nearest form, or is left out; only
// bytes that are no UTF-8 become '?'.
TEST(EncodingTest, Utf8ToGbkGivesTheNearestFormGbkHolds) {
  struct Case {
    const char* name;
    std::string utf8, gbk;
  } cases[] = {
      {"a no-break space", "a\xC2\xA0" "b", "a b"},
      {"other spaces", "a\xE2\x80\x82" "b\xE2\x80\xAF" "c", "a b c"},
      {"letters with marks GBK lacks", "\xC3\x96l \xC3\xB1o", "Ol no"},
      {"a letter GBK holds keeps its form", "caf\xC3\xA9", "caf\xA8\xA6"},
      {"a bullet", "\xE2\x80\xA2", "\xA1\xA4"},
      {"zero-width characters and what has no near form", "a\xE2\x80\x8B" "b\xEF\xBB\xBF" "c\xF0\x9F\x98\x80" "d", "abcd"},
      {"beside Chinese", "\xE4\xB8\xAD\xC2\xA0\xE6\x96\x87", "\xD6\xD0 \xCE\xC4"},
      {"a '?' of the text stays", "a?b", "a?b"},
      {"a broken sequence", std::string("a\xE4\xB8", 3) + "b\xFF" "c", "a?b?c"},
      {"a surrogate is no character", "a\xED\xA0\x80" "b", "a?b"},
      {"an old five-byte form is one piece", "a\xF8\x88\x80\x80\x80" "b", "a?b"},
      {"stray continuation bytes are one piece", "a\x80\x80" "b", "a?b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk);
  }
}

// A page in another set converts one character at a time: a code unit that is
// no character becomes one '?', and the characters after it keep their own
// alignment, whatever the width of the set's code unit.
TEST(EncodingTest, ABadCodeUnitIsOneQuestionMarkAndTheRestStaysAligned) {
  using namespace std::string_literals;
  struct Case {
    const char* charset;
    std::string text, utf8;
  } cases[] = {
      {"UTF-16LE", "<\0p\0>\0"s + "\0\xD8"s + "H\0i\0"s, "<p>?Hi"},           // a lone high surrogate
      {"UTF-16", "\xFF\xFE<\0"s + "\0\xD8"s + "H\0i\0"s, "<?Hi"},             // its byte order from the mark
      {"UTF-16BE", "\0<"s + "\xDC\0"s + "\0H\0i"s, "<?Hi"},                    // a lone low surrogate
      {"UTF-32LE", "<\0\0\0"s + "\0\0\x11\0"s + "H\0\0\0"s, "<?H"},          // past U+10FFFF
      {"UTF-16LE", "H\0i"s, "H?"},                                          // a cut code unit at the end
      {"UTF-8", "a\xF8\x88\x80\x80\x80" "b", "a?b"},                        // an old five-byte form
      {"UTF-8", "a\xE4\xB8" "b", "a?b"},                                     // a cut sequence
      // Ordinary text converts as it did.
      {"UTF-16LE", "\x2D\x4E\x87\x65" "<\0"s, "\xE4\xB8\xAD\xE6\x96\x87<"},
      {"UTF-16BE", "\x4E\x2D\x65\x87"s, "\xE4\xB8\xAD\xE6\x96\x87"},
      {"GBK", "网络 ok", "\xE7\xBD\x91\xE7\xBB\x9C ok"},
      {"GBK", "a\xFF" "b", "a?b"},
      {"ISO-8859-1", "caf\xE9", "caf\xC3\xA9"},
      {"UTF-8", "caf\xC3\xA9 \xE4\xB8\xAD", "caf\xC3\xA9 \xE4\xB8\xAD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + " " + testing::PrintToString(c.text));
    std::string utf8;
    ASSERT_TRUE(CharsetToUtf8(c.text, c.charset, &utf8));
    EXPECT_EQ(utf8, c.utf8);
  }
  std::string untouched = "kept";
  EXPECT_FALSE(CharsetToUtf8("x", "no-such-set", &untouched));
  EXPECT_EQ(untouched, "kept");
}

// Locales of other character sets, made for the test from the system's
// locale sources (the locales package) into a folder of its own, which
// LOCPATH names: a GBK locale, as on a Chinese system, and a Latin-1 one.
const std::string& MadeLocales() {
  struct Made {
    std::string dir;
    Made() {
      const std::string at = ::testing::TempDir() + "locales-" + std::to_string(getpid());
      const std::string command = "mkdir -p '" + at + "' && localedef -i zh_CN -f GBK '" + at +
                                  "/zh_CN.GBK' >/dev/null 2>&1 && localedef -i en_US -f ISO-8859-1 '" + at +
                                  "/en_US.ISO-8859-1' >/dev/null 2>&1";
      if (std::system(command.c_str()) == 0) dir = at;
    }
    ~Made() {
      if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
    }
  };
  static Made made;
  return made.dir;
}

// The terminal's character set is the locale's, as the environment names it
// (LC_ALL, then LC_CTYPE, then LANG); the C locale's ASCII and a locale that
// is not installed are taken as UTF-8, which terminals without a locale show.
// GBK text reaches it converted, one line break at the end of each line.
TEST(TerminalTest, TextForTheTerminalIsInItsCharacterSetOneLineEach) {
  const std::string& locales = MadeLocales();
  ASSERT_FALSE(locales.empty()) << "localedef could not make the test's locales";
  testsupport::ScopedEnv path("LOCPATH", locales.c_str());
  const std::string gbk = "缓冲区溢出", utf8 = "\xE7\xBC\x93\xE5\x86\xB2\xE5\x8C\xBA\xE6\xBA\xA2\xE5\x87\xBA";
  const std::string cafe = "caf\xA8\xA6";   // "café" in GBK
  struct Locale {
    std::optional<std::string> lcAll, lcCtype, lang;
    const char* charset;
    std::string text, shown;
  } locales_[] = {
      {"C.UTF-8", {}, {}, "UTF-8", gbk, utf8 + "\n"},
      {"zh_CN.GBK", {}, {}, "GBK", gbk, gbk + "\n"},
      {"en_US.ISO-8859-1", {}, {}, "ISO-8859-1", cafe + " " + gbk, "caf\xE9 ?????\n"},
      {{}, "zh_CN.GBK", "C.UTF-8", "GBK", gbk, gbk + "\n"},
      {{}, {}, "en_US.ISO-8859-1", "ISO-8859-1", cafe, "caf\xE9\n"},
      {"C.UTF-8", "zh_CN.GBK", {}, "UTF-8", gbk, utf8 + "\n"},
      {"C", {}, {}, "UTF-8", gbk, utf8 + "\n"},
      {"POSIX", {}, {}, "UTF-8", gbk, utf8 + "\n"},
      {"no_such_locale.GBK", {}, {}, "UTF-8", gbk, utf8 + "\n"},
  };
  for (const Locale& l : locales_) {
    SCOPED_TRACE(l.lcAll.value_or("-") + " " + l.lcCtype.value_or("-") + " " + l.lang.value_or("-"));
    testsupport::ScopedEnv env{{"LC_ALL", l.lcAll}, {"LC_CTYPE", l.lcCtype}, {"LANG", l.lang}};
    EXPECT_EQ(TerminalCharset(), l.charset);
    testing::internal::CaptureStdout();
    WriteTerminalText(stdout, l.text);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), l.shown);
  }
  struct Conversion { const char* charset; std::string text, want; } conversions[] = {
      {"UTF-8", gbk, utf8},
      {"GB18030", gbk, gbk},
      {"ISO-8859-1", "A" + gbk, "A?????"},        // what the set cannot show
      {"UTF-8", std::string("A\xCD", 2), "A?"},   // a lead byte cut off
      {"UTF-8", "\xC1" "123", "?123"},                  // a lead byte before digits keeps them
      {"UTF-8", "\xC1" "1" "\xD6\xD0", "?1\xE4\xB8\xAD"},   // and the character after them
      {"UTF-8", "\x81\x30\x81\x30" "a", "\xC2\x80" "a"},    // a four-byte character
      {"ISO-8859-1", "\x94\x39\xFC\x36" "a", "?a"},         // one the set cannot show
  };
  for (const Conversion& c : conversions) EXPECT_EQ(GbkToCharset(c.text, c.charset), c.want) << c.charset;

  // A path in a line keeps the file system's bytes on every terminal; GBK
  // readers (the log) take its GBK form, the nearest letter where GBK has none.
  const std::string folder = "/home/\xE6\xB8\xB8\xE6\x88\x8F-\xC3\xB6";   // "游戏-ö" in UTF-8
  const TerminalText line = "日志在 " + TerminalText::Path(folder) + " 里";
  for (const char* charset : {"UTF-8", "GB18030", "ISO-8859-1"})
    EXPECT_EQ(line.InCharset(charset), GbkToCharset("日志在 ", charset) + folder + GbkToCharset(" 里", charset)) << charset;
  EXPECT_EQ(line.Gbk(Utf8ToGbk), "日志在 /home/游戏-o 里");
  {
    testsupport::ScopedEnv gbkLocale("LC_ALL", "zh_CN.GBK");
    testing::internal::CaptureStdout();
    WriteTerminalText(stdout, line);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "日志在 " + folder + " 里\n");
  }

  testsupport::ScopedEnv env("LC_ALL", "C.UTF-8");
  struct Written { std::string text, want; } writes[] = {
      {gbk + "\n", utf8 + "\n"}, {"a\nb", "a\nb\n"}, {"", "\n"}};
  for (const Written& w : writes) {
    testing::internal::CaptureStdout();
    WriteTerminalText(stdout, w.text);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), w.want);
  }
}

// With no sink installed the log's lines go to stderr, in the terminal's set.
TEST(TerminalTest, LogLinesWithoutASinkReachStderrInTheTerminalsCharacterSet) {
  testsupport::ScopedEnv env("LC_ALL", "C.UTF-8");
  LogSink* before = SetLogSink(nullptr);
  testing::internal::CaptureStderr();
  LogText(LogChannel::kNetwork, 0, "缓冲区溢出");
  const std::string out = testing::internal::GetCapturedStderr();
  SetLogSink(before);
  EXPECT_EQ(out, "[network:0] \xE7\xBC\x93\xE5\x86\xB2\xE5\x8C\xBA\xE6\xBA\xA2\xE5\x87\xBA\n");
}

}  // namespace
