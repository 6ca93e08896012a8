// The multi-column list: its row and cell calls against a model, the
// notifications of selection, presses and header clicks, column drags,
// scrolling through 5,000 rows, and what is drawn for the visible rows only.
#include "engine/ui/notify_codes.h"
#include "engine/ui/ui_list_ctrl.h"
#include "engine/ui/ui_text_ctrl.h"
#include "tests/ui/controls_fixture.h"

#include <deque>
#include <set>

namespace {

// One notification as the recorder saw it. Rows are compared by address, and column and state stay
// -1 for every kind but 6. The kinds seen in these tests are 1 left press, 2 right press, 3 double
// click, 4 row selected, 5 row deselected and 6 sort state changed.
struct ListEvent {
  uint32_t kind;
  const void* data;
  int column = -1, state = -1;   // kind 6: read during the call
  bool operator==(const ListEvent& o) const {
    return kind == o.kind && data == o.data && column == o.column && state == o.state;
  }
};
// Lets a failed comparison of event lists print readable entries.
std::ostream& operator<<(std::ostream& os, const ListEvent& e) {
  return os << "{" << e.kind << " " << e.data << " " << e.column << "/" << e.state << "}";
}

class ListRecorder : public GUI {
 public:
  // Keeps the list's own notifications in order of arrival. Layout changes are dropped, so that
  // adding columns or dragging one leaves the expected event lists untouched.
  LRESULT OnNotify(GUI*, uint32_t code, WPARAM wp, LPARAM lp) override {
    if (code != kNotifyList || wp == kListLayoutChanged) return 0;
    ListEvent e{uint32_t(wp), reinterpret_cast<const void*>(lp)};
    // Here lp points to a ListSortInfo, not a row. Its two values are copied out and data is set
    // to null, so that expected events can be written without knowing an address.
    if (wp == kListSortChanged) {
      auto* info = reinterpret_cast<const ListSortInfo*>(lp);
      e = ListEvent{uint32_t(wp), nullptr, info->column, info->state};
    }
    events.push_back(e);
    return 0;
  }
  std::vector<ListEvent> events;
};

// Counts the cells it draws, by row, then draws them as the list does.
class CountingList : public uiListCtrl {
 public:
  void DrawCell(const RECT* r, ListCell* cell) override {
    ++cells;
    // A set, so the cells of one row, which share a top, count as one row. The test divides the
    // work this way: tops gives the rows drawn, cells the calls made.
    tops.insert(r->top);
    uiListCtrl::DrawCell(r, cell);
  }
  int cells = 0;
  std::set<int> tops;
};

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

class ListTest : public ControlsTest {
 protected:
  // The recorder is passed to Create to receive the list's notifications; it is not added to the
  // listener as a child, unlike the list.
  void SetUp() override {
    ControlsTest::SetUp();
    recorder = new ListRecorder;
    recorder->Create("recorder", 1, 1);
    list = new CountingList;
    ASSERT_TRUE(list->Create("uiListCtrl", 200, 100, recorder));
    ASSERT_TRUE(listener->AddChild(list, 0, 0));
  }
  // The recorder goes last, because the list was created with a pointer to it and the base
  // teardown runs while that pointer must still be good.
  void TearDown() override {
    ControlsTest::TearDown();
    delete recorder;
  }
  // A null description gives a column with default settings, 45 pixels wide. AddColumn returns the
  // new column's index, which is checked against the loop counter.
  void AddPlainColumns(int n) {
    for (int i = 0; i < n; ++i) ASSERT_EQ(list->AddColumn(nullptr), i);
  }
  // Collects the rows from front to back, with null as the start in either direction. The backward
  // walk must give the same rows, which catches a link that was updated on one side only.
  std::vector<ListRow*> Walk() const {
    std::vector<ListRow*> out;
    for (ListRow* r = list->NextRow(nullptr); r; r = list->NextRow(r)) out.push_back(r);
    std::vector<ListRow*> back;
    for (ListRow* r = list->PrevRow(nullptr); r; r = list->PrevRow(r)) back.insert(back.begin(), r);
    EXPECT_EQ(out, back) << "walking backwards gives the same order";
    return out;
  }
  std::string FirstText(ListRow* r) {
    char buf[kListCellTextSize];
    list->GetCellText(r, 0, buf);
    return buf;
  }
  ListRecorder* recorder = nullptr;
  CountingList* list = nullptr;
};

TEST_F(ListTest, RowsFollowAModelAndForeignRowsAreRefused) {
  EXPECT_EQ(list->AddRow("x", 0), nullptr) << "no columns yet";
  AddPlainColumns(2);
  std::deque<std::string> model;
  std::map<std::string, ListRow*> rows;
  // Each operation is applied to the list and to the deque, and the two are compared after every
  // one. The order goes A, AB, CAB, CABD, CAD, DCA, DAC, DA, DAE, FDAE, so rows are taken from the
  // middle, the front and the back.
  struct Op {
    char what;   // a add back, f add front, r remove, F to front, B to back
    const char* name;
  } ops[] = {{'a', "A"}, {'a', "B"}, {'f', "C"}, {'a', "D"}, {'r', "B"}, {'F', "D"},
             {'B', "C"}, {'r', "C"}, {'a', "E"}, {'f', "F"}};
  for (const Op& op : ops) {
    std::string n = op.name;
    switch (op.what) {
      case 'a': rows[n] = list->AddRow(op.name, 0); model.push_back(n); break;
      case 'f': rows[n] = list->AddRow(op.name, 1); model.push_front(n); break;
      case 'r':
        // RemoveRow returns the number of rows left; the model still holds the row at this point,
        // hence the - 1.
        EXPECT_EQ(list->RemoveRow(rows[n]), int(model.size()) - 1);
        model.erase(std::find(model.begin(), model.end(), n));
        break;
      case 'F':
        EXPECT_TRUE(list->MoveRowToFront(rows[n]));
        model.erase(std::find(model.begin(), model.end(), n));
        model.push_front(n);
        break;
      case 'B':
        EXPECT_TRUE(list->MoveRowToBack(rows[n]));
        model.erase(std::find(model.begin(), model.end(), n));
        model.push_back(n);
        break;
    }
    std::vector<std::string> got;
    std::vector<ListRow*> walked = Walk();
    for (ListRow* r : walked) got.push_back(FirstText(r));
    // The press test finds the rows in the same order.
    for (size_t i = 0; i < walked.size() && 18 + 18 * i < 100; ++i) {
      // Rows begin below the 18-pixel header and are 18 high, so + 9 aims at the middle of row i:
      // y 27 for the first, 45 for the second.
      POINT p{5, int(18 + 18 * i + 9)};
      EXPECT_EQ(list->RowAt(&p), walked[i]) << op.what << op.name << " row " << i;
    }
    EXPECT_EQ(got, std::vector<std::string>(model.begin(), model.end())) << op.what << op.name;
    EXPECT_EQ(list->GetContentHeight(), int(model.size()) * 18);
  }
  EXPECT_EQ(list->AddColumn(nullptr), -1) << "columns only while the list is empty";

  // A row of another list, and a row already removed, are foreign to this one.
  uiListCtrl other;
  other.Create("other", 10, 10);
  ASSERT_EQ(other.AddColumn(nullptr), 0);
  // Unlike a removed row, this one is in use, but by another list. Both must be refused by looking
  // them up, as the pointers themselves tell nothing.
  ListRow* stranger = other.AddRow("s", 0);
  ListRow* removed = list->AddRow("gone", 0);
  list->RemoveRow(removed);
  char out[kListCellTextSize] = "unchanged";
  for (ListRow* foreign : {stranger, removed}) {
    EXPECT_FALSE(list->HasRow(foreign));
    EXPECT_EQ(list->SetCellText(foreign, 0, "x"), 0);
    EXPECT_EQ(list->GetCellText(foreign, 0, out), 0);
    EXPECT_EQ(list->SetRowData(foreign, 1, 2), ListRowData());
    EXPECT_EQ(list->GetRowData(foreign), ListRowData());
    EXPECT_EQ(list->SetRowColour(foreign, kRed), 0u);
    EXPECT_EQ(list->SetRowTextColour(foreign, kRed), 0u);
    EXPECT_EQ(list->NextRow(foreign), nullptr);
    EXPECT_FALSE(list->MoveRowToFront(foreign));
    // Refusing a row leaves the count as it was, so the result is the full number of rows and not
    // one less.
    EXPECT_EQ(list->RemoveRow(foreign), int(model.size()));
    EXPECT_EQ(list->Select(foreign), nullptr);
  }
  // GetCellText returned 0 for the foreign rows without writing to the buffer, not even a
  // terminator.
  EXPECT_STREQ(out, "unchanged");
  // The refused SetCellText call did not change the cell in the row's own list either.
  EXPECT_STREQ(other.NextRow(nullptr)->cells[0].text, "s");
  // Bad columns.
  ListRow* a = rows["A"];
  // With two columns the valid indexes are 0 and 1, so 2 is the first one past the end.
  for (int col : {-1, 2, 99}) {
    EXPECT_EQ(list->SetCellText(a, col, "x"), 0);
    EXPECT_FALSE(list->SetCellImage(a, col, 0));
    EXPECT_EQ(list->GetCellColour(a, col), 0u);
  }
  EXPECT_EQ(list->RemoveAllRows(), 0);
  EXPECT_EQ(list->NextRow(nullptr), nullptr);
  EXPECT_EQ(list->GetContentHeight(), 0);
}

// Puts a value in each part of a row, removes it and adds a row again. Rows come from a pool, so
// anything not reset on reuse would show up in a row that was just added.
TEST_F(ListTest, RecycledRowsStartClean) {
  AddPlainColumns(3);
  ListRow* r = list->AddRow("first", 0);
  list->SetCellText(r, 2, "third");
  list->SetCellImage(r, 1, 4);
  list->SetCellColour(r, 2, kRed);
  list->SetRowData(r, uintptr_t(&recorder), 7);
  list->SetRowColour(r, kBlue);
  list->Select(r);
  list->RemoveRow(r);
  EXPECT_EQ(list->GetSelected(), nullptr) << "the removed row was selected";
  ListRow* again = list->AddRow(nullptr, 0);
  // Fatal, because the checks below say something about resetting only if this is the same row as
  // before.
  ASSERT_EQ(again, r) << "the pool gives the row back";
  EXPECT_EQ(list->GetRowData(again), ListRowData());
  EXPECT_EQ(list->GetRowColour(again), 0u);
  EXPECT_EQ(list->GetSelected(), nullptr);
  // Starts at a value that is not the default, so the first call has to write the 0 itself.
  uint32_t image = 99;
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(FirstText(again), "");
    // An untouched cell has opaque white text, while an untouched row colour is 0.
    EXPECT_EQ(list->GetCellColour(again, c), 0xFFFFFFFFu);
    EXPECT_TRUE(list->GetCellImage(again, c, &image));
    EXPECT_EQ(image, 0u);
    EXPECT_EQ(again->cells[size_t(c)].kind, 0u);
  }
  // User words hold whole pointers, and the previous pair comes back.
  EXPECT_EQ(list->SetRowData(again, uintptr_t(this), ~uintptr_t(0)), ListRowData());
  EXPECT_EQ(list->SetRowData(again, 1, 2), (ListRowData{uintptr_t(this), ~uintptr_t(0)}));
}

