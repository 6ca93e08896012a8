/*
 * Keeps a scrolling table of equally high rows under a line of header controls, and draws it. Rows
 * live in a linked list, with a set for membership tests and an index vector rebuilt on demand for
 * hit tests and painting; removed rows go to a pool for reuse. Header controls hold the column
 * positions and widths, so cells are drawn wherever LayoutColumns or a drag has put the headers.
 * Columns must be added before the first row. Changes to rows, selection, layout and sort state
 * are reported to the listener through ListNotify.
 */
#include "engine/ui/ui_list_ctrl.h"

#include "engine/graphics/painter.h"
#include "engine/resources/animation.h"
#include "engine/ui/notify_codes.h"
#include "engine/ui/ui_text_ctrl.h"
#include "platform/gbk.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Copies text into a cell, cut at a character boundary to what the cell holds.
int StoreText(ListCell* cell, const char* text) {
  size_t len = text ? std::strlen(text) : 0;
  // One byte is held back for the terminator, which the memset below supplies. Null text leaves
  // the cell empty and gives 0.
  size_t keep = plat::gbk::CutAtBoundary(text ? text : "", len, kListCellTextSize - 1);
  std::memset(cell->text, 0, sizeof cell->text);
  if (keep) std::memcpy(cell->text, text, keep);
  return int(keep);
}

}  // namespace

// A row is in rows_ or in pool_, not in both, so the two loops free each row once.
uiListCtrl::~uiListCtrl() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  for (ListRow* r : rows_) delete r;
  rows_.clear();
  members_.clear();
  for (ListRow* r : pool_) delete r;
  pool_.clear();
  selected_ = nullptr;
}

// Kinds of 8 and above are dropped without a notification.
void uiListCtrl::ListNotify(uint32_t kind, LPARAM data) {
  if (kind < 8) Notify(kNotifyList, WPARAM(kind), data);
}

// ---- columns -------------------------------------------------------------------------------
int uiListCtrl::AddColumn(const ListColumn* column) {
  // Each row gets its cells from the column count when it is added, so columns are refused while
  // rows exist.
  if (!rows_.empty()) return -1;
  ListColumn c;
  GUI* made = nullptr;
  if (column && column->header) {
    c.userWord = column->userWord;
    c.header = column->header;
  } else {
    // Without a header from the caller a plain 45 by 18 control stands in.
    made = new GUI;
    if (!made->Create("LISTHEADITEM", 45, 18)) {
      delete made;
      return -1;
    }
    c.header = made;
  }
  if (!AddChild(c.header, 0, 0)) {
    // Only a header made here is freed. For the caller's own header made is null, the delete does
    // nothing, and the caller still owns it.
    delete made;
    return -1;
  }
  // The header line is as high as its tallest header, and rows start below it.
  headerHeight_ = std::max(headerHeight_, c.header->Height());
  // Dragging a header is what resizes columns; see OnChildDrag.
  c.header->SetDraggable(true);
  c.sortState = 0;
  columns_.push_back(c);
  LayoutColumns();
  return int(columns_.size()) - 1;
}

const ListColumn* uiListCtrl::GetColumn(int column) const {
  return column >= 0 && column < int(columns_.size()) ? &columns_[size_t(column)] : nullptr;
}

int uiListCtrl::SetColumnWidth(int column, int width) {
  const ListColumn* c = GetColumn(column);
  if (!c) return 0;
  int previous = c->header->Width();
  c->header->SetSize(width, c->header->Height());
  LayoutColumns();
  return previous;
}

int uiListCtrl::GetColumnWidth(int column) const {
  const ListColumn* c = GetColumn(column);
  return c ? c->header->Width() : 0;
}

int uiListCtrl::SetMinColumnWidth(int width) {
  int previous = minColumnWidth_;
  // The minimum itself cannot go below 45. It limits header drags; SetColumnWidth does not consult
  // it.
  minColumnWidth_ = std::max(45, width);
  return previous;
}

