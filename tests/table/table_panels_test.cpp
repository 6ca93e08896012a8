// The table's panels as the table made them: the seats' digits, the small-card
// rows, the info panel's layouts, the end panel, the three dialogs and the
// history box with its slide.
#include "tests/table/table_fixture.h"
#include "engine/resources/animation.h"

namespace {

// Checks the panels through their own accessors: a test feeds values to a panel that the table
// built, then compares positions, frames and texts with numbers worked out by hand. Where a dialog
// reports to its owner, the listener takes the table's place and stores the answers, and the test
// gives the table its role back before the listener goes out of scope. Clicks are made by sending
// the button's notification directly, and the sliding history moves only as the test ticks the
// table.
class Listener : public GUI {
 public:
  // Keeps dialog results and ignores other notifications.
  LRESULT OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM lp) override {
    if (code == kNotifyDialogResult) answers.push_back({sender, uint32_t(wp), lp});
    return 0;
  }
  // `lp` is kept as the raw value. For the request dialog it is an address, so it must be read
  // while the dialog still holds the values.
  struct Answer { GUI* sender; uint32_t wp; LPARAM lp; };
  std::vector<Answer> answers;
};

class TablePanels : public TableTest {
 protected:
  // Hands the dialog the notification of a pressed button, without going through the mouse or the
  // button's state.
  void Click(GUI* dialog, GUI* button) { dialog->OnNotify(button, kNotifyButtonClicked, 1, 0); }
  // "frame@x" for each visible digit, in the order given.
  static std::string Digits(GameNumberPanel* p, std::initializer_list<int> which) {
    // Hidden digits leave no trace in the text. A count of 27 reads "7@161 2@147": the units come
    // first and the tens stand 14 pixels to their left.
    std::string out;
    for (int i : which) {
      GUI* d = p->Digit(i);
      if (!d->IsVisible()) continue;
      if (!out.empty()) out += ' ';
      out += std::to_string(CurrentFrame(d)) + "@" + std::to_string(d->X());
    }
    return out;
  }
};

TEST_F(TablePanels, SeatDigitsShowCountsAndScoresWithoutWrappedFrames) {
  GameNumberPanel* p = table->m_pSeatInfo[1];
  const int w = p->DigitWidth();
  // The positions in the tables below are worked out for this width, so another width would make
  // them meaningless.
  ASSERT_EQ(w, 14);
  // Two digits stand at 147 and 161, and a single one goes halfway between, at 154. A count of 105
  // shows just its units, and a negative one shows 0.
  struct Case { int n; std::string count; } counts[] = {
      {27, "7@161 2@147"}, {5, "5@154"}, {0, "0@154"}, {105, "5@154"}, {-3, "0@154"}, {10, "0@161 1@147"},
  };
  for (auto& c : counts) {
    p->SetCardCount(c.n);
    EXPECT_EQ(Digits(p, {0, 1}), c.count) << c.n;
    // The panel keeps the number it was given, even where the digits can't show it.
    EXPECT_EQ(p->Count(), c.n);
  }
  // The digits stay centred on 58: three stand at 72, 58 and 44, two at 65 and 51, one at 58. Only
  // the lowest three digits count, so 1234 shows as 234, and 1000 leaves 000, which shows as a
  // single 0.
  struct ScoreCase { int n; std::string digits; } scores[] = {
      {105, "5@72 0@58 1@44"}, {45, "5@65 4@51"}, {1234, "4@72 3@58 2@44"}, {7, "7@58"}, {0, "0@58"},
      // A negative score from the wire shows 0, never digits of a wrapped frame.
      {-30, "0@58"}, {INT32_MIN, "0@58"}, {1000, "0@58"},
  };
  for (auto& c : scores) {
    // The same panel takes one score after another, so digits left over from a longer number would
    // show up in the text.
    p->SetScore(c.n);
    EXPECT_EQ(Digits(p, {2, 3, 4}), c.digits) << c.n;
  }
}

