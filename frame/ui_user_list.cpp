/*
 * Shows the room's users in a list control and maps each user id to an entry that links a record
 * with its row. AddRow makes the row, the record is then set on the entry, and UpdateRow writes it
 * into the cells. Entries of removed rows wait in free_, from which AddRow draws first. In
 * OnNotify the list and the bars meet: a layout change sets the bars' ranges, and a bar's movement
 * shifts the list.
 */
#include "frame/ui_user_list.h"

#include "engine/core/engine_log.h"
#include "engine/ui/notify_codes.h"
#include "engine/ui/ui_list_ctrl.h"
#include "engine/ui/ui_scroll_bar.h"
#include "platform/gbk.h"

#include <cinttypes>
#include <cstring>
#include <new>


namespace {
struct Column {
  const char* title;
  int width;
};
const Column kColumnsOf[uiUserList::kColumns] = {
    {"会员", 60}, {"昵称", 80}, {"财富", 80}, {"职位", 80}, {"等级", 80}, {"积分", 80},
    {"胜利", 50}, {"失败", 50}, {"平局", 50}, {"逃跑", 50}, {"盘数", 50}, {"胜率", 50},
};

// Returns a bar that is already a child of parent, or null after deleting whatever was made.
uiScrollBar* MakeBar(GUI* parent, const char* name, uint32_t vertical, const char* image) {
  auto* bar = new (std::nothrow) uiScrollBar;
  ScrollBarDesc d;
  d.orientation = vertical;
  std::snprintf(d.resource, sizeof d.resource, "%s", image);
  if (!bar || !bar->Create(name, &d, 100, nullptr) || !parent->AddChild(bar, 0, 0)) {
    delete bar;
    return nullptr;
  }
  return bar;
}
}  // namespace

uiUserList::~uiUserList() {
  // The list and the bars go with the children, possibly while the root goes
  // too: the rows are let go without telling them.
  list_ = nullptr;
  hbar_ = vbar_ = nullptr;
  Clear();
}

bool uiUserList::OnCreate(int, int) {
  hbar_ = MakeBar(this, "横向滚动", 0, "frame.horzscroll");
  if (!hbar_) {
    EngineLog(0, "创建frame.horzscroll失败");
    return false;
  }
  vbar_ = MakeBar(this, "纵向滚动", 1, "frame.vertscroll");
  if (!vbar_) {
    EngineLog(0, "创建frame.vertscroll失败");
    return false;
  }
  auto* list = new (std::nothrow) uiListCtrl;
  if (!list || !list->Create("uiListCtrl", 256, 256, nullptr, 0) || !AddChild(list, 0, 0)) {
    delete list;
    EngineLog(0, "创建uiListCtrl失败");
    return false;
  }
  list_ = list;
  list_->SetCellMargins(8, 4);
  list_->SetSelectionColour(0xFFFE9400u);
  list_->SetSelectedTextColour(0xFF000000u);
  for (int i = 0; i < kColumns; ++i) {
    // The first and last headers have end pictures of their own; the ten between share one.
    const char* image = i == 0 ? "frame.ListHeaderL" : i == kColumns - 1 ? "frame.ListHeaderR" : "frame.ListHeaderM";
    auto* header = new (std::nothrow) ListHeaderButton;
    if (!header || !header->CreateAnimated(kColumnsOf[i].title, image, 50, 0, nullptr, 0)) {
      delete header;
      EngineLog(0, "创建%s失败", image);
      return false;
    }
    ListColumn c;
    c.header = header;
    if (list_->AddColumn(&c) < 0) {
      EngineLog(0, "创建%s失败", image);
      return false;
    }
    list_->SetColumnWidth(i, kColumnsOf[i].width);
  }
  // The bars were added before the list, so they are raised above it here.
  vbar_->BringToTop();
  hbar_->BringToTop();
  return true;
}

// Does nothing until both bars and the list exist. With 800 by 600, bars 16 thick and all
// adjustments 0, the horizontal bar sits at 1, 582 and is 778 wide, the vertical one sits at 788,
// 0 and is 577 high, and the list is 784 by 579.
void uiUserList::OnSize(int w, int h) {
  if (!hbar_ || !vbar_ || !list_) return;
  const int vw = vbar_->Width(), hh = hbar_->Height();
  hbar_->MoveTo(h_pos_.a + 1, h - hh + h_pos_.b - 2);
  hbar_->SetSize(w - vw + h_size_.a - 6, hbar_->Height());
  vbar_->MoveTo(w - vw + v_pos_.a + 4, v_pos_.b);
  vbar_->SetSize(vbar_->Width(), h - hh + v_size_.b - 7);
  list_->SetStretch(true);
  list_->MoveTo(list_pos_.a, list_pos_.b);
  list_->SetSize(w - vw + list_size_.a, h - hh + list_size_.b - 5);
}

PlayerListEntry* uiUserList::Find(uint64_t id) const {
  auto it = rows_.find(id);
  return it == rows_.end() ? nullptr : it->second.get();
}