// Places the headers side by side from the scroll offset. With scrollX_ -30 and widths 80 and 100
// they land at -30 and 50, x ends at 150, and the content width is 150 + 30 = 180, free of the
// scrolling.
void uiListCtrl::LayoutColumns() {
  int x = scrollX_;
  for (ListColumn& c : columns_) {
    c.header->MoveTo(x, 0);
    x += c.header->Width();
  }
  contentWidth_ = x - scrollX_;
  Invalidate(nullptr, nullptr, false);
  ListNotify(kListLayoutChanged, 0);
}

// Copies the list into a vector only when a row was added, removed or moved since the last call.
// Any new code that changes the order or content of rows_ must set byIndexStale_, or clicks and
// painting will use old rows.
const std::vector<ListRow*>& uiListCtrl::RowsByIndex() const {
  if (byIndexStale_) {
    byIndex_.assign(rows_.begin(), rows_.end());
    byIndexStale_ = false;
  }
  return byIndex_;
}

void uiListCtrl::UpdateContentHeight() {
  contentHeight_ = int(rows_.size()) * rowHeight_;
  Invalidate(nullptr, nullptr, false);
  ListNotify(kListLayoutChanged, 0);
}

// ---- rows -------------------------------------------------------------------------------------
ListRow* uiListCtrl::AddRow(const char* firstCellText, int atFront) {
  ListRow* row = nullptr;
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (columns_.empty()) return nullptr;
    // A pooled row still carries its former contents, so data, background and cells are all reset
    // below before it is used.
    if (!pool_.empty()) {
      row = pool_.back();
      pool_.pop_back();
    } else {
      row = new ListRow;
    }
    row->data = ListRowData();
    row->background = 0;
    row->cells.assign(columns_.size(), ListCell());
    StoreText(&row->cells[0], firstCellText);
    // The row remembers its own list position, so removing, moving or stepping from it needs no
    // search.
    row->where_ = atFront ? rows_.insert(rows_.begin(), row) : rows_.insert(rows_.end(), row);
    members_.insert(row);
    byIndexStale_ = true;
  }
  // Called after the lock's block has closed, so this function's own lock is released before the
  // listener is notified. The other row changes follow the same order.
  UpdateContentHeight();
  return row;
}

// Takes the row out of the list and keeps its memory in the pool. A later AddRow may hand out the
// same pointer as a new row, so callers must drop theirs. An unknown row changes nothing; either
// way the result is the number of rows left.
int uiListCtrl::RemoveRow(ListRow* row) {
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (!HasRow(row)) return int(rows_.size());
    rows_.erase(row->where_);
    members_.erase(row);
    pool_.push_back(row);
    // Cleared without a deselect notification, unlike Select.
    if (selected_ == row) selected_ = nullptr;
    byIndexStale_ = true;
  }
  UpdateContentHeight();
  return int(rows_.size());
}

int uiListCtrl::RemoveAllRows() {
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    for (ListRow* r : rows_) pool_.push_back(r);
    rows_.clear();
    members_.clear();
    selected_ = nullptr;
    byIndexStale_ = true;
  }
  UpdateContentHeight();
  return 0;
}

// Null starts the walk at the first row, and null comes back after the last one or for a row not
// in the list. PrevRow mirrors this from the end.
ListRow* uiListCtrl::NextRow(const ListRow* row) const {
  if (!row) return rows_.empty() ? nullptr : rows_.front();
  if (!HasRow(row)) return nullptr;
  auto it = std::next(row->where_);
  return it == rows_.end() ? nullptr : *it;
}

ListRow* uiListCtrl::PrevRow(const ListRow* row) const {
  if (!row) return rows_.empty() ? nullptr : rows_.back();
  if (!HasRow(row) || row->where_ == rows_.begin()) return nullptr;
  return *std::prev(row->where_);
}

bool uiListCtrl::MoveRowToEnd(ListRow* row, bool front) {
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (!HasRow(row)) return false;
    // Splicing relinks the node without copying it, so the row's stored position stays valid and
    // need not be updated.
    rows_.splice(front ? rows_.begin() : rows_.end(), rows_, row->where_);
    byIndexStale_ = true;
  }
  UpdateContentHeight();
  return true;
}

bool uiListCtrl::MoveRowToFront(ListRow* row) { return MoveRowToEnd(row, true); }
bool uiListCtrl::MoveRowToBack(ListRow* row) { return MoveRowToEnd(row, false); }