TEST_F(TablePanels, SmallCardRowsWrapAndReuseTheirPictures) {
  SmallCardRow* row = table->m_pSmallCards[0];
  row->SetPerRow(5);
  const uint8_t ids[9] = {1, 2, 0, 3, 55, 4, 5, 6, 7};   // 0 and 55 are no small cards
  row->Show(ids, 9);
  // Nine ids less the two skipped ones leave seven: five in the first row and two in the second.
  // That makes the row 5 * 23 = 115 wide and 2 * 31 = 62 high.
  ASSERT_EQ(row->Shown(), 7);
  EXPECT_EQ(row->Width(), 5 * 23);
  EXPECT_EQ(row->Height(), 2 * 31);
  EXPECT_EQ(row->ChildAt(4)->X(), 4 * 23);
  EXPECT_EQ(row->ChildAt(5)->X(), 0);
  EXPECT_EQ(row->ChildAt(5)->Y(), 31);
  // The skipped 0 and 55 leave no gap, so id 4 is the fourth picture. The frame is the id less
  // one.
  EXPECT_EQ(CurrentFrame(row->ChildAt(3)), 3);   // id 4
  // Showing fewer gives the rest back to the pool, first in first out.
  GUI* first = row->ChildAt(0);
  // The pool is shared by the rows, so the test compares its growth and not its absolute size.
  const size_t pooled = SmallCardPool::Size();
  const uint8_t two[2] = {53, 54};
  row->Show(two, 2);
  EXPECT_EQ(row->Shown(), 2);
  // Seven pictures were in use and two are needed now, so five go back.
  EXPECT_EQ(SmallCardPool::Size(), pooled + 5);
  EXPECT_EQ(row->Width(), 2 * 23);
  EXPECT_EQ(row->Height(), 31);
  // The row goes on using the picture it already had in first place.
  EXPECT_EQ(row->ChildAt(0), first);
  EXPECT_EQ(CurrentFrame(row->ChildAt(1)), 53);
}

TEST_F(TablePanels, InfoPanelLayoutsStackTheirBackgroundsAndPlaceTheNumbers) {
  GameInfoPanel* info = table->m_pGameInfo;
  const int h1 = info->Background(0)->Height(), h2 = info->Background(1)->Height(), h3 = info->Background(2)->Height();
  const int w1 = info->Background(0)->Width(), w2 = info->Background(1)->Width();
  // What a layout must show. Backgrounds are stacked with one pixel between them, so layout 5 with
  // its three is h2 + h1 + h3 + 2 high. Its numbers stand at 7, 32 and 55 from the top down, as
  // numbers 3, 2 and 1. The card picture is 22 below number 1: 30 and 52, or 55 and 77.
  struct Case {
    int layout;
    std::vector<int> backs;   // indices top to bottom
    int w, h;
    bool card;
    int y1, y2, y3;           // -1: hidden
    int cardY;
  } cases[] = {
      {0, {0}, w1, h1, false, -1, 7, -1, 0},
      {1, {1}, w2, h2, false, -1, -1, 7, 0},
      {2, {1, 0}, w2, h2 + h1 + 1, false, -1, 32, 7, 0},
      {3, {0, 2}, w1, h1 + h3 + 1, true, 30, 7, -1, 52},
      {4, {1, 2}, w2, h2 + h3 + 1, true, 30, -1, 7, 52},
      {5, {1, 0, 2}, w2, h2 + h1 + h3 + 2, true, 55, 32, 7, 77},
  };
  // Card 14 is shown with frame 13, which is looked for again at the end.
  info->SetSmallCard(14);
  for (auto& c : cases) {
    // Hidden first, so that the visibility check proves that SetLayout shows the panel.
    info->Show(false);
    info->SetLayout(c.layout);
    EXPECT_TRUE(info->IsVisible());
    EXPECT_EQ(info->Width(), c.w) << c.layout;
    EXPECT_EQ(info->Height(), c.h) << c.layout;
    // Running top edge of the next background: the heights so far plus a pixel for each gap.
    int y = 0;
    for (int i = 0; i < 3; ++i) {
      bool shown = std::find(c.backs.begin(), c.backs.end(), i) != c.backs.end();
      EXPECT_EQ(info->Background(i)->IsVisible(), shown) << c.layout << " background " << i;
    }
    for (int b : c.backs) {
      EXPECT_EQ(info->Background(b)->Y(), y) << c.layout;
      y += info->Background(b)->Height() + 1;
    }
    // Put in the order of the number texts; -1 can't be a position here and means hidden.
    const int ys[3] = {c.y1, c.y2, c.y3};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(info->NumberText(i)->IsVisible(), ys[i] >= 0) << c.layout << " number " << i + 1;
      if (ys[i] >= 0) {
        EXPECT_EQ(info->NumberText(i)->Y(), ys[i]) << c.layout;
        EXPECT_EQ(info->NumberText(i)->X(), 120);
      }
    }
    EXPECT_EQ(info->SmallCardPicture()->IsVisible(), c.card) << c.layout;
    if (c.card) { EXPECT_EQ(info->SmallCardPicture()->Y(), c.cardY); }
    // Everything shown is drawn inside the panel: each background's picture
    // within its control, and the small card within the panel.
    for (int b : c.backs) {
      // Background b shows frame b, so that is the picture whose size has to fit the control.
      const FrameView* f = info->Background(b)->GetFrameView(uint32_t(b));
      ASSERT_NE(f, nullptr);
      EXPECT_LE(f->sprite.w, info->Background(b)->Width()) << c.layout << " background " << b;
      EXPECT_LE(f->sprite.h, info->Background(b)->Height()) << c.layout << " background " << b;
    }
    if (c.card) { EXPECT_LE(c.cardY + info->SmallCardPicture()->Height(), info->Height()) << c.layout; }
  }
  // An unknown layout only shows the panel and is kept.
  info->Show(false);
  info->SetLayout(9);
  EXPECT_TRUE(info->IsVisible());
  EXPECT_EQ(info->GetLayout(), 9);
  // The pieces stay as the last known layout left them, and layout 5 was one with a card.
  EXPECT_TRUE(info->SmallCardPicture()->IsVisible());
  // No card hides it; the next layout with a card shows the last frame again.
  info->SetSmallCard(55);
  EXPECT_FALSE(info->SmallCardPicture()->IsVisible());
  info->SetLayout(3);
  EXPECT_TRUE(info->SmallCardPicture()->IsVisible());
  // Hiding the picture did not change its frame: 13 is still that of card 14.
  EXPECT_EQ(CurrentFrame(info->SmallCardPicture()), 13);
  // The number is passed unsigned but shown as signed, so the wrapped value of -7 must come out as
  // -7 again.
  info->SetNumber1(uint32_t(-7));
  EXPECT_STREQ(info->NumberText(0)->GetText(), "-7");
}

