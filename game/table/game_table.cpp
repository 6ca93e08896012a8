// The table's construction, its controls, layout, markers and destruction.
#include "game/table/game_table.h"
#include "game/table/media_strip.h"

#include "engine/core/engine_log.h"
#include "engine/graphics/painter.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_flash_ctrl.h"
#include "engine/ui/ui_text_ctrl.h"
#include "game/table/clock_ctrl.h"
#include "game/table/panels.h"
#include "platform/gbk.h"

#include <cstdio>
#include <cstring>

namespace {

// The three fonts every table shares, made by the first table and freed by the last.
HXFONT g_font12 = 0, g_font16a = 0, g_font16b = 0;
// Counts the living tables: the constructor raises it, the destructor lowers it, and the shared
// fonts are freed when it comes back to 0.
int g_tables = 0;

// Takes a new control together with the result of its create call, which the caller has already
// run. When either that or AddChild failed, the control is deleted here and null comes back, so a
// caller tests one pointer and never deletes c itself.
template <class T>
T* Adopt(GameTable* table, T* c, bool ok, int x = 0, int y = 0) {
  if (!ok || !table->AddChild(c, x, y)) {
    delete c;
    return nullptr;
  }
  return c;
}

}  // namespace

// ---- VideoFrameCtrl ---------------------------------------------------------------------------
bool VideoFrameCtrl::Paint(int absX, int absY, int w, int h) {
  GUI::Paint(absX, absY, w, h);
  Painter* p = Device();
  if (!p) return false;
  RECT old;
  p->GetClip(&old);
  // inner_ keeps a width and a height in right and bottom, while the RECT from GetClip holds
  // edges; that is why the restoring call below subtracts and this one does not.
  p->SetClip(AbsX() + inner_.left, AbsY() + inner_.top, inner_.right, inner_.bottom);
  RenderChildren();
  p->SetClip(old.left, old.top, old.right - old.left, old.bottom - old.top);
  return false;
}

void VideoFrameCtrl::CenterChild(GUI* child) {
  if (!child) return;
  // A child larger than the inner rectangle hangs over equally on both sides, and Paint clips the
  // rest. With left 6 and width 114, a child 134 wide lands at x -4, 10 too far on either side.
  child->MoveTo(inner_.left - (child->Width() - inner_.right) / 2, inner_.top - (child->Height() - inner_.bottom) / 2);
}

// ---- construction ------------------------------------------------------------------------------
GameBase* GameTable::CreateInstance() { return new GameTable; }

// Returns copies of the handles. They are 0 before the first table exists and after the last has
// gone, and a copy kept beyond the last table names a freed font.
std::array<HXFONT, 3> GameTable::SharedFonts() { return {g_font12, g_font16a, g_font16b}; }

GameTable::GameTable() {
  // The first table makes the shared fonts; the last one frees them and
  // clears the handles, so that a later table makes them again.
  ++g_tables;
  // The handles are tested one by one, so a font that could not be made is tried again by the next
  // table.
  if (!g_font12) g_font12 = CreateXFont("宋体", 12, 2, 0);
  if (!g_font16a) g_font16a = CreateXFont("宋体", 16, 2, 0);
  if (!g_font16b) g_font16b = CreateXFont("宋体", 16, 2, 0);
  LoadConfig();
  ResetRound();
}

GameTable::~GameTable() {
  ReleaseVideoChat();
  // Every card control waiting in the pool goes with the table, while the
  // resources they show still exist; the cards in the hands go with the hands.
  CardPool::DestroyAll();
  SmallCardPool::Clear();
  // Unlike the shared fonts, this one belongs to the single table that made it in OnCreate, so it
  // is freed whatever the count of tables says.
  if (m_hNameFont) FreeXFont(m_hNameFont);
  m_hNameFont = 0;
  if (--g_tables == 0) {
    for (HXFONT* f : {&g_font12, &g_font16a, &g_font16b}) {
      if (*f) FreeXFont(*f);
      *f = 0;
    }
  }
}