TEST_F(ListTest, SelectionAndPressesReportInOrder) {
  AddPlainColumns(2);
  ListRow* r[3];
  for (int i = 0; i < 3; ++i) r[i] = list->AddRow("row", 0);  // rows at y 18, 36, 54
  // Each step names an action, the events it must send and the row selected afterwards.
  // Deselection (5) comes before selection (4), and the press itself (1 or 2) comes last, so a
  // handler of the press already finds the new selection. Selecting the selected row again sends
  // both 5 and 4. A double click sends 3 alone. A press at y 90 is below the last row, which ends
  // at 71, and clears the selection.
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<ListEvent> events;
    ListRow* selected;
  } steps[] = {
      {"select", [&] { list->Select(r[0]); }, {{4, r[0]}}, r[0]},
      {"select another", [&] { list->Select(r[1]); }, {{5, r[0]}, {4, r[1]}}, r[1]},
      {"select it again", [&] { list->Select(r[1]); }, {{5, r[1]}, {4, r[1]}}, r[1]},
      {"left press", [&] { Frame(1000); Click(10, 60); }, {{5, r[1]}, {4, r[2]}, {1, r[2]}}, r[2]},
      {"double click", [&] { Click(10, 60); }, {{3, r[2]}}, r[2]},
      {"right press", [&] { Frame(1000); plat::headless::MouseButton(window, 1, true, 10, 20); Pump();
                            plat::headless::MouseButton(window, 1, false, 10, 20); Pump(); },
       {{5, r[2]}, {4, r[0]}, {2, r[0]}}, r[0]},
      {"press below the rows", [&] { Frame(1000); Click(10, 90); }, {{5, r[0]}}, nullptr},
      {"select none", [&] { list->Select(nullptr); }, {}, nullptr},
      {"removing the selected row is silent", [&] { list->Select(r[1]); recorder->events.clear(); list->RemoveRow(r[1]); },
       {}, nullptr},
  };
  // The steps build on each other: each starts from the selection the one before left. The double
  // click works because it follows the left press with no time passed, while the other presses
  // first let 1000 pass with Frame.
  for (auto& s : steps) {
    // Cleared before every step. The removal step clears once more inside its action, because its
    // own Select sends a 4 that is not under test.
    recorder->events.clear();
    s.act();
    EXPECT_EQ(recorder->events, s.events) << s.what;
    EXPECT_EQ(list->GetSelected(), s.selected) << s.what;
  }
  // The press notifications of GUI are not sent by the list.
  EXPECT_TRUE(listener->Codes(kNotifyLButton).empty());
}

