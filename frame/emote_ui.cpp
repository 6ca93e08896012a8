/*
 * Pages through phrase tables that a loader fills from outside, nine lines at a time. Style and
 * page together select a slice of phrases_; ShowPage binds that slice to the fixed line controls
 * and sets the two buttons, so it has to run after the tables, the counts or the style change.
 * Mouse and button events come back through OnNotify, which turns pages, moves the single
 * highlight or reports the picked phrase to the listener.
 */
#include "frame/emote_ui.h"

#include "engine/ui/ui_button.h"

#include <cstdio>
#include <cstring>
#include <new>

// ---- EmoteItem --------------------------------------------------------------------------

bool EmoteItem::OnCreate(int width, int height) {
  auto* back = new (std::nothrow) GUI;
  // A child is deleted here just while it is not attached. The member is set after AddChild
  // succeeds, so a failed creation leaves it null, and the other methods test for that.
  if (!back || !back->CreateAnimated("文本背景", "frame.emotemoveback", 0, 0, this, 0) || !AddChild(back, 0, 0)) {
    delete back;
    return false;
  }
  back->Show(false);
  back->SetEnabled(false);
  back->SetStretch(true);
  background_ = back;

  auto* text = new (std::nothrow) uiTextCtrl;
  if (!text || !text->Create("文本层", width, height, this, 0) || !AddChild(text, 0, 0)) {
    delete text;
    return false;
  }
  text->SetText("");
  text->SetEnabled(false);
  text_ = text;

  auto* second = new (std::nothrow) uiTextCtrl;
  if (!second || !second->Create("文本层", 0, 14, this, 0) || !AddChild(second, 50, 5)) {
    delete second;
    return false;
  }
  second->SetColour(0xFFFF0000u);
  second->SetEnabled(false);
  second_ = second;
  return true;
}

void EmoteItem::OnMouseEnter() { GUI::OnMouseEnter(); }

// The highlight stays on here; EmoteUI takes it away when the mouse enters another line with text,
// or in ClearHighlight.
void EmoteItem::OnMouseLeave() {
  if (second_) {
    second_->SetText("");
    second_->Show(false);
  }
  GUI::OnMouseLeave();
}

// Keeps the pointer, not a copy, so the record must outlive its use here. The shown text is a
// shortened copy and follows a changed record after the next call.
void EmoteItem::SetRecord(const EmoteRecord* record) {
  record_ = record;
  if (text_) text_->SetText(record ? ShortenText(record->say).c_str() : "");
}

int EmoteItem::TextLength() const { return text_ ? int(std::strlen(text_->GetText())) : 0; }
const char* EmoteItem::ShownText() const { return text_ ? text_->GetText() : ""; }

// Colours the child that shows the phrase, not this control's own text.
void EmoteItem::SetColour(uint32_t argb) {
  if (text_) text_->SetColour(argb);
}

void EmoteItem::SetHighlight(uint32_t on) {
  highlighted_ = on;
  if (!background_) return;
  if (on) {
    background_->SetSize(Width() - 8, Height());
    background_->Show(true);
  } else {
    background_->Show(false);
  }
}

// ---- EmoteUI ------------------------------------------------------------------------------

bool EmoteUI::OnCreate(int width, int) {
  for (int i = 0; i < kLines; ++i) {
    auto* item = new (std::nothrow) EmoteItem;
    char name[32];
    std::snprintf(name, sizeof name, "俏皮话%d", i);
    if (!item || !item->Create(name, width, 14, this, 0) || !AddChild(item, 4, 4 + 20 * i)) {
      delete item;
      return false;
    }
    item->Show(false);
    item->SetColour(0xFF000000u);
    items_[i] = item;
  }
  auto* up = new (std::nothrow) uiButton;
  if (!up || !up->Create("普通话按钮", "frame.emoteupbutton", this) || !AddChild(up, 0, 0)) {
    delete up;
    return false;
  }
  up_ = up;
  auto* down = new (std::nothrow) uiButton;
  if (!down || !down->Create("普通话按钮", "frame.emotedownbutton", this) || !AddChild(down, 0, 0)) {
    delete down;
    return false;
  }
  down_ = down;
  return true;
}

// The null tests allow for a size change while a button does not exist yet.
void EmoteUI::OnSize(int w, int h) {
  if (up_) up_->MoveTo(10, h - 2 - up_->Height());
  if (down_) down_->MoveTo(w - 10 - down_->Width(), h - 2 - down_->Height());
}

// Leaves the shown lines and the page number as they are; ShowPage applies the new group and
// brings the page into its range.
void EmoteUI::SetStyle(int32_t style) {
  if (style >= 0 && style < kEmoteStyles) style_ = style;
}

void EmoteUI::ShowPage() {
  const int count = counts_[style_];
  // A page left over from a group with more pages is brought back to this
  // group's last page with phrases, so the lines shown and the index a press
  // reports are always this group's.
  const int last = count > 0 ? (count - 1) / 9 : 0;
  if (page_ < 0) page_ = 0;
  if (page_ > last) page_ = last;
  for (EmoteItem* item : items_)
    if (item) item->Show(false);
  for (int i = 0; i < kLines && page_ * 9 + i < count; ++i) {
    if (!items_[i]) continue;
    items_[i]->SetRecord(&phrases_[style_][page_ * 9 + i]);
    items_[i]->Show(true);
  }
  if (up_) up_->Enable(page_ > 0);
  // With 18 phrases, page 0 enables the button (18 > 9) and page 1 disables it (18 > 18 fails).
  if (down_) down_->Enable(count > (page_ + 1) * 9);
}

void EmoteUI::PrevPage() {
  if (page_ <= 0) return;     // the button is disabled there; a page below 0 is never shown
  --page_;
  ShowPage();
}

void EmoteUI::NextPage() {
  if (counts_[style_] <= (page_ + 1) * 9) return;
  ++page_;
  ShowPage();
}

void EmoteUI::ClearHighlight() {
  highlighted_ = nullptr;
  for (EmoteItem* item : items_)
    if (item) item->SetHighlight(0);
}

void EmoteUI::GetRecord(EmoteRecord* out, int32_t style, uint8_t index) const {
  if (!out) return;
  if (style < 0 || style >= kEmoteStyles || index >= kEmotePhrasesPerStyle) {
    *out = EmoteRecord{};
    return;
  }
  *out = phrases_[style][index];
}

const char* EmoteUI::GetAniRes(int32_t style, uint8_t index) const {
  if (style < 0 || style >= kEmoteStyles || index >= kEmotePhrasesPerStyle) return nullptr;
  const char* a = phrases_[style][index].ani_res;
  // An empty resource name counts as none. The pointer returned leads into phrases_, so refilling
  // the table changes what it shows.
  return *a ? a : nullptr;
}

LRESULT EmoteUI::OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM) {
  if (code == kNotifyButtonClicked) {
    if (sender == up_) PrevPage();
    else if (sender == down_) NextPage();
    return 0;
  }
  for (int i = 0; i < kLines; ++i) {
    // The null test keeps a null sender from matching an unfilled slot.
    if (sender != items_[i] || !items_[i]) continue;
    if (code == kNotifyMouseEnter && items_[i]->TextLength() > 0) {
      if (highlighted_ && highlighted_ != items_[i]) highlighted_->SetHighlight(0);
      items_[i]->SetHighlight(1);
      highlighted_ = items_[i];
    } else if (code == kNotifyLButton && int(wp) == kMouseDown) {
      Notify(kNotifyPhrasePicked, WPARAM(style_), LPARAM(uint8_t(page_ * 9 + i)));
    }
    return 0;
  }
  return 0;
}
