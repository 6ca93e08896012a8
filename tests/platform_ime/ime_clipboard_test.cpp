// The platform's input-method composition and clipboard on the headless
// backend: the messages a composition posts, the text kept for drawing, the
// cursor turned from UTF-8 characters into GBK bytes, and clipboard texts
// crossing the GBK / UTF-8 boundary.
#include "platform/clipboard.h"
#include "platform/headless.h"
#include "platform/ime.h"
#include "platform/plat.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace plat;

std::vector<UINT>& Seen() {
  static std::vector<UINT> seen;
  return seen;
}

LRESULT Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg >= WM_IME_STARTCOMPOSITION && msg <= WM_IME_COMPOSITION) Seen().push_back(msg);
  return DefWindowProc(w, msg, wp, lp);
}

class ImeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Init("headless"));
    RegisterClass("ime", Proc, 0);
    a = CreateWindowEx(0, "ime", "a", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr);
    b = CreateWindowEx(0, "ime", "b", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr);
    Seen().clear();
  }
  void TearDown() override {
    DestroyWindow(a);
    DestroyWindow(b);
    Shutdown();
  }
  void Pump() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }
  HWND a = nullptr, b = nullptr;
};

TEST_F(ImeTest, CompositionPostsItsMessagesAndKeepsTheText) {
  headless::Compose(a, "zh", 2);
  headless::Compose(a, "中", 2);
  headless::Compose(a, "中文", 9);  // a cursor past the end stops at the end
  Pump();
  EXPECT_EQ(Seen(), (std::vector<UINT>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_COMPOSITION,
                                       WM_IME_COMPOSITION}));
  ImeComposition c = GetImeComposition(a);
  EXPECT_EQ(c.text, "中文");
  EXPECT_EQ(c.cursor, 4u);
  EXPECT_TRUE(GetImeComposition(b).text.empty()) << "another window composes nothing";
  Seen().clear();
  headless::Compose(a, "", 0);
  headless::Compose(a, "", 0);  // nothing to end the second time
  Pump();
  EXPECT_EQ(Seen(), (std::vector<UINT>{WM_IME_ENDCOMPOSITION}));
  EXPECT_TRUE(GetImeComposition(a).text.empty());
  // A destroyed window's composition is gone with it.
  headless::Compose(b, "x", 1);
  DestroyWindow(b);
  EXPECT_TRUE(GetImeComposition(b).text.empty());
  b = nullptr;
}

TEST_F(ImeTest, TheSystemsCursorInCharactersBecomesABytePosition) {
  struct Case {
    const char* utf8;
    int cursorChars;
    const char* gbk;
    size_t cursor;
  } cases[] = {
      {"ni\xE4\xBD\xA0", 2, "ni\xC4\xE3", 2},
      {"\xE4\xBD\xA0\xE5\xA5\xBD", 1, "\xC4\xE3\xBA\xC3", 2},
      {"\xE4\xBD\xA0\xE5\xA5\xBD", 2, "\xC4\xE3\xBA\xC3", 4},
      {"a\xE4\xBD\xA0" "b", 3, "a\xC4\xE3" "b", 4},
      {"\xE4\xBD\xA0", 7, "\xC4\xE3", 2},
      {"a\xC2\xA0" "b", 2, "a b", 2},            // no GBK form: the nearest, a space
      {"\xF0\x9F\x98\x80" "a", 1, "a", 0},     // none near either: left out
  };
  for (const Case& c : cases) {
    detail::ReportCompositionUtf8(a, c.utf8, c.cursorChars);
    ImeComposition got = GetImeComposition(a);
    EXPECT_EQ(got.text, c.gbk) << c.utf8;
    EXPECT_EQ(got.cursor, c.cursor) << c.utf8;
  }
}

TEST_F(ImeTest, CandidateWindowAndClipboard) {
  EXPECT_TRUE(SetImeCaretRect(a, RECT{10, 20, 11, 32}));
  RECT r = headless::ImeCaretRect(a);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.bottom, 32);
  EXPECT_FALSE(SetImeCaretRect(nullptr, RECT{}));
  struct Case {
    std::string in, out;
  } cases[] = {
      {"abc", "abc"},
      {"中文 text", "中文 text"},
      {"", ""},
      {"a\xB0", "a?"},   // a lone lead byte has no character to carry
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SetClipboardText(c.in));
    EXPECT_EQ(GetClipboardText(), c.out) << c.in;
  }
}

}  // namespace
