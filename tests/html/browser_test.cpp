// The browser hosts: navigation through the listener, links and their veto,
// "app:N", the context menu, the URL policy, the registry and the host window.
#include "html_fixture.h"

#include "tests/support/channel_capture.h"


#include <cstdio>
#include <fstream>

namespace {

// These tests drive a browser on the headless platform the way a user and a game would: load or
// navigate, put mouse events into the host, pump the messages, then read back what came of it.
// Results are checked through the document's source or text, the listener's record, the list of
// addresses opened outside, the posted messages and the drawn pixels. Fixture tests mostly call
// MakeBrowser first, and clicks count only once Pump has run. The two plain tests for TranslateUrl
// and the URL policy work without a browser.
class BrowserTest : public HtmlTest {
 protected:
  // A page with one link filling its first line at the view's top left.
  void ShowLink(const char* href) {
    // The zero margin puts the link right at the view's corner, so a click a few pixels inside it
    // is sure to hit.
    std::string page = "<body style=\"margin:0\"><a href=\"" + std::string(href) +
                       "\">一个很长的链接文字 a long link text</a></body>";
    ASSERT_EQ(browser->LoadHtml(page.c_str()), 1);
    Pump();
  }
  // Coordinates are the host's, not the view's: with the browser at (40, 40), a click at (50, 45)
  // lands at (10, 5) in the page. Button 0 follows links, 1 is the right button.
  void ClickAt(int x, int y, int button = 0) {
    plat::headless::MouseButton(host, button, true, x, y);
    plat::headless::MouseButton(host, button, false, x, y);
    Pump();
  }
};

TEST_F(BrowserTest, LinkClickIsVetoedThroughTheListener) {
  RecordingListener l;
  // Returning true cancels. LoadHtml itself asks about about:blank, so that address must pass or
  // ShowLink's page would never appear.
  l.veto = [](const std::string& url) { return url != "about:blank"; };
  MakeBrowser(40, 40, 200, 100, &l);
  ShowLink("http://example.com/page");
  // Kept to compare after the click: a vetoed navigation must leave the page as it was, not blank
  // it.
  const std::string before = browser->View()->Document().Source();
  ClickAt(50, 45);
  ASSERT_EQ(l.before.size(), 2u);
  EXPECT_EQ(l.before[0], "about:blank");   // the page's own load
  EXPECT_EQ(l.before[1], "http://example.com/page");
  EXPECT_EQ(browser->View()->Document().Source(), before);
  EXPECT_TRUE(plat::headless::OpenedUrls().empty());

  // Allowed, the web address shows a placeholder; a click on it opens the address outside.
  l.veto = nullptr;
  ClickAt(50, 45);
  EXPECT_NE(browser->View()->Document().Source().find("http://example.com/page"), std::string::npos);
  EXPECT_EQ(l.complete.back(), "http://example.com/page");
  EXPECT_TRUE(plat::headless::OpenedUrls().empty());
  ClickAt(50, 45);
  ASSERT_EQ(plat::headless::OpenedUrls().size(), 1u);
  EXPECT_EQ(plat::headless::OpenedUrls()[0], "http://example.com/page");
  // The click on the placeholder navigated nowhere.
  EXPECT_EQ(l.before.size(), 3u);
}

TEST_F(BrowserTest, AppLinkPostsTheCommandAndShowsBlank) {
  RecordingListener l;
  MakeBrowser(0, 0, 200, 100, &l);
  ShowLink("APP:12");
  // Drops what creating and loading logged, so the messages found below come from the click alone.
  Log().clear();
  ClickAt(10, 5);
  auto apps = Messages(plat::WM_APP);
  ASSERT_EQ(apps.size(), 1u);
  EXPECT_EQ(apps[0].hwnd, host);
  EXPECT_EQ(apps[0].wParam, 12u);
  // The listener is asked about the rewritten address; the view then really goes there, which
  // leaves the source empty.
  EXPECT_EQ(l.before.back(), "about:blank");
  EXPECT_EQ(browser->View()->Document().Source(), "");
}

TEST_F(BrowserTest, AWebAddressOpensOncePerPressAndOncePerDoubleClick) {
  MakeBrowser(0, 0, 200, 60);
  browser->Navigate("http://example.com/ad");
  Pump();
  // Bound once and read after each step, so it has to be the live list rather than a copy.
  const auto& opened = plat::headless::OpenedUrls();
  struct Step {
    const char* what;
    int clicks;            // in quick succession, at one place
    // A running total: one press gives 1, the double click adds one for its two presses and gives
    // 2, the last press gives 3.
    size_t opened;         // addresses opened so far
  } steps[] = {{"a press", 1, 1}, {"a double click", 2, 2}, {"a press", 1, 3}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // Without the pause, the first press of a step could pair with the last press of the step
    // before and count as its double click.
    plat::headless::AdvanceTime(2000);     // well past the double-click time
    for (int i = 0; i < s.clicks; ++i) ClickAt(50, 20);
    EXPECT_EQ(opened.size(), s.opened);
  }
  for (const std::string& url : opened) EXPECT_EQ(url, "http://example.com/ad");
}

TEST_F(BrowserTest, RightClickPostsTheCursorToTheHost) {
  MakeBrowser(30, 20, 100, 60);
  plat::RECT r;
  // The message carries screen coordinates, so the host's corner is added to the clicked point.
  // Unlike the Win32 message of this name, x fills wParam and y fills lParam.
  plat::GetWindowRect(host, &r);
  Log().clear();
  ClickAt(60, 50, 1);
  auto menus = Messages(plat::WM_CONTEXTMENU);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].hwnd, host);
  EXPECT_EQ(int(menus[0].wParam), r.left + 60);
  EXPECT_EQ(int(menus[0].lParam), r.top + 50);
}

