// The table after creation and its layout.
#include "tests/table/table_fixture.h"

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

TEST_F(TableCreate, SeatsArePlacedByTheirRowsOfTheSeatTable) {
  Deal(std::vector<uint8_t>(27, 1));
  const int w = 1024, h = 768;
  VideoFrameCtrl* const* f = table->m_pVideoFrame;
  const int fw = f[0]->Width(), fh = f[0]->Height();
  EXPECT_EQ(fw, 126);
  EXPECT_EQ(fh, 156);
  struct Row { GUI* c; int x, y; } rows[] = {
      {f[0], 10, h - fh - 50},
      {f[1], w - fw - 10, (h - fh) / 2 - 80},
      {f[2], (w - fw) / 2, 10},
      {f[3], 10, (h - fh) / 2 - 80},
      {table->m_pHand[0], (w - table->m_pHand[0]->Width()) / 2 + 30, h - table->m_pHand[0]->Height() - 60},
      {table->m_pHand[1], w - table->m_pHand[1]->Width() - fw - 10, (h - table->m_pHand[1]->Height()) / 2 + 10},
      {table->m_pHand[3], fw + 10, (h - table->m_pHand[3]->Height()) / 2 + 10},
      {table->m_pSeatInfo[2], (w - 176) / 2, fh + 10},
      {table->m_pAlarm[1], f[1]->X() - 78 + 5, f[1]->Y() + 100},
  };
  for (auto& r : rows) EXPECT_EQ(std::make_pair(r.c->X(), r.c->Y()), std::make_pair(r.x, r.y)) << r.c->GetName();
  // The own hand's buttons stand above it.
  EXPECT_EQ(table->m_pOutButton->Y(), table->m_pHand[0]->Y() - 50);
  EXPECT_EQ(table->m_pStartButton->Y(), table->m_pHand[0]->Y() - 40);
}

TEST_F(TableCreate, DraggedPanelsStayOnTheTable) {
  struct Case { int x, y, ex, ey; } cases[] = {{-50, -40, 0, 30}, {5000, 5000, 1024 - 530, 768 - 248 + 30}, {100, 200, 100, 200}};
  for (auto& c : cases) {
    POINT p{c.x, c.y};
    table->OnChildDrag(table->m_pEndPanel, &p);
    EXPECT_EQ(p.x, c.ex);
    EXPECT_EQ(p.y, c.ey);
  }
  POINT other{-50, -40};
  table->OnChildDrag(table->m_pClock, &other);
  EXPECT_EQ(other.x, -50);
}

TEST_F(TableCreate, ASecondTableGetsLiveFonts) {
  // The shared fonts are made again after the last table went.
  root->RemoveChild(table, true);
  root->Tick(0.03f);
  auto* second = static_cast<GameTable*>(GameTable::CreateInstance());
  ASSERT_TRUE(second->Create("游戏UI", 1, 1));
  ASSERT_TRUE(root->AddChild(second, 0, 0));
  second->SetSize(1024, 768);
  table = second;
  SeatSelf(0);
  Deal(std::vector<uint8_t>(27, 5));
  EXPECT_EQ(table->m_pHand[0]->GetCount(), 27);
}

}  // namespace
