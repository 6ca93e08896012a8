// txtButton: a button with a text caption centred on it; without a picture
// it is the caption alone. UI thread only.
#pragma once

#include "engine/ui/ui_button.h"

#include <cstdint>

class uiTextCtrl;

class txtButton : public uiButton {
 public:
  txtButton() = default;
  bool OnCreate(int width, int height) override;
  void SetText(const char* text);
  void SetColour(uint32_t argb);
  uiTextCtrl* Caption() const { return caption_; }

 private:
  uiTextCtrl* caption_ = nullptr;
};