// Adds two columns with real headers, each 60 wide: "AB" at x 0..59 and "CDEF" at x 60..119.
class HeaderListTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    // Header strips: per look a left (2 px), middle (4 px) and right (2 px) piece, 18 high.
    std::vector<Cell> cells;
    // The piece number is added to the grey of its look, so all nine pieces have different
    // colours. One pixel then tells both look and piece: 0xFF808081 is look 1, middle piece.
    const uint32_t looks[3] = {0xFF404040, 0xFF808080, 0xFFC0C0C0};
    for (int look = 0; look < 3; ++look)
      for (int piece = 0; piece < 3; ++piece) cells.push_back({piece == 1 ? 4 : 2, 18, looks[look] + uint32_t(piece)});
    // The frames are in the order look * 3 + piece, as the loops above pushed them.
    AddSolidFrames("hdr", cells);
    for (const char* caption : {"AB", "CDEF"}) {
      auto* h = new ListHeaderButton;
      ASSERT_TRUE(h->CreateAnimated(caption, "hdr", 60, 0, nullptr));
      headers.push_back(h);
      ListColumn c;
      c.header = h;
      // An arbitrary value, read back through GetColumn to show that the list keeps the caller's
      // word.
      c.userWord = 0x1234;
      ASSERT_GE(list->AddColumn(&c), 0);
    }
  }
  std::vector<ListHeaderButton*> headers;
};

