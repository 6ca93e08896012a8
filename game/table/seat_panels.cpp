/*
 * Draws a seat's card count and score from digit pictures, lays out rows of small cards, and runs
 * the table's yes/no and settings dialogs. Digits and buttons are made once in OnCreate; the
 * setters afterwards only change frames, places and visibility. Small cards instead travel between
 * a row and one shared pool: a row hands its old cards back before it takes new ones, and a card
 * is created only when the pool is empty. The dialogs report an answer to the table with Notify.
 */
#include "game/table/seat_panels.h"

#include "engine/ui/ui_button.h"
#include "engine/ui/ui_text_ctrl.h"
#include "game/table/table_panels.h"

#include <algorithm>

// ---- GameNumberPanel ---------------------------------------------------------------------------------
namespace {
constexpr int kCountX = 147, kScoreX = 44, kDigitY = 5;
}

// The digits share one picture set, so the width of the first is the step for both numbers. A
// digit that fails is deleted here and ends creation.
bool GameNumberPanel::OnCreate(int, int) {
  static const char* const kNames[5] = {"剩余牌", "剩余牌", "分数", "分数", "分数"};
  for (int i = 0; i < 5; ++i) {
    auto* d = new GUI;
    if (!d->CreateAnimated(kNames[i], "game.gamenumber", 0, 0, this) || !AddChild(d, 0, kDigitY)) {
      delete d;
      return false;
    }
    d->SetEnabled(false);
    d->Show(false);
    digits_[i] = d;
  }
  w_ = digits_[0]->BoundWidth();
  digits_[0]->MoveTo(kCountX, kDigitY);
  digits_[1]->MoveTo(kCountX + w_, kDigitY);
  for (int i = 0; i < 3; ++i) digits_[2 + i]->MoveTo(kScoreX + i * w_, kDigitY);
  return true;
}

// Stores the full value but draws only its last two digits: 27 gives frames 2 and 7, while 105
// shows a lone 5. Before the digits exist the value is just kept.
void GameNumberPanel::SetCardCount(int32_t n) {
  count_ = n;
  if (!digits_[0]) return;
  // A count below zero has no picture; it shows as none left.
  int v = std::max(n, 0) % 100, tens = v / 10, units = v % 10;
  GUI* u = digits_[0];
  GUI* t = digits_[1];
  u->SetFrame(units, true, false);
  if (tens) {
    t->SetFrame(tens, true, false);
    t->MoveTo(kCountX, kDigitY);
    // Both places are set again because an earlier one-digit count may have moved the units
    // picture.
    u->MoveTo(kCountX + w_, kDigitY);
    t->Show(true);
  } else {
    // A lone digit stands half a width in, centred in the space of two.
    u->MoveTo(kCountX + w_ / 2, kDigitY);
    t->Show(false);
  }
  u->Show(true);
  Invalidate(nullptr, nullptr, true);
}

void GameNumberPanel::SetScore(int32_t n) {
  score_ = n;
  if (!digits_[2]) return;
  // Scores come from the wire as signed values; the digits have no minus sign,
  // so a negative score shows as 0 rather than as wrapped frames.
  int v = std::max(n, 0) % 1000, hundreds = v / 100, tens = (v % 100) / 10, units = v % 10;
  GUI* u = digits_[2];
  GUI* t = digits_[3];
  GUI* h = digits_[4];
  u->SetFrame(units, true, false);
  t->SetFrame(tens, true, false);
  h->SetFrame(hundreds, true, false);
  // The hundreds decide first, so 205 keeps its zero in the middle while 45 shows two digits and 7
  // only one.
  if (hundreds) {
    h->MoveTo(kScoreX, kDigitY);
    t->MoveTo(kScoreX + w_, kDigitY);
    u->MoveTo(kScoreX + 2 * w_, kDigitY);
    h->Show(true);
    t->Show(true);
  } else if (tens) {
    t->MoveTo(kScoreX + w_ / 2, kDigitY);
    u->MoveTo(kScoreX + w_ / 2 + w_, kDigitY);
    h->Show(false);
    t->Show(true);
  } else {
    // One digit takes the middle of the three places; two digits start half a width in.
    u->MoveTo(kScoreX + w_, kDigitY);
    h->Show(false);
    t->Show(false);
  }
  u->Show(true);
  Invalidate(nullptr, nullptr, true);
}

// ---- SmallCardPool ----------------------------------------------------------------------------------------
std::list<SmallCard*>& SmallCardPool::List() {
  static std::list<SmallCard*> pool;
  return pool;
}

// A reused card still has the frame and visibility of its last use, so the caller sets both.
SmallCard* SmallCardPool::Acquire() {
  auto& pool = List();
  if (!pool.empty()) {
    SmallCard* c = pool.front();
    pool.pop_front();
    return c;
  }
  auto* c = new SmallCard;
  if (!c->CreateAnimated("小牌", "game.s_card", 0, 0, nullptr, 0)) {
    delete c;
    return nullptr;
  }
  c->SetEnabled(false);
  return c;
}

// Only queues the card and does not detach it; the caller must take it out of its row before it is
// acquired again.
void SmallCardPool::Release(SmallCard* c) {
  if (c) List().push_back(c);
}

// Deletes only waiting cards; those shown in a row are not in the list.
void SmallCardPool::Clear() {
  auto& pool = List();
  for (SmallCard* c : pool) delete c;
  pool.clear();
}

