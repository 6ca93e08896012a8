/*
 * Builds the table's panels out of child controls and fills them from round data. The three
 * factory functions create a control, attach it to its parent and hand back a pointer or null, and
 * the OnCreate hooks chain these calls and return false at the first null. Later calls then only
 * change text, frames, positions and visibility of those stored children. Sizing matters in two
 * panels: TextLayer re-centres its label in OnSize, and GameInfoPanel stores its layout first so
 * that OnSize can place the children for it. Button clicks arrive in OnNotify and leave as
 * kNotifyDialogResult.
 */
#include "game/table/table_panels.h"

#include "engine/ui/ui_button.h"
#include "engine/ui/ui_text_ctrl.h"
#include "platform/gbk.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

uiTextCtrl* MakeLabel(GUI* parent, const char* name, int x, int y, int w, int h, uint32_t colour, HXFONT font) {
  auto* t = new uiTextCtrl;
  // AddChild runs only after Create has succeeded, so the delete is reached only for a control
  // that no parent has accepted. Once AddChild succeeds, nothing here deletes the child.
  if (!t->Create(name, w, h, parent, 0) || !parent->AddChild(t, x, y)) {
    delete t;
    return nullptr;
  }
  t->SetColour(colour);
  // A zero font leaves the control with the font it was created with.
  if (font) t->SetFont(font);
  t->SetEnabled(false);
  return t;
}

uiButton* MakeButton(GUI* parent, const char* name, const char* resName, int x, int y) {
  auto* b = new uiButton;
  if (!b->Create(name, resName, parent) || !parent->AddChild(b, x, y)) {
    delete b;
    return nullptr;
  }
  return b;
}

// The listener is a separate argument from the parent, so a picture can report to another object
// than the one it sits in.
GUI* MakePicture(GUI* parent, const char* name, const char* resName, int x, int y, GUI* listener) {
  auto* g = new GUI;
  if (!g->CreateAnimated(name, resName, 0, 0, listener) || !parent->AddChild(g, x, y)) {
    delete g;
    return nullptr;
  }
  g->SetEnabled(false);
  return g;
}

namespace {

// A text of at most 32 bytes from a fixed name field, cut on a character boundary.
std::string NameText(const char name[32]) {
  // Sized for 32 bytes plus a terminator, because a full name field has no terminator of its own.
  char text[33];
  plat::gbk::CopyBounded(text, sizeof text, name, 32);
  return text;
}

// The font must go in through the constructor, since TextLayer::OnCreate passes font_ on to its
// inner label.
TextLayer* MakeLayer(GUI* parent, HXFONT font, const char* name, int x, int y, int w, int h) {
  auto* t = new TextLayer(font);
  if (!t->Create(name, w, h, parent, 0) || !parent->AddChild(t, x, y)) {
    delete t;
    return nullptr;
  }
  t->SetEnabled(false);
  return t;
}

}  // namespace

// ---- TextLayer ---------------------------------------------------------------------------------------
bool TextLayer::OnCreate(int w, int h) {
  text_ = MakeLabel(this, "文本层", 0, 0, w, h, 0xFFFFFFFF, font_);
  if (!text_) return false;
  text_->SetText("");
  OnSize(w, h);
  return true;
}

// Can run while the label does not exist yet, hence the null test. That is also why OnCreate calls
// it again once text_ is set: otherwise the new label would miss its size and alignment.
void TextLayer::OnSize(int w, int h) {
  GUI::OnSize(w, h);
  if (!text_) return;
  text_->SetSize(w, h);
  text_->SetAlign(0, 0);
}

void TextLayer::SetText(const char* text) {
  if (!text_) return;
  text_->SetText(text);
  // The label sized itself to the text; the layer's own size puts it back and centres it.
  SetSize(0, 0);
}

void TextLayer::SetColour(uint32_t argb) {
  if (text_) text_->SetColour(argb);
}

const char* TextLayer::GetText() const { return text_ ? text_->GetText() : ""; }

// ---- EndPanel -----------------------------------------------------------------------------------------
namespace {
// Rows lie at y 130, 150, 170 and 190. A count's mark sits 20 pixels left of its text and 3 above
// it, so the first one is at (140, 127).
constexpr int kRowY0 = 130, kRowStep = 20;
constexpr int kCountX[3] = {160, 225, 290};
}  // namespace