TEST_F(HeaderListTest, HeaderClicksCycleTheSortStateAndNothingElse) {
  EXPECT_EQ(list->GetColumn(0)->userWord, 0x1234u);
  EXPECT_EQ(list->GetHeaderHeight(), 18);
  ListRow* a = list->AddRow("b", 0);
  list->AddRow("a", 0);
  // Three clicks on the first header give 1, 2, 1: from the initial state the column goes to 1 and
  // then alternates between 1 and 2.
  for (int i = 0; i < 3; ++i) {
    // Time passes between the clicks so that two of them are not taken for a double click.
    Frame(1000);
    Click(30, 5);
  }
  Frame(1000);
  Click(90, 5);
  EXPECT_EQ(recorder->events, (std::vector<ListEvent>{{6, nullptr, 0, 1}, {6, nullptr, 0, 2}, {6, nullptr, 0, 1},
                                                      {6, nullptr, 1, 1}}));
  EXPECT_EQ(list->GetColumn(0)->sortState, 1u);
  // Clicking the second header starts its own state at 1 and leaves the first column's as it was;
  // the list does not reset the other columns.
  EXPECT_EQ(list->GetColumn(1)->sortState, 1u);
  EXPECT_EQ(list->NextRow(nullptr), a) << "the list reorders nothing";
  EXPECT_TRUE(listener->Codes(kNotifyButtonClicked).empty()) << "a header never sends 528";
}