// ---- creation ------------------------------------------------------------------------------------
bool GameTable::OnCreate(int, int) {
  // Creation stops with false at the first control that cannot be made. Those adopted before it
  // stay children of the table, and the failed one has already been deleted.
  m_hNameFont = CreateXFont("宋体", 24, 0x10000002, 0);
  std::memset(m_szSeatNames, 0, sizeof m_szSeatNames);
  std::memset(m_szRoundNames, 0, sizeof m_szRoundNames);
  CreateLogo("game.buttons", 267, 375, 75, 21);

  auto* settings = new SettingsDialog;
  if (!(m_pSettingsDialog = Adopt(this, settings, settings->CreateFromTexture("设置对话框", "game.buttons", 267, 397, 259, 150, this))))
    return false;
  m_pSettingsDialog->Show(false);

  // Makes one button and stores it in the member passed as out, or null on failure. Returning a
  // bool lets the calls below be chained with ||, so that the first failure ends the chain.
  auto button = [this](uiButton*& out, const char* name, const char* res, bool hidden) {
    auto* b = new uiButton;
    out = Adopt(this, b, b->Create(name, res, this));
    if (out && hidden) out->Show(false);
    return out != nullptr;
  };
  if (!button(m_pStartButton, "开始按钮", "game.buttonstart", true) || !button(m_pOutButton, "出牌按钮", "game.buttonout", true) ||
      !button(m_pHintButton, "提示按钮", "game.buttonhint", true) || !button(m_pPassButton, "放弃按钮", "game.buttonpass", true) ||
      !button(m_pRoarButton, "吼牌按钮", "game.buttonhou", true) ||
      !button(m_pNoRoarButton, "放弃吼牌按钮", "game.buttonhou2", true))
    return false;

  auto* info = new GameInfoPanel(g_font12);
  if (!(m_pGameInfo = Adopt(this, info, info->Create("游戏信息", 1, 1, this)))) return false;
  m_pGameInfo->SetEnabled(false);
  m_pGameInfo->Show(false);

  if (!button(m_pTrimButton, "理牌按钮", "game.buttontrim", false) || !button(m_pSortButton, "排序按钮", "game.buttonsort", false))
    return false;
  // Enable(0) gives a button its disabled look but leaves it on show. SetEnabled(false), used for
  // the pictures and panels, is a different switch: it lets clicks pass through to what lies
  // behind.
  m_pTrimButton->Enable(0);
  m_pSortButton->Enable(0);
  if (!button(m_pSeeButton, "申请看牌按钮", "game.buttonsee", false) || !button(m_pTrusteeButton, "托管按钮", "game.buttontg", false) ||
      !button(m_pUntrusteeButton, "解除托管按钮", "game.buttontg2", true) ||
      !button(m_pLastTrickButton, "上一手按钮", "game.buttonlast", false))
    return false;

  // Both are indexed by view: 0 at the foot, 1 on the right, 2 at the top, 3 on the left. The row
  // lengths are starting values. Layout replaces them for the hands and remaining cards of all
  // views, but for the played areas in views 1 and 3 alone, so those of views 0 and 2 keep 27.
  static const int kPerRow[4] = {27, 14, 27, 14};
  static const int kAlign[4] = {1, 0, 1, 2};
  for (int v = 0; v < 4; ++v) {
    auto* frame = new VideoFrameCtrl;
    if (!(m_pVideoFrame[v] = Adopt(this, frame, frame->CreateFromTexture("视频外框", "game.video", 5, 1, 126, 156, this)))) return false;
    // These numbers return below as the sex picture's place and size, and in LayoutSeat, which
    // moves it to 6, 7 again. Change them together. Across, 6 + 114 + 6 makes up the frame's 126.
    frame->SetInner(6, 7, 114, 104);
    auto* num = new GameNumberPanel;
    if (!(m_pSeatInfo[v] = Adopt(this, num, num->CreateFromTexture("信息", "game.buttons", 255, 326, 176, 24, this)))) return false;
    num->SetEnabled(false);
    auto* name = new uiTextCtrl;
    if (!(m_pSeatName[v] = Adopt(this, name, name->Create("玩家名字", 120, 20)))) return false;
    name->SetEnabled(false);
    name->SetColour(0xFFFFFFFF);   // light on the green room
    name->SetFont(g_font12);
    name->SetText("");
    auto* sex = new GUI;
    // The picture is a child of the video frame, not of the table, so Adopt cannot be used and a
    // failure has to delete it by hand. As the frame's child it is clipped to the inner rectangle.
    if (!sex->CreateAnimated("视频秀", "game.sex", 0, 0, this) || !frame->AddChild(sex, 6, 7)) {
      delete sex;
      return false;
    }
    m_pSexShow[v] = sex;
    sex->SetSize(114, 104);
    sex->SetEnabled(false);
    sex->Show(false);
    auto sign = [this](GUI*& out, const char* name, const char* res) {
      auto* g = new GUI;
      out = Adopt(this, g, g->CreateAnimated(name, res, 0, 0, nullptr));
      if (out) {
        out->SetEnabled(false);
        out->Show(false);
      }
      return out != nullptr;
    };
    if (!sign(m_pStartSign[v], "开始标志", "game.startsign") || !sign(m_pRoarSign[v], "吼牌标志", "game.houpaisign")) return false;
    char hn[64];
    // Pairs each member array with the name format of its areas, so that a.set[v] writes the right
    // member. The last two share a format: a control's name does not tell m_pPlayed from
    // m_pLastPlayed.
    struct { HandCtrl** set; const char* fmt; } areas[4] = {
        {m_pHand, "玩家%d手牌区"}, {m_pRemaining, "玩家%d剩余牌区"}, {m_pPlayed, "玩家%d出牌区"}, {m_pLastPlayed, "玩家%d出牌区"}};
    for (auto& a : areas) {
      std::snprintf(hn, sizeof hn, a.fmt, v);
      auto* h = new HandCtrl;
      if (!(a.set[v] = Adopt(this, h, h->Create(hn, 1, 1, this)))) return false;
      h->SetCardsPerRow(kPerRow[v]);
      h->SetAlignment(kAlign[v]);
      // Of the sixteen areas made here, just m_pRemaining[0] starts enabled; m_pHand[0] starts
      // disabled like the rest.
      h->SetEnabled(a.set == m_pRemaining && v == 0);
    }
    auto cut = [this](GUI*& out, const char* name, int x, int y, int w, int h) {
      auto* g = new GUI;
      out = Adopt(this, g, g->CreateFromTexture(name, "game.buttons", x, y, w, h, this));
      if (out) {
        out->SetEnabled(false);
        out->Show(false);
      }
      return out != nullptr;
    };
    // The two pass signs are cut from the same piece of the picture, and LayoutSeat puts them on
    // the same spot.
    if (!cut(m_pPassSign[v], "放弃标志", 1, 550, 65, 25) || !cut(m_pLastPassSign[v], "放弃标志", 1, 550, 65, 25) ||
        !cut(m_pTrusteeSign[v], "托管标志", 304, 91, 85, 26))
      return false;
    auto* alarm = new GUI;
    if (!(m_pAlarm[v] = Adopt(this, alarm, alarm->CreateAnimated("警告灯", "game.alarmAni", 78, 55, this)))) return false;
    alarm->SetEnabled(false);
    alarm->Show(false);
    if (!button(m_pVideoButton[v], "视频按钮", "game.buttonvideo", true) ||
        !button(m_pVideoOffButton[v], "视频按钮", "game.buttonvideo2", true))
      return false;
  }

  auto* friendHint = new HintPanel;
  if (!(m_pFriendHint = Adopt(this, friendHint, friendHint->Create("有朋友牌", 1, 1, this)))) return false;
  m_pFriendHint->SetTextStyle(g_font16a, 0xFFEE9B0F);
  m_pFriendHint->Show(false);
  auto* prizeHint = new HintPanel2;
  if (!(m_pPrizeHint = Adopt(this, prizeHint, prizeHint->Create("奖励提示", 1, 1, this)))) return false;
  m_pPrizeHint->SetTextStyle(g_font12, 0xFFEE9B0F);
  m_pPrizeHint->Show(false);
  auto* award = new AwardPanel(g_font16b);
  if (!(m_pAward = Adopt(this, award, award->Create("奖状", 1, 1, this)))) return false;
  m_pAward->Show(false);

  // Whatever is brought up last ends on top, so m_pLastPlayed[0] covers the other two, and the
  // number panels, raised after this loop, cover all three.
  for (HandCtrl* h : {m_pHand[0], m_pPlayed[0], m_pLastPlayed[0]}) h->BringToTop();
  // The side seats' hands reach over their number panels: the card counts stay readable above them.
  for (GUI* p : m_pSeatInfo) p->BringToTop();

  // Row i belongs to view i + 1: 0 to the right seat, 1 to the top one, 2 to the left one. View 0
  // has no such row.
  for (int i = 0; i < 3; ++i) {
    auto* row = new SmallCardRow;
    if (!(m_pSmallCards[i] = Adopt(this, row, row->Create("玩家小牌区", 1, 1, this)))) return false;
    row->SetEnabled(false);
    row->Show(false);
  }
  auto* big = new CardCtrl;
  // This card is made directly, not through CardPool::Acquire, and is a child of the table; it is
  // not in the pool's list when the destructor empties that.
  if (!(m_pBigCard = Adopt(this, big, big->CreateAnimated("牌", kCardFaceRes, 82, 106, this)))) return false;
  big->SetEnabled(false);
  big->Show(false);

  struct { GUI** out; const char* name; int x, y, w, h; } signs[4] = {
      {&m_pBankerSign, "庄家标志", 395, 58, 28, 29}, {&m_pPartnerSign, "明鸡标志", 429, 32, 41, 53},
      {&m_pFirstOutSign, "1游标志", 313, 626, 49, 42}, {&m_pSecondOutSign, "2游标志", 373, 626, 49, 42}};
  for (auto& s : signs) {
    auto* g = new GUI;
    if (!(*s.out = Adopt(this, g, g->CreateFromTexture(s.name, "game.buttons", s.x, s.y, s.w, s.h, this)))) return false;
    g->SetEnabled(false);
    g->Show(false);
  }

  auto* clock = new ClockCtrl;
  if (!(m_pClock = Adopt(this, clock, clock->CreateAnimated("时钟", "game.clockbox", 59, 60, this)))) return false;
  clock->SetEnabled(false);
  // Layout asks the clock for its view to find its place, so the view is set before any layout; 0
  // puts it by the foot seat.
  clock->SetView(0);
  clock->Show(false);

  auto* history = new HistoryBox;
  if (!(m_pHistoryBox = Adopt(this, history, history->Create("历史记录框", 242, 108, this)))) return false;
  history->SetEnabled(false);
  if (!button(m_pHistoryOpenButton, "打开历史按钮", "game.buttonhistoryopen", false) ||
      !button(m_pHistoryCloseButton, "关闭历史按钮", "game.buttonhistoryclose", true))
    return false;

  // With texture true the four numbers cut a piece out of the picture. With false the animation is
  // created by name alone and the numbers are ignored, hence the zeros in those calls.
  auto effect = [this](GUI*& out, const char* name, const char* res, bool texture, int x, int y, int w, int h) {
    auto* g = new GUI;
    bool ok = texture ? g->CreateFromTexture(name, res, x, y, w, h, this) : g->CreateAnimated(name, res, 0, 0, this);
    out = Adopt(this, g, ok);
    if (out) {
      out->SetEnabled(false);
      out->Show(false);
    }
    return out != nullptr;
  };
  if (!effect(m_pPlaneAnim, "三连对动画", "game.airplane", true, 0, 0, 491, 121) ||
      !effect(m_pRocketAnim, "火箭动画", "game.rocket", true, 0, 44, 135, 506) ||
      !effect(m_pJiefengAnim, "接风动画", "game.jiefeng", true, 31, 0, 455, 100) ||
      !effect(m_pSwingAnim, "摇摆动画", "game.yaobai_bomb", false, 0, 0, 0, 0) ||
      !effect(m_pBombChainAnim, "摇摆动画", "game.bomb_0", true, 0, 0, 420, 294) ||
      !effect(m_pChickAnim, "明鸡动画", "game.chick", false, 0, 0, 0, 0) ||
      !effect(m_p510kAnim, "510k动画", "game.510k", false, 0, 0, 0, 0) ||
      !effect(m_pDaoAnim, "滚刀动画", "game.dao", false, 0, 0, 0, 0) ||
      !effect(m_pHemaAnim, "河马动画", "game.hema", false, 0, 0, 0, 0) ||
      !effect(m_pBombAnim, "炸弹动画", "game.bomb", false, 0, 0, 0, 0) ||
      !effect(m_pBomb2Anim, "炸弹动画", "game.bomb2", false, 0, 0, 0, 0))
    return false;
  auto* dao = new uiFlashCtrl;
  if (!(m_pDaoFlash = Adopt(this, dao, dao->Create("滚刀动画", 500, 400, this)))) return false;
  m_pDaoFlash->SetEnabled(false);   // like every effect picture: clicks go through to the table

  // The settings, exit and see-cards dialogs all use the same 259 by 150 piece as their
  // background.
  auto* exitDlg = new PromptDialog;
  if (!(m_pExitDialog = Adopt(this, exitDlg, exitDlg->CreateFromTexture("退出对话框", "game.buttons", 267, 397, 259, 150, this))))
    return false;
  m_pExitDialog->Show(false);
  auto* seeDlg = new RequestDialog;
  if (!(m_pSeeCardsDialog = Adopt(this, seeDlg, seeDlg->CreateFromTexture("申请看牌对话框", "game.buttons", 267, 397, 259, 150, this))))
    return false;
  m_pSeeCardsDialog->Show(false);
  auto* end = new EndPanel;
  if (!(m_pEndPanel = Adopt(this, end, end->CreateAnimated("结算框", "game.endpanel", 0, 0, this)))) return false;
  m_pEndPanel->Show(false);
  m_pEndPanel->SetDraggable(true);

  if (!CreateVideoChat()) return false;
  SetRole(kRoleKeyTarget);
  // The disabled look, not hit-testability: the frame enables the web buttons
  // again once their addresses come, and until then a click on them lands on
  // the button (which does nothing), not on the title bar behind it.
  for (int id : {kPayButton, kShopButton, kEmoteButton, kHelpButton})
    if (auto* b = dynamic_cast<uiButton*>(GetFrameButton(id))) b->Enable(0);
  SetStartMaximized(m_bMaximized != 0);
  EnableSound(m_bSound != 0);
  SetTopmost(m_bTopmost != 0);
  SetGameVersion(120090702);
  SetExtraFlag(1);
  SetChatEditSizeAdjust(6, 0);
  // Set last on purpose: from here on OnSize calls Layout, which uses the control pointers without
  // testing them for null.
  created_ = true;
  return true;
}