TEST(TranslateUrl, OnlyAppAddressesAreRewritten) {
  // No fixture starts the platform here, so the test does it and shuts it down at its end.
  ASSERT_TRUE(plat::Init("headless"));
  struct Case {
    const char* url;
    bool rewritten;
    uint32_t command;
  };
  // The prefix matches in any case but needs its colon. Blanks before the number are skipped and
  // reading stops at the first non-digit, so "App: \t7x" gives 7; no digits give 0, and a number
  // too large stops at the highest 32-bit value.
  const Case cases[] = {
      {"APP:12", true, 12}, {"app:", true, 0},         {"app", false, 0},         {"App: \t7x", true, 7},
      {"app:x9", true, 0},  {"application", false, 0}, {"app:99999999999", true, 0xFFFFFFFFu},
      {"http://app:1", false, 0}, {nullptr, false, 0},
  };
  plat::RegisterClass("TranslateHost", &plat::DefWindowProc, 0);
  plat::HWND w = plat::CreateWindowEx(0, "TranslateHost", "", plat::WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url ? c.url : "(null)");
    plat::MSG m;
    // Empties the queue, so a message left by an earlier case cannot pass for this one's.
    while (plat::PeekMessage(&m, nullptr, 0, 0, plat::PM_REMOVE)) {
    }
    // A marker value: it shows that a refused address leaves the output alone.
    std::string out = "unchanged";
    EXPECT_EQ(TranslateUrl(w, c.url, &out), c.rewritten);
    bool posted = plat::PeekMessage(&m, w, plat::WM_APP, plat::WM_APP, plat::PM_REMOVE);
    EXPECT_EQ(posted, c.rewritten);
    if (c.rewritten) {
      EXPECT_EQ(out, "about:blank");
      EXPECT_EQ(m.wParam, c.command);
    } else {
      EXPECT_EQ(out, "unchanged");
    }
  }
  plat::Shutdown();
}

