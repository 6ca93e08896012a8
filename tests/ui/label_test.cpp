// The text label: sizing to its text, alignment inside a larger rectangle,
// fonts and colours, as drawn into the back buffer.
#include "engine/ui/ui_text_ctrl.h"
#include "tests/ui/controls_fixture.h"

namespace {

constexpr uint32_t kInk = 0xFF20E040;

class LabelTest : public ControlsTest {
 protected:
  uiTextCtrl* AddLabel(int x, int y) {
    auto* l = new uiTextCtrl;
    EXPECT_TRUE(l->Create("label", 1, 1));
    EXPECT_TRUE(listener->AddChild(l, x, y));
    l->SetColour(kInk);
    return l;
  }
  // The box covered by the ink colour in the back buffer: x, y, w, h (0s when none).
  std::vector<int> InkBox() {
    Texture* bb = Draw();
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    for (uint32_t y = 0; y < bb->Height(); ++y)
      for (uint32_t x = 0; x < bb->Width(); ++x)
        if (bb->At(x, y) == kInk) {
          x0 = std::min(x0, int(x));
          y0 = std::min(y0, int(y));
          x1 = std::max(x1, int(x));
          y1 = std::max(y1, int(y));
        }
    if (x1 < 0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  }
};

TEST_F(LabelTest, SizesToItsTextAndAlignsInsideALargerRectangle) {
  struct Case {
    const char* text;
    int h, v, ownerW, ownerH;   // owner size 0: the label keeps its own size
    std::vector<int> size, box;
  } cases[] = {
      {"AB", -1, -1, 0, 0, {12, 12}, {20, 10, 12, 12}},
      {"AB", 0, 0, 25, 17, {25, 17}, {26, 12, 12, 12}},     // odd remainders go left and up
      {"AB", 1, 1, 25, 17, {25, 17}, {33, 15, 12, 12}},
      {"AB", 7, 7, 25, 17, {25, 17}, {20, 10, 12, 12}},     // unknown values align left and top
      {"\xD6\xD0" "A", -1, -1, 0, 0, {18, 12}, {20, 10, 18, 12}},
      {"ABCD", 0, -1, 20, 12, {20, 12}, {20, 10, 20, 12}},  // wider than the label: cut at its edges
  };
  for (const Case& c : cases) {
    uiTextCtrl* l = AddLabel(20, 10);
    EXPECT_EQ(l->SetText(c.text), int(std::strlen(c.text)));
    l->SetAlign(c.h, c.v);
    if (c.ownerW) l->SetSize(c.ownerW, c.ownerH);
    EXPECT_EQ(std::vector<int>({l->Width(), l->Height()}), c.size) << c.text << " " << c.h;
    EXPECT_EQ(InkBox(), c.box) << c.text << " " << c.h;
    l->Detach(true);
    Frame();
  }
}

TEST_F(LabelTest, EmptyTextsKeepTheSizeAndDrawNothing) {
  uiTextCtrl* l = AddLabel(0, 0);
  l->SetText("ABC");
  EXPECT_EQ(l->Width(), 18);
  l->SetText("ABCDE");
  EXPECT_EQ(l->Width(), 30);
  l->SetText("A");
  EXPECT_EQ(l->Width(), 6);
  EXPECT_EQ(l->SetText(nullptr), 0);
  EXPECT_STREQ(l->GetText(), "");
  EXPECT_EQ(l->SetText(""), 0);
  EXPECT_EQ(l->Width(), 6);
  EXPECT_EQ(InkBox(), (std::vector<int>{0, 0, 0, 0}));
  l->SetText("AB");
  l->SetColour(0);
  EXPECT_EQ(InkBox(), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(LabelTest, FontsAndFormattedTexts) {
  uiTextCtrl* l = AddLabel(0, 0);
  l->SetText("A");
  HXFONT def = root->GetPainter()->GetDefaultFont();
  ASSERT_NE(def, 0u);
  HXFONT big = CreateXFont("Song", 24, 0, 0);
  EXPECT_EQ(l->SetFont(big), def);   // the first measurement took the default font
  EXPECT_EQ(l->SetFont(0), big);
  EXPECT_EQ(l->SetTextF("%d-%s", 42, "x"), 4);
  EXPECT_STREQ(l->GetText(), "42-x");
  // A formatted text beyond the 8192-byte buffer is cut at a character boundary.
  std::string wide;
  for (int i = 0; i < 5000; ++i) wide += "\xD6\xD0";
  EXPECT_EQ(l->SetTextF("A%s", wide.c_str()), 8191);
  EXPECT_EQ(l->SetTextF("%s", wide.c_str()), 8190);
  FreeXFont(big);
}

}  // namespace
