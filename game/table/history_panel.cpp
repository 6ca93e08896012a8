/*
 * Shows seat names with their total and last results in a small table that slides in and out of a
 * clipping box. Creating the box builds its panel hidden, and the panel in turn builds its labels
 * and cells. Refresh only rewrites cell texts, so it works the same whether the panel is showing
 * or not. Slide starts a movement and records the wanted state, which OnNotify reads when the
 * movement ends.
 */
#include "game/table/history_panel.h"

#include "engine/graphics/painter.h"
#include "engine/ui/ui_text_ctrl.h"
#include "game/table/table_panels.h"
#include "platform/gbk.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {
constexpr uint32_t kInk = 0xFF000000;

TextLayer* MakeCell(GUI* parent, const char* name, int x, int y, int w) {
  auto* t = new TextLayer(0);
  // A cell that cannot be created or attached is deleted here, and the null result makes the
  // panel's OnCreate fail.
  if (!t->Create(name, w, 12, parent, 0) || !parent->AddChild(t, x, y)) {
    delete t;
    return nullptr;
  }
  t->SetEnabled(false);
  t->SetColour(kInk);
  t->SetText("");
  return t;
}
}  // namespace

// ---- HistoryPanel ----------------------------------------------------------------------------------
bool HistoryPanel::OnCreate(int w, int h) {
  struct { const char* text; int x; } heads[3] = {{"玩家昵称", 35}, {"总输赢", 125}, {"上局输赢", 180}};
  for (int i = 0; i < 3; ++i) {
    if (!(headers_[i] = MakeLabel(this, "文本层", heads[i].x, 12, w, h, kInk, 0))) return false;
    headers_[i]->SetText(heads[i].text);
  }
  for (int r = 0; r < 4; ++r) {
    int y = 30 + 20 * r;
    if (!(names_[r] = MakeCell(this, "名字", 10, y, 100))) return false;
    if (!(totals_[r] = MakeCell(this, "总得分", 113, y, 60))) return false;
    if (!(last_[r] = MakeCell(this, "上一局得分", 185, y, 40))) return false;
  }
  return true;
}

void HistoryPanel::Refresh(const char names[4][32], const int32_t last[4], const int32_t totals[4]) {
  for (int r = 0; r < 4; ++r)
    for (TextLayer* t : {names_[r], totals_[r], last_[r]})
      if (t) t->SetText("");
  // row advances only for named seats, so names in seats 0 and 2 land in rows 0 and 1; it never
  // passes s and stays below 4.
  int row = 0;
  for (int s = 0; s < 4 && names_[0]; ++s) {
    if (!names[s][0]) continue;
    // The 33rd byte leaves room for a terminator when a name fills all 32 bytes.
    char name[33];
    plat::gbk::CopyBounded(name, sizeof name, names[s], 32);
    char text[16];
    names_[row]->SetText(name);
    std::snprintf(text, sizeof text, "%d", totals[s]);
    totals_[row]->SetText(text);
    std::snprintf(text, sizeof text, "%d", last[s]);
    last_[row]->SetText(text);
    ++row;
  }
}

TextLayer* HistoryPanel::Cell(int row, int column) const {
  if (row < 0 || row > 3) return nullptr;
  return column == 0 ? names_[row] : column == 1 ? totals_[row] : column == 2 ? last_[row] : nullptr;
}

// ---- HistoryBox ------------------------------------------------------------------------------------------
bool HistoryBox::OnCreate(int, int) {
  panel_ = new HistoryPanel;
  if (!panel_->CreateFromTexture("历史框", "game.buttons", 296, 129, 242, 108, this, 0) || !AddChild(panel_, 0, -108)) {
    delete panel_;
    panel_ = nullptr;
    return false;
  }
  panel_->SetEnabled(false);
  panel_->Show(false);
  return true;
}

void HistoryBox::Refresh(const char names[4][32], const int32_t last[4], const int32_t totals[4]) {
  if (panel_) panel_->Refresh(names, last, totals);
}

bool HistoryBox::Slide(uint32_t open) {
  if (!panel_) return false;
  if (open) panel_->Show(true);
  // At -100 the lowest 8 pixels of the 108-high panel still reach into the box, so closing is
  // complete only once OnNotify hides it.
  bool ok = panel_->SlideTo(0, open ? 0 : -100, 20, false);
  open_ = open;
  moving_ = 1;
  return ok;
}

LRESULT HistoryBox::OnNotify(GUI* sender, uint32_t code, WPARAM, LPARAM) {
  if (sender != panel_ || code != kNotifyMoveQueueEmpty) return 0;
  if (Painter* p = Device()) {
    RECT r;
    GetAbsRect(&r);
    p->MarkDirty(&r);
  }
  moving_ = 0;
  if (!open_) panel_->Show(false);
  return 0;
}

bool HistoryBox::Paint(int absX, int absY, int w, int h) {
  Painter* p = Device();
  if (!p) return false;
  RECT old;
  p->GetClip(&old);
  SetClip(nullptr, AbsX(), AbsY(), Width(), Height());
  GUI::Paint(absX, absY, w, h);
  RenderChildren();
  // The saved clip holds edges while SetClip takes a size, hence the subtractions.
  p->SetClip(old.left, old.top, old.right - old.left, old.bottom - old.top);
  return false;
}