TEST(UrlPolicy, WhatIsShownAndWhatIsRead) {
  std::string dir = plat::ProgramPath();
  // Keeps the final slash: "/opt/game/tests" becomes "/opt/game/". Local addresses are resolved
  // against this folder.
  dir = dir.substr(0, dir.rfind('/') + 1);
  struct Case {
    std::string url;
    UrlKind kind;
    std::string path;
  };
  // Local paths have backslashes turned, the query and fragment cut and %20 decoded. A file
  // address passes only with no host name and a path inside the program's folder; an absolute path
  // without the scheme is refused.
  const Case cases[] = {
      {"about:blank", UrlKind::Blank, ""},
      {"ABOUT:BLANK", UrlKind::Blank, ""},
      {"", UrlKind::Blank, ""},
      {"ad.html", UrlKind::Local, dir + "ad.html"},
      {"Data\\ad.html?x=1#top", UrlKind::Local, dir + "Data/ad.html"},
      {"file://" + dir + "page%20one.html", UrlKind::Local, dir + "page one.html"},
      {"file:///etc/passwd", UrlKind::Refused, ""},
      {"file://otherhost/share/a.html", UrlKind::Refused, ""},
      {"../outside.html", UrlKind::Refused, ""},
      {"/etc/passwd", UrlKind::Refused, ""},
      {"C:\\ad.html", UrlKind::Refused, ""},
      {"http://example.com/ad", UrlKind::Web, ""},
      {"HTTPS://example.com", UrlKind::Web, ""},
      {"http://exa mple.com", UrlKind::Refused, ""},
      {"javascript:alert(1)", UrlKind::Refused, ""},
      {"ftp://example.com/x", UrlKind::Refused, ""},
      {"mailto:a@example.com", UrlKind::Refused, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    std::string path;
    EXPECT_EQ(ClassifyUrl(c.url.c_str(), &path), c.kind);
    if (c.kind == UrlKind::Local) {
      EXPECT_EQ(path, c.path);
    }
  }
  // Only web addresses reach the outside opener.
  for (const char* bad : {"file:///bin/sh", "/bin/sh", "-x http://a", "http://a b", "javascript:x", "http://"})
    EXPECT_FALSE(plat::IsWebAddress(bad)) << bad;
  EXPECT_TRUE(plat::IsWebAddress("https://example.com/a?b=c&d"));
}

TEST_F(BrowserTest, NavigateShowsLocalPagesAndBlanksTheRest) {
  RecordingListener l;
  MakeBrowser(0, 0, 200, 100, &l);
  std::string dir = plat::ProgramPath();
  dir = dir.substr(0, dir.rfind('/') + 1);
  const std::string name = "html_pages/local_page.html";   // put in place by the build
  const std::string shown = "本地页面 local page";
  l.complete.clear();
  EXPECT_EQ(browser->Navigate(name.c_str()), 0);
  EXPECT_EQ(browser->View()->Document().Text(), shown);
  EXPECT_EQ(l.complete, (std::vector<std::string>{name, name}));   // the navigation, then the document
  {
    // Lives only in this block, so it gathers the lines of the one refused navigation.
    struct Lines : ChannelCapture {
      Lines() : ChannelCapture(plat::LogChannel::kHtml) {}
      void Take(int, const std::string& text) override { lines.push_back(text); }
      std::vector<std::string> lines;
    } log;
    browser->Navigate("javascript:alert(1)");
    EXPECT_EQ(browser->View()->Document().Source(), "");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("javascript"), std::string::npos);
    EXPECT_EQ(log.lines[0].find("alert"), std::string::npos);   // the address itself is not logged
  }
  browser->Navigate(("file://" + dir + name).c_str());
  EXPECT_EQ(browser->View()->Document().Text(), shown);
  // A page that exists beside the program's folder is never read, however it is named.
  const std::string outside = CARD_HTML_OUTSIDE_PAGE;
  // The page must exist, or a blank result below would only show that there was nothing to read.
  ASSERT_TRUE(std::ifstream(outside).good()) << outside;
  // Takes the last folder and the file name: "/a/b/out/page.html" gives "../out/page.html".
  const std::string up = "../" + outside.substr(outside.rfind('/', outside.rfind('/') - 1) + 1);
  // The last form starts at a valid page, climbs back to the program's folder and then out of it.
  for (const std::string& url : {outside, "file://" + outside, up, name + "/../../" + up}) {
    SCOPED_TRACE(url);
    // Puts a page back first, so the empty source is this address's doing and not left from the
    // round before.
    browser->Navigate(name.c_str());
    browser->Navigate(url.c_str());
    EXPECT_EQ(browser->View()->Document().Source(), "");
  }
  // A veto keeps the page.
  browser->Navigate(name.c_str());
  l.veto = [](const std::string&) { return true; };
  browser->Navigate("about:blank");
  EXPECT_EQ(browser->View()->Document().Text(), shown);
}

// The listener may destroy the browser while it is asked.
class DestroyingListener : public WebBrowserListener {
 public:
  void OnBeforeNavigate(const char* url, uint32_t, const char*, const void*, uint32_t, const char*,
                        plat::BOOL* cancel) override {
    // Without this, loading the test's own page would already destroy the browser, before the link
    // could be clicked.
    if (std::string(url) == "about:blank") return;   // its own page loads
    // Runs in the middle of the browser's own navigation. The cancel flag is then cleared, so the
    // caller must notice the loss by itself and not through a veto.
    delete *owner;
    *owner = nullptr;
    *cancel = 0;
  }
  // Points at the fixture's own pointer, so clearing it also tells the test that the browser is
  // gone.
  WebBrowser** owner = nullptr;
};

TEST_F(BrowserTest, ListenerMayDestroyTheBrowser) {
  DestroyingListener l;
  l.owner = &browser;
  MakeBrowser(0, 0, 100, 50, &l);
  // A second pointer to make the call with, since the fixture's is cleared during it; it must not
  // be used afterwards.
  WebBrowser* b = browser;
  EXPECT_EQ(b->Navigate("page.html"), 0);
  EXPECT_EQ(browser, nullptr);
  Pump();
  // The same from a link clicked in the page.
  MakeBrowser(0, 0, 200, 100, &l);
  ShowLink("x.html");
  // Shows that loading the page spared the browser, so its end below is due to the click.
  ASSERT_NE(browser, nullptr);
  ClickAt(10, 5);
  EXPECT_EQ(browser, nullptr);
}

