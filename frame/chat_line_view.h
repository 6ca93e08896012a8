// ChatLineView: a stand-in for the room's chat view until the real one
// exists. It keeps every line the frame writes (colour and GBK text), writes
// each to the engine log, and draws the last lines that fit.
#pragma once

#include "engine/ui/gui.h"

#include <cstdint>
#include <string>
#include <vector>

class ChatLineView : public GUI {
  GUI_DECLARE_CLASS()

 public:
  struct Line {
    uint32_t argb;
    std::string text;
  };
  static constexpr size_t kMaxLines = 500;     // older lines are dropped

  void AppendLine(const char* text, uint32_t argb);
  const std::vector<Line>& Lines() const { return lines_; }
  bool Contains(const std::string& text) const;   // some line holds the text
  bool Paint(int absX, int absY, int width, int height) override;

 private:
  std::vector<Line> lines_;
};