// An existing row is returned whatever create says; with create false this is a plain lookup. A
// reused entry still carries its former user's record, so set the record before calling UpdateRow.
PlayerListEntry* uiUserList::AddRow(uint64_t id, bool create) {
  if (PlayerListEntry* e = Find(id)) return e;
  if (!create || !list_) return nullptr;
  std::unique_ptr<PlayerListEntry> entry;
  if (!free_.empty()) {
    entry = std::move(free_.front());
    free_.pop_front();
  } else {
    entry.reset(new (std::nothrow) PlayerListEntry);
    if (!entry) return nullptr;
  }
  entry->row = nullptr;
  ListRow* row = list_->AddRow("", 1);
  if (!row) {
    // Without a row the entry goes back to the spares and the map stays as it was.
    free_.push_back(std::move(entry));
    return nullptr;
  }
  // The own id is compared only here, so SetOwnId has to come before the own user's row is added.
  list_->SetRowTextColour(row, id == ownId_ ? 0xFFFF0000u : 0xFF000000u);
  list_->SetCellColour(row, 0, 0xFFFF0000u);
  entry->row = row;
  // The row keeps a bare pointer. Moving the unique_ptr into the map below does not move the
  // entry, so the pointer stays good.
  list_->SetRowData(row, uintptr_t(entry.get()), 0);
  PlayerListEntry* out = entry.get();
  rows_[id] = std::move(entry);
  return out;
}

// Rewrites all twelve cells from the entry's record; false when the id has no entry or the entry
// no row.
bool uiUserList::UpdateRow(uint64_t id) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  PlayerListEntry* e = Find(id);
  if (!e || !e->row || !list_) return false;
  const proto::PlayerRecord& r = e->record;
  ListRow* row = e->row;
  list_->SetCellTextF(row, 0, "%s", r.member == 1 ? "会员" : "");
  // The name field may end inside a character: only whole characters show.
  list_->SetCellTextF(row, 1, "%.*s", int(plat::gbk::WholeLength(r.name.data(), r.name.size())), r.name.c_str());
  list_->SetCellTextF(row, 2, "%" PRId64, int64_t(r.wealth));
  // The position follows the wealth and the level the score, each from its own table.
  list_->SetCellTextF(row, 3, "%s", TitleFor(positions_, r.wealth));
  list_->SetCellTextF(row, 4, "%s", TitleFor(levels_, r.score));
  list_->SetCellTextF(row, 5, "%" PRId64, int64_t(r.score));
  list_->SetCellTextF(row, 6, "%d", int(r.wins));
  list_->SetCellTextF(row, 7, "%d", int(r.losses));
  list_->SetCellTextF(row, 8, "%d", int(r.draws));
  list_->SetCellTextF(row, 9, "%d", int(r.escapes));
  // Counted in 64 bits: three u32 counts cannot overflow the sum.
  uint64_t games = uint64_t(r.wins) + r.losses + r.draws;
  list_->SetCellTextF(row, 10, "%" PRIu64, games);
  // Escapes are not counted as games: 3 wins, 1 loss and 1 draw make 5 games and 60.0%. Without
  // games the rate is 0.0%, which avoids dividing by zero.
  double rate = games ? double(r.wins) / double(games) * 100.0 : 0.0;
  list_->SetCellTextF(row, 11, "%.1f%%", rate);
  return true;
}

// No cell shows the status; it is kept in the record, and the result is that of UpdateRow.
bool uiUserList::SetStatus(uint64_t id, uint16_t status) {
  PlayerListEntry* e = Find(id);
  if (!e) return false;
  e->record.status = status;
  return UpdateRow(id);
}

bool uiUserList::RemoveRow(uint64_t id) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  auto it = rows_.find(id);
  if (it == rows_.end()) return false;
  // The list drops the row while the link is still valid; only then is the link cleared and the
  // entry made a spare.
  if (list_ && it->second->row) list_->RemoveRow(it->second->row);
  it->second->row = nullptr;
  free_.push_back(std::move(it->second));
  // The move left a null pointer in the map, so the element has to go before the next Find.
  rows_.erase(it);
  RECT r;
  Invalidate(&r, nullptr, true);
  return true;
}

// Turns every entry into a spare and empties the list. In the destructor the control pointers are
// already null, so only the entries are handled.
bool uiUserList::Clear() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  for (auto& [id, e] : rows_) {
    e->row = nullptr;
    free_.push_back(std::move(e));
  }
  rows_.clear();
  if (list_) {
    list_->RemoveAllRows();
    list_->SetScrollOffset(0, 0);
  }
  if (hbar_) hbar_->SetPos(0);
  if (vbar_) vbar_->SetPos(0);
  return true;
}

void uiUserList::ApplyScroll() {
  // The signs are turned round because the bars count forward while the content moves back:
  // position 30 gives the offset -30.
  if (list_ && hbar_ && vbar_) list_->SetScrollOffset(-hbar_->GetPos(), -vbar_->GetPos());
}

void uiUserList::OnMouseWheel(int, int, bool up) {
  if (!vbar_) return;
  // One wheel step is 10 units of the bar; the list is then shifted directly.
  vbar_->SetPos(vbar_->GetPos() + (up ? -10 : 10));
  ApplyScroll();
}

LRESULT uiUserList::OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM) {
  // The sender is compared as well as the code, so notices from other controls change nothing.
  if (code == kNotifyList && sender == list_ && wp == kListLayoutChanged) {
    SIZE range;
    list_->GetScrollRange(&range);
    if (hbar_) hbar_->SetRange(range.cx, 10, 1);
    if (vbar_) vbar_->SetRange(range.cy, 10, 1);
  } else if ((code == kNotifyHorzScroll && sender == hbar_) || (code == kNotifyVertScroll && sender == vbar_)) {
    ApplyScroll();
  }
  return 0;
}
