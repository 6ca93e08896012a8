// uiUserList: the room's player list. A twelve-column list with a horizontal
// and a vertical scroll bar, one row per user keyed by the 64-bit user id,
// the newest user first. The own user's row is red; the member column is red
// in every row. Level and position titles come from the two title tables by
// score and wealth. UI thread only.
#pragma once

#include "engine/ui/gui.h"
#include "frame/room_data.h"
#include "net/room_records.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>

class uiListCtrl;
class uiScrollBar;
class ListRow;

struct PlayerListEntry {
  proto::PlayerRecord record;
  ListRow* row = nullptr;
  // Takes the user's record; the row link stays.
  void SetRecord(const proto::PlayerRecord& r) { record = r; }
};

class uiUserList : public GUI {

 public:
  static constexpr int kColumns = 12;

  uiUserList() = default;
  ~uiUserList() override;

  void SetLevelTitles(const LevelTitle* entries, int n) { levels_.Assign(entries, n); }
  void SetPositionTitles(const LevelTitle* entries, int n) { positions_.Assign(entries, n); }
  const LevelTitleTable& LevelTitles() const { return levels_; }
  const LevelTitleTable& PositionTitles() const { return positions_; }
  bool SetOwnId(uint64_t id) {
    ownId_ = id;
    return true;
  }
  uint64_t OwnId() const { return ownId_; }

  PlayerListEntry* AddRow(uint64_t id, bool create);
  bool UpdateRow(uint64_t id);
  bool SetStatus(uint64_t id, uint16_t status);
  bool RemoveRow(uint64_t id);
  bool Clear();
  // Frees the entries kept for rows to come, as a new list has none.
  void DropSpareEntries() { free_.clear(); }
  PlayerListEntry* Find(uint64_t id) const;
  size_t RowCount() const { return rows_.size(); }

  void SetListPos(int x, int y) { Adjust(list_pos_, x, y); }
  void SetListSizeAdjust(int dw, int dh) { Adjust(list_size_, dw, dh); }
  void SetHScrollPosAdjust(int dx, int dy) { Adjust(h_pos_, dx, dy); }
  void SetHScrollSizeAdjust(int dw, int dh) { Adjust(h_size_, dw, dh); }
  void SetVScrollPosAdjust(int dx, int dy) { Adjust(v_pos_, dx, dy); }
  void SetVScrollSizeAdjust(int dw, int dh) { Adjust(v_size_, dw, dh); }

  uiListCtrl* List() const { return list_; }
  uiScrollBar* HorzBar() const { return hbar_; }
  uiScrollBar* VertBar() const { return vbar_; }

  bool OnCreate(int width, int height) override;
  void OnSize(int width, int height) override;
  void OnMouseWheel(int x, int y, bool up) override;
  LRESULT OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM lp) override;

 private:
  struct Pair {
    int a = 0, b = 0;
  };
  void Adjust(Pair& p, int a, int b) {
    p = Pair{a, b};
    OnSize(Width(), Height());
  }
  void ApplyScroll();

  std::list<std::unique_ptr<PlayerListEntry>> free_;
  std::map<uint64_t, std::unique_ptr<PlayerListEntry>> rows_;
  std::recursive_mutex lock_;
  LevelTitleTable levels_, positions_;
  Pair list_pos_, list_size_, h_pos_, h_size_, v_pos_, v_size_;
  uiListCtrl* list_ = nullptr;
  uiScrollBar* hbar_ = nullptr;
  uiScrollBar* vbar_ = nullptr;
  uint64_t ownId_ = 0;
};
