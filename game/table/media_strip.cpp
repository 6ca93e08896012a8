/*
 * Keeps one text field on a translucent dark strip; Load replaces its text and asks for a repaint.
 */
#include "game/table/media_strip.h"

#include "engine/graphics/painter.h"
#include "engine/ui/ui_text_ctrl.h"
#include "platform/gbk.h"

bool MediaStrip::OnCreate(int w, int) {
  auto* t = new uiTextCtrl;
  // Four pixels stay free at either side: a 100-wide strip gets a 92-wide field, and a width of 8
  // or less gives 1.
  if (!t->Create("媒体地址", w > 8 ? w - 8 : 1, 16) || !AddChild(t, 4, 4)) {
    delete t;
    return false;
  }
  text_ = t;
  text_->SetColour(0xFFFFFFFF);
  return true;
}

bool MediaStrip::Paint(int absX, int absY, int w, int h) {
  if (Painter* p = Device()) p->FillRect(nullptr, absX, absY, w, h, 0xC0202020);
  return true;
}

void MediaStrip::Load(const std::string& url) {
  url_ = url.substr(0, plat::gbk::CutAtBoundary(url.data(), url.size(), 1023));
  if (text_) text_->SetText(url_.c_str());
  Invalidate(nullptr, nullptr, true);
}