TEST_F(TablePanels, EndPanelColumnsCountsAndMultipliers) {
  EndPanel* end = table->m_pEndPanel;
  const char names[4][32] = {"自己", "东家", "北家", "西家"};
  // The large values lie outside 32 bits, so a column that narrowed them would show other digits.
  const int64_t scores[4] = {-5, 30, int64_t(1) << 40, 0};
  const int64_t silver[4] = {200, -200, 0, -5000000000};
  const int32_t sevens[4] = {2, 0, 0, 1}, eights[4] = {0, 1, 0, 0}, sky[4] = {0, 0, 1, 0};
  // Mode 0 shows the score, 1 the silver and 2 both. A column shown alone stands at its usual
  // place; with both, the score moves right from 365 to 440. The unknown mode 7 behaves like 0.
  struct Case { int mode; bool score, silver; int scoreX, silverX, scoreHead, silverHead; } cases[] = {
      {0, true, false, 365, 350, 370, 370}, {1, false, true, 365, 350, 370, 370}, {2, true, true, 440, 350, 445, 370},
      {7, true, false, 365, 350, 370, 370},
  };
  for (auto& c : cases) {
    // Hidden first, so that the visibility check tests this call and not the one before.
    end->Show(false);
    end->ShowResult(3, 1, 0x010001, 1, names, scores, silver, sevens, eights, sky, c.mode);
    EXPECT_TRUE(end->IsVisible());
    EXPECT_EQ(end->ScoreHeading()->IsVisible(), c.score) << c.mode;
    EXPECT_EQ(end->SilverHeading()->IsVisible(), c.silver) << c.mode;
    if (c.score) { EXPECT_EQ(end->ScoreHeading()->X(), c.scoreHead) << c.mode; }
    if (c.silver) { EXPECT_EQ(end->SilverHeading()->X(), c.silverHead) << c.mode; }
    for (int r = 0; r < 4; ++r) {
      EXPECT_EQ(end->ScoreLayer(r)->IsVisible(), c.score) << c.mode;
      EXPECT_EQ(end->SilverLayer(r)->IsVisible(), c.silver) << c.mode;
      if (c.score) { EXPECT_EQ(end->ScoreLayer(r)->X(), c.scoreX) << c.mode; }
      if (c.silver) { EXPECT_EQ(end->SilverLayer(r)->X(), c.silverX) << c.mode; }
      // Rows are 20 apart from 130 down, and the place is set even in a hidden column.
      EXPECT_EQ(end->ScoreLayer(r)->Y(), 130 + 20 * r);
    }
  }
  EXPECT_STREQ(end->ScoreLayer(0)->GetText(), "-5");
  EXPECT_STREQ(end->ScoreLayer(2)->GetText(), "1099511627776");
  EXPECT_STREQ(end->SilverLayer(3)->GetText(), "-5000000000");
  EXPECT_STREQ(end->FactorLayer()->GetText(), "3");
  // Kind 1 gives the first entry, and the two flags set in 0x010001 give the other two.
  EXPECT_STREQ(end->BonusText()->GetText(), "找朋友×1    绑×2    光头×4");
  // The text shows the count times its weight: two sevens give 2 * 3 = 6, one eight gives 6 and
  // one sky bomb 3. The mark has frame 1 when the count is above zero and frame 0 otherwise.
  struct Count { int row, col; const char* text; int frame; } counts[] = {
      {0, 0, "7喜×6", 1}, {1, 0, "7喜×0", 0}, {3, 0, "7喜×3", 1}, {1, 1, "8喜×6", 1},
      {0, 1, "8喜×0", 0}, {2, 2, "天炸×3", 1}, {0, 2, "天炸×0", 0},
  };
  for (auto& c : counts) {
    EXPECT_STREQ(end->CountText(c.row, c.col)->GetText(), c.text);
    EXPECT_EQ(CurrentFrame(end->CountMark(c.row, c.col)), c.frame) << c.text;
  }
  // Names stand at a fixed place, centred in their layer, in row order.
  for (int r = 0; r < 4; ++r) {
    EXPECT_STREQ(end->NameLayer(r)->GetText(), names[r]);
    EXPECT_EQ(end->NameLayer(r)->X(), 0);
    EXPECT_EQ(end->NameLayer(r)->Y(), 130 + 20 * r);
  }
  EXPECT_EQ(CurrentFrame(end->EndSign()), 1);
  // Sign 2 keeps the last sign; kind 2 and the middle flag.
  end->ShowResult(1, 2, 0x000100, 2, names, scores, silver, sevens, eights, sky, 0);
  EXPECT_EQ(CurrentFrame(end->EndSign()), 1);
  // The entry of the middle flag brings four spaces of its own, which stay when nothing follows
  // it.
  EXPECT_STREQ(end->BonusText()->GetText(), "硬牌×4    清×2    ");
  // Sign 0 does change the picture, and with no kind and no flags the text of the call before is
  // cleared.
  end->ShowResult(1, 0, 0, 0, names, scores, silver, sevens, eights, sky, 0);
  EXPECT_EQ(CurrentFrame(end->EndSign()), 0);
  EXPECT_STREQ(end->BonusText()->GetText(), "");
  // OK answers 16 (1, 0) and hides the panel.
  Listener l;
  end->SetListener(&l);
  Click(end, end->OkButton());
  ASSERT_EQ(l.answers.size(), 1u);
  EXPECT_EQ(l.answers[0].wp, 1u);
  EXPECT_EQ(l.answers[0].lp, 0);
  EXPECT_FALSE(end->IsVisible());
  // `l` is a local object, so the panel must not keep pointing to it.
  end->SetListener(table);
}

