// Painter: creation, scenes, clip, fonts, presentation and screenshots.
#include "engine/graphics/image_io.h"
#include "engine/graphics/painter.h"
#include "engine/graphics/soft_renderer.h"
#include "graphics_test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using plat::RECT;

struct PainterFixture : ::testing::Test {
  plat::HWND window = nullptr;
  Painter* p = nullptr;
  // A fatal failure here skips the test body, but TearDown still runs; it copes with a painter
  // that is null.
  void SetUp() override {
    window = gfxtest::MakeWindow(64, 48);
    p = CreatePainter(window, 64, 48);
    ASSERT_NE(p, nullptr);
  }
  void TearDown() override {
    // The painter goes before the window it was made for, and the call sets p to null.
    DestroyPainter(&p);
    EXPECT_EQ(p, nullptr);
    plat::DestroyWindow(window);
  }
  // Reads the picture the window has received, stored row by row; the back buffer can be ahead of
  // it until a scene is presented.
  uint32_t Shown(int x, int y) {
    int w = 0, h = 0;
    const auto& px = plat::headless::Presented(window, &w, &h);
    return px[size_t(y) * size_t(w) + size_t(x)];
  }
};

TEST(PainterCreation, RefusesNoWindowAndZeroSides) {
  plat::HWND w = gfxtest::MakeWindow(10, 10);
  EXPECT_EQ(CreatePainter(nullptr, 10, 10), nullptr);
  EXPECT_EQ(CreatePainter(w, 0, 10), nullptr);
  EXPECT_EQ(CreatePainter(w, 10, 0), nullptr);
  Painter* none = nullptr;
  DestroyPainter(&none);
  DestroyPainter(nullptr);
  plat::DestroyWindow(w);
}

TEST_F(PainterFixture, SizeResizeAndClip) {
  EXPECT_EQ(p->Width(), 64u);
  EXPECT_EQ(p->Height(), 48u);
  EXPECT_FALSE(p->Resize(0, 5));
  EXPECT_TRUE(p->Resize(40, 30));
  EXPECT_EQ(p->Width(), 40u);

  RECT c;
  // The arguments are x, y, width and height, while the RECT that comes back holds exclusive
  // edges: 10 + 20 gives right 30 and 10 + 30 gives bottom 40.
  p->SetClip(10, 10, 20, 30);
  p->GetClip(&c);
  EXPECT_EQ(c.left, 10); EXPECT_EQ(c.top, 10); EXPECT_EQ(c.right, 30); EXPECT_EQ(c.bottom, 40);
  p->SetClip(10, 10, 0, 50);
  p->GetClip(&c);
  EXPECT_TRUE(RectEmpty(c)) << "a zero side removes the clip";
  p->SetClip(10, 10, 5, 5);
  ASSERT_TRUE(p->BeginScene(0));
  p->GetClip(&c);
  EXPECT_TRUE(RectEmpty(c)) << "a scene starts without clip";
  p->EndScene(false);
}

TEST_F(PainterFixture, BlendModeAndFonts) {
  // The setter answers the mode that was in force before. 4 is out of range and selects
  // BLEND_ALPHA.
  EXPECT_EQ(p->SetBlendMode(BLEND_GREY), uint32_t(BLEND_ALPHA));
  EXPECT_EQ(p->GetBlendMode(), uint32_t(BLEND_GREY));
  EXPECT_EQ(p->SetBlendMode(4), uint32_t(BLEND_GREY));
  EXPECT_EQ(p->GetBlendMode(), uint32_t(BLEND_ALPHA));

  EXPECT_EQ(p->SetFont(0), 0u);
  EXPECT_EQ(p->GetFont(), p->GetDefaultFont());
  // A handle is stored without being checked, and 0 stands for the default font. SetFont answers
  // the stored value, so it gives 0 here, where GetFont would have given the default font's
  // handle.
  EXPECT_EQ(p->SetFont(42), 0u) << "answers what was stored, which may be 0";
  EXPECT_EQ(p->GetFont(), 42u);
  EXPECT_EQ(p->SetFont(0), 42u);
  EXPECT_EQ(p->GetFont(), p->GetDefaultFont());
}

