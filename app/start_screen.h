// The screen the client shows until the room frame is built on the root: a
// plain test pattern drawn through the painter, so a look at the window shows
// that the frame loop, the renderer and presentation work.
#pragma once

#include "engine/gui.h"

class StartScreen : public GUI {
  GUI_DECLARE_CLASS()

 public:
  bool Paint(int absX, int absY, int width, int height) override;
};