TEST_F(HeaderListTest, HeadersFollowHoverAndPressWithTheirCaptionCentred) {
  uiTextCtrl* caption = headers[1]->Caption();
  ASSERT_NE(caption, nullptr);
  EXPECT_STREQ(caption->GetText(), "CDEF");
  // The caption is four letters of 6 pixels, 24 x 12, so it sits at 18,3 inside the 60 x 18
  // header.
  EXPECT_EQ(caption->X(), (60 - 24) / 2);
  EXPECT_EQ(caption->Y(), (18 - 12) / 2);
  EXPECT_EQ(PixelAt(60, 0), 0xFF404040u);   // second header's left piece, normal look
  // The left piece covers 60..61 and the right one 118..119, so the 4-pixel middle has to repeat
  // over 62..117.
  EXPECT_EQ(PixelAt(64, 3), 0xFF404041u);   // its middle, tiled across
  EXPECT_EQ(PixelAt(119, 3), 0xFF404042u);  // its right piece at the far edge
  // The caption starts at x 60 + 18 = 78 and y 3, so this pixel lies within its first letter.
  EXPECT_EQ(PixelAt(80, 8), 0xFF000000u);   // the caption, in black
  Move(64, 3);
  EXPECT_EQ(headers[1]->Look(), 1);
  EXPECT_EQ(PixelAt(64, 3), 0xFF808081u);
  Press(64, 3, true);
  EXPECT_EQ(headers[1]->Look(), 2);
  EXPECT_EQ(PixelAt(64, 3), 0xFFC0C0C1u);
  // Released first and then moved away, so that neither the press nor the hover is left to hold a
  // look.
  Press(64, 3, false);
  Move(150, 60);
  EXPECT_EQ(headers[1]->Look(), 0);
  headers[1]->SetState(3, 0);
  EXPECT_EQ(headers[1]->Look(), 0) << "the disabled look draws as normal";
}

TEST_F(HeaderListTest, DraggingAHeaderResizesTheColumnBeforeIt) {
  // Grab the second header 4 pixels in and drag it.
  Move(64, 5);
  Press(64, 5, true);
  // The header was at 60 and was grabbed at 64, so it keeps 4 pixels to the left of the mouse: 84
  // gives 80. At 30 it would be at 26 and is held at the minimum of 45. The last step shows that
  // the grab distance survives this limit, as 154 gives 150 again. The first step also moves the
  // mouse down by 7, which must not move the header.
  struct Step {
    int mouseX, mouseY;
    int width0, header1X;
  } steps[] = {
      {84, 12, 80, 80},   // wider; the header keeps its row
      {30, 5, 45, 45},    // never below the minimum width
      {-40, 5, 45, 45},
      {154, 5, 150, 150}, // no upper limit
  };
  for (const Step& s : steps) {
    Move(s.mouseX, s.mouseY);
    Frame();
    EXPECT_EQ(list->GetColumnWidth(0), s.width0) << s.mouseX;
    EXPECT_EQ(headers[1]->X(), s.header1X) << s.mouseX;
    EXPECT_EQ(headers[1]->Y(), 0) << s.mouseX;
  }
  Press(154, 5, false);
  // The second column keeps its 60 pixels; a drag changes the column to the left and shifts the
  // header, not the width of its own column.
  EXPECT_EQ(list->GetContentWidth(), 150 + 60);
  EXPECT_TRUE(recorder->events.empty()) << "a drag is not a click";
  // The first header cannot be dragged.
  Frame(1000);
  Move(10, 5);
  Press(10, 5, true);
  Move(40, 5);
  Frame();
  Press(40, 5, false);
  // No column lies before the first header, so a mouse move of 30 pixels changes neither its place
  // nor a width.
  EXPECT_EQ(headers[0]->X(), 0);
  EXPECT_EQ(list->GetColumnWidth(0), 150);
}

