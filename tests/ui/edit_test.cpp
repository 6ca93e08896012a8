// The single-line edit under scripted keys, characters, input-method
// messages and mouse presses: GBK texts typed, deleted and walked over, the
// limit, the filter, selection and the clipboard, scrolling at the edges, the
// password form, the composition at the caret, and the caret's blink.
#include "engine/ui/notify_codes.h"
#include "engine/ui/ui_edit_ctrl.h"
#include "platform/clipboard.h"
#include "platform/gbk.h"
#include "platform/ime.h"
#include "tests/support/quiet_frames_off.h"
#include "tests/support/real_clock.h"
#include "tests/ui/controls_fixture.h"

#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <random>

namespace {

using plat::VK_BACK;
using plat::VK_DELETE;
using plat::VK_DOWN;
using plat::VK_END;
using plat::VK_HOME;
using plat::VK_INSERT;
using plat::VK_LEFT;
using plat::VK_NEXT;
using plat::VK_PRIOR;
using plat::VK_RIGHT;
using plat::VK_UP;

// Lets only digits in.
class DigitEdit : public uiEditCtrl {
 public:
  int AcceptChar(uint16_t code, int isDoubleByte) override { return !isDoubleByte && code >= '0' && code <= '9'; }
  void OnTextChanged() override { ++changes; }
  int changes = 0;
};

class CountingEdit : public uiEditCtrl {
 public:
  void OnTextChanged() override { ++changes; }
  int changes = 0;
};

class EditTest : public ControlsTest {
 public:
  // A 60 x 12 edit at (10, 10), focused by a click; its last pixel column is 59.
  template <class T = CountingEdit>
  T* AddEdit(int width = 60) {
    auto* e = new T;
    EXPECT_TRUE(e->Create("edit", width, 12, nullptr));
    EXPECT_TRUE(listener->AddChild(e, 10, 10));
    Frame(1000);
    Click(11, 11);
    EXPECT_EQ(root->RoleHolder(kRoleKeyTarget), e);
    return e;
  }
  void Type(const char* gbk) {
    plat::headless::Text(window, gbk);
    Pump();
  }
  void Key(uint32_t vk) {
    plat::headless::Key(window, vk, true);
    plat::headless::Key(window, vk, false);
    Pump();
  }
  void Chord(uint32_t modifier, uint32_t vk) {
    plat::headless::Key(window, modifier, true);
    Key(vk);
    plat::headless::Key(window, modifier, false);
    Pump();
  }
  void Shift(uint32_t vk) { Chord(plat::VK_SHIFT, vk); }
  void Ctrl(uint32_t vk) { Chord(plat::VK_CONTROL, vk); }
  void Ime(uint32_t wp) {
    plat::PostMessage(window, plat::WM_IME_CHAR, wp, 1);
    Pump();
  }

  // What must hold after every edit: the caret on a boundary, its x the width
  // of the text before it less the scroll, inside the control; no lone lead
  // byte; zeros after the text.
  void CheckInvariants(const uiEditCtrl* e, const std::string& what) {
    const char* t = e->GetText();
    size_t len = std::strlen(t);
    size_t at = 0;
    int width = 0, caretWidth = -1, chars = 0, caretChars = -1;
    while (at < len) {
      if (at == e->GetCaret()) caretWidth = width, caretChars = chars;
      ++chars;
      uint8_t b = uint8_t(t[at]);
      if (plat::gbk::IsLeadByte(b)) {
        ASSERT_LT(at + 1, len) << what << ": a lone lead byte at the end";
        ASSERT_TRUE(plat::gbk::IsTrailByte(uint8_t(t[at + 1]))) << what;
        width += 12;
        at += 2;
      } else {
        ASSERT_GE(b, 32) << what;
        ASSERT_LT(b, 0x80) << what;
        width += 6;
        at += 1;
      }
    }
    if (at == e->GetCaret()) caretWidth = width, caretChars = chars;
    ASSERT_GE(caretWidth, 0) << what << ": the caret is inside a character";
    // In the password form every character is drawn as one 6-pixel '*'.
    EXPECT_EQ(e->CaretX() - e->TextOffsetX(), e->IsPassword() ? 6 * caretChars : caretWidth) << what;
    EXPECT_GE(e->CaretX(), 0) << what;
    EXPECT_LE(e->CaretX(), e->Width() - 1) << what;
    EXPECT_LE(e->TextOffsetX(), 0) << what;
    for (size_t i = len; i < size_t(uiEditCtrl::kTextSize); ++i) ASSERT_EQ(t[i], 0) << what << " byte " << i;
  }