bool GameTable::Paint(int absX, int absY, int w, int h) {
  Painter* p = Device();
  // The children are drawn under this clip. It is also why VideoFrameCtrl::Paint puts back the
  // clip it found: the siblings drawn after a frame still need the table's.
  if (p) p->SetClip(AbsX(), AbsY(), Width(), Height());
  GUI::Paint(absX, absY, w, h);
  RenderChildren();
  if (p) p->SetClip(0, 0, 0, 0);
  return false;
}

void GameTable::OnSize(int w, int h) {
  GUI::OnSize(w, h);
  if (created_) Layout(w, h);
}

void GameTable::OnChildDrag(GUI* child, POINT* pos) {
  // A drag of any other child is left as it is. For the two panels the position is corrected in
  // place through pos, so it is turned back into absolute coordinates at the end.
  if (!child || !pos || (child != m_pEndPanel && child != m_pSettingsDialog)) return;
  // pos is absolute; clamp relative to the table.
  int x = pos->x - AbsX(), y = pos->y - AbsY();
  x = std::max(0, std::min(x, Width() - child->Width()));
  // The panel may hang 30 over the foot but never rise above y 30. With a table 600 high and a
  // panel of 150, y stays within 30..480. The lower bound is applied last, so it wins when the
  // panel is too tall for the table.
  y = std::min(y, Height() - child->Height() + 30);
  y = std::max(y, 30);
  pos->x = x + AbsX();
  pos->y = y + AbsY();
}

