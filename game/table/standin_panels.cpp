/*
 * Builds plain versions of the table's panels from labels, buttons and simple pictures. The panels
 * make their fixed children in OnCreate, and later calls store values and rewrite those children;
 * the small-card row instead rebuilds its cards each time. PromptDialog holds the shared OK and
 * cancel handling, and a derived dialog can supply its own lParam through ResultParam or replace
 * the handler, as SettingsDialog does. Text of several lines is shared out over a fixed array of
 * labels by SetLines.
 */
#include "game/table/standin_panels.h"

#include "engine/ui/ui_button.h"
#include "engine/ui/ui_text_ctrl.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

// Returns null when the label cannot be made or attached; it is deleted first, as no parent holds
// it then.
uiTextCtrl* AddLabel(GUI* parent, const char* name, int x, int y, uint32_t colour, HXFONT font) {
  auto* t = new uiTextCtrl;
  if (!t->Create(name, 1, 1) || !parent->AddChild(t, x, y)) {
    delete t;
    return nullptr;
  }
  t->SetColour(colour);
  if (font) t->SetFont(font);
  t->SetEnabled(false);
  return t;
}

namespace {
// Splits text at '\n' over up to n labels.
void SetLines(uiTextCtrl** lines, int n, const char* text) {
  // Null counts as empty text. Each label takes the text up to the next newline, so "a\nb" over
  // four labels gives a, b and two empty lines; lines beyond the last label are dropped.
  const char* p = text ? text : "";
  for (int i = 0; i < n; ++i) {
    // A missing label uses up no line; its text goes to the next one.
    if (!lines[i]) continue;
    const char* e = std::strchr(p, '\n');
    std::string line = e ? std::string(p, size_t(e - p)) : std::string(p);
    lines[i]->SetText(line.c_str());
    // After the last line p rests on the terminating zero, so the remaining labels are cleared
    // instead of repeating it.
    p = e ? e + 1 : p + std::strlen(p);
  }
}

uiButton* AddButton(GUI* parent, const char* name, const char* res, int x, int y) {
  auto* b = new uiButton;
  if (!b->Create(name, res, parent) || !parent->AddChild(b, x, y)) {
    delete b;
    return nullptr;
  }
  return b;
}
}  // namespace

// ---- GameNumberPanel -------------------------------------------------------------------
bool GameNumberPanel::OnCreate(int, int) {
  scoreText_ = AddLabel(this, "分数", 44, 5, 0xFFFFF0C0);
  countText_ = AddLabel(this, "牌数", 140, 5, 0xFFFFFFFF);
  // The setters skip a missing label, so they can run before the result is checked.
  SetCount(0);
  SetScore(0);
  return scoreText_ && countText_;
}
// Count() returns the whole value while the label shows it mod 100: 105 is kept and 5 is drawn.
void GameNumberPanel::SetCount(int n) {
  count_ = n;
  if (countText_) countText_->SetTextF("%d", n % 100);
}
// Unlike the count, the score is written in full, with its minus sign when below zero.
void GameNumberPanel::SetScore(int n) {
  score_ = n;
  if (scoreText_) scoreText_->SetTextF("%d", n);
}

// ---- SmallCardRow ------------------------------------------------------------------------
void SmallCardRow::ShowCards(const uint8_t* ids, int n) {
  RemoveAllChildren(true);
  int shown = 0;
  // The limit of 27 applies to ids read, so skipped ids count towards it too.
  for (int i = 0; i < n && i < 27; ++i) {
    if (ids[i] < 1 || ids[i] > 54) continue;
    auto* c = new GUI;
    if (!c->CreateAnimated("小牌", "game.s_card", 0, 0, this, 0)) {
      delete c;
      // One failed picture ends the row; the cards already placed stay, and the size below counts
      // only them.
      break;
    }
    c->SetFrame(ids[i] - 1, true, false);
    c->SetEnabled(false);
    // The place comes from the number shown, not from i, so a skipped id leaves no gap. With 5 per
    // line the seventh card has shown at 6 and lands at (16, 20).
    AddChild(c, (shown % perRow_) * 16, (shown / perRow_) * 20);
    ++shown;
  }
  // Cards overlap in steps of 16 by 20, and the last one in each direction counts with 23 by 31.
  // Seven cards at 5 per line make 5 columns and 2 rows, so 87 by 51; an empty row is 1 by 31.
  int cols = shown < perRow_ ? shown : perRow_;
  int rows = shown ? (shown + perRow_ - 1) / perRow_ : 1;
  SetSize(cols ? (cols - 1) * 16 + 23 : 1, (rows - 1) * 20 + 31);
  Invalidate(nullptr, nullptr, true);
}