TEST_F(ListTest, ScrollOffsetsAndRanges) {
  AddPlainColumns(2);  // 90 pixels wide in a list of 200
  // Offsets are zero or negative, since they move the content up and left. Positive values become
  // 0, each axis on its own. There is no lower limit: -90000 is kept although the list has no
  // rows, so staying within GetScrollRange is up to the caller.
  struct Case {
    int x, y, storedX, storedY;
  } cases[] = {{10, -40, 0, -40}, {-5, 3, -5, 0}, {0, 0, 0, 0}, {-300, -90000, -300, -90000}};
  for (const Case& c : cases) {
    list->SetScrollOffset(c.x, c.y);
    EXPECT_EQ(list->GetScrollOffset().x, c.storedX);
    EXPECT_EQ(list->GetScrollOffset().y, c.storedY);
  }
  list->SetScrollOffset(0, 0);
  SIZE range;
  list->GetScrollRange(&range);
  // 90 - 200 would be negative; the range stops at 0.
  EXPECT_EQ(range.cx, 0) << "content narrower than the list";
  EXPECT_EQ(range.cy, 0);
  for (int i = 0; i < 5; ++i) list->AddRow("r", 0);
  list->SetColumnWidth(1, 300);
  list->GetScrollRange(&range);
  EXPECT_EQ(range.cx, 45 + 300 - 200);
  // Rows have only the height below the header, 100 - 18 = 82, so five rows of 18 leave 8 pixels
  // to scroll.
  EXPECT_EQ(range.cy, 5 * 18 - (100 - 18));
  EXPECT_EQ(list->SetRowHeight(5), 18);
  EXPECT_EQ(list->GetRowHeight(), 18) << "rows are at least 18 high";
  // The minimum column width has a floor too: asking for 10 leaves it at 45.
  EXPECT_EQ(list->SetMinColumnWidth(10), 45);
  EXPECT_EQ(list->GetMinColumnWidth(), 45);
}

