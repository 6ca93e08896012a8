// The two-digit countdown shown beside the seat whose turn it is. It keeps no
// time itself: the table sets the seconds on every tick of its clocks.
#pragma once

#include "engine/ui/gui.h"

#include <cstdint>

class ClockCtrl : public GUI {
 public:
  bool OnCreate(int w, int h) override;   // needs "game.clocknumber"
  void SetSeconds(uint32_t seconds);      // shows seconds mod 100; ticks below 5
  void SetView(uint8_t view) { view_ = view; }
  uint8_t GetView() const { return view_; }
  int LeftDigit() const;    // the digits' frames, -1 without them
  int RightDigit() const;

 private:
  GUI* left_ = nullptr;
  GUI* right_ = nullptr;
  uint8_t view_ = 0;
};