  uiEditCtrl* edit = nullptr;
};

TEST_F(EditTest, TypingDeletingAndMovingOverDoubleByteCharacters) {
  struct Case {
    const char* what;
    std::function<void(EditTest&)> script;
    const char* text;
    size_t caret;
    int caretX;
  } cases[] = {
      {"typed through the input method", [](EditTest& t) { t.Type("ab中c"); }, "ab中c", 5, 30},
      {"left steps over both bytes", [](EditTest& t) { t.Type("ab中c"); t.Key(VK_LEFT); t.Key(VK_LEFT); },
       "ab中c", 2, 12},
      {"backspace removes a whole character", [](EditTest& t) { t.Type("ab中c"); t.Key(VK_LEFT); t.Type("\b"); },
       "abc", 2, 12},
      {"delete removes a whole character",
       [](EditTest& t) { t.Type("中文字"); t.Key(VK_HOME); t.Key(VK_RIGHT); t.Key(VK_DELETE); }, "中字", 2, 12},
      {"insert in the middle", [](EditTest& t) { t.Type("ac"); t.Key(VK_LEFT); t.Type("文b"); }, "a文bc", 4, 24},
      {"home, end and their aliases",
       [](EditTest& t) { t.Type("中a文"); t.Key(VK_PRIOR); t.Key(VK_DOWN); t.Key(VK_NEXT); t.Key(VK_UP); },
       "中a文", 3, 18},
      {"insert does nothing", [](EditTest& t) { t.Type("ab"); t.Key(VK_INSERT); t.Key(VK_HOME); t.Key(VK_END); },
       "ab", 2, 12},
      {"delete at the end, backspace at the start",
       [](EditTest& t) { t.Type("中"); t.Key(VK_DELETE); t.Key(VK_HOME); t.Type("\b"); }, "中", 0, 0},
      {"a single high byte is no character", [](EditTest& t) { t.Type("a"); t.edit->OnChar(0xB0, 0); },
       "a", 1, 6},
      {"control characters insert nothing", [](EditTest& t) { t.edit->OnChar(1, 0); t.edit->OnChar(31, 0); }, "", 0, 0},
      {"an input-method character with a bad trail is refused",
       [](EditTest& t) { t.Ime(0xB020); t.Ime(0xB000); t.Ime(0x80A1); t.Ime(0xFFA1); t.Ime(0xB0FF); t.Ime(0xB0A1); },
       "\xB0\xA1", 2, 12},
      {"inserted text never leaves a lone lead byte",
       [](EditTest& t) { t.edit->InsertText("a\xB0"); t.edit->InsertText("\xB0 b"); }, "a b", 3, 18},
      {"an input-method single byte", [](EditTest& t) { t.Ime('x'); }, "x", 1, 6},
  };
  for (const Case& c : cases) {
    edit = AddEdit();
    c.script(*this);
    EXPECT_STREQ(edit->GetText(), c.text) << c.what;
    EXPECT_EQ(edit->GetCaret(), c.caret) << c.what;
    EXPECT_EQ(edit->CaretX(), c.caretX) << c.what;
    CheckInvariants(edit, c.what);
    edit->Detach(true);
    Frame();
  }
}

TEST_F(EditTest, TextChangedOnlyForTypedInsertions) {
  auto* e = AddEdit<CountingEdit>();
  edit = e;
  Type("a中");
  EXPECT_EQ(e->changes, 2);
  e->OnChar(7, 0);
  e->OnChar(0xC1, 0);
  Ime(0xB020);
  Type("\b");
  Key(VK_LEFT);
  EXPECT_EQ(e->changes, 2);
}

TEST_F(EditTest, EnterTabAndEscapeAreReportedAndTheTextStays) {
  edit = AddEdit();
  EXPECT_EQ(listener->Codes(kNotifyEditFocus), (std::vector<Note>{{"edit", 513, 1}}));
  const char* sent = nullptr;
  listener->onNote = [&](GUI*, uint32_t code, int) {
    if (code == kNotifyEditEnter) sent = edit->GetText();
  };
  Type("中a");
  Type("\r\t\x1b");
  EXPECT_EQ(listener->Codes(kNotifyEditEnter), (std::vector<Note>{{"edit", 514, 3}}));
  EXPECT_EQ(sent, edit->GetText());
  EXPECT_EQ(listener->Codes(kNotifyEditTab).size(), 1u);
  EXPECT_EQ(listener->Codes(kNotifyEditEscape).size(), 1u);
  EXPECT_STREQ(edit->GetText(), "中a");
  // A press elsewhere takes the keyboard away.
  Frame(1000);
  Click(150, 80);
  EXPECT_EQ(listener->Codes(kNotifyEditFocus).back(), (Note{"edit", 513, 0}));
  EXPECT_EQ(root->RoleHolder(kRoleKeyTarget), nullptr);
  Type("z");
  EXPECT_STREQ(edit->GetText(), "中a");
  EXPECT_TRUE(edit->Clear());
  EXPECT_STREQ(edit->GetText(), "");
  EXPECT_EQ(edit->GetCaret(), 0u);
  EXPECT_EQ(edit->CaretX(), 0);
}

TEST_F(EditTest, TheLimitRefusesWholeCharacters) {
  struct Case {
    int limit;
    std::string before;
    const char* typed;
    std::string after;
  } cases[] = {
      {1023, std::string(1022, 'a'), "中", std::string(1022, 'a')},
      {1023, std::string(1022, 'a'), "b", std::string(1022, 'a') + "b"},
      {1023, std::string(1023, 'a'), "b", std::string(1023, 'a')},
      {5, "abc", "中", "abc中"},
      {5, "abcd", "中", "abcd"},
      {5, "abcd", "中e", "abcde"},
  };
  for (const Case& c : cases) {
    edit = AddEdit();
    edit->SetLimit(c.limit);
    EXPECT_EQ(edit->InsertText(c.before.c_str()), int(c.before.size()));
    Type(c.typed);
    EXPECT_EQ(edit->GetText(), c.after) << c.limit << " " << c.before.size() << " + " << c.typed;
    CheckInvariants(edit, "limit");
    // A whole text over the limit is refused, not cut.
    EXPECT_EQ(edit->InsertText(std::string(size_t(c.limit) + 1, 'z').c_str()), 0);
    edit->Detach(true);
    Frame();
  }
  edit = AddEdit();
  EXPECT_EQ(edit->SetLimit(0), 1023);
  EXPECT_EQ(edit->GetLimit(), 1);
  EXPECT_EQ(edit->SetLimit(5000), 1);
  EXPECT_EQ(edit->GetLimit(), 1023);
}

TEST_F(EditTest, TheFilterDecidesPerCharacter) {
  auto* e = AddEdit<DigitEdit>();
  edit = e;
  Type("1a2中3");
  EXPECT_STREQ(e->GetText(), "123");
  EXPECT_EQ(e->changes, 3);
  plat::SetClipboardText("4b中5");
  Ctrl('V');
  EXPECT_STREQ(e->GetText(), "12345");
  EXPECT_EQ(e->changes, 4);
}

TEST_F(EditTest, SelectionByKeysAndTheClipboard) {
  struct Case {
    const char* what;
    std::function<void(EditTest&)> script;
    const char* text;
    const char* clipboard;   // null: not checked
  } cases[] = {
      {"shift+right selects, copy takes it",
       [](EditTest& t) { t.Type("ab中c"); t.Key(VK_HOME); for (int i = 0; i < 3; ++i) t.Shift(VK_RIGHT); t.Ctrl('C'); },
       "ab中c", "ab中"},
      {"typing replaces the selection",
       [](EditTest& t) { t.Type("ab中c"); t.Key(VK_HOME); t.Shift(VK_END); t.Shift(VK_LEFT); t.Type("文"); },
       "文c", nullptr},
      {"backspace deletes the selection",
       [](EditTest& t) { t.Type("中文字"); t.Shift(VK_LEFT); t.Shift(VK_LEFT); t.Type("\b"); }, "中", nullptr},
      {"a plain arrow ends the selection",
       [](EditTest& t) { t.Type("abc"); t.Shift(VK_HOME); t.Key(VK_RIGHT); t.Type("x"); }, "axbc", nullptr},
      {"cut", [](EditTest& t) { t.Type("中文"); t.Shift(VK_LEFT); t.Ctrl('X'); }, "中", "文"},
      {"select all and delete", [](EditTest& t) { t.Type("中文"); t.Ctrl('A'); t.Key(VK_DELETE); }, "", nullptr},
      // A lone lead byte has no UTF-8 form: the clipboard holds '?' for it.
      {"paste the first line, control bytes dropped",
       [](EditTest& t) { plat::SetClipboardText("x\x01中y\xB0\r\nsecond"); t.Type("a"); t.Ctrl('V'); }, "ax中y?",
       nullptr},
      {"paste over a selection", [](EditTest& t) { plat::SetClipboardText("文"); t.Type("abc"); t.Shift(VK_LEFT);
                                    t.Ctrl('V'); }, "ab文", nullptr},
      {"paste is cut to the limit at a character boundary",
       [](EditTest& t) { t.edit->SetLimit(5); t.Type("abc"); plat::SetClipboardText("中文"); t.Ctrl('V'); }, "abc中",
       nullptr},
      {"nothing selected: copy leaves the clipboard",
       [](EditTest& t) { plat::SetClipboardText("keep"); t.Type("abc"); t.Ctrl('C'); t.Ctrl('X'); }, "abc", "keep"},
  };
  for (const Case& c : cases) {
    edit = AddEdit();
    plat::SetClipboardText("");
    c.script(*this);
    EXPECT_STREQ(edit->GetText(), c.text) << c.what;
    if (c.clipboard) { EXPECT_EQ(plat::GetClipboardText(), c.clipboard) << c.what; }
    CheckInvariants(edit, c.what);
    edit->Detach(true);
    Frame();
  }
}

TEST_F(EditTest, MousePressPlacesTheCaretAndADragSelects) {
  edit = AddEdit();
  Type("ab中c");   // boundaries at x 0, 6, 12, 24, 30 (the edit's left is window x 10)
  Frame(1000);
  Click(10 + 20, 15);  // past the middle of 中
  EXPECT_EQ(edit->GetCaret(), 4u);
  EXPECT_FALSE(edit->HasSelection());
  Frame(1000);
  Click(10 + 16, 15);  // before its middle
  EXPECT_EQ(edit->GetCaret(), 2u);
  Frame(1000);
  Move(10 + 2, 15);
  Press(10 + 2, 15, true);
  Move(10 + 28, 15);
  Frame();
  Press(10 + 28, 15, false);
  size_t s, e;
  edit->GetSelection(&s, &e);
  EXPECT_EQ(s, 0u);
  EXPECT_EQ(e, 5u);
  CheckInvariants(edit, "drag");
  // Shift+press extends it back to 中's start.
  Frame(1000);
  plat::headless::Key(window, plat::VK_SHIFT, true);
  Click(10 + 14, 15);
  plat::headless::Key(window, plat::VK_SHIFT, false);
  Pump();
  edit->GetSelection(&s, &e);
  EXPECT_EQ(s, 0u);
  EXPECT_EQ(e, 2u);
}

TEST_F(EditTest, TheTextScrollsAtBothEdges) {
  edit = AddEdit();
  Type("aaaaaaaaaa中中");  // 84 pixels in a 60-pixel control
  EXPECT_EQ(edit->CaretX(), 59);
  EXPECT_EQ(edit->TextOffsetX(), -25);
  CheckInvariants(edit, "typed past the right edge");
  Key(VK_HOME);
  EXPECT_EQ(edit->CaretX(), 0);
  EXPECT_EQ(edit->TextOffsetX(), 0);
  Key(VK_END);
  for (int i = 0; i < 6; ++i) Key(VK_LEFT);  // caret after the fourth 'a' ... now at the left edge
  CheckInvariants(edit, "walked left");
  while (edit->CaretX() > 0) Key(VK_LEFT);
  const size_t caret = edit->GetCaret();
  ASSERT_GT(caret, 1u);
  const int offset = edit->TextOffsetX();
  Type("\b");
  // One character deleted, and up to two more brought into view on the left.
  EXPECT_EQ(edit->GetCaret(), caret - 1);
  EXPECT_EQ(edit->CaretX(), 12);
  EXPECT_EQ(edit->TextOffsetX(), offset + 18);
  CheckInvariants(edit, "backspace at the left edge");
  // Deleting at the right edge keeps the caret where it is, also with only one character after it.
  edit->Clear();
  Type("aaaaaaaaaaa");   // 66 pixels
  Key(VK_HOME);
  for (int i = 0; i < 10; ++i) Key(VK_RIGHT);
  ASSERT_EQ(edit->CaretX(), 59);
  Key(VK_DELETE);
  EXPECT_EQ(edit->GetCaret(), 10u);
  EXPECT_EQ(edit->CaretX(), 59);
  CheckInvariants(edit, "delete at the right edge");
}

TEST_F(EditTest, PasswordFormShowsStarsAndCopiesNothing) {
  edit = AddEdit();
  Type("a中b");
  edit->SetPassword(true);
  EXPECT_STREQ(edit->GetDisplayText(), "***");
  EXPECT_EQ(edit->CaretX(), 18);
  Key(VK_LEFT);
  EXPECT_EQ(edit->CaretX(), 12);
  EXPECT_EQ(edit->GetCaret(), 3u);
  plat::SetClipboardText("before");
  Ctrl('A');
  Ctrl('C');
  Ctrl('X');
  EXPECT_EQ(plat::GetClipboardText(), "before");
  EXPECT_STREQ(edit->GetText(), "a中b");
  Key(VK_END);
  Type("c");
  EXPECT_STREQ(edit->GetDisplayText(), "****");
  edit->SetPassword(false);
  EXPECT_STREQ(edit->GetDisplayText(), "a中bc");
  EXPECT_EQ(edit->CaretX(), 30);
}

TEST_F(EditTest, CompositionIsDrawnAtTheCaretAndPlacesTheCandidateWindow) {
  edit = AddEdit();
  edit->SetCaretColour(0xFF00FF00);
  Type("ab");
  plat::headless::Compose(window, "中文", 2);
  Pump();
  plat::RECT r = plat::headless::ImeCaretRect(window);
  EXPECT_EQ(r.left, 10 + 12);
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.bottom - r.top, 12);
  Texture* bb = Draw();
  // The composition, in the text colour, starts at the caret.
  EXPECT_EQ(bb->At(10 + 12, 12), 0xFFFFFFFFu);
  EXPECT_EQ(bb->At(10 + 35, 12), 0xFFFFFFFFu);
  EXPECT_EQ(bb->At(10 + 37, 12), 0xFF000000u);
  EXPECT_STREQ(edit->GetText(), "ab") << "composing changes no text";
  // Committing ends it; the characters arrive through the input method.
  plat::headless::Compose(window, "", 0);
  Type("中文");
  bb = Draw();
  EXPECT_STREQ(edit->GetText(), "ab中文");
  EXPECT_TRUE(plat::GetImeComposition(window).text.empty());
}