// ---- layout -------------------------------------------------------------------------------------
void GameTable::Layout(int w, int h) {
  // The order below matters. Row lengths and spacing come before LayoutSeat, which reads the
  // hands' sizes; the buttons, signs and clock come after it, because they hang on the places it
  // gives to the hands and video frames.
  m_pGameInfo->MoveTo(3, 3);
  // Only the x of this centring survives; the next line keeps it and sets y anew.
  m_pFriendHint->CenterIn(this, 30, h);
  m_pFriendHint->MoveTo(m_pFriendHint->X(), (h - m_pFriendHint->Height()) / 2 + 30);
  // The table's height cancels out, which keeps the hint's middle near y 120. With h 600 and a
  // hint 40 high, y is 280 - 300 + 120 = 100.
  m_pPrizeHint->MoveTo((w - m_pPrizeHint->Width()) / 2 + 30, (h - m_pPrizeHint->Height()) / 2 - h / 2 + 120);
  // While the end panel is visible the award is raised by its own height less 47: one 200 high
  // goes up by 153. The test is made at layout time, so showing the panel does not move the award
  // by itself.
  m_pAward->MoveTo((w - m_pAward->Width()) / 2, (h - m_pAward->Height()) / 2 + (m_pEndPanel->IsVisible() ? 47 - m_pAward->Height() : 0));
  for (GUI* c : {m_pBombAnim, m_pHemaAnim}) c->MoveTo((w - c->Width()) / 2, (h - c->Height()) / 2);
  m_pDaoFlash->MoveTo(w - 200 - m_pDaoFlash->Width(), (h - m_pDaoFlash->Height()) / 2);
  PlaceMediaStrip();

  // Without a host interface the table counts as not maximized and gets the shorter rows.
  bool max = GetHostInterface() && GetHostInterface()->IsMaximized();
  // The side seats' hands never grow into each other on a narrow table.
  int side = (w - 2 * (m_pVideoFrame[1]->Width() + 10)) / 2;
  // The number of cards, 18 apart, that fit into side, and at least 1. With w 800 and frames 126
  // wide, side is 264; a card 82 wide gives (264 - 82) / 18 + 1 = 11. The row is then 9 in a
  // normal window and 11 in a maximized one, where 14 is the cap.
  int sideFit = std::max(1, (side - CardWidth()) / 18 + 1);
  for (int v = 0; v < 4; ++v) {
    bool wide = v == 0 || v == 2;
    int perRow = wide ? (max ? 27 : 14) : std::min(max ? 14 : 9, sideFit);
    m_pHand[v]->SetCardsPerRow(perRow);
    m_pRemaining[v]->SetCardsPerRow(perRow);
    if (!wide) {
      m_pPlayed[v]->SetCardsPerRow(max ? 27 : 14);
      m_pLastPlayed[v]->SetCardsPerRow(max ? 27 : 14);
    }
    // The 18 is the same step sideFit is worked out with, so the two must change together. View 0
    // is left out and keeps the spacing it has.
    if (v != 0) {
      m_pHand[v]->SetSpacing(18, 30);
      m_pRemaining[v]->SetSpacing(18, 30);
    }
  }
  LayoutSeat(w, h, 4);

  // Read after LayoutSeat, since the playing buttons stand above the place the foot hand has just
  // been given.
  int y0 = m_pHand[0]->Y();
  m_pStartButton->MoveTo((w - m_pStartButton->Width()) / 2, y0 - 40);
  m_pOutButton->MoveTo((w - m_pOutButton->Width()) / 2, y0 - 50);
  m_pPassButton->MoveTo(m_pOutButton->X() - m_pPassButton->Width() - 4, y0 - 50);
  m_pHintButton->MoveTo(m_pOutButton->X() + m_pOutButton->Width() + 4, y0 - 50);
  m_pNoRoarButton->MoveTo(w / 2 - m_pNoRoarButton->Width() - 2, y0 - 50);
  m_pRoarButton->MoveTo(w / 2 + 2, y0 - 50);

  m_pHistoryOpenButton->MoveTo(w - m_pHistoryOpenButton->Width() - 5, 5);
  m_pHistoryCloseButton->MoveTo(w - m_pHistoryCloseButton->Width() - 5, 5);
  // The box hangs under the open button with their right edges in line. With w 800 and a button 40
  // wide, the button is at x 755 and the 242 wide box at 553, both ending at 795.
  m_pHistoryBox->MoveTo(m_pHistoryOpenButton->X() - m_pHistoryBox->Width() + m_pHistoryOpenButton->Width(),
                        m_pHistoryOpenButton->Y() + m_pHistoryOpenButton->Height());

  // The column is built from the foot upwards: y is the top of the button just placed, and the
  // next one's height plus a gap of 2 is taken off it. With h 600 and buttons 25 high the tops are
  // 551, 524, 497. The trustee and untrustee buttons share one place.
  int y = h - m_pTrimButton->Height() - 24;
  m_pTrimButton->MoveTo(w - m_pTrimButton->Width() - 4, y);
  y -= m_pSortButton->Height() + 2;
  m_pSortButton->MoveTo(w - m_pSortButton->Width() - 4, y);
  y -= m_pTrusteeButton->Height() + 2;
  m_pTrusteeButton->MoveTo(w - m_pTrusteeButton->Width() - 4, y);
  m_pUntrusteeButton->MoveTo(w - m_pUntrusteeButton->Width() - 4, y);
  y -= m_pLastTrickButton->Height() + 2;
  m_pLastTrickButton->MoveTo(w - m_pLastTrickButton->Width() - 4, y);
  y -= m_pSeeButton->Height() + 2;
  m_pSeeButton->MoveTo(w - m_pSeeButton->Width() - 4, y);

  m_pEndPanel->MoveTo((w - m_pEndPanel->Width()) / 2, (h - m_pEndPanel->Height()) / 2 + 50);
  for (GUI* c : {static_cast<GUI*>(m_pExitDialog), static_cast<GUI*>(m_pSeeCardsDialog), static_cast<GUI*>(m_pBigCard)})
    c->MoveTo((w - c->Width()) / 2, (h - c->Height()) / 2);
  m_pSettingsDialog->MoveTo((w - m_pSettingsDialog->Width()) / 2, (h - m_pSettingsDialog->Height()) / 2);

  // The signs and the clock take their places from the video frames, so they are placed again
  // after every move of the frames here.
  ShowBankerSign(m_nBankerSeat);
  ShowPartnerSign(m_nPartnerSeat);
  if (m_pClock->GetView() < 4) {
    POINT p = GetClockPos(m_pClock->GetView());
    m_pClock->MoveTo(p.x, p.y);
  } else {
    m_pClock->MoveTo((w - m_pClock->Width()) / 2, (h - m_pClock->Height()) / 2);
  }
  // The small cards are laid out again only if at least one of the three rows is on show;
  // otherwise a resize would bring hidden cards back.
  if (m_nShowCardsView >= 1 && m_nShowCardsView <= 3 && m_pSmallCards[0]->IsVisible() + m_pSmallCards[1]->IsVisible() +
                                                             m_pSmallCards[2]->IsVisible())
    ShowSmallCards(m_nShowCardsView, m_ShownCards);
  ShowFirstOutSign();
  ShowSecondOutSign();
  SetHScrollPosAdjust(0, 2);
  SetChatEditOffset(10, 0);
}

