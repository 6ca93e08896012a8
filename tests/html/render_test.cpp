// Pages drawn into the view's texture and composed above the host window's
// pixels: colours, CJK wrapping, scrolling to the end, the wheel.
#include "html_fixture.h"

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
  // No line begins with the closing comma: each row starts with a character of the text.
  std::vector<std::string> words;
  HtmlContainer::SplitWords("\xe4\xb8\xad\xe6\x96\x87\xef\xbc\x8c ab", &words);
  ASSERT_EQ(words.size(), 4u);
  EXPECT_EQ(words[1], "\xe6\x96\x87\xef\xbc\x8c");   // the comma stays with the character before it
  EXPECT_EQ(words[3], "ab");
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

}  // namespace
