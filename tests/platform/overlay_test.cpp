// Child overlays: composed above the host's pixels, clipped to their
// ancestors, given the mouse under them with the parents' notifications and
// the focus, and answered by WindowFromPoint.
#include "platform/headless.h"
#include "platform/overlay.h"
#include "platform/plat.h"
#include "tests/platform/message_record.h"

#include <gtest/gtest.h>

#include <vector>

using namespace plat;

namespace {

std::vector<MSG> g_msgs;

LRESULT Record(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  g_msgs.push_back(MessageRecord(w, msg, wp, lp));
  return 0;
}

constexpr uint32_t kHost = 0xFF0000FFu, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;

class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Init("headless"));
    RegisterClass("overlay-test", Record, 0);
    host = CreateWindowEx(0, "overlay-test", "", WS_POPUP, 100, 50, 80, 60, nullptr, nullptr);
    ShowWindow(host, SW_SHOW);
    std::vector<uint32_t> px(80 * 60, kHost);
    PresentRect(host, px.data(), 80, 60, 80 * 4, RECT{0, 0, 80, 60});
    g_msgs.clear();
  }
  void TearDown() override { Shutdown(); }

  HWND Child(HWND parent, int x, int y, int w, int h, uint32_t colour) {
    HWND c = CreateWindowEx(0, "overlay-test", "", WS_CHILD | WS_VISIBLE, x, y, w, h, parent, nullptr);
    std::vector<uint32_t> px(size_t(w) * h, colour);
    PresentRect(c, px.data(), w, h, w * 4, RECT{0, 0, w, h});
    return c;
  }
  uint32_t At(int x, int y) {
    int w = 0, h = 0;
    const auto& px = headless::Presented(host, &w, &h);
    return px.at(size_t(y) * size_t(w) + size_t(x));
  }
  std::vector<MSG> Pump() {
    g_msgs.clear();
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    return g_msgs;
  }
  HWND host = nullptr;
};

TEST_F(OverlayTest, ComposedAboveTheHostAndClippedToTheParent) {
  HWND a = Child(host, 10, 10, 20, 20, kRed);
  EXPECT_TRUE(IsOverlay(a));
  EXPECT_FALSE(IsOverlay(host));
  EXPECT_EQ(At(10, 10), kRed);
  EXPECT_EQ(At(29, 29), kRed);
  EXPECT_EQ(At(30, 30), kHost);
  // A child of the overlay that reaches past it is cut at its parent's edge.
  HWND b = Child(a, 15, 15, 20, 20, kGreen);
  EXPECT_EQ(At(26, 26), kGreen);
  EXPECT_EQ(At(32, 26), kHost);
  // A new frame of the host keeps the overlays above it.
  std::vector<uint32_t> px(80 * 60, kHost);
  PresentRect(host, px.data(), 80, 60, 80 * 4, RECT{0, 0, 80, 60});
  EXPECT_EQ(At(12, 12), kRed);
  // Moving uncovers the old place; hiding and destroying uncover the rest.
  SetWindowPos(a, nullptr, 40, 30, 20, 20, SWP_NOZORDER);
  EXPECT_EQ(At(12, 12), kHost);
  EXPECT_EQ(At(42, 32), kRed);
  EXPECT_EQ(At(56, 46), kGreen);
  ShowWindow(a, SW_HIDE);
  EXPECT_EQ(At(42, 32), kHost);
  EXPECT_EQ(At(56, 46), kHost);   // hidden with its parent
  ShowWindow(a, SW_SHOW);
  EXPECT_EQ(At(56, 46), kGreen);
  DestroyWindow(a);
  EXPECT_FALSE(IsWindow(b));
  EXPECT_EQ(At(42, 32), kHost);
  EXPECT_EQ(At(56, 46), kHost);
}

TEST_F(OverlayTest, MouseGoesToTheOverlayWithNotificationsAndFocus) {
  HWND a = Child(host, 10, 10, 20, 20, kRed);
  Pump();  // the paints of the new windows
  EXPECT_EQ(GetFocusWithin(host), host);
  headless::MouseButton(host, 0, true, 15, 17);
  auto msgs = Pump();
  ASSERT_EQ(msgs.size(), 4u);
  EXPECT_EQ(msgs[0].hwnd, host);
  EXPECT_EQ(msgs[0].message, UINT(WM_PARENTNOTIFY));
  EXPECT_EQ(LOWORD(msgs[0].wParam), WM_LBUTTONDOWN);
  EXPECT_EQ(GET_X_LPARAM(msgs[0].lParam), 15);
  EXPECT_EQ(GET_Y_LPARAM(msgs[0].lParam), 17);
  EXPECT_EQ(msgs[1].hwnd, host);
  EXPECT_EQ(msgs[1].message, UINT(WM_KILLFOCUS));
  EXPECT_EQ(msgs[2].hwnd, a);
  EXPECT_EQ(msgs[2].message, UINT(WM_SETFOCUS));
  EXPECT_EQ(msgs[3].hwnd, a);
  EXPECT_EQ(msgs[3].message, UINT(WM_LBUTTONDOWN));
  EXPECT_EQ(GET_X_LPARAM(msgs[3].lParam), 5);
  EXPECT_EQ(GET_Y_LPARAM(msgs[3].lParam), 7);
  EXPECT_EQ(GetFocusWithin(host), a);
  // Moves and the wheel over it go to it; the press outside brings the focus back.
  headless::MouseMove(host, 12, 12);
  headless::MouseWheel(host, 12, 12, 120);
  msgs = Pump();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].hwnd, a);
  EXPECT_EQ(msgs[1].hwnd, a);
  EXPECT_EQ(msgs[1].message, UINT(WM_MOUSEWHEEL));
  headless::MouseButton(host, 0, true, 50, 50);
  msgs = Pump();
  ASSERT_EQ(msgs.size(), 3u);
  EXPECT_EQ(msgs[0].hwnd, a);
  EXPECT_EQ(msgs[0].message, UINT(WM_KILLFOCUS));
  EXPECT_EQ(msgs[1].hwnd, host);
  EXPECT_EQ(msgs[1].message, UINT(WM_SETFOCUS));
  EXPECT_EQ(msgs[2].message, UINT(WM_LBUTTONDOWN));
  // The window holding the capture gets the mouse wherever it is.
  SetCapture(host);
  headless::MouseMove(host, 15, 15);
  msgs = Pump();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].hwnd, host);
  EXPECT_EQ(GET_X_LPARAM(msgs[0].lParam), 15);
  ReleaseCapture();
}

TEST_F(OverlayTest, WindowFromPointAnswersTheVisibleOverlay) {
  HWND a = Child(host, 10, 10, 20, 20, kRed);
  POINT inside{100 + 12, 50 + 12}, outside{100 + 50, 50 + 50};
  EXPECT_EQ(WindowFromPoint(inside), a);
  EXPECT_EQ(WindowFromPoint(outside), host);
  ShowWindow(a, SW_HIDE);
  EXPECT_EQ(WindowFromPoint(inside), host);
}

}  // namespace
