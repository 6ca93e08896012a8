// MediaStrip: the table's multimedia strip. A page address the server asks
// for is kept and shown as text; nothing is fetched or opened from it.
#pragma once

#include "engine/ui/gui.h"

#include <string>

class uiTextCtrl;

class MediaStrip : public GUI {
 public:
  bool OnCreate(int w, int h) override;
  bool Paint(int absX, int absY, int w, int h) override;
  void Load(const std::string& url);          // at most 1023 bytes are kept
  const std::string& Url() const { return url_; }

 private:
  uiTextCtrl* text_ = nullptr;
  std::string url_;
};