ListRowData uiListCtrl::SetRowData(ListRow* row, uintptr_t a, uintptr_t b) {
  if (!HasRow(row)) return ListRowData();
  ListRowData previous = row->data;
  row->data = ListRowData{a, b};
  return previous;
}

ListRowData uiListCtrl::GetRowData(const ListRow* row) const { return HasRow(row) ? row->data : ListRowData(); }

uint32_t uiListCtrl::SetRowColour(ListRow* row, uint32_t argb) {
  if (!HasRow(row)) return 0;
  uint32_t previous = row->background;
  row->background = argb;
  Invalidate(nullptr, nullptr, false);
  return previous;
}

uint32_t uiListCtrl::GetRowColour(const ListRow* row) const { return HasRow(row) ? row->background : 0; }

uint32_t uiListCtrl::SetRowTextColour(ListRow* row, uint32_t argb) {
  if (!HasRow(row)) return 0;
  // Overwrites the colour of every cell in the row, including those set through SetCellColour. The
  // result is the new colour, not the previous one.
  for (ListCell& c : row->cells) c.colour = argb;
  UpdateContentHeight();
  return argb;
}

int uiListCtrl::SetRowHeight(int height) {
  int previous = rowHeight_;
  // The floor of 18 also keeps the height from being zero, since RowAt and DrawRows divide by it.
  rowHeight_ = std::max(18, height);
  return previous;
}

// ---- cells ----------------------------------------------------------------------------------------
ListCell* uiListCtrl::Cell(const ListRow* row, int column) const {
  if (!HasRow(row) || column < 0 || size_t(column) >= columns_.size() || size_t(column) >= row->cells.size())
    return nullptr;
  return const_cast<ListCell*>(&row->cells[size_t(column)]);
}

int uiListCtrl::SetCellText(ListRow* row, int column, const char* text) {
  ListCell* c = Cell(row, column);
  if (!c) return 0;
  // Setting text turns an image cell back into a text cell; SetCellImage does the reverse.
  c->kind = 0;
  int n = StoreText(c, text);
  Invalidate(nullptr, nullptr, false);
  return n;
}

int uiListCtrl::SetCellTextF(ListRow* row, int column, const char* format, ...) {
  if (!Cell(row, column)) return 0;
  if (!format) return SetCellText(row, column, nullptr);
  // The cell keeps at most 259 bytes, cut at a character boundary, whatever
  // the formatted length: a longer text is cut here first, well past that.
  char buffer[1024];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // A formatting failure empties the cell, because buffer's contents cannot be relied on then.
  return SetCellText(row, column, n < 0 ? nullptr : buffer);
}

int uiListCtrl::GetCellText(const ListRow* row, int column, char* out, size_t outSize) const {
  ListCell* c = Cell(row, column);
  if (!c || !out || outSize == 0) return 0;
  size_t len = strnlen(c->text, sizeof c->text);
  // Room is kept for the terminator and no character is split: with outSize 4 and two double-byte
  // characters, 3 bytes would fit but only the first 2 are copied.
  size_t keep = plat::gbk::CutAtBoundary(c->text, len, outSize - 1);
  std::memcpy(out, c->text, keep);
  out[keep] = 0;
  return int(keep);
}

uint32_t uiListCtrl::SetCellColour(ListRow* row, int column, uint32_t argb) {
  ListCell* c = Cell(row, column);
  if (!c) return 0;
  uint32_t previous = c->colour;
  c->colour = argb;
  Invalidate(nullptr, nullptr, false);
  return previous;
}

uint32_t uiListCtrl::GetCellColour(const ListRow* row, int column) const {
  ListCell* c = Cell(row, column);
  return c ? c->colour : 0;
}

bool uiListCtrl::SetCellImage(ListRow* row, int column, uint32_t index) {
  ListCell* c = Cell(row, column);
  if (!c) return false;
  c->kind = 1;
  c->image = index;
  Invalidate(nullptr, nullptr, false);
  return true;
}

bool uiListCtrl::GetCellImage(const ListRow* row, int column, uint32_t* out) const {
  ListCell* c = Cell(row, column);
  if (!c || !out) return false;
  *out = c->image;
  return true;
}