TEST_F(PainterFixture, TextWithoutAValidFontColourOrTextQueuesNothing) {
  ASSERT_TRUE(p->BeginScene(0));
  EXPECT_FALSE(p->DrawText(nullptr, 0, 0, 0, 0, 0, "abc")) << "colour 0";
  EXPECT_FALSE(p->DrawText(nullptr, 0, 0, 0, 0, 0xFFFFFFFFu, "")) << "empty text";
  EXPECT_FALSE(p->DrawText(nullptr, 0, 0, 0, 0, 0xFFFFFFFFu, nullptr));
  // SetFont takes the handle; the refusal comes when the text is drawn.
  p->SetFont(200);
  EXPECT_FALSE(p->DrawText(nullptr, 0, 0, 0, 0, 0xFFFFFFFFu, "abc")) << "no such font";
  EXPECT_FALSE(p->DrawTextF(nullptr, 0, 0, true, 0xFFFFFFFFu, "%d", 5));
  p->SetFont(0);
  EXPECT_EQ(p->BackBuffer()->QueuedCommands(), 0u);
  p->EndScene(false);
}

TEST_F(PainterFixture, SecondBeginSceneWarnsAndTheFirstGoesOn) {
  gfxtest::LogCapture log;
  ASSERT_TRUE(p->BeginScene(0));
  EXPECT_TRUE(p->FillRect(nullptr, 0, 0, 4, 4, 0xFFFF0000u));
  EXPECT_FALSE(p->BeginScene(0));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].first, 1);
  EXPECT_EQ(log.lines[0].second, "Can't begin scene!");
  EXPECT_TRUE(p->InScene());
  EXPECT_EQ(p->BackBuffer()->QueuedCommands(), 1u) << "the begun scene keeps its queue";
  p->EndScene(true);
  EXPECT_FALSE(p->InScene());
  EXPECT_EQ(Shown(1, 1), 0xFFFF0000u);
}

TEST_F(PainterFixture, EndScenePresentsOnlyWhenAsked) {
  // The first frame after creation presents everything.
  p->BeginScene(0);
  p->SetClearColour(0xFF000000u);
  p->EndScene(true);
  // Later counts are given relative to this one, as the first frame has presented already.
  int base = plat::headless::PresentCount(window);

  Texture* spriteTex = new Texture(4, 4, 0xFF00FF00u);
  // The handle takes over the texture, so FreeTexture below releases it.
  HTEXTURE h = AddTexture(spriteTex);
  SpriteDesc s;
  s.Set(h, 0, 0, 4, 4, 255);
  // Covers the sprite (2 to 5), the rectangle (8 to 11) and the line at y 15, but not the pixel at
  // 20, 20, which must keep the clear colour.
  RECT dirty{0, 0, 16, 16};
  p->BeginScene(0);
  EXPECT_TRUE(p->DrawTexture(nullptr, 2, 2, 0, 0, 0, &s));
  EXPECT_TRUE(p->DrawRect(nullptr, 8, 8, 4, 4, 0xFF0000FFu));
  EXPECT_TRUE(p->DrawLine(nullptr, 0, 15, 15, 15, 0xFFFFFFFFu));
  p->MarkDirty(&dirty);
  p->EndScene(false);
  EXPECT_EQ(plat::headless::PresentCount(window), base);
  EXPECT_EQ(p->BackBuffer()->BackBuffer()->At(3, 3), 0xFF00FF00u) << "flushed all the same";

  p->BeginScene(0);
  // Only the sprite is drawn again. The blue rectangle checked below comes from the scene before,
  // which was flushed to the back buffer but not presented.
  EXPECT_TRUE(p->DrawTexture(nullptr, 2, 2, 0, 0, 0, &s));
  p->MarkDirty(&dirty);
  RECT got;
  p->GetDirtyRect(&got);
  EXPECT_EQ(got.right, 16);
  p->EndScene(true);
  EXPECT_EQ(plat::headless::PresentCount(window), base + 1);
  EXPECT_EQ(Shown(3, 3), 0xFF00FF00u);
  EXPECT_EQ(Shown(8, 8), 0xFF0000FFu);
  EXPECT_EQ(Shown(20, 20), 0xFF000000u);

  // Presentation off: one more frame reaches the window, then none.
  p->SetPresentation(false);
  // The frame with i = 0 is the last to be presented and takes the count to base + 2; the window
  // then keeps 0xFF222222 while the other two pass.
  for (int i = 0; i < 3; ++i) {
    p->BeginScene(0);
    p->FillRect(nullptr, 0, 0, 64, 48, 0xFF222222u + uint32_t(i));
    p->MarkAllDirty();
    p->EndScene(true);
  }
  EXPECT_EQ(plat::headless::PresentCount(window), base + 2);
  EXPECT_EQ(Shown(30, 30), 0xFF222222u);
  p->SetPresentation(true);
  p->BeginScene(0);
  // No MarkDirty is needed: switching presentation on makes the whole window dirty, so the far
  // corner is shown.
  p->FillRect(nullptr, 0, 0, 64, 48, 0xFF333333u);
  p->EndScene(true);
  EXPECT_EQ(Shown(63, 47), 0xFF333333u);

  // Repaint of the whole window without touching the dirty state.
  EXPECT_TRUE(p->PresentTo(nullptr, nullptr, nullptr));
  // Three frames and this repaint: one before the switch, one after switching off, one after
  // switching on.
  EXPECT_EQ(plat::headless::PresentCount(window), base + 4);
  FreeTexture(h);
}