TEST_F(BrowserTest, OperationsNeedALivePage) {
  WebBrowser* b = CreateWebBrowser();
  int w = 0, h = 0, on = 0;
  // Before Create these calls fail with 0 and do not crash. Here 1 means success, while Navigate
  // returns 0 when it works.
  EXPECT_EQ(b->LoadHtml("x"), 0);
  EXPECT_EQ(b->WriteHtml("x", 0), 0);
  EXPECT_EQ(b->ScrollTo(0, -1), 0);
  EXPECT_EQ(b->GetContentSize(&w, &h), 0);
  EXPECT_EQ(b->SetOption(BROWSER_SILENT, 1), 0);
  EXPECT_EQ(b->GetHwnd(), nullptr);
  EXPECT_EQ(b->Create(nullptr, nullptr), 0);
  ASSERT_EQ(b->Create(host, nullptr), 1);
  EXPECT_EQ(b->Create(host, nullptr), 0);   // already live: nothing changes
  EXPECT_EQ(b->GetHwnd(), host);
  EXPECT_EQ(b->SetOption(BrowserOption(8), 1), 0);
  EXPECT_EQ(b->SetOption(BROWSER_SILENT, 1), 1);
  EXPECT_EQ(b->GetOption(BROWSER_SILENT, &on), 1);
  EXPECT_EQ(on, 1);
  // Returns the flags that were set before: 0 at first, then the 12 just given.
  EXPECT_EQ(b->SetHostFlags(12), 0u);
  EXPECT_EQ(b->SetHostFlags(4), 12u);
  // Made on the host's whole client area, as the control is.
  plat::RECT r;
  plat::GetClientRect(b->View()->Window(), &r);
  EXPECT_EQ(r.right, kW);
  EXPECT_EQ(r.bottom, kH);
  EXPECT_EQ(b->Close(), 1);
  EXPECT_EQ(b->Close(), 1);
  EXPECT_EQ(b->GetHwnd(), nullptr);
  EXPECT_EQ(b->Create(host, nullptr), 1);   // and again after closing
  delete b;
}

TEST_F(BrowserTest, RegistryAndHostWindow) {
  // A window with no browser is an ordinary failure for the registry, not an error to stop on.
  EXPECT_EQ(BrowserRegistry::Navigate(host, "about:blank", 0, 0), 0);
  EXPECT_EQ(BrowserRegistry::Find(host), nullptr);
  {
    AxHostWindow ax;
    // An empty rectangle will do: Move gives the window its size later.
    plat::RECT none{};
    ASSERT_EQ(ax.Create(0, "", plat::WS_CHILD | plat::WS_VISIBLE, &none, host, 0), 1);
    plat::HWND w = ax.GetHwnd();
    ASSERT_TRUE(plat::IsOverlay(w));
    WebBrowser* b = BrowserRegistry::Find(w);
    ASSERT_NE(b, nullptr);
    ax.Load("about:blank");
    EXPECT_EQ(b->GetHostFlags(), 28u);   // no scroll bars, no border
    // The address and the new place are both given while the window is hidden, and must show once
    // it is visible again.
    plat::ShowWindow(w, plat::SW_HIDE);
    ax.Load("http://example.com/ad");
    ax.Move(100, 50, 209, 60, 1);
    plat::ShowWindow(w, plat::SW_SHOW);
    Pump();
    plat::RECT r;
    plat::GetWindowRect(b->View()->Window(), &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right - r.left, 209);
    // The placeholder's light grey and its address in blue.
    EXPECT_EQ(Pixel(300, 100), 0xFFF4F4F4u);
    // Looks only at the top 20 rows, where the address stands, and asks for a minimum because the
    // exact count depends on the glyphs.
    EXPECT_GT(Count(0xFF0000CCu, 100, 50, 209, 20), 20);
    // Passing 1 for both arguments takes 8 and 16 out of the flags: 28 becomes 4.
    EXPECT_EQ(BrowserRegistry::LoadHtml(w, "<p>x</p>", 1, 1), 1);
    EXPECT_EQ(b->GetHostFlags(), 4u);
  }
  // The destructor detached the browser and removed both windows; the host shows again.
  EXPECT_EQ(Pixel(150, 70), kHostColour);
  // A host window that cannot be made reports it.
  AxHostWindow dead;
  plat::RECT r{0, 0, 10, 10};
  // Made and destroyed at once, which leaves a handle that was valid but no longer names a window.
  plat::HWND gone = plat::CreateWindowEx(0, "HtmlTestHost", "", plat::WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
  plat::DestroyWindow(gone);
  EXPECT_EQ(dead.Create(0, "", 0, &r, gone, 0), 0);
}

}  // namespace