// Copies the description into the image table and returns its index, which SetCellImage takes. A
// sprite without texture, area or opacity gives -1.
int uiListCtrl::AddImage(const SpriteDesc* sprite) {
  // A source rectangle may start at the texture's left or top edge.
  if (!sprite || sprite->texture == 0 || sprite->x < 0 || sprite->y < 0 || sprite->w < 1 || sprite->h < 1 ||
      sprite->alpha == 0)
    return -1;
  images_.push_back(*sprite);
  return int(images_.size()) - 1;
}

void uiListCtrl::SetCellMargins(int x, int y) {
  marginX_ = x;
  marginY_ = y;
  Invalidate(nullptr, nullptr, false);
}

// ---- selection and scrolling ------------------------------------------------------------------------
ListRow* uiListCtrl::Select(ListRow* row) {
  if (ListRow* old = selected_) {
    // Cleared before the notification, so the listener already finds nothing selected.
    selected_ = nullptr;
    ListNotify(kListDeselected, LPARAM(old));
  }
  // Tested after the deselect notification: a row that the listener removed in response is not
  // selected.
  if (HasRow(row)) {
    selected_ = row;
    ListNotify(kListSelected, LPARAM(row));
  }
  Invalidate(nullptr, nullptr, false);
  return selected_;
}

uint32_t uiListCtrl::SetSelectionColour(uint32_t argb) {
  uint32_t previous = selectionColour_;
  selectionColour_ = argb;
  Invalidate(nullptr, nullptr, false);
  return previous;
}

uint32_t uiListCtrl::SetSelectedTextColour(uint32_t argb) {
  uint32_t previous = selectedTextColour_;
  selectedTextColour_ = argb;
  Invalidate(nullptr, nullptr, false);
  return previous;
}

// Takes a point in the same absolute coordinates as AbsX and AbsY.
ListRow* uiListCtrl::RowAt(const POINT* p) const {
  if (!p) return nullptr;
  std::lock_guard<std::recursive_mutex> g(lock_);
  const int top = AbsY(), bottom = AbsY() + Height(), left = AbsX(), right = AbsX() + Width();
  if (p->x < left || p->x >= right || p->y < top || p->y >= bottom) return nullptr;
  // Rows are of one height: the row under the point is found by arithmetic.
  const int64_t firstTop = int64_t(top) + scrollY_ + headerHeight_;
  if (p->y < firstTop) return nullptr;
  // For example, with top 100, scrollY_ -36, a header of 20 and rows of 18, firstTop is 84, and a
  // point at y 125 gives 41 / 18 = row 2.
  const int64_t index = (p->y - firstTop) / rowHeight_;
  const std::vector<ListRow*>& rows = RowsByIndex();
  return index < int64_t(rows.size()) ? rows[size_t(index)] : nullptr;
}

bool uiListCtrl::SetScrollOffset(int x, int y) {
  // Offsets are zero or negative: scrolling down or right moves the content up or left. Positive
  // values become 0.
  scrollX_ = x > 0 ? 0 : x;
  scrollY_ = y > 0 ? 0 : y;
  LayoutColumns();
  UpdateContentHeight();
  return true;
}

// Gives how far the content exceeds the visible area, as positive sizes. Thirty rows of 18 make
// 540; in a list 200 high with a header of 20, cy is 540 - 180 = 360.
void uiListCtrl::GetScrollRange(SIZE* out) const {
  if (!out) return;
  out->cx = std::max(0, contentWidth_ - Width());
  out->cy = std::max(0, contentHeight_ - (Height() - headerHeight_));
}

// ---- slots ------------------------------------------------------------------------------------------
void uiListCtrl::OnMove(int, int) { LayoutColumns(); }

void uiListCtrl::OnSize(int width, int height) {
  GUI::OnSize(width, height);
  LayoutColumns();
  UpdateContentHeight();
}

