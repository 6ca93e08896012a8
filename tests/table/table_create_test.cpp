// The table after creation and its layout.
#include "tests/table/table_fixture.h"
#include "game/table/media_strip.h"

namespace {

using TableCreate = TableTest;

TEST_F(TableCreate, EverySignPanelAndDialogStartsHiddenAndOnlyTheOwnRemainingAreaIsEnabled) {
  for (int v = 0; v < 4; ++v) {
    for (GUI* c : {table->m_pRoarSign[v], table->m_pStartSign[v], table->m_pTrusteeSign[v], table->m_pPassSign[v],
                   table->m_pLastPassSign[v], table->m_pAlarm[v], static_cast<GUI*>(table->m_pVideoOffButton[v])})
      EXPECT_FALSE(c->IsVisible()) << c->GetName() << " " << v;
    // Only the own seat is taken: its video button alone shows.
    EXPECT_EQ(table->m_pVideoButton[v]->IsVisible(), v == 0) << v;
    EXPECT_EQ(table->m_pRemaining[v]->IsEnabled(), v == 0);
    EXPECT_FALSE(table->m_pHand[v]->IsEnabled() && v != 0);
  }
  for (GUI* c : {table->m_pBankerSign, table->m_pPartnerSign, table->m_pFirstOutSign, table->m_pSecondOutSign,
                 static_cast<GUI*>(table->m_pClock), static_cast<GUI*>(table->m_pEndPanel),
                 static_cast<GUI*>(table->m_pExitDialog), static_cast<GUI*>(table->m_pSettingsDialog),
                 static_cast<GUI*>(table->m_pSeeCardsDialog), static_cast<GUI*>(table->m_pUntrusteeButton),
                 static_cast<GUI*>(table->m_pHistoryCloseButton), static_cast<GUI*>(table->m_pBigCard),
                 table->m_pPlaneAnim, table->m_pBombAnim, table->m_pSwingAnim})
    EXPECT_FALSE(c->IsVisible()) << c->GetName();
  EXPECT_TRUE(table->m_pTrimButton->IsVisible());
  EXPECT_FALSE(table->m_pTrimButton->IsButtonEnabled());
  EXPECT_FALSE(table->m_pSortButton->IsButtonEnabled());
  EXPECT_EQ(host.version, 120090702u);
  // The swing picture is the animation, the chain the cut-out texture.
  EXPECT_EQ(table->m_pSwingAnim->BoundType(), 2u);
  EXPECT_EQ(table->m_pBombChainAnim->BoundType(), 1u);
}

TEST_F(TableCreate, CardsPerRowFollowTheWindowMode) {
  for (bool max : {true, false}) {
    host.maximized = max;
    table->SetSize(1024, 768);
    EXPECT_EQ(table->m_pHand[0]->CardsPerRow(), max ? 27 : 14);
    EXPECT_EQ(table->m_pHand[1]->CardsPerRow(), max ? 14 : 9);
    EXPECT_EQ(table->m_pPlayed[3]->CardsPerRow(), max ? 27 : 14);
  }
}

// Every item of every seat by the seat table's formulas, each from the sizes
// its controls have, at two table sizes; then the other placed controls.
TEST_F(TableCreate, SeatsArePlacedByTheirRowsOfTheSeatTable) {
  Deal(std::vector<uint8_t>(27, 1));
  for (uint8_t s = 1; s < 4; ++s) ASSERT_EQ(Play(s, {uint8_t(10 + s), uint8_t(23 + s)}, PlayType::Pair), 1);
  for (auto [w, h] : {std::pair{1024, 768}, std::pair{900, 700}}) {
    table->SetSize(w, h);
    VideoFrameCtrl* const* f = table->m_pVideoFrame;
    const int fw = f[0]->Width(), fh = f[0]->Height(), ih = table->m_pSeatInfo[2]->Height();
    ASSERT_EQ(fw, 126);
    ASSERT_EQ(fh, 156);
    auto W = [](GUI* c) { return c->Width(); };
    auto H = [](GUI* c) { return c->Height(); };
    for (int v = 0; v < 4; ++v) {
      GUI* hand = table->m_pHand[v];
      GUI* rem = table->m_pRemaining[v];
      GUI* played = table->m_pPlayed[v];
      GUI* last = table->m_pLastPlayed[v];
      GUI* start = table->m_pStartSign[v];
      GUI* info = table->m_pSeatInfo[v];
      GUI* pass = table->m_pPassSign[v];
      GUI* roar = table->m_pRoarSign[v];
      GUI* alarm = table->m_pAlarm[v];
      const int fx = f[v]->X(), fy = f[v]->Y(), hy = hand->Y(), py = played->Y();
      struct Row { const char* item; GUI* c; POINT p[4]; } rows[] = {
          {"frame", f[v], {{10, h - fh - 50}, {w - fw - 10, (h - fh) / 2 - 80}, {(w - fw) / 2, 10}, {10, (h - fh) / 2 - 80}}},
          {"hand", hand,
           {{(w - W(hand)) / 2 + 30, h - H(hand) - 60}, {w - W(hand) - fw - 10, (h - H(hand)) / 2 + 10},
            {(w - W(hand)) / 2, fh + ih + 10 - 20}, {fw + 10, (h - H(hand)) / 2 + 10}}},
          {"remaining", rem,
           {{(w - W(rem)) / 2 + 30, h - H(rem) - 40}, {w - W(rem) - fw - 10, (h - H(rem)) / 2 + 10},
            {(w - W(rem)) / 2, hy}, {fw + 10, (h - H(rem)) / 2 + 10}}},
          {"played", played,
           {{(w - W(played)) / 2, hy - H(played) - 40}, {w - W(played) - fw - 60, hy - 10},
            {(w - W(played)) / 2, fh + ih + 10 + 12}, {fw + 60, hy - 10}}},
          {"second played", last,
           {{(w - W(last)) / 2, hy - H(last)}, {w - W(last) - fw - 15, hy - 10}, {played->X(), py}, {fw + 10, hy - 10}}},
          {"start sign", start,
           {{(w - W(start)) / 2, hy}, {w - fw - W(start) - 10, (h - H(start)) / 2 - 80},
            {(w - W(start)) / 2, fh + ih + 10 + 10}, {fw + 15, (h - H(start)) / 2 - 80}}},
          {"number panel", info, {{10, fy + fh}, {w - W(info) - 10, fy + fh}, {(w - W(info)) / 2, fh + 10}, {10, fy + fh}}},
          {"pass sign", pass,
           {{(w - W(pass)) / 2, py + 50}, {fx - W(pass) - 40, (h - H(pass)) / 2 - 80}, {(w - W(pass)) / 2, py + 20},
            {fw + 10 + 60, (h - H(pass)) / 2 - 80}}},
          {"roar sign", roar,
           {{fx + fw + 5, fy + 20}, {fx - 20, fy - H(roar)}, {fx + fw + 5, (fh - H(roar)) / 2 + 10 + 15},
            {fw + 10 - W(roar) + 20, fy - H(roar)}}},
          {"alarm", alarm, {{fx + fw - 10, fy + 100}, {fx - W(alarm) + 5, fy + 100}, {fx - W(alarm) + 5, 10 + 100}, {fx + fw - 10, fy + 100}}},
      };
      for (const Row& r : rows)
        EXPECT_EQ(std::make_pair(r.c->X(), r.c->Y()), std::make_pair(r.p[v].x, r.p[v].y)) << r.item << " view " << v << " at " << w;
      // The items every seat places the same way.
      GUI* name = table->m_pSeatName[v];
      EXPECT_EQ(name->X(), fx + (fw - W(name)) / 2) << v;
      EXPECT_EQ(name->Y(), fy + (fh - H(name)) / 2 + fh / 2 - 12) << v;
      EXPECT_EQ(table->m_pLastPassSign[v]->X(), pass->X());
      EXPECT_EQ(table->m_pLastPassSign[v]->Y(), pass->Y());
      GUI* trustee = table->m_pTrusteeSign[v];
      EXPECT_EQ(std::make_pair(trustee->X(), trustee->Y()), std::make_pair(fx + (fw - W(trustee)) / 2, fy + (fh - H(trustee)) / 2));
      for (GUI* b : {static_cast<GUI*>(table->m_pVideoButton[v]), static_cast<GUI*>(table->m_pVideoOffButton[v])})
        EXPECT_EQ(std::make_pair(b->X(), b->Y()), std::make_pair(fx + fw - W(b), fy + fh - 44)) << v;
    }
    // The clock's place by view, halves toward zero.
    ClockCtrl* clock = table->m_pClock;
    const int cw = clock->Width(), ch = clock->Height();
    const POINT clocks[5] = {{fw + 20, f[0]->Y() - cw / 2}, {w - 40 - cw, f[1]->Y() - ch}, {f[2]->X() + fw + 2, 20}, {40, f[3]->Y() - ch}, {0, 0}};
    for (int v = 0; v < 5; ++v) {
      POINT p = table->GetClockPos(v);
      EXPECT_EQ(std::make_pair(p.x, p.y), std::make_pair(clocks[v].x, clocks[v].y)) << "clock view " << v;
    }
    // The history box hangs under its open button at the top right. The media
    // strip stands in the window's coordinates: centred on the table's width,
    // the table's height down from the window's top.
    uiButton* open = table->m_pHistoryOpenButton;
    EXPECT_EQ(std::make_pair(open->X(), open->Y()), std::make_pair(w - W(open) - 5, 5));
    GUI* box = table->m_pHistoryBox;
    EXPECT_EQ(std::make_pair(box->X(), box->Y()), std::make_pair(open->X() - W(box) + W(open), 5 + H(open)));
    GUI* strip = table->m_MediaWindow;
    EXPECT_EQ(std::make_pair(strip->AbsX(), strip->AbsY()), std::make_pair((w - 400) / 2, h));
    // The own hand's buttons stand above it.
    EXPECT_EQ(table->m_pOutButton->Y(), table->m_pHand[0]->Y() - 50);
    EXPECT_EQ(table->m_pStartButton->Y(), table->m_pHand[0]->Y() - 40);
  }
}

// A hint shows centred on the table and moved by its offset: the first kind
// its own height down, the second kind half its height up.
TEST_F(TableCreate, HintPanelsShowAtTheirPlaces) {
  const int w = 1024, h = 768;
  struct Case { HintPanel* panel; int dy; } cases[] = {{table->m_pFriendHint, 1}, {table->m_pPrizeHint, -2}};
  for (const Case& c : cases) {
    c.panel->ShowText("提示");
    const int pw = c.panel->Width(), ph = c.panel->Height();
    EXPECT_EQ(c.panel->X(), (w - pw) / 2 + 10);
    EXPECT_EQ(c.panel->Y(), (h - ph) / 2 + (c.dy > 0 ? ph : -(ph / 2)));
  }
}

// Drag positions are absolute; the clamp holds them on the table, wherever it stands.
TEST_F(TableCreate, DraggedPanelsStayOnTheTable) {
  const int ax = table->AbsX(), ay = table->AbsY();
  struct Case { int x, y, ex, ey; } cases[] = {{-50, -40, 0, 30}, {5000, 5000, 1024 - 530, 768 - 248 + 30}, {100, 200, 100, 200}};
  for (auto& c : cases) {
    POINT p{ax + c.x, ay + c.y};
    table->OnChildDrag(table->m_pEndPanel, &p);
    EXPECT_EQ(p.x, ax + c.ex);
    EXPECT_EQ(p.y, ay + c.ey);
  }
  POINT other{-50, -40};
  table->OnChildDrag(table->m_pClock, &other);
  EXPECT_EQ(other.x, -50);
}

TEST_F(TableCreate, ASecondTableGetsLiveFonts) {
  // The shared fonts are made again after the last table went: a font made
  // in between may take a freed handle, and the new table must not share it.
  root->RemoveChild(table, false);
  delete table;
  const HXFONT squatter = CreateXFont("宋体", 40, 0, 0);
  ASSERT_NE(squatter, 0u);
  auto* second = static_cast<GameTable*>(GameTable::CreateInstance());
  for (HXFONT f : GameTable::SharedFonts()) {
    EXPECT_NE(f, squatter) << "a stale handle";
    ASSERT_NE(GetXFontLogFont(f), nullptr);
    EXPECT_NE(GetXFontLogFont(f)->height, 40);
  }
  ASSERT_TRUE(second->Create("游戏UI", 1, 1));
  ASSERT_TRUE(root->AddChild(second, 0, 0));
  second->SetSize(1024, 768);
  table = second;
  SeatSelf(0);
  Deal(std::vector<uint8_t>(27, 5));
  EXPECT_EQ(table->m_pHand[0]->GetCount(), 27);
  FreeXFont(squatter);
}

}  // namespace