TEST_F(TablePanels, DialogsAnswerAndHide) {
  Listener l;
  // The exit prompt: cancel answers 0.
  PromptDialog* exitDlg = table->m_pExitDialog;
  exitDlg->SetListener(&l);
  exitDlg->Show("游戏还没有结束，现在退出将会扣分\n你真的要退出吗？");
  EXPECT_TRUE(exitDlg->IsVisible());
  // While it shows, the prompt is the last of the table's children.
  EXPECT_EQ(table->ChildAt(table->ChildCount() - 1), exitDlg);
  Click(exitDlg, exitDlg->CancelButton());
  EXPECT_FALSE(exitDlg->IsVisible());
  exitDlg->Show("再问一次");
  Click(exitDlg, exitDlg->OkButton());
  // Both clicks have been answered, cancel with 0 and then OK with 1.
  ASSERT_EQ(l.answers.size(), 2u);
  EXPECT_EQ(l.answers[0].wp, 0u);
  EXPECT_EQ(l.answers[1].wp, 1u);
  EXPECT_EQ(l.answers[1].lp, 0);
  // The request dialog carries its two values back by address.
  RequestDialog* see = table->m_pSeeCardsDialog;
  see->SetListener(&l);
  see->Show("看牌？", 1234, 5678);
  Click(see, see->CancelButton());
  ASSERT_EQ(l.answers.size(), 3u);
  EXPECT_EQ(l.answers[2].wp, 0u);
  // `lp` is the address of two 32-bit values in the order given to Show. Cancel carries them as OK
  // would need to, so the receiver can tell which request was refused.
  const uint32_t* values = reinterpret_cast<const uint32_t*>(l.answers[2].lp);
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(values[0], 1234u);
  EXPECT_EQ(values[1], 5678u);
  EXPECT_FALSE(see->IsVisible());
  // Settings: the checks take the values, a click toggles one, OK sends the bits; cancel sends nothing.
  SettingsDialog* set = table->m_pSettingsDialog;
  set->SetListener(&l);
  set->Show(1, 0, 1);
  EXPECT_EQ(set->Check(0)->IsChecked(), 1u);
  EXPECT_EQ(set->Check(1)->IsChecked(), 0u);
  // Turns the middle check on, so that all three are set when OK is pressed.
  set->Check(1)->OnLButton(0, 0, kMouseClick);
  Click(set, set->OkButton());
  ASSERT_EQ(l.answers.size(), 4u);
  // The checks are sent as bits: 1 + 2 + 4 = 7.
  EXPECT_EQ(l.answers[3].wp, 7u);
  EXPECT_FALSE(set->IsVisible());
  set->Show(0, 0, 0);
  Click(set, set->CancelButton());
  // Still four answers, so cancelling has told the listener nothing.
  EXPECT_EQ(l.answers.size(), 4u);
  EXPECT_FALSE(set->IsVisible());
  // The casts give the list one element type. `l` ends with the test, so the table has to become
  // the listener again.
  for (GUI* d : {static_cast<GUI*>(exitDlg), static_cast<GUI*>(see), static_cast<GUI*>(set)}) d->SetListener(table);
}