void uiListCtrl::OnButton(int x, int y, int kind, uint32_t pressKind) {
  if (kind == kMouseDown) {
    // The mouse position is relative to the control, while RowAt expects absolute coordinates.
    POINT p{AbsX() + x, AbsY() + y};
    // A press where there is no row clears the selection, and then no press is reported.
    Select(RowAt(&p));
    if (selected_) ListNotify(pressKind, LPARAM(selected_));
  } else if (kind == kMouseDoubleClick && pressKind == kListLeftPress) {
    // Reports the row selected by the earlier press; the data is 0 when nothing is selected.
    ListNotify(kListDoubleClick, LPARAM(selected_));
  }
}

void uiListCtrl::OnLButton(int x, int y, int kind) { OnButton(x, y, kind, kListLeftPress); }
void uiListCtrl::OnRButton(int x, int y, int kind) { OnButton(x, y, kind, kListRightPress); }

// Turns the drag of a header into a new width for the column on its left. The position is
// corrected in place through pos.
void uiListCtrl::OnChildDrag(GUI* child, POINT* pos) {
  if (!child || !pos) return;
  // Headers move sideways only.
  pos->y = child->AbsY();
  size_t i = 0;
  while (i < columns_.size() && columns_[i].header != child) ++i;
  if (i == columns_.size()) {
    LayoutColumns();
    return;
  }
  // The first header has no column to its left, so it stays where it is.
  if (i == 0) {
    pos->x = child->AbsX();
    return;
  }
  GUI* previous = columns_[i - 1].header;
  // With the previous header at 100 and a minimum of 45, a drag to 120 is held at 145 and gives
  // width 45; a drag to 180 gives width 80.
  pos->x = std::max(pos->x, previous->AbsX() + minColumnWidth_);
  previous->SetSize(pos->x - previous->AbsX(), previous->Height());
  LayoutColumns();
}

LRESULT uiListCtrl::OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM) {
  if (code != kNotifyLButton || wp != WPARAM(kMouseClick)) return 0;
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].header != sender) continue;
    ListColumn& c = columns_[i];
    // The first click gives 1 and later clicks alternate between 2 and 1. Other columns keep their
    // state, and the rows are not reordered here; that is left to the listener.
    c.sortState = c.sortState == 1 ? 2 : 1;
    // A local, so the listener must read it during the notification and not keep the pointer.
    ListSortInfo info{int32_t(i), int32_t(c.sortState)};
    ListNotify(kListSortChanged, LPARAM(&info));
    break;
  }
  return 0;
}

// ---- painting ---------------------------------------------------------------------------------------
bool uiListCtrl::Paint(int x, int y, int w, int h) {
  SetClip(nullptr, x, y, w, h);
  RECT rect{x, y, x + w, y + h};
  SetPaintRect(&rect, nullptr, false);
  GUI::Paint(x, y, w, h);
  DrawRows(x, y, w, h);
  // Headers are drawn after the rows, so they cover rows scrolled up beneath them.
  RenderChildren();
  SetClip(nullptr, 0, 0, 0, 0);
  return false;
}

void uiListCtrl::DrawRows(int x, int y, int w, int h) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  Painter* painter = Device();
  if (!painter || rows_.empty()) return;
  const int bottom = y + h;
  const std::vector<ListRow*>& rows = RowsByIndex();
  int64_t rowTop = int64_t(y) + scrollY_ + headerHeight_;
  size_t first = 0;
  // Rows wholly above the list are passed over without being looked at.
  if (rowTop + rowHeight_ <= y) {
    // For example, with y 100, scrollY_ -90, a header of 20 and rows of 18, rowTop is 30, first is
    // 70 / 18 = 3, and drawing starts at 84 with a row that is partly visible.
    first = size_t((y - rowTop) / rowHeight_);
    rowTop += int64_t(first) * rowHeight_;
  }
  for (size_t i = first; i < rows.size() && rowTop < bottom; ++i, rowTop += rowHeight_) {
    ListRow* row = rows[i];
    const int top = int(rowTop);
    // A background whose alpha byte is zero, as in a new row, is not drawn.
    if (row->background >> 24) painter->FillRect(nullptr, x, top, w, rowHeight_, row->background);
    const bool selected = row == selected_;
    if (selected) painter->FillRect(nullptr, x, top, w, rowHeight_, selectionColour_);
    for (size_t c = 0; c < columns_.size() && c < row->cells.size(); ++c) {
      GUI* header = columns_[c].header;
      RECT cell{header->AbsX(), top, header->AbsX() + header->Width(), top + rowHeight_};
      // Headers run from left to right, so once one starts past the right edge the rest do too.
      // One that ends before the left edge is only skipped.
      if (cell.left > x + w) break;
      if (cell.right < x) continue;
      ListCell& lc = row->cells[c];
      if (selected) {
        uint32_t own = lc.colour;
        // DrawCell takes the colour from the cell, so the selected colour is lent to it for this
        // one call and the cell's own is put back.
        lc.colour = selectedTextColour_;
        DrawCell(&cell, &lc);
        lc.colour = own;
      } else {
        DrawCell(&cell, &lc);
      }
    }
  }
}

