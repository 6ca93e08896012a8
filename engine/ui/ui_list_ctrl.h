// uiListCtrl: a table view. A row of column header controls at its top and,
// below them, rows of cells (a text, or a picture from the list's own image
// table), one row selectable. Only the rows inside the list's rectangle are
// drawn. The owner scrolls it (SetScrollOffset, usually from two scroll bars)
// and sorts it: a header click only cycles that column's sort state and
// reports it. Every event goes to the listener as notification 576 with a
// ListNotifyKind (notify_codes.h).
//
// ListHeaderButton: the header control a list owner may give each column, a
// uiButton drawn as a three-piece strip from a nine-frame image set (normal,
// hover and pressed looks) with its caption centred on it.
//
// Rows are owned by the list and recycled through a pool; a row pointer that
// is not a row of this list (a "foreign" row) is refused by every call without
// being read. UI thread; row insertion, removal and drawing take the list's
// re-entrant lock.
#pragma once

#include "engine/graphics/handles.h"
#include "engine/graphics/texture.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui_button.h"

#include <cstdint>
#include <list>
#include <mutex>
#include <unordered_set>
#include <vector>

class uiTextCtrl;
class uiListCtrl;

inline constexpr int kListCellTextSize = 260;   // bytes of a cell's text buffer, terminator included

struct ListColumn {
  uintptr_t userWord = 0;       // the owner's; the list does not read it
  GUI* header = nullptr;        // never null once added
  uint32_t sortState = 0;       // 0 none, then 1 or 2
};

struct ListCell {
  uint32_t kind = 0;            // 0 text, 1 image
  uint32_t colour = 0xFFFFFFFF; // text colour
  char text[kListCellTextSize] = "";  // GBK, at most 259 bytes, cut on a character boundary
  uint32_t image = 0;           // index into the list's image table (kind 1)
};

// A row's two user words (pointer-sized: owners keep addresses in them).
struct ListRowData {
  uintptr_t a = 0, b = 0;
  bool operator==(const ListRowData& o) const { return a == o.a && b == o.b; }
};

// What notification 576 kind 6 points at.
struct ListSortInfo {
  int32_t column;
  int32_t state;                // 1 or 2
};

class ListRow {
 public:
  ListRowData data;
  uint32_t background = 0;      // ARGB, drawn only when its alpha is non-zero
  std::vector<ListCell> cells;  // one per column

 private:
  friend class uiListCtrl;
  std::list<ListRow*>::iterator where_;   // its place in the list's rows
};

class uiListCtrl : public GUI {
 public:
  uiListCtrl() = default;
  ~uiListCtrl() override;

  // ---- columns (added while the list has no rows) -----------------------------------------
  int AddColumn(const ListColumn* column);   // the index, or -1; null: a plain 45 x 18 header
  int SetColumnWidth(int column, int width); // the previous width, 0 for a bad column
  int GetColumnWidth(int column) const;      // 0 for a bad column
  int GetColumnCount() const { return int(columns_.size()); }
  const ListColumn* GetColumn(int column) const;
  int SetMinColumnWidth(int width);          // stores at least 45; the previous value
  int GetMinColumnWidth() const { return minColumnWidth_; }
  int GetHeaderHeight() const { return headerHeight_; }

  // ---- rows ------------------------------------------------------------------------------------
  ListRow* AddRow(const char* firstCellText, int atFront);  // null without columns
  int RemoveRow(ListRow* row);               // the remaining row count
  int RemoveAllRows();                       // 0
  int GetRowCount() const { return int(rows_.size()); }
  bool HasRow(const ListRow* row) const { return row && members_.count(row) != 0; }
  ListRow* NextRow(const ListRow* row) const;   // null: the first row
  ListRow* PrevRow(const ListRow* row) const;   // null: the last row
  bool MoveRowToFront(ListRow* row);
  bool MoveRowToBack(ListRow* row);
  ListRowData SetRowData(ListRow* row, uintptr_t a, uintptr_t b);  // the previous pair
  ListRowData GetRowData(const ListRow* row) const;
  uint32_t SetRowColour(ListRow* row, uint32_t argb);   // the previous background
  uint32_t GetRowColour(const ListRow* row) const;
  uint32_t SetRowTextColour(ListRow* row, uint32_t argb);  // every cell; 0 for a foreign row
  int SetRowHeight(int height);              // stores at least 18; the previous value
  int GetRowHeight() const { return rowHeight_; }

