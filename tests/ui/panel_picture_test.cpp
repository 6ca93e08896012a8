// Frame panels (nine-grid and the smaller frame sets) and the picture
// control, drawn into the back buffer and sampled pixel by pixel.
#include "engine/ui/ui_quad_ctrl.h"
#include "engine/ui/ui_style_ctrl.h"
#include "tests/ui/controls_fixture.h"

namespace {

// Nine pieces of one colour each: corners 4 x 4, top and bottom edges 2 x 4,
// side edges 4 x 2, centre 2 x 2.
constexpr uint32_t kPiece[9] = {0xFF100000, 0xFF200000, 0xFF300000, 0xFF400000, 0xFF500000,
                                0xFF600000, 0xFF700000, 0xFF800000, 0xFF900000};

class PanelTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    std::vector<Cell> nine;
    const int w[9] = {4, 2, 4, 4, 2, 4, 4, 2, 4}, h[9] = {4, 4, 4, 2, 2, 2, 4, 4, 4};
    for (int i = 0; i < 9; ++i) nine.push_back({w[i], h[i], kPiece[i]});
    AddSolidFrames("nine", nine);
    for (int n : {2, 3, 4, 6, 8}) {
      std::vector<Cell> cells;
      for (int i = 0; i < n; ++i) cells.push_back({4, 4, kPiece[i]});
      AddSolidFrames("set" + std::to_string(n), cells);
    }
  }
  uiStyleCtrl* AddPanel(const char* set, int x, int y, int w, int h) {
    auto* p = new uiStyleCtrl;
    EXPECT_TRUE(p->CreateAnimated("panel", set, w, h));
    EXPECT_TRUE(listener->AddChild(p, x, y));
    return p;
  }
  int Count(Texture* bb, uint32_t colour) {
    int n = 0;
    for (uint32_t y = 0; y < bb->Height(); ++y)
      for (uint32_t x = 0; x < bb->Width(); ++x) n += bb->At(x, y) == colour;
    return n;
  }
};

TEST_F(PanelTest, NineGridLargerThanItsCornersStretchesOnlyEdgesAndCentre) {
  AddPanel("nine", 10, 10, 20, 16);  // covers x 10..29, y 10..25
  Texture* bb = Draw();
  struct Probe {
    int x, y, piece;
  } probes[] = {
      {10, 10, 0}, {13, 13, 0}, {14, 10, 1}, {25, 13, 1}, {26, 10, 2}, {29, 13, 2},
      {10, 14, 3}, {13, 21, 3}, {14, 14, 4}, {25, 21, 4}, {26, 14, 5}, {29, 21, 5},
      {10, 22, 6}, {13, 25, 6}, {14, 22, 7}, {25, 25, 7}, {26, 22, 8}, {29, 25, 8},
  };
  for (const Probe& p : probes) EXPECT_EQ(bb->At(p.x, p.y), kPiece[p.piece]) << p.x << "," << p.y;
  // Corners keep their natural 4 x 4; the edges fill exactly the space between them.
  EXPECT_EQ(Count(bb, kPiece[0]), 16);
  EXPECT_EQ(Count(bb, kPiece[8]), 16);
  EXPECT_EQ(Count(bb, kPiece[1]), 12 * 4);
  EXPECT_EQ(Count(bb, kPiece[3]), 4 * 8);
  EXPECT_EQ(Count(bb, kPiece[4]), 12 * 8);
  EXPECT_EQ(bb->At(30, 26), 0xFF000000u);
  EXPECT_EQ(bb->At(9, 9), 0xFF000000u);
}

