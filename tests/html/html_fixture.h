// A headless host window that records its messages, with helpers to show a
// page in a browser on it and read the presented pixels.
#pragma once

#include "engine/html/html_view.h"
#include "engine/html/web_browser.h"

#include "platform/headless.h"
#include "platform/overlay.h"
#include "platform/shell.h"
#include "platform/plat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class HtmlTest : public ::testing::Test {
 protected:
  static constexpr int kW = 320, kH = 240;
  static constexpr uint32_t kHostColour = 0xFF102030u;

  static std::vector<plat::MSG>& Log() {
    static std::vector<plat::MSG> log;
    return log;
  }
  static plat::LRESULT HostProc(plat::HWND w, plat::UINT msg, plat::WPARAM wp, plat::LPARAM lp) {
    plat::MSG m;
    m.hwnd = w;
    m.message = msg;
    m.wParam = wp;
    m.lParam = lp;
    Log().push_back(m);
    return plat::DefWindowProc(w, msg, wp, lp);
  }
  void SetUp() override {
    ASSERT_TRUE(plat::Init("headless"));
    plat::headless::SetTime(1000);
    // Double clicks on, as on the program's root window.
    plat::RegisterClass("HtmlTestHost", &HostProc, plat::CS_DBLCLKS);
    host = plat::CreateWindowEx(0, "HtmlTestHost", "host", plat::WS_POPUP, 0, 0, kW, kH, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    plat::ShowWindow(host, plat::SW_SHOW);
    backBuffer.assign(size_t(kW) * kH, kHostColour);
    PresentHost();
    Log().clear();
  }
  void TearDown() override {
    delete browser;
    browser = nullptr;
    BrowserRegistry::Clear();
    plat::Shutdown();
    plat::headless::ClearOpenedUrls();
  }
  // The host's own frame, presented whole.
  void PresentHost() { plat::PresentRect(host, backBuffer.data(), kW, kH, kW * 4, plat::RECT{0, 0, kW, kH}); }
  void Pump() {
    plat::MSG m;
    while (plat::PeekMessage(&m, nullptr, 0, 0, plat::PM_REMOVE)) plat::DispatchMessage(&m);
  }
  // A browser on the host at (x, y, w, h), flags as the chat view sets them.
  void MakeBrowser(int x, int y, int w, int h, WebBrowserListener* l = nullptr, uint32_t flags = 4) {
    browser = CreateWebBrowser();
    ASSERT_EQ(browser->Create(host, l), 1);
    browser->SetHostFlags(flags);
    browser->SetRect(x, y, w, h);
    Pump();
  }
  uint32_t Pixel(int x, int y) {
    int w = 0, h = 0;
    const auto& px = plat::headless::Presented(host, &w, &h);
    return px.at(size_t(y) * size_t(w) + size_t(x)) | 0xFF000000u;
  }
  // How many presented pixels of the rectangle have exactly this colour.
  int Count(uint32_t colour, int x, int y, int w, int h) {
    int n = 0;
    for (int yy = y; yy < y + h; ++yy)
      for (int xx = x; xx < x + w; ++xx) n += Pixel(xx, yy) == (colour | 0xFF000000u);
    return n;
  }
  // The lowest row of the rectangle that has a pixel of this colour, -1 when none.
  int LastRowWith(uint32_t colour, int x, int y, int w, int h) {
    for (int yy = y + h - 1; yy >= y; --yy)
      for (int xx = x; xx < x + w; ++xx)
        if (Pixel(xx, yy) == (colour | 0xFF000000u)) return yy;
    return -1;
  }
  std::vector<plat::MSG> Messages(plat::UINT msg) const {
    std::vector<plat::MSG> out;
    for (const plat::MSG& m : Log())
      if (m.message == msg) out.push_back(m);
    return out;
  }

  plat::HWND host = nullptr;
  std::vector<uint32_t> backBuffer;
  WebBrowser* browser = nullptr;
};

// Records what the browser tells it; cancels what cancel() says.
class RecordingListener : public WebBrowserListener {
 public:
  void OnBeforeNavigate(const char* url, uint32_t, const char*, const void*, uint32_t, const char*,
                        plat::BOOL* cancel) override {
    before.push_back(url ? url : "(null)");
    *cancel = veto && veto(url ? url : "") ? 1 : 0;
  }
  void OnNavigateComplete(const char* url) override { complete.push_back(url ? url : "(null)"); }
  std::vector<std::string> before, complete;
  std::function<bool(const std::string&)> veto;
};