// Contrast of two opaque colours as the ratio of their relative luminances
// (1 for equal colours, 21 for black on white).
double Contrast(uint32_t a, uint32_t b) {
  auto lum = [](uint32_t c) {
    auto ch = [](uint32_t v) {
      double s = double(v & 0xFF) / 255.0;
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * ch(c >> 16) + 0.7152 * ch(c >> 8) + 0.0722 * ch(c);
  };
  double la = lum(a) + 0.05, lb = lum(b) + 0.05;
  return la > lb ? la / lb : lb / la;
}

// The composition reads in any text colour: its glyphs, drawn in the edit's
// text colour, stand out from the box behind them (the room's chat input is
// black on a light panel).
TEST_F(EditTest, TheCompositionReadsInAnyTextColour) {
  BoxGlyphs::outlines = true;   // the two characters below are drawn as frames
  edit = AddEdit();
  Type("ab");
  for (uint32_t text : {0xFF000000u /* the room's colours */, 0xFFFFFFFFu, 0xFF777777u, 0xFF0000FFu, 0xFFFFFF00u}) {
    edit->SetTextColour(text);
    edit->SetCaretColour(text);
    plat::headless::Compose(window, "中文", 0);
    Pump();
    Texture* bb = Draw();
    // The two characters from the caret (10 + 12), 12 wide each: their frames
    // are in the text colour, the box shows inside them.
    for (int left : {10 + 12, 10 + 24}) {
      EXPECT_EQ(bb->At(uint32_t(left), 10), text) << std::hex << text;
      EXPECT_EQ(bb->At(uint32_t(left + 11), 15), text) << std::hex << text;
      const uint32_t box = bb->At(uint32_t(left + 6), 15);
      EXPECT_EQ(bb->At(uint32_t(left + 3), 12), box) << "one box colour";
      EXPECT_GE(Contrast(box, text), 4.5) << std::hex << "text " << text << " on box " << box;
    }
  }
  plat::headless::Compose(window, "", 0);
}

// Random scripts of every kind of input, the invariants checked after each step.
TEST_F(EditTest, RandomInputKeepsTheTextWhole) {
  edit = AddEdit(50);
  std::mt19937 rng(20261219);
  const uint32_t keys[] = {VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_DELETE, VK_UP, VK_NEXT};
  for (int step = 0; step < 3000; ++step) {
    std::string what = "step " + std::to_string(step);
    switch (rng() % 10) {
      case 0: Type("a"); break;
      case 1: Type("中"); break;
      case 2: Ime(0x8100 | (rng() & 0xFF)); break;                 // any trail, valid or not
      case 3: edit->OnChar(rng() & 0xFFFF, 0); break;
      case 4: Key(keys[rng() % 7]); break;
      case 5: Shift(keys[rng() % 4]); break;
      case 6: Type("\b"); break;
      case 7: {
        std::string clip;
        for (int n = int(rng() % 12); n > 0; --n) clip.push_back(char(rng() & 0xFF));
        plat::SetClipboardText(clip);
        Ctrl(rng() % 2 ? 'V' : 'X');
        break;
      }
      case 8: edit->SetLimit(int(rng() % 40) + 1); break;
      case 9:
        if (rng() % 8 == 0) edit->SetPassword(!edit->IsPassword());
        else Ctrl('A');
        break;
    }
    CheckInvariants(edit, what);
    if (HasFatalFailure()) return;
  }
}

TEST_F(EditTest, TheCaretBlinksOnlyForTheKeyTarget) {
  // Also once the tick count has passed half its range, where a signed tick
  // difference from the first blink time (0) never looks reached.
  for (uint64_t start : {uint64_t(100000), uint64_t(3000000000u)}) {
    plat::headless::SetTime(start);
    edit = AddEdit();
    edit->SetCaretColour(0xFF00FF00);
    Type("a");
    EXPECT_EQ(edit->CaretHeight(), 11);
    Frame(0);   // as in the loop, the frame's tick comes before its draw
    std::vector<bool> shown;
    for (int i = 0; i < 6; ++i) {
      Texture* bb = Draw();
      shown.push_back(bb->At(10 + 6, 12) == 0xFF00FF00u);
      EXPECT_EQ(shown.back(), edit->IsCaretShown());
      Frame(250);
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, true, false, false, true, true})) << start;
    Frame(1000);
    Click(150, 80);  // another control takes the keyboard
    for (int i = 0; i < 4; ++i) {
      Draw();
      EXPECT_FALSE(edit->IsCaretShown()) << start;
      Frame(300);
    }
    edit->Detach(true);
    Frame();
  }
}