TEST_F(PanelTest, NineGridAtOrBelowItsCornersDrawsOnlyTheCorners) {
  struct Case {
    int w, h;
    int probeX, probeY, piece;   // a pixel and the piece seen there
  } cases[] = {
      {8, 8, 17, 17, 8},          // corners meet exactly; the edges have no area
      {6, 6, 11, 11, 0},          // corners overlap; the last drawn wins where they do
      {6, 6, 13, 13, 8},
      {20, 6, 20, 10, 1},         // wide but short: top edge between the corners
  };
  for (const Case& c : cases) {
    uiStyleCtrl* p = AddPanel("nine", 10, 10, c.w, c.h);
    Texture* bb = Draw();
    EXPECT_EQ(bb->At(c.probeX, c.probeY), kPiece[c.piece]) << c.w << "x" << c.h;
    if (c.h <= 8) {
      // No side edge or centre anywhere: a piece with no area is skipped, not drawn at its natural size.
      for (int piece : {3, 4, 5}) EXPECT_EQ(Count(bb, kPiece[piece]), 0) << c.w << "x" << c.h << " piece " << piece;
    }
    if (c.w <= 8) {
      for (int piece : {1, 7}) EXPECT_EQ(Count(bb, kPiece[piece]), 0) << c.w << "x" << c.h << " piece " << piece;
    }
    // Nothing leaves the panel's rectangle.
    EXPECT_EQ(bb->At(10 + c.w, 10 + c.h), 0xFF000000u);
    p->Detach(true);
    Frame();
  }
}

TEST_F(PanelTest, ResizingMovesTheRightAndBottomPieces) {
  uiStyleCtrl* p = AddPanel("nine", 0, 0, 12, 12);
  EXPECT_EQ(PixelAt(11, 11), kPiece[8]);
  p->SetSize(40, 30);
  Texture* bb = Draw();
  EXPECT_EQ(bb->At(39, 29), kPiece[8]);
  EXPECT_EQ(bb->At(11, 11), kPiece[4]);
  EXPECT_EQ(Count(bb, kPiece[8]), 16);
}

TEST_F(PanelTest, SmallerFrameSetsAndTheirFallback) {
  struct Case {
    const char* set;
    std::vector<std::pair<int, int>> at;   // pixel -> piece index, -1 = untouched
    std::vector<int> pieces;
  } cases[] = {
      // 20 x 12 panel at (0, 0).
      {"set2", {{0, 0}, {16, 0}, {10, 0}}, {0, 1, -1}},
      {"set3", {{0, 0}, {10, 0}, {19, 3}, {10, 8}}, {0, 1, 2, -1}},
      {"set4", {{0, 0}, {19, 0}, {0, 11}, {19, 11}, {10, 5}}, {0, 1, 2, 3, -1}},
      {"set8", {{0, 0}, {10, 0}, {0, 6}, {19, 6}, {0, 11}, {10, 11}, {19, 11}, {10, 6}}, {0, 1, 3, 4, 5, 6, 7, -1}},
      // Six frames have no layout: the current frame at its own size, as any control.
      {"set6", {{0, 0}, {3, 3}, {4, 0}, {10, 6}}, {0, 0, -1, -1}},
  };
  for (const Case& c : cases) {
    uiStyleCtrl* p = AddPanel(c.set, 0, 0, 20, 12);
    Texture* bb = Draw();
    for (size_t i = 0; i < c.at.size(); ++i) {
      uint32_t want = c.pieces[i] < 0 ? 0xFF000000u : kPiece[c.pieces[i]];
      EXPECT_EQ(bb->At(c.at[i].first, c.at[i].second), want) << c.set << " at " << c.at[i].first << ","
                                                             << c.at[i].second;
    }
    p->Detach(true);
    Frame();
  }
}

class PictureTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    tex = CreateTexture(40, 10, 0);
    for (int i = 0; i < 4; ++i) GetTexture(tex)->FillRect(i * 10, 0, 10, 10, kCell[i]);
    quad = new uiQuadCtrl;
    ASSERT_TRUE(quad->Create("quad", 30, 30));
    ASSERT_TRUE(listener->AddChild(quad, 5, 5));
  }
  void TearDown() override {
    quad->SetImage(0, 0, 0, 0, 0, 255);
    FreeTexture(tex);  // the picture never owns its texture
    ControlsTest::TearDown();
  }
  HTEXTURE tex = 0;
  uiQuadCtrl* quad = nullptr;
};