TEST_F(PainterFixture, InvalidSceneHandlesFallBackToTheBackBuffer) {
  // No scene has handle 7, so the painter draws to its back buffer instead, and DrawScene with the
  // same handle queues nothing.
  EXPECT_TRUE(p->BeginScene(7));
  EXPECT_EQ(p->Target(), p->BackBuffer());
  p->DrawScene(7, 0, 0, 0, 0, 10, 10);
  EXPECT_EQ(p->BackBuffer()->QueuedCommands(), 0u);
  p->EndScene(false);
}

TEST_F(PainterFixture, ScreenshotsTakeTheNextNumberAndNeverOverwrite) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("gfx_shots_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  SetScreenshotDirectory(dir.string());
  // Fills the file with a known word, so an overwritten one can be told from one left alone.
  auto touch = [&](const char* name) { std::ofstream(dir / name) << "keep"; };
  touch("Shot000.PNG");
  touch("Shot001.PNG");
  EXPECT_TRUE(p->SaveScreenshot(nullptr, IMAGE_PNG));
  EXPECT_TRUE(fs::exists(dir / "Shot002.PNG"));
  // A gap in the middle: the next number still follows the highest one.
  fs::remove(dir / "Shot001.PNG");
  EXPECT_TRUE(p->SaveScreenshot(nullptr, IMAGE_PNG));
  EXPECT_TRUE(fs::exists(dir / "Shot003.PNG"));
  std::ifstream kept(dir / "Shot000.PNG");
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "keep");
  // Every format gets its own extension and numbering; unknown ones are the own format.
  struct Case { uint8_t format; const char* name; } cases[] = {
      {IMAGE_BMP, "Shot000.BMP"}, {IMAGE_JPEG, "Shot000.JPG"}, {IMAGE_TGA, "Shot000.TGA"},
      {IMAGE_QTX, "Shot000.QTX"}, {99, "Shot001.QTX"}};
  // The order matters: format 99 is saved as the own format, and IMAGE_QTX has just taken number
  // 000, so it gets 001.
  for (const Case& c : cases) {
    EXPECT_TRUE(p->SaveScreenshot(nullptr, c.format)) << c.name;
    EXPECT_GT(fs::file_size(dir / c.name), 18u) << c.name;
  }
  touch("shot007.tga");   // names of any case count
  EXPECT_TRUE(p->SaveScreenshot(nullptr, IMAGE_TGA));
  EXPECT_TRUE(fs::exists(dir / "Shot008.TGA"));
  SetScreenshotDirectory("");
  fs::remove_all(dir);
}

TEST_F(PainterFixture, ScreenshotHoldsOnlyThePictureAfterShrinking) {
  // The buffer stays as large as for 64 x 48, so the save must cut it to the painter's 20 x 10;
  // 19, 9 is the last pixel inside.
  ASSERT_TRUE(p->Resize(20, 10));   // the larger buffer is kept
  p->BeginScene(0);
  p->FillRect(nullptr, 0, 0, 20, 10, 0xFF00FF00u);
  p->MarkAllDirty();
  p->EndScene(false);
  std::string path = (std::filesystem::temp_directory_path() / ("gfx_shot_" + std::to_string(::getpid()) + ".tga")).string();
  ASSERT_TRUE(p->SaveScreenshot(path.c_str(), IMAGE_TGA));
  HTEXTURE h = LoadTexture(path.c_str(), 0);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(GetTextureWidth(h, true), 20u);
  EXPECT_EQ(GetTextureHeight(h), 10u);
  EXPECT_EQ(GetTexture(h)->At(19, 9), 0xFF00FF00u);
  FreeTexture(h);
  std::filesystem::remove(path);
}

}  // namespace