// The strip's place is one in the window: centred on the table's width, at the
// table's height from the window's top. The frame puts the table below its
// title strip, so that place lies at the bottom of the table's own rectangle,
// to which the table draws its children.
void GameTable::PlaceMediaStrip() {
  if (!m_MediaWindow) return;
  // Taking off AbsX and AbsY turns a place in the window into one relative to the table. A table
  // of 800 x 600 standing at 5, 30 gives x 195 and y 570, which is 200, 600 in the window.
  m_MediaWindow->MoveTo((Width() - 400) / 2 - AbsX(), Height() - AbsY());
  m_MediaWindow->SetSize(400, 22);
}

void GameTable::LayoutSeat(int w, int h, int view) {
  if (view < 0 || view > 4) return;
  // View 4 stands for all four seats; anything outside 0..4 is ignored.
  if (view == 4) {
    for (int v = 0; v < 4; ++v) LayoutSeat(w, h, v);
    return;
  }
  const int v = view;
  HandCtrl* hand = m_pHand[v];
  HandCtrl* rem = m_pRemaining[v];
  HandCtrl* played = m_pPlayed[v];
  HandCtrl* last = m_pLastPlayed[v];
  VideoFrameCtrl* frame = m_pVideoFrame[v];
  const int hw = hand->Width(), hh = hand->Height(), rw = rem->Width(), rh = rem->Height();
  const int pw = played->Width(), ph = played->Height(), lw = last->Width(), lh = last->Height();
  const int fw = frame->Width(), fh = frame->Height();
  // Just view 2 uses this height, to stack its cards below the panel, so it is read from that
  // view's panel whatever v is.
  const int ih = m_pSeatInfo[2]->Height();
  GUI* start = m_pStartSign[v];
  GUI* info = m_pSeatInfo[v];
  GUI* pass = m_pPassSign[v];
  GUI* roar = m_pRoarSign[v];
  GUI* alarm = m_pAlarm[v];

  // Rows of the seat table: frame, hand, remaining, played, second played, start sign,
  // number panel, pass sign, roar sign and alarm light, each by view.
  switch (v) {
    case 0: frame->MoveTo(10, h - fh - 50); break;
    case 1: frame->MoveTo(w - fw - 10, (h - fh) / 2 - 80); break;
    case 2: frame->MoveTo((w - fw) / 2, 10); break;
    case 3: frame->MoveTo(10, (h - fh) / 2 - 80); break;
  }
  // Each group of moves is read back before the next uses it: the frame gives fx and fy, the hand
  // hy, the played area py. Moving a switch ahead of the one it depends on would place controls by
  // their old positions.
  const int fx = frame->X(), fy = frame->Y();
  switch (v) {
    case 0:
      hand->MoveTo((w - hw) / 2 + 30, h - hh - 60);
      rem->MoveTo((w - rw) / 2 + 30, h - rh - 40);
      break;
    case 1:
      hand->MoveTo(w - hw - fw - 10, (h - hh) / 2 + 10);
      rem->MoveTo(w - rw - fw - 10, (h - rh) / 2 + 10);
      break;
    case 2:
      // The hand starts 20 above the foot of the number panel. With a frame 156 high and a panel
      // of 24, the panel covers y 166 to 190 and the hand begins at 170; the panel stays readable
      // because OnCreate raised it.
      hand->MoveTo((w - hw) / 2, fh + ih + 10 - 20);
      rem->MoveTo((w - rw) / 2, hand->Y());
      break;
    case 3:
      hand->MoveTo(fw + 10, (h - hh) / 2 + 10);
      rem->MoveTo(fw + 10, (h - rh) / 2 + 10);
      break;
  }
  const int hy = hand->Y();
  switch (v) {
    case 0:
      // The current play ends 40 above the hand, while the last play ends right at the hand's top
      // edge.
      played->MoveTo((w - pw) / 2, hy - ph - 40);
      last->MoveTo((w - lw) / 2, hy - lh);
      start->MoveTo((w - start->Width()) / 2, hy);
      info->MoveTo(10, fy + fh);
      break;
    case 1:
      played->MoveTo(w - pw - fw - 60, hy - 10);
      last->MoveTo(w - lw - fw - 15, hy - 10);
      start->MoveTo(w - fw - start->Width() - 10, (h - start->Height()) / 2 - 80);
      info->MoveTo(w - info->Width() - 10, fy + fh);
      break;
    case 2:
      played->MoveTo((w - pw) / 2, fh + ih + 10 + 12);
      last->MoveTo(played->X(), played->Y());
      start->MoveTo((w - start->Width()) / 2, fh + ih + 10 + 10);
      info->MoveTo((w - info->Width()) / 2, fh + 10);
      break;
    case 3:
      played->MoveTo(fw + 60, hy - 10);
      last->MoveTo(fw + 10, hy - 10);
      start->MoveTo(fw + 15, (h - start->Height()) / 2 - 80);
      info->MoveTo(10, fy + fh);
      break;
  }
  const int py = played->Y();
  switch (v) {
    case 0:
      pass->MoveTo((w - pass->Width()) / 2, py + 50);
      roar->MoveTo(fx + fw + 5, fy + 20);
      alarm->MoveTo(fx + fw - 10, fy + 100);
      break;
    case 1:
      pass->MoveTo(fx - pass->Width() - 40, (h - pass->Height()) / 2 - 80);
      roar->MoveTo(fx - 20, fy - roar->Height());
      alarm->MoveTo(fx - alarm->Width() + 5, fy + 100);
      break;
    case 2:
      pass->MoveTo((w - pass->Width()) / 2, py + 20);
      // The bare 10 here and in the alarm's line is the frame's top in view 2, so 10 + 100 equals
      // the fy + 100 of the other views.
      roar->MoveTo(fx + fw + 5, (fh - roar->Height()) / 2 + 10 + 15);
      alarm->MoveTo(fx - alarm->Width() + 5, 10 + 100);
      break;
    case 3:
      pass->MoveTo(fw + 10 + 60, (h - pass->Height()) / 2 - 80);
      roar->MoveTo(fw + 10 - roar->Width() + 20, fy - roar->Height());
      alarm->MoveTo(fx + fw - 10, fy + 100);
      break;
  }
  PlaceSeatName(v);
  m_pLastPassSign[v]->MoveTo(pass->X(), pass->Y());
  m_pTrusteeSign[v]->MoveTo(fx + (fw - m_pTrusteeSign[v]->Width()) / 2, fy + (fh - m_pTrusteeSign[v]->Height()) / 2);
  // Relative to the video frame, whose child it is, so the same numbers serve all views.
  m_pSexShow[v]->MoveTo(6, 7);
  for (GUI* b : {static_cast<GUI*>(m_pVideoButton[v]), static_cast<GUI*>(m_pVideoOffButton[v])})
    b->MoveTo(fx + fw - b->Width(), fy + fh - 44);
}

