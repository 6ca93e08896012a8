/*
 * Builds a small screen of labels, a button and a check box, then reacts to their notifications.
 * OnCreate fills the member pointers and leaves one null where its control could not be made or
 * attached, which later code tests for. Paint hands over to the base class when something is bound
 * and otherwise draws colour bars itself.
 */
#include "app/start_screen.h"

#include "engine/graphics/painter.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_text_ctrl.h"

#include <new>

GUI_CLASS_RECORD(StartScreen, GUI);

namespace {
// Takes ownership of c: if it cannot be attached it is deleted here, so a caller must go on with
// the returned pointer only.
template <class T>
T* Child(GUI* parent, T* c, int x, int y) {
  if (c && parent->AddChild(c, x, y)) return c;
  delete c;
  return nullptr;
}
}  // namespace

StartScreen::~StartScreen() {
  if (titleFont_) FreeXFont(titleFont_);
}

bool StartScreen::OnCreate(int width, int height) {
  // The background; without it Paint draws the test pattern.
  SetTexture("start.back", 0, 0, 0, 0, 0, 0, 255, false);

  auto* title = new (std::nothrow) uiTextCtrl;
  if (title && title->Create("title", 1, 1)) {
    // The screen keeps this font in a member and frees it in the destructor, even if the title is
    // never attached.
    titleFont_ = CreateXFont("宋体", 24, XFONT_BOLD, 0);
    if (titleFont_) title->SetFont(titleFont_);
    title->SetText("四人纸牌");
    title->SetColour(0xFFFFE8A0);
    title_ = Child(this, title, 0, 0);
    if (title_) title_->CenterIn(this, 0, -120);
  } else {
    delete title;
  }

  auto* start = new (std::nothrow) uiButton;
  if (start && start->Create("start", "start.button", this)) {
    start_ = Child(this, start, 0, 0);
    if (start_) start_->CenterIn(this, 0, -20);
  } else {
    delete start;
  }

  auto* status = new (std::nothrow) uiTextCtrl;
  // Labels measure with the painter's font, so they join the tree before their text is set.
  if (status && status->Create("status", 1, 1)) {
    status_ = Child(this, status, 0, 0);
    if (status_) {
      status_->SetText(start_ ? "资源已就绪, 请点击按钮" : "资源未加载");
      status_->CenterIn(this, 0, 40);
    }
  } else {
    delete status;
  }

  auto* mute = new (std::nothrow) uiPushButton;
  if (mute && mute->Create("mute", "start.check", this)) {
    mute_ = Child(this, mute, width / 2 - 40, height / 2 + 80);
    auto* label = new (std::nothrow) uiTextCtrl;
    // Without the check box the label is not attached either and is deleted below. At a width of
    // 1024 the two sit at x 472 and 498.
    if (mute_ && label && label->Create("mutelabel", 1, 1)) {
      soundLabel_ = Child(this, label, width / 2 - 14, height / 2 + 84);
      if (soundLabel_) soundLabel_->SetText("静音");
    } else {
      delete label;
    }
  } else {
    delete mute;
  }
  return true;
}

bool StartScreen::Paint(int absX, int absY, int width, int height) {
  if (BoundType() != 0) return GUI::Paint(absX, absY, width, height);
  Painter* p = Device();
  if (!p) return true;
  RECT r{absX, absY, absX + width, absY + height};
  if (!SetPaintRect(&r, nullptr, false)) return true;
  // Eight colour bars over a dark table-green background, and a frame.
  p->FillRect(nullptr, absX, absY, width, height, 0xFF0B3D2Eu);
  static const uint32_t bars[8] = {0xFFFFFFFF, 0xFFFFFF00, 0xFF00FFFF, 0xFF00FF00,
                                   0xFFFF00FF, 0xFFFF0000, 0xFF0000FF, 0xFF202020};
  // Integer division: a width of 1024 gives bars of 128, while other widths can leave up to 7
  // pixels at the right green.
  int barW = width / 8;
  for (int i = 0; i < 8; ++i) p->FillRect(nullptr, absX + i * barW, absY + height / 3, barW, height / 3, bars[i]);
  p->DrawRect(nullptr, absX + 8, absY + 8, width - 16, height - 16, 0xFFE0C060u);
  return true;
}

LRESULT StartScreen::OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM lp) {
  if (sender == start_ && code == kNotifyButtonClicked && status_) {
    status_->SetTextF("按钮已点击 %d 次", ++clicks_);
    status_->CenterIn(this, 0, 40);
  } else if (sender == mute_ && code == kNotifyPushButtonChanged) {
    // The box means mute, so a state of 0 turns the sound on.
    EnableSound(wp == 0);
  }
  return 0;
}