// Children that were not reached before a failure stay null. ShowResult uses them without testing,
// so it needs an OnCreate that returned true.
bool EndPanel::OnCreate(int w, int h) {
  ok_ = new uiButton;
  // The position is worked out from the button's own size, which is usable here because ||
  // evaluates the AddChild arguments only after Create has succeeded.
  if (!ok_->Create("确认", "game.buttonok", this) ||
      !AddChild(ok_, (w - ok_->Width()) / 2, h - ok_->Height() - 10)) {
    delete ok_;
    ok_ = nullptr;
    return false;
  }
  // The negative y centres the sign on the panel's top edge: a sign 80 pixels high starts at -40.
  sign_ = new GUI;
  if (!sign_->CreateAnimated("结束标志", "game.endsign", 0, 0, this) ||
      !AddChild(sign_, (w - sign_->Width()) / 2, -(sign_->Height() / 2))) {
    delete sign_;
    sign_ = nullptr;
    return false;
  }
  sign_->SetEnabled(false);
  // Both headings start hidden at the same spot, and ShowResult later moves them apart. Each
  // member is set only after its heading is attached, so a failure never leaves it pointing at a
  // deleted object.
  struct { GUI** out; const char* name; int x; } headings[2] = {{&scoreHeading_, "得分", 571}, {&silverHeading_, "银两", 531}};
  for (auto& hd : headings) {
    auto* g = new GUI;
    if (!g->CreateFromTexture(hd.name, "game.endpanel", hd.x, 221, 39, 22, this) || !AddChild(g, 370, 101)) {
      delete g;
      return false;
    }
    g->SetEnabled(false);
    g->Show(false);
    *hd.out = g;
  }
  // Scores and silver share x 350 and the names start at (0, 0) only provisionally; ShowResult
  // gives them their final places.
  for (int r = 0; r < 4; ++r) {
    int y = kRowY0 + kRowStep * r;
    if (!(names_[r] = MakeLayer(this, 0, "文本层", 0, 0, 150, 12))) return false;
    if (!(scores_[r] = MakeLayer(this, 0, "文本层", 350, y, 40, 12))) return false;
    if (!(silver_[r] = MakeLayer(this, 0, "文本层", 350, y, 80, 12))) return false;
    for (int c = 0; c < 3; ++c) {
      auto* mark = new GUI;
      if (!mark->CreateAnimated("标志", "game.checkbutton", 0, 0, nullptr) ||
          !AddChild(mark, kCountX[c] - 20, y - 3)) {
        delete mark;
        return false;
      }
      mark->SetEnabled(false);
      marks_[r][c] = mark;
      if (!(counts_[r][c] = MakeLabel(this, "文本层", kCountX[c], y, 30, 12, 0xFFFFFFFF, 0))) return false;
    }
  }
  if (!(factor_ = MakeLayer(this, 0, "文本层", 400, 75, 60, 12))) return false;
  if (!(bonus_ = MakeLabel(this, "文本层", 100, 47, 60, 12, 0xFFFFFFFF, 0))) return false;
  return true;
}

