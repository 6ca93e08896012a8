// The history of the rounds played at this table: HistoryPanel holds a header
// row and four rows of name, total and last result; HistoryBox is the strip at
// the table's top edge that clips the panel and slides it down (open) or back
// up (closed). UI thread only.
#pragma once

#include "engine/ui/gui.h"

#include <cstdint>

class uiTextCtrl;
class TextLayer;

class HistoryPanel : public GUI {
 public:
  bool OnCreate(int w, int h) override;
  // Rows filled from the top, one per seat with a non-empty name.
  void Refresh(const char names[4][32], const int32_t last[4], const int32_t totals[4]);
  // column 0 name, 1 total, 2 last.
  TextLayer* Cell(int row, int column) const;
  uiTextCtrl* Header(int i) const { return headers_[i < 0 || i > 2 ? 0 : i]; }

 private:
  uiTextCtrl* headers_[3] = {};
  TextLayer* names_[4] = {};
  TextLayer* totals_[4] = {};
  TextLayer* last_[4] = {};
};

class HistoryBox : public GUI {
 public:
  bool OnCreate(int w, int h) override;
  bool Paint(int absX, int absY, int w, int h) override;   // the panel only inside the box
  LRESULT OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM lp) override;

  void Refresh(const char names[4][32], const int32_t last[4], const int32_t totals[4]);
  bool Slide(uint32_t open);          // the panel to y 0 (open) or -100 in 20 frames
  uint32_t IsMoving() const { return moving_; }
  uint32_t IsOpen() const { return open_; }
  HistoryPanel* Panel() const { return panel_; }

  friend class TableSnapshot;   // the fuzz target's reset puts these fields back
 private:
  HistoryPanel* panel_ = nullptr;
  uint32_t moving_ = 0;
  uint32_t open_ = 0;
};