// The place is worked out from the video frames, so LayoutSeat must have run for the current size.
// The finishing signs use it too, placed by the clock's size and not their own. A view outside
// 0..3 gives 0, 0.
POINT GameTable::GetClockPos(int view) const {
  const int cw = m_pClock->Width(), ch = m_pClock->Height();
  switch (view) {
    case 0: return POINT{m_pVideoFrame[0]->Width() + 20, m_pVideoFrame[0]->Y() - cw / 2};
    case 1: return POINT{Width() - 40 - cw, m_pVideoFrame[1]->Y() - ch};
    case 2: return POINT{m_pVideoFrame[2]->X() + m_pVideoFrame[2]->Width() + 2, 20};
    case 3: return POINT{40, m_pVideoFrame[3]->Y() - ch};
    default: return POINT{0, 0};
  }
}

// ---- markers ------------------------------------------------------------------------------------------
void GameTable::ShowBankerSign(int s) {
  // Seats are counted from 1 here and 0 means none, while ViewOfSeat takes them from 0, hence the
  // s - 1 below.
  if (s < 1 || s > 4) {
    m_pBankerSign->Show(false);
    return;
  }
  VideoFrameCtrl* f = m_pVideoFrame[ViewOfSeat(s - 1)];
  m_pBankerSign->MoveTo(f->X() + 2, f->Y() + 2);
  m_pBankerSign->Show(true);
  m_pBankerSign->BringToTop();
}