size_t SmallCardPool::Size() { return List().size(); }

// ---- SmallCardRow --------------------------------------------------------------------------------------------
void SmallCardRow::Show(const uint8_t* ids, uint8_t n) {
  Invalidate(nullptr, nullptr, true);
  // The old cards go to the pool and are then detached without being destroyed, because the loop
  // below may take the same ones again.
  for (uint32_t i = 0; i < ChildCount(); ++i) SmallCardPool::Release(static_cast<SmallCard*>(ChildAt(i)));
  RemoveAllChildren(false);
  int x = 0, y = 0, tallest = 0, lastW = 0;
  uint32_t column = 0, count = 0;
  for (int i = 0; ids && i < n; ++i) {
    if (ids[i] < 1 || ids[i] > 54) continue;
    SmallCard* c = SmallCardPool::Acquire();
    if (!c) continue;
    c->SetFrame(ids[i] - 1, true, false);
    if (!AddChild(c, x, y)) {
      // A card the row did not accept has no other owner, so it goes back to the pool.
      SmallCardPool::Release(c);
      continue;
    }
    c->Show(true);
    lastW = c->Width();
    x += c->Width();
    ++count;
    // With 5 per line the sixth card starts again at x 0, one card height lower.
    if (++column >= perRow_) {
      column = 0;
      x = 0;
      y += c->Height();
    }
    tallest = std::max(tallest, c->Height());
  }
  SetSize(count >= perRow_ ? int(perRow_) * lastW : x, y + tallest);
  Invalidate(nullptr, nullptr, true);
}

// ---- RequestDialog --------------------------------------------------------------------------------------------
bool RequestDialog::OnCreate(int, int) {
  if (!(message_ = MakeLabel(this, "提示", 30, 50, 210, 30, 0xFFFFFFFF, 0))) return false;
  if (!(ok_ = MakeButton(this, "确认", "game.buttonok", 40, 90))) return false;
  if (!(cancel_ = MakeButton(this, "取消", "game.buttoncancel", 150, 90))) return false;
  SetDraggable(true);
  return true;
}

void RequestDialog::Show(const char* message, uint32_t a, uint32_t b) {
  values_[0] = a;
  values_[1] = b;
  BringToTop();
  GUI::Show(true);
  if (message_) message_->SetText(message);
}

const char* RequestDialog::Message() const { return message_ ? message_->GetText() : ""; }

LRESULT RequestDialog::OnNotify(GUI* sender, uint32_t code, WPARAM, LPARAM) {
  if (code != kNotifyButtonClicked || !sender || (sender != ok_ && sender != cancel_)) return 0;
  // Hidden before the answer goes out, so a handler that shows the dialog again is not undone.
  GUI::Show(false);
  // lParam points at values_ itself, and the next Show overwrites it.
  Notify(kNotifyDialogResult, sender == ok_ ? 1 : 0, LPARAM(reinterpret_cast<intptr_t>(values_)));
  return 0;
}

// ---- SettingsDialog --------------------------------------------------------------------------------------------
bool SettingsDialog::OnCreate(int, int) {
  static const char* const kNames[3] = {"声音", "置顶", "提示"};
  static const char* const kLabels[3] = {"是否打开声音", "是否窗口前置", "是否窗口提示"};
  for (int i = 0; i < 3; ++i) {
    auto* c = new uiPushButton;
    // No listener: the clicks reach the dialog as the parent.
    if (!c->Create(kNames[i], "game.dlgpushbutton", nullptr) || !AddChild(c, 30, 32 + 23 * i)) {
      delete c;
      return false;
    }
    checks_[i] = c;
  }
  if (!(ok_ = MakeButton(this, "确认", "game.buttonok", 40, 100))) return false;
  if (!(cancel_ = MakeButton(this, "取消", "game.buttoncancel", 150, 100))) return false;
  for (int i = 0; i < 3; ++i) {
    if (!(labels_[i] = MakeLabel(this, "文本", 60, 33 + 23 * i, 80, 12, 0xFFFFFFFF, 0))) return false;
    labels_[i]->SetText(kLabels[i]);
  }
  SetDraggable(true);
  return true;
}

void SettingsDialog::Show(uint32_t sound, uint32_t onTop, uint32_t notice) {
  const uint32_t values[3] = {sound, onTop, notice};
  for (int i = 0; i < 3; ++i)
    if (checks_[i]) checks_[i]->SetCheck(values[i] ? 1 : 0);
  GUI::Show(true);
}

LRESULT SettingsDialog::OnNotify(GUI* sender, uint32_t code, WPARAM, LPARAM) {
  if (code != kNotifyButtonClicked || !sender) return 0;
  if (sender == ok_) {
    PlaySound("game.snd_select", 100, 0, 1.0f, false);
    // The bits follow the order of checks_: sound and notice on with on top off gives 1 + 4 = 5.
    WPARAM bits = 0;
    for (int i = 0; i < 3; ++i)
      if (checks_[i]->IsChecked()) bits |= WPARAM(1) << i;
    Notify(kNotifyDialogResult, bits, 0);
    GUI::Show(false);
  } else if (sender == cancel_) {
    // Cancel sends no answer, and the next Show sets the checks from its arguments again.
    PlaySound("game.snd_select", 100, 0, 1.0f, false);
    GUI::Show(false);
  }
  return 0;
}