TEST_F(ListTest, FiveThousandRowsScrollAndDrawOnlyWhatIsVisible) {
  AddPlainColumns(3);
  std::vector<ListRow*> rows;
  for (int i = 0; i < 5000; ++i) {
    rows.push_back(list->AddRow(nullptr, 0));
    // The text is the row's number, so the rows are filled through the formatting call as well.
    list->SetCellTextF(rows.back(), 0, "%d", i);
  }
  SIZE range;
  list->GetScrollRange(&range);
  ASSERT_EQ(range.cy, 5000 * 18 - 82);
  // Row i has its top at 18 + 18 * i + scrollY and is drawn when that is above -18 and below 100.
  // At offset 0 the tops are 18 to 90, five rows. At -9 they are 9 to 99, six rows. At the end of
  // the range, -89918, row 4999 has its top at 82 and ends exactly at the list's lower edge, while
  // row 4994 at -8 still shows at the top.
  struct Case {
    int scrollY;
    int firstRow;   // the row under the first pixel line below the header
    int drawnRows;  // rows drawn: those that touch the list's rectangle
  } cases[] = {
      {0, 0, 5},
      {-9, 0, 6},
      {-18 * 2500, 2500, 6},   // rows scrolled under the header are still inside the list
      {-range.cy, 5000 - 5, 6},
      {-18 * 4999, 4999, 2},   // the last row just below the header, the one above it under it
  };
  for (const Case& c : cases) {
    list->SetScrollOffset(0, c.scrollY);
    // The first line below the header. Rows scrolled under the header are drawn, but this point
    // has to find the row that is visible there.
    POINT p{5, 18};
    ListRow* at = list->RowAt(&p);
    ASSERT_NE(at, nullptr) << c.scrollY;
    EXPECT_EQ(at, rows[size_t(c.firstRow)]) << c.scrollY;
    // Both counters are reset right before the draw, so that earlier draws are not counted.
    list->cells = 0;
    list->tops.clear();
    Draw();
    EXPECT_EQ(int(list->tops.size()), c.drawnRows) << c.scrollY;
    // Each drawn row draws all three of its cells, whether or not they hold text.
    EXPECT_EQ(list->cells, c.drawnRows * 3) << c.scrollY;
    for (int top : list->tops) {
      EXPECT_GT(top + 18, 0) << c.scrollY;
      EXPECT_LT(top, 100) << c.scrollY;
    }
  }
  // A press selects the row drawn under it.
  list->SetScrollOffset(0, -18 * 1234);
  Frame(1000);
  // Row 1234 is directly below the header, so y 57 is 3 pixels into the second row after it, 1236.
  Click(5, 18 + 18 * 2 + 3);
  EXPECT_EQ(list->GetSelected(), rows[1236]);
  // By arithmetic alone y 150 would be row 1241, but the point is below the list's 100 pixels and
  // finds nothing.
  POINT outside{5, 150};
  EXPECT_EQ(list->RowAt(&outside), nullptr);
}

TEST_F(ListTest, DrawsBackgroundsSelectionImagesAndTexts) {
  ASSERT_EQ(list->AddColumn(nullptr), 0);   // x 0..44
  ASSERT_EQ(list->AddColumn(nullptr), 1);   // x 45..89
  // One texture holds both images, green at x 0..9 and blue at x 10..19, so a wrong source offset
  // shows as a wrong colour.
  HTEXTURE t = CreateTexture(20, 10, 0);
  GetTexture(t)->FillRect(0, 0, 10, 10, kGreen);
  GetTexture(t)->FillRect(10, 0, 10, 10, kBlue);
  SpriteDesc s;
  s.Set(t, 0, 0, 10, 10, 255);
  EXPECT_EQ(list->AddImage(&s), 0) << "an image at the texture's corner is accepted";
  s.Set(t, 10, 0, 10, 10, 255);
  EXPECT_EQ(list->AddImage(&s), 1);
  // An empty description, then three copies of the good one with one field spoiled each: zero
  // width, zero alpha, negative x.
  for (SpriteDesc bad : {SpriteDesc(), [&] { SpriteDesc d = s; d.w = 0; return d; }(),
                         [&] { SpriteDesc d = s; d.alpha = 0; return d; }(), [&] { SpriteDesc d = s; d.x = -1; return d; }()})
    EXPECT_EQ(list->AddImage(&bad), -1);
  EXPECT_EQ(list->CheckImageIndex(1), 1);
  // The refused images took no places, so the table still ends at index 1.
  EXPECT_EQ(list->CheckImageIndex(2), -1);

  ListRow* r0 = list->AddRow("AB", 0);      // y 18..35
  ListRow* r1 = list->AddRow("AB", 0);      // y 36..53
  ListRow* r2 = list->AddRow(nullptr, 0);   // y 54..71
  list->SetCellColour(r0, 0, kRed);
  list->SetCellColour(r1, 0, kRed);
  list->SetRowColour(r0, 0x00123456);       // alpha 0: not drawn
  list->SetRowColour(r1, 0xFF203040);
  list->SetCellImage(r2, 0, 1);
  list->SetCellImage(r2, 1, 7);             // beyond the table: nothing
  // The margins place the text at x 2 in its cell and 3 below the row's top: y 21 for the first
  // row, 39 for the second.
  list->SetCellMargins(2, 3);
  Texture* bb = Draw();
  EXPECT_EQ(bb->At(2, 21), kRed);
  EXPECT_EQ(bb->At(1, 21), 0xFF000000u) << "the margin";
  // The text starts at 2 and is 12 wide, so 14 is the first pixel after it.
  EXPECT_EQ(bb->At(14, 21), 0xFF000000u) << "two 6-pixel letters";
  // The two columns end at x 89, so this pixel belongs to no cell.
  EXPECT_EQ(bb->At(150, 40), 0xFF203040u) << "a background runs across the whole list";
  EXPECT_EQ(bb->At(2, 39), kRed);
  // (45 - 10) / 2 is 17 and (18 - 10) / 2 is 4, so the image covers 17..26 by 58..67. The text
  // margins do not shift it.
  EXPECT_EQ(bb->At(17, 58), kBlue) << "image 1 centred in its 45 x 18 cell";
  EXPECT_EQ(bb->At(26, 67), kBlue);
  EXPECT_EQ(bb->At(16, 58), 0xFF000000u);
  for (int x = 45; x < 90; ++x) EXPECT_EQ(bb->At(x, 62), 0xFF000000u) << x;

  list->Select(r1);
  bb = Draw();
  EXPECT_EQ(bb->At(150, 40), 0xFFFF00FFu) << "the selection colour over the row's own";
  EXPECT_EQ(bb->At(2, 39), 0xFF000000u) << "the selected text colour";
  // The selected text colour is applied while drawing and is not stored, so deselecting the row
  // can bring the red back.
  EXPECT_EQ(list->GetCellColour(r1, 0), kRed) << "while the cell keeps its own";
  EXPECT_EQ(bb->At(2, 21), kRed);
  list->SetSelectedTextColour(kGreen);
  EXPECT_EQ(PixelAt(2, 39), kGreen);
  EXPECT_EQ(list->SetRowTextColour(r0, kBlue), kBlue);
  // Setting the text colour of a row writes it to its cells; column 1 was never given a colour of
  // its own.
  EXPECT_EQ(list->GetCellColour(r0, 1), kBlue);
  FreeTexture(t);
}