void GameTable::ShowPartnerSign(int s) {
  // Unlike the banker's sign, a seat out of range does not hide this one: it stays as it is, shown
  // or hidden.
  if (s < 1 || s > 4) return;
  int v = ViewOfSeat(s - 1);
  VideoFrameCtrl* f = m_pVideoFrame[v];
  int y = f->Y() + (f->Height() - m_pPartnerSign->Height()) / 2;
  // In views 1 and 2 the sign stands left of the frame, otherwise right of it; view 1's frame is
  // at the right edge and leaves no room beyond it.
  int x = (v == 1 || v == 2) ? f->X() - m_pPartnerSign->Width() : f->X() + f->Width();
  m_pPartnerSign->MoveTo(x, y);
  m_pPartnerSign->Show(true);
}

namespace {
// A finishing sign stands where the seat's clock would; no seat (0) hides it.
void PlaceOutSign(const GameTable& table, GUI* sign, int seatPlus1) {
  if (seatPlus1 < 1 || seatPlus1 > 4) {
    sign->Show(false);
    return;
  }
  POINT p = table.GetClockPos(table.ViewOfSeat(seatPlus1 - 1));
  sign->MoveTo(p.x, p.y);
  sign->Show(true);
}
}  // namespace

void GameTable::ShowFirstOutSign() { PlaceOutSign(*this, m_pFirstOutSign, m_nFirstOut); }
void GameTable::ShowSecondOutSign() { PlaceOutSign(*this, m_pSecondOutSign, m_nSecondOut); }