namespace {

TEST_F(PainterFixture, DrawTextFMarksTheMeasuredRectangleAndQueuesTheText) {
  ASSERT_NE(p->GetDefaultFont(), 0u);
  p->BeginScene(0);
  p->EndScene(true);   // the first frame takes the all-dirty state away
  p->BeginScene(0);
  // Measured with the same font and the finished text, so its size gives the edges that DrawTextF
  // must mark from 5, 7.
  plat::SIZE size = MeasureText(p->GetFont(), "Score 42");
  ASSERT_GT(size.cx, 0);
  EXPECT_TRUE(p->DrawTextF(nullptr, 5, 7, true, 0xFFFFFFFFu, "Score %d", 42));
  RECT d;
  p->GetDirtyRect(&d);
  EXPECT_EQ(d.left, 5);
  EXPECT_EQ(d.top, 7);
  EXPECT_EQ(d.right, 5 + size.cx);
  EXPECT_EQ(d.bottom, 7 + size.cy);
  EXPECT_EQ(p->BackBuffer()->QueuedCommands(), 1u);
  EXPECT_FALSE(p->DrawText(nullptr, -500, 0, 0, 0, 0xFFFFFFFFu, "left of the buffer"));
  p->EndScene(false);
}

TEST_F(PainterFixture, MarkDirtyWithoutARectangleMarksTheWholeTarget) {
  p->BeginScene(0);
  p->EndScene(true);   // the first frame takes the all-dirty state away
  p->BeginScene(0);
  RECT d;
  p->GetDirtyRect(&d);
  ASSERT_TRUE(RectEmpty(d));
  p->MarkDirty(nullptr);
  p->GetDirtyRect(&d);
  EXPECT_EQ(d.left, 0);
  EXPECT_EQ(d.top, 0);
  EXPECT_EQ(d.right, 64);
  EXPECT_EQ(d.bottom, 48);
  p->EndScene(false);
}

TEST_F(PainterFixture, ATextThatMeasuresNothingWideIsQueuedWhereItLiesOnTheBuffer) {
  // A tab measures 0 wide, so its rectangle is empty and a plain overlap test would drop it
  // everywhere; the cases show that it is placed as a point instead.
  ASSERT_EQ(MeasureText(p->GetFont(), "\t").cx, 0);
  struct Case {
    int x, y;
    bool queued;
  } cases[] = {
      {5, 7, true},
      {0, 0, true},
      {63, 47, true},
      {64, 0, false},   // right of the buffer
      {-1, 0, false},   // a point left of the buffer
      {0, -500, false}, // wholly above
  };
  // 63, 47 is the last pixel of the 64 x 48 buffer, and 64 is the first column beyond it.
  for (const Case& c : cases) {
    p->BeginScene(0);
    EXPECT_EQ(p->DrawText(nullptr, c.x, c.y, 0, 0, 0xFFFFFFFFu, "\t"), c.queued) << c.x << "," << c.y;
    EXPECT_EQ(p->BackBuffer()->QueuedCommands(), c.queued ? 1u : 0u) << c.x << "," << c.y;
    p->EndScene(false);
  }
}

TEST_F(PainterFixture, DrawTextFCutsAFormattedTextAfterItsLastWholeCharacter) {
  p->BeginScene(0);
  p->EndScene(true);
  p->BeginScene(0);
  // 10238 letters and one double-byte character: the 10239 bytes the text
  // holds end in the character's lead byte, which must go with its trail.
  const std::string letters(10238, 'a');
  const int32_t lettersWide = MeasureText(p->GetFont(), letters.c_str()).cx;
  ASSERT_GT(lettersWide, 0);
  // Puts the end of the letters at 10. With letters 6 pixels wide, x would be 10 - 61428 = -61418;
  // a character left over after them would push the right edge past 10.
  const int32_t x = 10 - lettersWide;
  EXPECT_TRUE(p->DrawTextF(nullptr, x, 0, true, 0xFFFFFFFFu, "%s%s", letters.c_str(), "\xB0\xA1"));
  RECT d;
  p->GetDirtyRect(&d);
  EXPECT_EQ(d.right, 10) << "the dirty rectangle ends after the letters";
  p->EndScene(false);
}

}  // namespace