// The key target claims quiet until the start of the millisecond its blink
// is due in, never past it: the counter runs within a millisecond where the
// tick count does not, and a tick between the blink and a later claim would
// change a control the tree took for quiet (the quiet-frame check stops there).
TEST_F(EditTest, TheCaretsQuietClaimEndsWhereItsBlinkComes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  uint64_t start = 100000;
  for (uint64_t within : {uint64_t(0), uint64_t(1), uint64_t(500), uint64_t(999)}) {
    SCOPED_TRACE(within);
    start += 10000;   // far from the last case's clicks
    plat::headless::SetTime(start);
    plat::headless::AdvanceTimeMicros(within);
    edit = AddEdit();
    Type("a");
    // Frames 100 us apart across two blinks: every tick the tree skips is one
    // the check runs anyway and finds changing nothing, and a draw between
    // two ticks blinks nothing.
    EXPECT_EXIT(
        {
          testsupport::QuietFrameCheckOn checked;
          bool shown = edit->IsCaretShown();
          int blinks = 0;
          uint64_t settledAt = 0;
          for (int i = 0; i < 12000; ++i) {
            plat::headless::AdvanceTimeMicros(60);
            root->Tick(0.0001f);
            if (edit->IsCaretShown() != shown) {
              shown = !shown;
              ++blinks;
            }
            // The frame's draw comes later than its tick, maybe past the
            // blink: it changes nothing the tick left (the check's own rule).
            plat::headless::AdvanceTimeMicros(40);
            const uint64_t before = SceneChangeCount();
            const bool unchanged = before == settledAt;   // nothing changed since a draw that changed nothing
            Painter* painter = root->GetPainter();
            painter->BeginScene(0);
            root->Render();
            painter->EndScene(true);
            const bool settled = SceneChangeCount() == before;
            if (unchanged && !settled) std::_Exit(2);
            settledAt = settled ? before : 0;
          }
          std::_Exit(blinks >= 2 ? 0 : 1);   // no exit handlers: the fixture is not torn down here
        },
        ::testing::ExitedWithCode(0), "");
    edit->Detach(true);
    Frame();
  }
}