// The seat's name stands centred under the middle of its video frame.
void GameTable::PlaceSeatName(int v) {
  uiTextCtrl* t = m_pSeatName[v];
  const VideoFrameCtrl* f = m_pVideoFrame[v];
  // With a frame 156 high and a text 20 high the offset is 68 + 78 - 12 = 134, so the name fills y
  // 134 to 154, just inside the frame's foot.
  t->MoveTo(f->X() + (f->Width() - t->Width()) / 2, f->Y() + (f->Height() - t->Height()) / 2 + f->Height() / 2 - 12);
}

void GameTable::ShowSmallCards(int view, const uint8_t* ids) {
  // The full 27 is passed however many cards the seat holds, so ids must have 27 readable entries.
  // Views other than 1 to 3 show nothing.
  if (view == 1) ShowSmallCardsRight(ids, kMaxHand);
  else if (view == 2) ShowSmallCardsTop(ids, kMaxHand);
  else if (view == 3) ShowSmallCardsLeft(ids, kMaxHand);
}

void GameTable::ShowSmallCardsRight(const uint8_t* ids, int n) {
  // Row 0, view 1, seven cards to a row. It is moved again afterwards because its right-hand place
  // depends on its width once filled.
  SmallCardRow* row = FillSmallCardRow(0, 1, 7, ids, n);
  row->MoveTo(Width() - row->Width() - 10, row->Y());
}

void GameTable::ShowSmallCardsTop(const uint8_t* ids, int n) {
  SmallCardRow* row = FillSmallCardRow(1, 2, 27, ids, n);
  row->MoveTo((Width() - row->Width()) / 2, row->Y());
}

void GameTable::ShowSmallCardsLeft(const uint8_t* ids, int n) { FillSmallCardRow(2, 3, 7, ids, n); }

// A row filled, shown on top and placed under the view's number panel (x 10 until its caller moves it).
SmallCardRow* GameTable::FillSmallCardRow(int index, int view, int perRow, const uint8_t* ids, int n) {
  SmallCardRow* row = m_pSmallCards[index];
  row->SetPerRow(perRow);
  // Show is overloaded: this call hands the row its cards, the one with true makes it visible. The
  // row length is set before the cards go in, and callers read the width only after both.
  row->Show(ids, n);
  GUI* info = m_pSeatInfo[view];
  row->MoveTo(10, info->Y() + info->Height() + 2);
  row->Show(true);
  row->BringToTop();
  return row;
}