TEST_F(TablePanels, HistoryRowsArePackedBySeatsWithNames) {
  HistoryPanel* panel = table->m_pHistoryBox->Panel();
  // Zeroed, so seats 0 and 2 keep an empty name and count as empty.
  char names[4][32] = {};
  std::strcpy(names[1], "东家");
  std::strcpy(names[3], "西家");
  // Seats 0 and 2 have numbers as well, which must not appear, because a row is made for a seat
  // with a name.
  const int32_t last[4] = {1, -30, 3, 200}, totals[4] = {10, -50, 30, 400};
  table->m_pHistoryBox->Refresh(names, last, totals);
  // Seat 1 goes to row 0 and seat 3 to row 1, without gaps. The columns show the total before the
  // last result, the reverse of the order in which Refresh takes them.
  struct Row { const char* name; const char* total; const char* last; } rows[4] = {
      {"东家", "-50", "-30"}, {"西家", "400", "200"}, {"", "", ""}, {"", "", ""}};
  for (int r = 0; r < 4; ++r) {
    EXPECT_STREQ(panel->Cell(r, 0)->GetText(), rows[r].name) << r;
    EXPECT_STREQ(panel->Cell(r, 1)->GetText(), rows[r].total) << r;
    EXPECT_STREQ(panel->Cell(r, 2)->GetText(), rows[r].last) << r;
  }
  EXPECT_EQ(panel->Cell(1, 0)->Y(), 50);
  EXPECT_EQ(panel->Cell(1, 1)->X(), 113);
  EXPECT_STREQ(panel->Header(0)->GetText(), "玩家昵称");
  // A name that fills all 32 bytes shows whole, without running past the field.
  std::memset(names[0], 'A', 32);
  table->m_pHistoryBox->Refresh(names, last, totals);
  EXPECT_EQ(std::string(panel->Cell(0, 0)->GetText()), std::string(32, 'A'));
}