// ---- GameInfoPanel --------------------------------------------------------------------------
bool GameInfoPanel::OnCreate(int, int) {
  if (!SetAnimation("game.gameinfo", 0, 0, true)) return false;
  const char* names[3] = {"明鸡数", "分数底", "银两底"};
  for (int i = 0; i < 3; ++i) text_[i] = AddLabel(this, names[i], 120, 6 + 18 * i, 0xFFFFF0C0, font_);
  small_ = new GUI;
  if (!small_->CreateAnimated("明鸡牌", "game.s_card", 0, 0, this, 0) || !AddChild(small_, 150, 77)) {
    delete small_;
    // Refresh tests small_, so it must not keep the deleted address.
    small_ = nullptr;
    return false;
  }
  small_->Show(false);
  Refresh();
  return true;
}
void GameInfoPanel::SetNumber1(uint32_t v) { numbers_[0] = v; Refresh(); }
void GameInfoPanel::SetNumber2(uint32_t v) { numbers_[1] = v; Refresh(); }
void GameInfoPanel::SetNumber3(uint32_t v) { numbers_[2] = v; Refresh(); }
// Id 0 means no card: the frame stays as it was and Refresh hides the picture.
void GameInfoPanel::SetSmallCard(uint8_t id) {
  card_ = id;
  if (small_ && id >= 1 && id <= 55) small_->SetFrame(id - 1, true, false);
  Refresh();
}
void GameInfoPanel::SetLayout(int layout) {
  layout_ = layout;
  // In the range 0 to 5, layout 0 takes frame 0, layouts 1 and 2 take frame 1, and 3 to 5 take
  // frame 2. The size is read from the bounds afterwards, so it follows the new frame.
  SetFrame(layout >= 3 ? 2 : layout % 3 == 0 ? 0 : 1, true, false);
  SetSize(BoundWidth(), BoundHeight());
  Refresh();
}
// Works only from the stored fields, so the setters can come in any order; each of them ends here.
void GameInfoPanel::Refresh() {
  static const char* const kLabels[3] = {"明鸡: %u", "分数: %u", "银两: %u"};
  for (int i = 0; i < 3; ++i)
    if (text_[i]) text_[i]->SetTextF(kLabels[i], numbers_[i]);
  if (text_[0]) text_[0]->Show(layout_ >= 3);
  if (small_) {
    small_->Show(layout_ >= 3 && card_ >= 1 && card_ <= 54);
    small_->MoveTo(20, 20);
  }
  // From layout 3 on, the two values stand at y 24 and 40, under the first label and to the right
  // of the card. Below that, label and card are hidden and the values move up to y 4 and 20.
  int y = layout_ >= 3 ? 24 : 4;
  for (int i = 1; i < 3; ++i)
    if (text_[i]) text_[i]->MoveTo(layout_ >= 3 ? 60 : 10, y + (i - 1) * 16);
  if (text_[0]) text_[0]->MoveTo(60, 4);
  Invalidate(nullptr, nullptr, true);
}