  // ---- cells (a bad cell: foreign row, or column outside 0..count-1) -----------------------------
  int SetCellText(ListRow* row, int column, const char* text);     // the stored length
  int SetCellTextF(ListRow* row, int column, const char* format, ...) __attribute__((format(printf, 4, 5)));
  // Copies the text into out (outSize bytes, cut on a character boundary); the copied length.
  int GetCellText(const ListRow* row, int column, char* out, size_t outSize = kListCellTextSize) const;
  uint32_t SetCellColour(ListRow* row, int column, uint32_t argb);  // the previous colour
  uint32_t GetCellColour(const ListRow* row, int column) const;
  bool SetCellImage(ListRow* row, int column, uint32_t index);
  bool GetCellImage(const ListRow* row, int column, uint32_t* out) const;
  int AddImage(const SpriteDesc* sprite);   // the index, or -1 for a sprite that cannot draw
  int CheckImageIndex(uint32_t index) const { return index < images_.size() ? int(index) : -1; }
  void SetCellMargins(int x, int y);
  POINT GetCellMargins() const { return POINT{marginX_, marginY_}; }

  // ---- selection, colours, scrolling ----------------------------------------------------------------
  ListRow* Select(ListRow* row);             // the selected row after the call
  ListRow* GetSelected() const { return selected_; }
  uint32_t SetSelectionColour(uint32_t argb);
  uint32_t GetSelectionColour() const { return selectionColour_; }
  uint32_t SetSelectedTextColour(uint32_t argb);
  uint32_t GetSelectedTextColour() const { return selectedTextColour_; }
  ListRow* RowAt(const POINT* absolute) const;   // the row drawn under the point
  bool SetScrollOffset(int x, int y);        // positive values become 0
  POINT GetScrollOffset() const { return POINT{scrollX_, scrollY_}; }
  void GetScrollRange(SIZE* out) const;
  int GetContentWidth() const { return contentWidth_; }
  int GetContentHeight() const { return contentHeight_; }

  // ---- GUI slots -----------------------------------------------------------------------------------
  bool OnCreate(int width, int height) override { return true; }
  bool Paint(int x, int y, int w, int h) override;                  // false (children drawn here)
  void OnMove(int x, int y) override;
  void OnSize(int width, int height) override;
  void OnLButton(int x, int y, int kind) override;
  void OnRButton(int x, int y, int kind) override;
  void OnChildDrag(GUI* child, POINT* pos) override;                // header drags resize columns
  LRESULT OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM lp) override;  // header clicks

  // ---- appended operation ----------------------------------------------------------------------------
  virtual void DrawCell(const RECT* cellRect, ListCell* cell);

 private:
  void ListNotify(uint32_t kind, LPARAM data);
  void LayoutColumns();
  void UpdateContentHeight();
  bool MoveRowToEnd(ListRow* row, bool front);  // front or back of the row order
  void DrawRows(int x, int y, int w, int h);
  ListCell* Cell(const ListRow* row, int column) const;
  void OnButton(int x, int y, int kind, uint32_t pressKind);

  int32_t minColumnWidth_ = 45;
  int32_t headerHeight_ = 18;
  std::vector<ListColumn> columns_;
  std::list<ListRow*> rows_;
  std::unordered_set<const ListRow*> members_;
  int32_t scrollX_ = 0, scrollY_ = 0;
  int32_t rowHeight_ = 18;
  int32_t marginX_ = 0, marginY_ = 0;
  ListRow* selected_ = nullptr;
  uint32_t selectionColour_ = 0xFFFF00FF;
  uint32_t selectedTextColour_ = 0xFF000000;
  std::vector<SpriteDesc> images_;
  int32_t contentWidth_ = 45, contentHeight_ = 18;
  mutable std::recursive_mutex lock_;
  std::vector<ListRow*> pool_;
  // The rows in display order by index, rebuilt after a row change, so that
  // finding the first visible row after a scroll costs nothing.
  mutable std::vector<ListRow*> byIndex_;
  mutable bool byIndexStale_ = true;
  const std::vector<ListRow*>& RowsByIndex() const;
};

class ListHeaderButton : public uiButton {
 public:
  ListHeaderButton() = default;
  ~ListHeaderButton() override = default;

  uint8_t Look() const { return look_; }
  uiTextCtrl* Caption() const { return caption_; }

  bool OnCreate(int width, int height) override;       // the caption
  bool Paint(int x, int y, int w, int h) override;     // the three-piece strip
  void OnSize(int width, int height) override;
  void OnClick() override {}                           // a header never sends 528
  void SetState(uint8_t look, int mute) override;      // 1 and 2 kept, else 0; silent

 private:
  uint8_t look_ = 0;
  uiTextCtrl* caption_ = nullptr;
};