TEST_F(PictureTest, SetImageAcceptsRefusesAndClears) {
  struct Step {
    HTEXTURE t;
    int x, y, w, h;
    bool ok;
    bool hasImage;
    int width, height;   // the control's size afterwards
  } steps[] = {
      {tex, 10, 0, 20, 10, true, true, 20, 10},
      {tex, 0, 0, 0, 10, false, true, 20, 10},     // an empty width keeps the previous picture
      {tex, -1, 0, 5, 5, false, true, 20, 10},     // so does a negative origin
      {tex, 0, 0, 40, 10, true, true, 40, 10},     // a rectangle at the texture's edge is fine
      {0, 0, 0, 160, 120, true, false, 40, 10},    // texture 0 clears; the size stays
      {tex, 0, 0, 160, 120, true, true, 160, 120}, // a sprite's size becomes the control's
  };
  for (const Step& s : steps) {
    EXPECT_EQ(quad->SetImage(s.t, s.x, s.y, s.w, s.h, 255), s.ok) << s.x << "," << s.w;
    EXPECT_EQ(quad->GetImage() != nullptr, s.hasImage);
    EXPECT_EQ(quad->Width(), s.width);
    EXPECT_EQ(quad->Height(), s.height);
  }
  EXPECT_TRUE(quad->SetImageDesc(nullptr));
  EXPECT_EQ(quad->GetImage(), nullptr);
  EXPECT_EQ(PixelAt(6, 6), 0xFF000000u);  // nothing drawn without a picture
}

TEST_F(PictureTest, DrawsOneCopyOrTilesAndNeverReadsOutsideItsTexture) {
  ASSERT_TRUE(quad->SetImage(tex, 10, 0, 20, 10, 255));
  Texture* bb = Draw();
  EXPECT_EQ(bb->At(5, 5), kCell[1]);
  EXPECT_EQ(bb->At(24, 14), kCell[2]);
  EXPECT_EQ(bb->At(25, 5), 0xFF000000u);
  // A source rectangle running past the texture draws only what lies inside it.
  ASSERT_TRUE(quad->SetImage(tex, 30, 5, 30, 30, 255));
  bb = Draw();
  EXPECT_EQ(bb->At(5, 5), kCell[3]);
  EXPECT_EQ(bb->At(14, 9), kCell[3]);
  EXPECT_EQ(bb->At(15, 5), 0xFF000000u);
  EXPECT_EQ(bb->At(5, 10), 0xFF000000u);
  // Stretched: the control's whole area, covered with copies (never scaled).
  ASSERT_TRUE(quad->SetImage(tex, 0, 0, 20, 10, 255));
  quad->SetStretch(true);
  quad->SetSize(50, 20);
  bb = Draw();
  EXPECT_EQ(bb->At(5, 5), kCell[0]);
  EXPECT_EQ(bb->At(25, 5), kCell[0]);
  EXPECT_EQ(bb->At(35, 15), kCell[1]);
  EXPECT_EQ(bb->At(54, 24), kCell[0]);  // the third copy, cut at the edge
  EXPECT_EQ(bb->At(55, 24), 0xFF000000u);
}

TEST_F(PictureTest, PixelsChangedInPlaceShowAtTheNextRedraw) {
  // A video surface: the picture's texture is refilled from raw frames.
  HTEXTURE surface = CreateTexture(8, 4, 0xFF000000);
  ASSERT_TRUE(quad->SetImage(surface, 0, 0, 8, 4, 255));
  std::vector<uint32_t> frame(8 * 4, 0xFF336699);
  ASSERT_TRUE(GetTexture(surface)->LoadPixels(frame.data(), frame.size() * 4, 8 * 4, 8, 4, 32, false));
  EXPECT_EQ(PixelAt(12, 8), 0xFF336699u);
  quad->SetImage(0, 0, 0, 0, 0, 255);
  FreeTexture(surface);
  EXPECT_EQ(PixelAt(12, 8), 0xFF000000u);
}

}  // namespace
