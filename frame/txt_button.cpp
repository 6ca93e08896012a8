/*
 * Gives a button a disabled text control as its caption and centres it again whenever the text
 * changes.
 */
#include "frame/txt_button.h"

#include "engine/ui/ui_text_ctrl.h"

#include <new>

bool txtButton::OnCreate(int width, int height) {
  auto* c = new (std::nothrow) uiTextCtrl;
  if (!c) return false;
  if (!c->Create("caption", width, 12, this, 0) || !AddChild(c, 0, 0)) {
    delete c;
    return false;
  }
  c->CenterIn(this, 0, 0);
  c->SetEnabled(false);
  // Set only after every step succeeded; until then the setters do nothing.
  caption_ = c;
  return true;
}

void txtButton::SetText(const char* text) {
  if (!caption_) return;
  caption_->SetText(text);
  caption_->CenterIn(this, 0, 0);
}

void txtButton::SetColour(uint32_t argb) {
  if (caption_) caption_->SetColour(argb);
}
