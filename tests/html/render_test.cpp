// Pages drawn into the view's texture and composed above the host window's
// pixels: colours, CJK wrapping, scrolling to the end, the wheel.
#include "html_fixture.h"

#include "engine/graphics/image_io.h"
#include "platform/encoding.h"

#include <cstdio>

namespace {

class RenderTest : public HtmlTest {};

TEST_F(RenderTest, RedTextGivesRedPixelsInsideTheViewOnly) {
  MakeBrowser(20, 30, 160, 60);
  ASSERT_EQ(browser->LoadHtml("<body style=\"margin:2px\"><font color=\"#ff0000\">红色的字 red text</font></body>"), 1);
  Pump();
  // The page's background (white) covers its rectangle; the host shows around it.
  EXPECT_EQ(Pixel(19, 29), kHostColour);
  EXPECT_EQ(Pixel(181, 60), kHostColour);
  EXPECT_EQ(Pixel(100, 80), 0xFFFFFFFFu);
  EXPECT_GT(Count(0xFFFF0000u, 20, 30, 160, 16), 40);
  EXPECT_EQ(Count(0xFFFF0000u, 0, 0, kW, 30), 0);
  // The host presenting a new frame keeps the page above it.
  PresentHost();
  EXPECT_GT(Count(0xFFFF0000u, 20, 30, 160, 16), 40);
  // Hidden, the host's own pixels come back.
  plat::ShowWindow(browser->View()->Window(), plat::SW_HIDE);
  EXPECT_EQ(Count(0xFFFF0000u, 0, 0, kW, kH), 0);
  EXPECT_EQ(Pixel(100, 80), kHostColour);
}

TEST_F(RenderTest, LongCjkLineWrapsInsideTheView) {
  MakeBrowser(0, 0, 200, 200);
  std::string line;
  for (int i = 0; i < 40; ++i) line += "中文字符，";
  ASSERT_EQ(browser->LoadHtml(("<body style=\"margin:0\"><font color=\"#0000ff\">" + line + "</font></body>").c_str()), 1);
  Pump();
  int w = 0, h = 0;
  ASSERT_EQ(browser->GetContentSize(&w, &h), 1);
  const int viewW = browser->View()->ViewWidth();
  EXPECT_LE(w, viewW);
  EXPECT_GE(h, 12 * 10);   // 200 characters of 12 pixels in rows of at most 15
  // Blue text reaches the right part of the view on the rows of several lines.
  int rowsWithText = 0;
  for (int y = 0; y < 200; y += 12) rowsWithText += Count(0xFF0000FFu, 0, y, viewW, 12) > 0;
  EXPECT_GE(rowsWithText, 10);
  EXPECT_GT(Count(0xFF0000FFu, viewW - 30, 0, 30, 200), 0);
}

// Where a line may break: at spaces, and between CJK characters except before
// closing and after opening punctuation.
TEST(WordSplit, BreaksBetweenCjkCharacters) {
  struct Case {
    const char* text;
    std::vector<std::string> words;   // " " stands for a space
  };
  const Case cases[] = {
      {"abc def", {"abc", " ", "def"}},
      {"中文", {"中", "文"}},
      {"中，文。", {"中，", "文。"}},
      {"（中）文", {"（中）", "文"}},
      {"a中b", {"a", "中", "b"}},
      {"“好”", {"“好”"}},
      {"good游戏game", {"good", "游", "戏", "game"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> words;
    HtmlContainer::SplitWords(plat::GbkToUtf8(c.text).c_str(), &words);
    std::vector<std::string> expected;
    for (const std::string& w : c.words) expected.push_back(w == " " ? w : plat::GbkToUtf8(w));
    EXPECT_EQ(words, expected);
  }
}

TEST_F(RenderTest, ScrollToTheEndShowsTheLastLine) {
  MakeBrowser(10, 10, 200, 120);
  browser->LoadHtml("");
  browser->WriteHtml("<html><body style=\"margin:0;line-height:14px\"></body></html>", 0);
  for (int i = 0; i < 50; ++i) {
    browser->WriteHtml(i == 49 ? "<FONT COLOR=\"#00c000\">最后一行 last</FONT>"
                               : i == 0 ? "<FONT COLOR=\"#c00000\">第一行 first</FONT>"
                                        : "<FONT COLOR=\"#000000\">中间 middle</FONT>",
                       0);
    browser->WriteHtml("<BR>", 0);
  }
  Pump();
  EXPECT_GT(Count(0xFFC00000u, 10, 10, 200, 120), 0);
  EXPECT_EQ(Count(0xFF00C000u, 10, 10, 200, 120), 0);
  ASSERT_EQ(browser->ScrollTo(0, -1), 1);
  Pump();
  EXPECT_EQ(Count(0xFFC00000u, 10, 10, 200, 120), 0);
  int last = LastRowWith(0xFF00C000u, 10, 10, 200, 120);
  EXPECT_GT(last, 10 + 120 - 16);   // the last line sits at the bottom
  HtmlView* v = browser->View();
  EXPECT_EQ(v->ScrollY(), v->MaxScrollY());
  EXPECT_GT(v->MaxScrollY(), 0);
  // The wheel over the view scrolls it back up by three lines a notch.
  plat::headless::MouseWheel(host, 50, 50, 120);
  Pump();
  EXPECT_EQ(v->ScrollY(), v->MaxScrollY() - HtmlView::kWheelStep);
  // The scroll bar's up arrow scrolls a little more.
  const int barX = 10 + 200 - HtmlView::kScrollBarWidth / 2;
  plat::headless::MouseButton(host, 0, true, barX, 14);
  plat::headless::MouseButton(host, 0, false, barX, 14);
  Pump();
  EXPECT_EQ(v->ScrollY(), v->MaxScrollY() - HtmlView::kWheelStep - 12);
}

// Scrolling up near the top stops at the top; it does not wrap to the end.
TEST_F(RenderTest, ScrollingUpNearTheTopStopsAtTheTop) {
  MakeBrowser(10, 10, 200, 120);
  browser->LoadHtml("");
  browser->WriteHtml("<html><body style=\"margin:0;line-height:14px\"></body></html>", 0);
  for (int i = 0; i < 50; ++i) {
    browser->WriteHtml("<FONT COLOR=\"#000000\">line</FONT>", 0);
    browser->WriteHtml("<BR>", 0);
  }
  Pump();
  HtmlView* v = browser->View();
  ASSERT_GT(v->MaxScrollY(), 100);
  const int barX = 10 + 200 - HtmlView::kScrollBarWidth / 2;
  for (int from : {0, 5, HtmlView::kWheelStep - 1}) {
    SCOPED_TRACE(from);
    v->ScrollTo(0, from);
    plat::headless::MouseWheel(host, 50, 50, 120);
    Pump();
    EXPECT_EQ(v->ScrollY(), 0) << "the wheel";
    v->ScrollTo(0, from / 3);
    plat::headless::MouseButton(host, 0, true, barX, 14);
    plat::headless::MouseButton(host, 0, false, barX, 14);
    Pump();
    EXPECT_EQ(v->ScrollY(), 0) << "the up arrow";
  }
}

TEST_F(RenderTest, TinyAndEmptyRectanglesDrawNothingOutside) {
  MakeBrowser(50, 50, 0, 0, nullptr, 0);
  browser->LoadHtml("<p>text</p>");
  for (int size : {1, 2, 3, 5, 17, 20}) {
    SCOPED_TRACE(size);
    browser->SetRect(50, 50, size, size);
    Pump();
    EXPECT_EQ(Count(kHostColour, 0, 0, kW, 50), kW * 50);
    EXPECT_EQ(Count(kHostColour, 50 + size, 0, kW - 50 - size, kH), (kW - 50 - size) * kH);
  }
}

TEST_F(RenderTest, HostFlagsChooseBorderAndScrollBar) {
  // Flags 12: no border and no scroll bar; the page fills the whole rectangle.
  MakeBrowser(0, 0, 100, 50, nullptr, 12);
  browser->LoadHtml("<body style=\"background-color:#00ff00\"></body>");
  Pump();
  EXPECT_EQ(Count(0xFF00FF00u, 0, 0, 100, 50), 100 * 50);
  EXPECT_EQ(browser->View()->ViewWidth(), 100);
  // Flags 0: a two-pixel frame and the bar on the right.
  browser->SetHostFlags(0);
  Pump();
  EXPECT_EQ(Pixel(0, 0), 0xFF808080u);
  EXPECT_EQ(browser->View()->ViewWidth(), 100 - 4 - HtmlView::kScrollBarWidth);
  EXPECT_EQ(Count(0xFF00FF00u, 0, 0, 100, 50), (100 - 4 - HtmlView::kScrollBarWidth) * (50 - 4));
}

TEST_F(RenderTest, LocalImagesBackgroundsBordersAndMarkers) {
  std::string dir = plat::ProgramPath();
  dir = dir.substr(0, dir.rfind('/') + 1);
  Texture img(8, 6, 0xFFFF00FFu);
  ASSERT_TRUE(SaveBmpFile(&img, (dir + "html_test_image.bmp").c_str()));
  MakeBrowser(0, 0, 200, 200, nullptr, 12);
  browser->LoadHtml(
      "<body style=\"margin:0\"><img src=\"html_test_image.bmp\"><img src=\"../html_test_image.bmp\">"
      "<div style=\"border:3px solid #00ff00;background-color:#0000ff;width:50px;height:20px\"></div>"
      "<ul style=\"color:#ff0000;margin:0 0 0 20px;padding:0\"><li>项目</li></ul></body>");
  Pump();
  // The image inside the program's folder is drawn at its size; the one outside is not read.
  EXPECT_EQ(Count(0xFFFF00FFu, 0, 0, 200, 200), 8 * 6);
  EXPECT_GT(Count(0xFF00FF00u, 0, 0, 200, 200), 3 * 50 * 2);
  EXPECT_GT(Count(0xFF0000FFu, 0, 0, 200, 200), 40 * 14);
  // The list's disc sits left of the item, in the text's colour.
  int y = LastRowWith(0xFF00FF00u, 0, 0, 200, 200);
  EXPECT_GT(Count(0xFFFF0000u, 0, y, 20, 20), 4);
  std::remove((dir + "html_test_image.bmp").c_str());
}

}  // namespace