// Every call sets the columns, texts and marks afresh, so nothing but the sign can carry over from
// an earlier round. The panel is shown last, when all rows are filled.
void EndPanel::ShowResult(int32_t factor, int32_t kind, uint32_t flags, int32_t sign, const char names[4][32],
                          const int64_t scores[4], const int64_t silver[4], const int32_t sevens[4],
                          const int32_t eights[4], const int32_t skyBombs[4], int32_t mode) {
  // 1. The columns by stake mode: silver only, both, or scores only.
  const bool showScore = mode != 1, showSilver = mode == 1 || mode == 2;
  // With mode 2 silver keeps the left place and scores move right, headings at 370 and 445, rows
  // at 350 and 440. With a single column, whichever is shown takes the left place.
  scoreHeading_->Show(showScore);
  silverHeading_->Show(showSilver);
  silverHeading_->MoveTo(370, 101);
  scoreHeading_->MoveTo(mode == 2 ? 445 : 370, 101);
  for (int r = 0; r < 4; ++r) {
    int y = kRowY0 + kRowStep * r;
    scores_[r]->Show(showScore);
    silver_[r]->Show(showSilver);
    silver_[r]->MoveTo(350, y);
    scores_[r]->MoveTo(mode == 2 ? 440 : 365, y);
  }
  // 2. The won/lost sign; any other value keeps the last one.
  if (sign >= 0 && sign <= 1) sign_->SetFrame(sign, true, false);
  // 3, 4. The round's multipliers.
  bonus_->SetTextF("%s%s%s%s", kind == 1 ? "找朋友×1    " : kind == 2 ? "硬牌×4    " : "",
                   (flags & 0xFF) ? "绑×2    " : "", (flags & 0xFF00) ? "清×2    " : "",
                   (flags & 0xFF0000) ? "光头×4" : "");
  // Reused below for 64-bit values, which need at most 21 bytes with sign and terminator.
  char text[32];
  std::snprintf(text, sizeof text, "%d", factor);
  factor_->SetText(text);
  // 5. The rows.
  for (int r = 0; r < 4; ++r) {
    int y = kRowY0 + kRowStep * r;
    names_[r]->SetText(NameText(names[r]).c_str());
    // A fixed place: the 150-pixel layer centres the name over the name column.
    names_[r]->MoveTo(0, y);
    // The shown number is the count times its factor: two sevens read "7喜×6", one eight "8喜×6".
    // The product is taken unsigned so that an overflow wraps instead of being undefined. Zero and
    // negative counts take the fixed "×0" text and frame 0.
    struct { const char* format; const char* none; int32_t value; int32_t factor; } cols[3] = {
        {"7喜×%d", "7喜×0", sevens[r], 3}, {"8喜×%d", "8喜×0", eights[r], 6}, {"天炸×%d", "天炸×0", skyBombs[r], 3}};
    for (int c = 0; c < 3; ++c) {
      bool present = cols[c].value >= 1;
      if (present) counts_[r][c]->SetTextF(cols[c].format, int32_t(uint32_t(cols[c].value) * uint32_t(cols[c].factor)));
      else counts_[r][c]->SetText(cols[c].none);
      marks_[r][c]->SetFrame(present ? 1 : 0, true, false);
    }
    std::snprintf(text, sizeof text, "%" PRId64, scores[r]);
    scores_[r]->SetText(text);
    std::snprintf(text, sizeof text, "%" PRId64, silver[r]);
    silver_[r]->SetText(text);
  }
  Show(true);
}

// The null tests let this run before the children exist. Counts are added whether shown or not,
// while score and silver depend on visibility, so mode 2 yields both, score first.
std::string EndPanel::RowText(int row) const {
  int r = Row(row);
  std::string out = names_[r] ? names_[r]->GetText() : "";
  for (int c = 0; c < 3; ++c)
    if (counts_[r][c]) out += std::string(" ") + counts_[r][c]->GetText();
  if (scores_[r] && scores_[r]->IsVisible()) out += std::string(" ") + scores_[r]->GetText();
  if (silver_[r] && silver_[r]->IsVisible()) out += std::string(" ") + silver_[r]->GetText();
  return out;
}

LRESULT EndPanel::OnNotify(GUI* sender, uint32_t code, WPARAM, LPARAM) {
  if (sender == ok_ && code == kNotifyButtonClicked) {
    // The answer goes out before the panel hides, the opposite order to PromptDialog, and it is
    // always 1 because there is no cancel button.
    Notify(kNotifyDialogResult, 1, 0);
    PlaySound("game.snd_select", 100, 0, 1.0f, false);
    Show(false);
  }
  return 0;
}

// ---- PromptDialog ----------------------------------------------------------------------------------------
bool PromptDialog::OnCreate(int, int) {
  if (!(title_ = MakeLabel(this, "提示", 95, 5, 180, 12, 0xFFFFFFFF, 0))) return false;
  title_->SetText("");
  if (!(message_ = MakeLabel(this, "提示", 25, 50, 210, 30, 0xFFFFFFFF, 0))) return false;
  if (!(ok_ = MakeButton(this, "确认", "game.buttonok", 40, 90))) return false;
  if (!(cancel_ = MakeButton(this, "取消", "game.buttoncancel", 150, 90))) return false;
  SetDraggable(true);
  return true;
}

// A string argument selects this overload and a bool the inherited one, which the using
// declaration keeps reachable.
void PromptDialog::Show(const char* message) {
  BringToTop();
  GUI::Show(true);
  if (message_) message_->SetText(message);
}

const char* PromptDialog::Message() const { return message_ ? message_->GetText() : ""; }

LRESULT PromptDialog::OnNotify(GUI* sender, uint32_t code, WPARAM, LPARAM) {
  // The null test matters before the buttons are made: a null sender would then equal the null ok_
  // and pass as a click.
  if (code != kNotifyButtonClicked || !sender || (sender != ok_ && sender != cancel_)) return 0;
  GUI::Show(false);
  Notify(kNotifyDialogResult, sender == ok_ ? 1 : 0, 0);
  return 0;
}