TEST_F(ListTest, LongTextsAreCutAtACharacterBoundary) {
  AddPlainColumns(1);
  ListRow* r = list->AddRow(nullptr, 0);
  std::string doubles;
  for (int i = 0; i < 200; ++i) doubles += "\xD6\xD0";
  // A cell holds 259 bytes and a terminator. A plain cut at 259 would split a two-byte character
  // in the third case, so 258 are kept; in the second case the leading letter makes 1 + 2 * 129
  // fit exactly.
  struct Case {
    std::string text;
    int stored;
  } cases[] = {
      {std::string(300, 'a'), 259},
      {"a" + doubles, 259},          // 1 + 129 whole characters
      {doubles, 258},                // the 130th character would end at byte 260
      {"", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list->SetCellText(r, 0, c.text.c_str()), c.stored);
    char out[kListCellTextSize];
    EXPECT_EQ(list->GetCellText(r, 0, out), c.stored);
    EXPECT_EQ(std::string(out), c.text.substr(0, size_t(c.stored)));
  }
  // Formatted text follows the same rule, also when the pieces are joined by the format.
  EXPECT_EQ(list->SetCellTextF(r, 0, "%s%s", "b", doubles.c_str()), 259);
  list->SetCellText(r, 0, doubles.c_str());
  char small[6];
  // Six bytes leave five for text, and a third character would need the sixth, so two characters
  // are copied.
  EXPECT_EQ(list->GetCellText(r, 0, small, sizeof small), 4) << "a small buffer gets whole characters";
  EXPECT_EQ(std::string(small), doubles.substr(0, 4));
  // A null text is accepted and counts as an empty one.
  EXPECT_EQ(list->SetCellText(r, 0, nullptr), 0);
}

}  // namespace
