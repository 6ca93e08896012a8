// A page over a root window: the cursor over the page is outside the root,
// and a press in the page reaches the page, not the root's controls, while
// the root hears of it (its popup closes).
#include "html_fixture.h"

#include "tests/ui/ui_fixture.h"

namespace {

class RootOverlayTest : public UiTest {};

TEST_F(RootOverlayTest, PageTakesTheMouseAndTheRootIsNotified) {
  RecordingListener pageListener;
  pageListener.veto = [](const std::string& url) { return url != "about:blank"; };
  WebBrowser* b = CreateWebBrowser();
  ASSERT_EQ(b->Create(window, &pageListener), 1);
  b->SetHostFlags(4);
  b->SetRect(100, 0, 100, 100);
  b->LoadHtml("<body style=\"margin:0\"><a href=\"x.html\">链接链接链接</a></body>");
  Pump();

  plat::RECT r;
  plat::GetWindowRect(window, &r);
  plat::headless::SetCursorPos(plat::POINT{r.left + 150, r.top + 50});
  root->CheckHover();
  EXPECT_TRUE(root->IsMouseOutside());
  plat::headless::SetCursorPos(plat::POINT{r.left + 50, r.top + 50});
  root->CheckHover();
  EXPECT_FALSE(root->IsMouseOutside());

  auto* popup = new Listener;
  popup->Create("popup", 40, 40);
  ASSERT_TRUE(root->AddChild(popup, 10, 10));
  root->SetPopup(popup);
  popup->Show(true);
  Press(110, 5, true);
  Press(110, 5, false);
  EXPECT_FALSE(popup->IsVisible());
  EXPECT_EQ(root->PressedLeft(), nullptr);
  ASSERT_EQ(pageListener.before.size(), 2u);
  EXPECT_EQ(pageListener.before[1], "x.html");
  // A press back on the root's own area reaches its controls again.
  Press(50, 50, true);
  EXPECT_EQ(root->PressedLeft(), listener);
  Press(50, 50, false);
  delete b;
}

}  // namespace