// ---- GameInfoPanel ------------------------------------------------------------------------------------------
bool GameInfoPanel::OnCreate(int w, int h) {
  static const char* const kBackNames[3] = {"背景1", "背景2", "背景3"};
  // Background 2 first, then 1 and 3, as the panel keeps them.
  for (int i : {1, 0, 2}) {
    if (!(backs_[i] = MakePicture(this, kBackNames[i], "game.gameinfo", 0, 0, this))) return false;
    backs_[i]->SetFrame(i, true, false);
    backs_[i]->Show(false);
  }
  for (int i : {0, 1, 2}) {
    if (!(numbers_[i] = MakeLabel(this, "文本层", 0, 0, w, h, 0xFFFFFFFF, font_))) return false;
  }
  // Made last, so a non-null small_ tells OnSize that the number labels exist too.
  small_ = new GUI;
  if (!small_->CreateAnimated("小牌", "game.s_card", 23, 31, this) || !AddChild(small_, 0, 0)) {
    delete small_;
    small_ = nullptr;
    return false;
  }
  small_->SetSize(23, 31);
  small_->SetEnabled(false);
  small_->Show(false);
  return true;
}

// The value is kept even without a label. It is printed as signed, so 0xFFFFFFFF reads "-1" while
// Number(0) still returns the unsigned value.
void GameInfoPanel::SetNumber1(uint32_t n) {
  values_[0] = n;
  if (numbers_[0]) numbers_[0]->SetTextF("%d", int32_t(n));
}
void GameInfoPanel::SetNumber2(uint32_t n) {
  values_[1] = n;
  if (numbers_[1]) numbers_[1]->SetTextF("%d", int32_t(n));
}
void GameInfoPanel::SetNumber3(uint32_t n) {
  values_[2] = n;
  if (numbers_[2]) numbers_[2]->SetTextF("%d", int32_t(n));
}

// The id is remembered even when out of range. A valid one only selects the frame, 54 giving frame
// 53; making the picture visible is left to SetLayout.
void GameInfoPanel::SetSmallCard(uint8_t id) {
  card_ = id;
  if (!small_) return;
  if (id >= 1 && id <= 54) small_->SetFrame(id - 1, true, false);
  else small_->Show(false);
}

void GameInfoPanel::SetLayout(int32_t layout) {
  Show(true);
  // Must be stored before SetSize below, because OnSize picks the positions from it.
  layout_ = layout;
  if (layout < 0 || layout > 5 || !backs_[0]) return;
  // Backgrounds top to bottom (indices into backs_), the small card, the numbers shown.
  struct Row { int backs[3]; int count; bool card; bool numbers[3]; };
  // Each background carries fixed content: index 0 goes with number 2, index 1 with number 3,
  // index 2 with number 1 and the card. A changed row needs the matching row in kPlaces changed
  // too.
  static const Row kLayouts[6] = {
      {{0}, 1, false, {false, true, false}},       {{1}, 1, false, {false, false, true}},
      {{1, 0}, 2, false, {false, true, true}},     {{0, 2}, 2, true, {true, true, false}},
      {{1, 2}, 2, true, {true, false, true}},      {{1, 0, 2}, 3, true, {true, true, true}},
  };
  const Row& row = kLayouts[layout];
  for (GUI* b : backs_) b->Show(false);
  // Pictures stack with a one-pixel gap. Two of height 24 would stand at 0 and 25 and leave y at
  // 50; the final y - 1 drops the trailing gap, giving a panel height of 49.
  int y = 0;
  for (int i = 0; i < row.count; ++i) {
    GUI* b = backs_[row.backs[i]];
    b->MoveTo(0, y);
    b->Show(true);
    y += b->Height() + 1;
  }
  small_->Show(row.card);
  for (int i = 0; i < 3; ++i) numbers_[i]->Show(row.numbers[i]);
  SetSize(backs_[row.backs[0]]->Width(), y - 1);
}

void GameInfoPanel::OnSize(int w, int h) {
  GUI::OnSize(w, h);
  if (!small_) return;
  // Number texts (1, 2, 3) and the small card by layout; -1 leaves a child where it is.
  struct Place { int y[3]; int card; };
  static const Place kPlaces[6] = {
      {{-1, 7, -1}, -1},  {{-1, -1, 7}, -1},  {{-1, 32, 7}, -1},
      {{30, 7, -1}, 52},  {{30, -1, 7}, 52},  {{55, 32, 7}, 77},
  };
  if (layout_ < 0 || layout_ > 5) return;
  const Place& p = kPlaces[layout_];
  for (int i = 0; i < 3; ++i)
    if (p.y[i] >= 0) numbers_[i]->MoveTo(120, p.y[i]);
  if (p.card >= 0) small_->MoveTo(120, p.card);
}