// The frame loop on the real clock with the keys in the edit: the caret
// blinks on time, and the loop sleeps between the blinks instead of waking
// for every frame.
class EditIdleTest : public EditTest {
  testsupport::RealHeadlessClock realClock_;   // before SetUp starts the backend, after TearDown
  testsupport::QuietFrameCheckOff uncheckedTicks_;
};

// Ends the loop when its timer comes.
class Alarm : public GUI {
 public:
  Alarm() { Create("alarm", 1, 1); }
  LRESULT WindowProc(uint32_t msg, WPARAM wp, LPARAM lp) override {
    if (msg == plat::WM_TIMER && wp == kTimer) {
      plat::PostQuitMessage(0);
      return 0;
    }
    return GUI::WindowProc(msg, wp, lp);
  }
  static constexpr uintptr_t kTimer = 3;
};

TEST_F(EditIdleTest, TheKeyTargetsCaretBlinksOnTimeWhileTheLoopSleepsBetweenTheBlinks) {
  auto* e = new uiEditCtrl;
  ASSERT_TRUE(e->Create("edit", 60, 12, nullptr));
  ASSERT_TRUE(listener->AddChild(e, 10, 10));
  e->SetRole(kRoleKeyTarget);
  auto* alarm = new Alarm;
  ASSERT_TRUE(root->AddChild(alarm, 0, 0));
  root->SetWindowHandler(alarm);
  // Every pass of the loop looks at the queue once.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  int passes = 0;
  bool shown = false;
  std::vector<double> toggles;   // ms from the start
  const int hook = plat::AddPollHook([&] {
    ++passes;
    if (e->IsCaretShown() != shown) {
      shown = !shown;
      toggles.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
  });
  plat::SetTimer(window, Alarm::kTimer, 1300);
  ASSERT_TRUE(root->Run(0, 0, 30, 1));
  plat::RemovePollHook(hook);
  ASSERT_GE(toggles.size(), 3u) << "the caret did not blink";
  for (size_t i = 1; i < toggles.size(); ++i)
    EXPECT_NEAR(toggles[i] - toggles[i - 1], 500, 150) << "blink " << i;
  // A loop that wakes for its frames passes about 80 times in 1.3 s; one that
  // sleeps between the blinks a few times for each of them.
  EXPECT_LE(passes, 30) << "the loop woke for its frames";
}

}  // namespace