TEST_F(TablePanels, TheHistorySlidesOpenAndClosedAndIgnoresClicksWhileMoving) {
  HistoryBox* box = table->m_pHistoryBox;
  HistoryPanel* panel = box->Panel();
  EXPECT_TRUE(box->IsVisible());
  EXPECT_FALSE(panel->IsVisible());
  EXPECT_EQ(panel->Y(), -108);
  // Goes through the table, which owns the buttons and swaps them when the slide starts.
  table->OnNotify(table->m_pHistoryOpenButton, kNotifyButtonClicked, 1, 0);
  EXPECT_TRUE(panel->IsVisible());
  EXPECT_EQ(box->IsMoving(), 1u);
  EXPECT_TRUE(table->m_pHistoryCloseButton->IsVisible());
  EXPECT_FALSE(table->m_pHistoryOpenButton->IsVisible());
  // While it moves the close button does nothing.
  table->OnNotify(table->m_pHistoryCloseButton, kNotifyButtonClicked, 1, 0);
  // The box counts as open from the start of the slide, and the ignored click has not changed
  // that.
  EXPECT_EQ(box->IsOpen(), 1u);
  // At 5 pixels a tick, ten ticks bring the panel from -108 to about -58, still on its way.
  for (int i = 0; i < 10; ++i) table->Tick(1 / 30.f);
  EXPECT_GT(panel->Y(), -108);
  EXPECT_LT(panel->Y(), 0);
  // With these it is 22 ticks, or 110 pixels, more than the 108 needed, so the panel must stop at
  // 0 and not run past it.
  for (int i = 0; i < 12; ++i) table->Tick(1 / 30.f);
  EXPECT_EQ(panel->Y(), 0);
  EXPECT_EQ(box->IsMoving(), 0u);
  table->OnNotify(table->m_pHistoryCloseButton, kNotifyButtonClicked, 1, 0);
  // Closing stops at -100, which takes 20 ticks at the same speed; the remaining two must not move
  // it further.
  for (int i = 0; i < 22; ++i) table->Tick(1 / 30.f);
  EXPECT_FALSE(panel->IsVisible());
  EXPECT_EQ(panel->Y(), -100);
  EXPECT_TRUE(table->m_pHistoryOpenButton->IsVisible());
  // The next opening starts where the last closing left it.
  table->OnNotify(table->m_pHistoryOpenButton, kNotifyButtonClicked, 1, 0);
  table->Tick(1 / 30.f);
  // One tick from -100, not from the -108 of the very first opening.
  EXPECT_EQ(panel->Y(), -95);
  // Four clicks were made, and the one ignored during the slide sounded too.
  EXPECT_EQ(Sounds("game.snd_select"), 4);
}

TEST_F(TablePanels, TheHistoryBoxShowsThePanelOnlyInsideItself) {
  HistoryBox* box = table->m_pHistoryBox;
  box->Panel()->MoveTo(0, -50);   // half of it above the box
  // Both points lie in the panel's own area, which begins 50 above the box. The second is 10 above
  // the box edge, where the panel has to be cut off.
  const int x = box->AbsX() + 120, inside = box->AbsY() + 40, above = box->AbsY() - 10;
  auto pixels = [&](bool shown) {
    box->Panel()->Show(shown);
    // Fills the buffer with one colour, so a pixel that nothing paints is the same in both
    // drawings.
    root->GetPainter()->BackBuffer()->BackBuffer()->Fill(0xFF123456);
    Texture* t = Draw();
    return std::make_pair(t->Row(uint32_t(inside))[x], t->Row(uint32_t(above))[x]);
  };
  // The only difference between the two drawings is whether the panel shows.
  auto hidden = pixels(false), shown = pixels(true);
  EXPECT_NE(shown.first, hidden.first);    // the panel covers the inside
  EXPECT_EQ(shown.second, hidden.second);  // and nothing above the box
}

}  // namespace

namespace {

// The claim address shows the hand while the mouse is over it and the arrow once it leaves.
TEST_F(TablePanels, TheAwardsAddressShowsTheHandCursor) {
  AwardPanel* award = table->m_pAward;
  award->Show("自己", "【  七喜  】", "http://example.org/claim", "咨询电话：1", "2026-1-1");
  CaptionButton* url = award->UrlButton();
  const plat::HCURSOR hand = plat::LoadCursor(plat::IDC_HAND), arrow = plat::LoadCursor(plat::IDC_ARROW);
  // If the two cursors were equal, the checks below would prove nothing.
  ASSERT_NE(hand, arrow);
  EXPECT_EQ(url->GetHoverCursor(), hand);
  // Starts from the arrow, so the hand can only come from the mouse entering.
  plat::SetCursor(arrow);
  url->OnMouseEnter();
  EXPECT_EQ(plat::GetCursor(), hand);
  url->OnMouseLeave();
  EXPECT_EQ(plat::GetCursor(), arrow);
}

}  // namespace