// ---- HintPanel ---------------------------------------------------------------------------------
bool HintPanel::OnCreate(int, int) {
  if (!SetAnimation(back_, 0, 0, true)) return false;
  for (int i = 0; i < 5; ++i) lines_[i] = AddLabel(this, "提示", 12, 6 + 17 * i, colour_, font_);
  return true;
}
void HintPanel::ShowText(const char* text) {
  text_ = text ? text : "";
  SetLines(lines_, 5, text_.c_str());
  // Centring needs the labels' widths, so it follows the new text.
  for (uiTextCtrl* l : lines_)
    if (l) l->MoveTo((Width() - l->Width()) / 2, l->Y());
  // A new text restarts the time, so a hint that replaces another gets its full span.
  shown_ = 0;
  Show(true);
  Invalidate(nullptr, nullptr, true);
}
bool HintPanel::Update(float dt) {
  if (IsVisible()) {
    shown_ += 1.0f / 30.0f;   // counted in frames, as every animation of the table
    // Each call while visible adds 1/30, whatever dt is, so the notice goes after about 120 calls.
    if (shown_ > 4.0f) Show(false);
  }
  return GUI::Update(dt);
}

// ---- AwardPanel -----------------------------------------------------------------------------------
bool AwardPanel::OnCreate(int, int) {
  if (!SetAnimation("game.giftback", 0, 0, true)) return false;
  // The heights follow the order of texts in ShowAward; the last, the date, stands near the right
  // edge.
  const int ys[5] = {148, 91, 200, 225, 230};
  for (int i = 0; i < 5; ++i) text_[i] = AddLabel(this, "奖状", i == 4 ? Width() - 100 : 45, ys[i], 0xFFC00000);
  return true;
}
void AwardPanel::ShowAward(const char* combination, const char* name, const char* url, const char* phone,
                           const char* date) {
  const char* texts[5] = {combination, name, url, phone, date};
  for (int i = 0; i < 5; ++i)
    if (text_[i]) text_[i]->SetText(texts[i]);
  Show(true);
}
// The release is sent with lParam 1, which the table checks before it opens the prize address. It
// does not reach GUI; the other kinds do.
void AwardPanel::OnLButton(int x, int y, int kind) {
  if (kind == kMouseUp) Notify(kNotifyLButton, 0, 1);
  else GUI::OnLButton(x, y, kind);
}

// ---- EndPanel ------------------------------------------------------------------------------------------
bool EndPanel::OnCreate(int, int) {
  // Without a real size the picture's bounds are taken, and the button below is placed from them.
  if (Width() <= 1) SetSize(BoundWidth(), BoundHeight());
  title_ = AddLabel(this, "结算标题", 40, 40, 0xFFFFF0C0);
  for (int i = 0; i < 4; ++i) rows_[i] = AddLabel(this, "结算行", 40, 110 + 26 * i, 0xFFFFFFFF);
  ok_ = AddButton(this, "确定", "game.buttonok", (Width() - 60) / 2, Height() - 40);
  return title_ && ok_;
}
// stakeMode picks the columns: 1 shows silver, 2 points and silver, any other value points alone.
void EndPanel::ShowResult(int factor, int kind, uint32_t flags, int sign, const char names[4][32],
                          const int64_t points[4], const int64_t silver[4], const uint8_t sevens[4],
                          const uint8_t eights[4], uint8_t fourJokers, uint32_t stakeMode) {
  title_->SetTextF("%s  ×%d", sign == 1 ? "胜利" : "失败", factor);
  for (int i = 0; i < 4; ++i) {
    char name[33];
    // A name may fill its 32 bytes without a terminating zero, so the copy has one more byte to
    // end it.
    std::memcpy(name, names[i], 32);
    name[32] = 0;
    if (stakeMode == 1)
      rows_[i]->SetTextF("%-16s 银两 %" PRId64, name, silver[i]);
    else if (stakeMode == 2)
      rows_[i]->SetTextF("%-16s 得分 %" PRId64 "  银两 %" PRId64, name, points[i], silver[i]);
    else
      rows_[i]->SetTextF("%-16s 得分 %" PRId64, name, points[i]);
  }
  Show(true);
  BringToTop();
}
std::string EndPanel::RowText(int row) const { return row >= 0 && row < 4 && rows_[row] ? rows_[row]->GetText() : ""; }
LRESULT EndPanel::OnNotify(GUI* sender, uint32_t code, WPARAM, LPARAM) {
  if (sender == ok_ && code == kNotifyButtonClicked) {
    PlaySound("game.snd_select", 100, 0, 1.0f, false);
    Show(false);
    Notify(kNotifyDialogResult, 1, 0);
  }
  return 0;
}