void uiListCtrl::DrawCell(const RECT* r, ListCell* cell) {
  Painter* painter = Device();
  if (!painter || !r || !cell) return;
  if (cell->kind == 0) {
    if (cell->text[0]) painter->DrawText(r, r->left + marginX_, r->top + marginY_, 0, 0, cell->colour, cell->text);
  } else if (cell->kind == 1) {
    // An index outside the image table draws nothing.
    if (CheckImageIndex(cell->image) < 0) return;
    const SpriteDesc& s = images_[cell->image];
    // Images are centred and ignore the margins, which apply to text alone: a sprite 20 wide in a
    // cell from 100 to 160 starts at 120.
    int cx = r->left + (r->right - r->left - s.w) / 2;
    int cy = r->top + (r->bottom - r->top - s.h) / 2;
    painter->DrawTexture(r, cx, cy, 0, 0, 0, &s);
  }
}

// ---- ListHeaderButton -----------------------------------------------------------------------------------
bool ListHeaderButton::OnCreate(int width, int height) {
  auto* caption = new uiTextCtrl;
  if (!caption->Create("标题栏内容", width, height) || !AddChild(caption, 0, 0)) {
    delete caption;
    return false;
  }
  caption_ = caption;
  caption->SetEnabled(false);  // presses go to the header
  caption->SetColour(0xFF000000);
  // The control's name serves as the column title.
  caption->SetText(GetName());
  caption->MoveTo((width - caption->Width()) / 2, (height - caption->Height()) / 2);
  return true;
}

void ListHeaderButton::OnSize(int width, int height) {
  uiButton::OnSize(width, height);
  // There is no caption until OnCreate has succeeded, so an earlier size change reaches only the
  // button.
  if (caption_) caption_->SetSize(width, height);
}

void ListHeaderButton::SetState(uint8_t look, int) {
  // Unknown looks fall back to 0. Paint uses the look to choose three frames: look 2 takes frames
  // 6, 7 and 8.
  look_ = look == 1 || look == 2 ? look : 0;
  Invalidate(nullptr, nullptr, false);
}

bool ListHeaderButton::Paint(int x, int y, int w, int h) {
  // Three looks of three frames each are needed; with fewer nothing is drawn.
  if (FrameCount() < 9) return true;
  RECT rect{x, y, x + w, y + h}, visible;
  if (!SetPaintRect(&rect, &visible, false)) return true;
  Painter* painter = Device();
  if (!painter) return true;
  const FrameView* left = GetFrameView(uint32_t(look_ * 3));
  const FrameView* middle = GetFrameView(uint32_t(look_ * 3 + 1));
  const FrameView* right = GetFrameView(uint32_t(look_ * 3 + 2));
  if (!left || !middle || !right) return true;
  const int lw = left->sprite.w, rw = right->sprite.w;
  painter->DrawTexture(nullptr, x, y, 0, 0, 0, &left->sprite);
  // Only the middle piece is stretched: at width 120 with ends of 10 and 12 it fills 98. When the
  // ends already take the whole width it is left out.
  if (w - lw - rw > 0) painter->DrawTexture(nullptr, x + lw, y, w - lw - rw, middle->sprite.h, 0, &middle->sprite);
  painter->DrawTexture(nullptr, x + w - rw, y, 0, 0, 0, &right->sprite);
  return true;
}
