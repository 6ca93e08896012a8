// What a player sees: a dealt table drawn from the generated pictures.
#include "tests/table/table_fixture.h"

#include "engine/graphics/image_io.h"

#include <cstdlib>

namespace {

using TablePicture = TableTest;

TEST_F(TablePicture, ADealtTableShowsFacesBacksAndPlays) {
  Sit(1, "东家");
  Sit(2, "北家");
  Sit(3, "西家");
  proto::RoundStartMsg start;
  start.points = 100;
  start.silver = 200;
  start.bankerPlus1 = 2;
  ASSERT_EQ(Send(start), 1);
  std::vector<uint8_t> own;
  for (int i = 0; i < 27; ++i) own.push_back(uint8_t(1 + (i * 2) % 54));
  Deal(own);
  Turn(1, 2);
  ASSERT_EQ(Play(1, {3, 16}, PlayType::Pair), 1);
  Turn(2, 2);
  Texture* bb = Draw();
  if (const char* out = std::getenv("CARD_TABLE_PICTURE")) SavePngFile(bb, out);

  // The own hand's area holds white card faces.
  HandCtrl* hand = table->m_pHand[0];
  int white = 0;
  for (int x = hand->AbsX(); x < hand->AbsX() + hand->Width(); ++x) {
    uint32_t c = bb->At(uint32_t(x), uint32_t(hand->AbsY() + 60));
    white += (c & 0xFFFFFF) == 0xFFFFFF;
  }
  EXPECT_GT(white, hand->Width() / 4);
  // A seat's hand shows blue backs, and the play lies in its played area.
  HandCtrl* right = table->m_pHand[1];
  int blue = 0;
  for (int x = right->AbsX(); x < right->AbsX() + right->Width(); ++x) {
    uint32_t c = bb->At(uint32_t(x), uint32_t(right->AbsY() + 70));
    blue += int(c & 0xFF) > int((c >> 16) & 0xFF) + 40;
  }
  EXPECT_GT(blue, right->Width() / 3);
  EXPECT_EQ(table->m_pPlayed[1]->GetCount(), 2);
  EXPECT_EQ(right->GetCount(), 25);
}

TEST_F(TablePicture, TheSettlementShowsTheEndPanelWithEverySeat) {
  Sit(1, "东家");
  Sit(2, "北家");
  Sit(3, "西家");
  proto::RoundStartMsg start;
  ASSERT_EQ(Send(start), 1);
  Deal({1, 2, 3});
  proto::SettlementMsg m;
  m.resultKind = 1;
  m.won = {1, 0, 1, 0};
  m.points = {20, -20, 20, -20};
  m.cardsLeft[1][0] = 5;
  m.cardsLeft[1][1] = 6;
  ASSERT_EQ(Send(m), 1);
  Texture* bb = Draw();
  if (const char* out = std::getenv("CARD_TABLE_PICTURE_END")) SavePngFile(bb, out);
  ASSERT_TRUE(table->m_pEndPanel->IsVisible());
  EXPECT_NE(table->m_pEndPanel->RowText(1).find("东家"), std::string::npos);
  EXPECT_NE(table->m_pEndPanel->RowText(1).find("-20"), std::string::npos);
  // The panel is drawn: its face differs from the room behind it.
  GUI* panel = table->m_pEndPanel;
  uint32_t c = bb->At(uint32_t(panel->AbsX() + 100), uint32_t(panel->AbsY() + 60));
  EXPECT_NE(c & 0xFFFFFF, 0u);
  EXPECT_EQ(table->m_pRemaining[1]->GetCount(), 2);
}

}  // namespace