// ---- PromptDialog ----------------------------------------------------------------------------------------
bool PromptDialog::OnCreate(int, int) {
  for (int i = 0; i < 4; ++i) lines_[i] = AddLabel(this, "消息", 25, 30 + 16 * i, 0xFFFFFFFF);
  ok_ = AddButton(this, "确定", "game.buttonok", 40, 110);
  cancel_ = AddButton(this, "取消", "game.buttoncancel", 150, 110);
  SetDraggable(true);
  return ok_ && cancel_;
}
void PromptDialog::ShowPrompt(const char* text) {
  SetLines(lines_, 4, text);
  Show(true);
  BringToTop();
}
// Gives only the first line of the prompt; the others are in their own labels.
const char* PromptDialog::Message() const { return lines_[0] ? lines_[0]->GetText() : ""; }
LRESULT PromptDialog::OnNotify(GUI* sender, uint32_t code, WPARAM, LPARAM) {
  if (code != kNotifyButtonClicked || (sender != ok_ && sender != cancel_)) return 0;
  PlaySound("game.snd_select", 100, 0, 1.0f, false);
  Show(false);
  // ResultParam is asked at the moment of the answer. For RequestDialog it is the address of its
  // two values, not a copy.
  Notify(kNotifyDialogResult, sender == ok_ ? 1 : 0, ResultParam());
  return 0;
}

// Keeps the low three bits, so 13 becomes 5: sound and notice on, window on top off. The state is
// written as text, and OK sends these same bits back.
void SettingsDialog::ShowSettings(uint32_t bits) {
  bits_ = bits & 7;
  char text[128];
  std::snprintf(text, sizeof text, "是否打开声音: %s\n是否窗口前置: %s\n是否窗口提示: %s", bits_ & 1 ? "是" : "否",
                bits_ & 2 ? "是" : "否", bits_ & 4 ? "是" : "否");
  ShowPrompt(text);
}
// Cancel only hides the dialog. No answer goes out, so the table keeps its settings.
LRESULT SettingsDialog::OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM lp) {
  if (code == kNotifyButtonClicked && sender == ok_) {
    PlaySound("game.snd_select", 100, 0, 1.0f, false);
    Show(false);
    Notify(kNotifyDialogResult, bits_, 0);
    return 0;
  }
  if (code == kNotifyButtonClicked && sender == cancel_) {
    PlaySound("game.snd_select", 100, 0, 1.0f, false);
    Show(false);
  }
  return 0;
}

// ---- HistoryBox -------------------------------------------------------------------------------------------
bool HistoryBox::OnCreate(int, int) {
  if (!SetTexture("game.buttons", 296, 129, 242, 108, 0, 0, 255, false)) return false;
  AddLabel(this, "表头", 35, 12, 0xFF000000)->SetText("玩家昵称    总输赢  上局输赢");
  for (int i = 0; i < 4; ++i) rows_[i] = AddLabel(this, "历史行", 10, 30 + 20 * i, 0xFF000000);
  return true;
}
// The rows are cleared first because entries without a name are skipped and later ones move up:
// names at 0 and 2 fill rows 0 and 1 and leave 2 and 3 blank.
void HistoryBox::Refresh(const char names[4][32], const int32_t last[4], const int32_t totals[4]) {
  int row = 0;
  for (int s = 0; s < 4; ++s) rows_[s]->SetText("");
  for (int s = 0; s < 4; ++s) {
    if (!names[s][0]) continue;
    char name[33];
    std::memcpy(name, names[s], 32);
    name[32] = 0;
    rows_[row++]->SetTextF("%-14s %6d %6d", name, totals[s], last[s]);
  }
}
// Opens and closes at once, without movement.
void HistoryBox::Slide(bool open) {
  open_ = open;
  Show(open);
}
