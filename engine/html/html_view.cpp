/*
 * Shows a document in a child window: it draws the page, scroll bar and border into one texture,
 * presents that to the window and turns mouse messages into scrolling, hover and clicks. Messages
 * enter through WindowProc and go to Handle; changes ask for a repaint, and Paint does the
 * drawing. A change of size, border or bar refits the layout width. A scroll to the end is only
 * noted at first, so SettleEnd must run before scrollY_ is read or moved.
 */
#include "engine/html/html_view.h"

#include <algorithm>

using namespace plat;

namespace {

constexpr uint32_t kTrack = 0xFFF0F0F0u, kButton = 0xFFD4D0C8u, kThumb = 0xFFC8C8C8u, kArrow = 0xFF404040u;
constexpr uint32_t kShadow = 0xFF808080u, kLight = 0xFFFFFFFFu, kDark = 0xFF404040u;

void Arrow(Texture* t, int x, int y, int size, bool up) {
  // A small filled triangle centred in the button.
  int cx = x + size / 2, cy = y + size / 2;
  // Both directions cover rows cy - 2 to cy + 1, in widths 1, 3, 5 and 7 from the tip.
  for (int i = 0; i < 4; ++i) {
    int row = up ? cy - 2 + i : cy + 1 - i;
    t->FillRect(cx - i, row, 2 * i + 1, 1, kArrow);
  }
}

void Raised(Texture* t, int x, int y, int w, int h, uint32_t face) {
  t->FillRect(x, y, w, h, face);
  t->FillRect(x, y, w, 1, kLight);
  t->FillRect(x, y, 1, h, kLight);
  // The shadow comes after the light edges and so takes the two corners they share.
  t->FillRect(x, y + h - 1, w, 1, kShadow);
  t->FillRect(x + w - 1, y, 1, h, kShadow);
}

}  // namespace

HtmlView::HtmlView() : document_(&container_) {
  // A link is followed from a message of its own, not from inside the click:
  // whoever follows it may destroy this view.
  container_.SetLinkHandler([this](const std::string& href) {
    pendingLink_ = href;
    if (window_) PostMessage(window_, kFollowLink, 0, 0);
  });
}

HtmlView::~HtmlView() { Destroy(); }

bool HtmlView::Create(HWND parent, int x, int y, int w, int h) {
  if (window_ || !IsWindow(parent)) return false;
  RegisterClass(kHtmlViewClass, &HtmlView::WindowProc, 0);
  // WindowProc gets this pointer back as the create parameter. Messages sent during creation find
  // window_ not yet set and get default handling, so the size is applied by hand below.
  window_ = CreateWindowEx(0, kHtmlViewClass, "", WS_CHILD | WS_VISIBLE, x, y, w, h, parent, this);
  if (!window_) return false;
  Resize(w, h);
  Invalidate();
  return true;
}

void HtmlView::Destroy() {
  HWND w = window_;
  // Cleared first, so that messages sent while the window goes down no longer reach Handle.
  window_ = nullptr;
  if (w && IsWindow(w)) DestroyWindow(w);
}

void HtmlView::SetRect(int x, int y, int w, int h) {
  if (!window_) return;
  SetWindowPos(window_, nullptr, x, y, std::max(0, w), std::max(0, h), SWP_NOZORDER | SWP_NOACTIVATE);
  Resize(std::max(0, w), std::max(0, h));
  Invalidate();
}

void HtmlView::Resize(int w, int h) {
  if (w == width_ && h == height_ && surface_) return;
  width_ = w;
  height_ = h;
  // An empty area has no surface, so drawing code must test for null.
  surface_.reset(w > 0 && h > 0 ? Texture::Create(uint32_t(w), uint32_t(h), 0xFFFFFFFFu) : nullptr);
  FitContent();
}

void HtmlView::SetScrollBars(bool on) {
  if (on == scrollBars_) return;
  scrollBars_ = on;
  FitContent();
  Invalidate();
}

void HtmlView::SetBorder(bool on) {
  if (on == border_) return;
  border_ = on;
  FitContent();
  Invalidate();
}

// The layout follows the area left inside the border and the scroll bar.
void HtmlView::FitContent() {
  container_.SetViewport(ViewWidth(), ViewHeight());
  document_.SetWidth(ViewWidth());
}

int HtmlView::ViewWidth() const {
  // A 200-pixel view with border and bar leaves 200 - 4 - 16 = 180. The floor of 1 keeps the
  // layout width positive in a tiny view.
  return std::max(1, width_ - 2 * Inset() - (scrollBars_ ? kScrollBarWidth : 0));
}
int HtmlView::ViewHeight() const { return std::max(0, height_ - 2 * Inset()); }

int HtmlView::MaxScrollY() { return std::max(0, document_.Height() - ViewHeight()); }

void HtmlView::ScrollTo(int, int y) {
  if (y < 0) {
    // The repaint the move would ask for is asked now: every write asked for
    // one already, so it is the one waiting.
    document_.RememberHeight();
    endPending_ = true;
    // The height is kept as it is now, so a resize before the end is settled does not move that
    // end.
    endViewHeight_ = ViewHeight();
    Invalidate();
    return;
  }
  // An older scroll to the end is settled first; left waiting, it would later overwrite the
  // position set here.
  SettleEnd();
  // The top needs no layout: the document is laid out when it is next measured or drawn.
  int target = y;
  if (target != 0) target = std::clamp(target, 0, MaxScrollY());
  if (target != scrollY_) {
    scrollY_ = target;
    Invalidate();
  }
}

void HtmlView::OpenDocument() {
  endPending_ = false;
  document_.ForgetRememberedHeight();
  document_.Open();
  if (scrollY_ != 0) {
    scrollY_ = 0;
    Invalidate();
  }
}

void HtmlView::SettleEnd() {
  if (!endPending_) return;
  endPending_ = false;
  // A remembered height of 1000 in a view of 300 gives row 700. Content may have changed since, so
  // Paint clamps again.
  scrollY_ = std::max(0, document_.RememberedHeight() - endViewHeight_);
}

int HtmlView::ScrollY() {
  SettleEnd();
  return scrollY_;
}

void HtmlView::Invalidate() {
  if (window_) InvalidateWindow(window_);
}

bool HtmlView::ScrollBarShown() const { return scrollBars_ && width_ > kScrollBarWidth && height_ > 0; }

int HtmlView::ThumbTop(int* thumbHeight) {
  int track = ViewHeight() - 2 * kScrollBarWidth;
  int content = document_.Height(), view = ViewHeight();
  if (track <= 8 || content <= view) {
    *thumbHeight = 0;
    return 0;
  }
  // With a view of 332 and content of 996, the track is 300 and the thumb 300 * 332 / 996 = 100.
  // The 64-bit product keeps long pages from overflowing.
  int th = std::max(8, int(int64_t(track) * view / content));
  int range = MaxScrollY();
  *thumbHeight = th;
  // Counted from the top of the content area, upper button included. In the same example row 332
  // of 664 gives 16 + 200 * 332 / 664 = 116.
  return kScrollBarWidth + (range > 0 ? int(int64_t(track - th) * scrollY_ / range) : 0);
}

void HtmlView::DrawScrollBar() {
  if (!ScrollBarShown() || !surface_) return;
  Texture* t = surface_.get();
  const int x = Inset() + ViewWidth(), y0 = Inset(), h = ViewHeight(), s = kScrollBarWidth;
  t->FillRect(x, y0, s, h, kTrack);
  // With no room for both buttons only the track is drawn.
  if (h < 2 * s) return;
  Raised(t, x, y0, s, s, kButton);
  Arrow(t, x, y0, s, true);
  Raised(t, x, y0 + h - s, s, s, kButton);
  Arrow(t, x, y0 + h - s, s, false);
  int th = 0;
  int top = ThumbTop(&th);
  if (th > 0) Raised(t, x, y0 + top, s, th, kThumb);
}

void HtmlView::Paint() {
  if (!window_ || !IsWindow(window_) || !surface_) return;
  Texture* t = surface_.get();
  SettleEnd();
  scrollY_ = std::clamp(scrollY_, 0, MaxScrollY());
  const int inset = Inset();
  t->Fill(document_.Background());
  // ViewWidth is at least 1 even when the border leaves nothing, so the real width is tested too.
  if (ViewHeight() > 0 && width_ > 2 * inset) {
    // The content area as a texture of its own over the same pixels.
    Texture content(uint32_t(ViewWidth()), uint32_t(ViewHeight()), t->Row(uint32_t(inset)) + inset, t->Pitch());
    document_.Draw(&content, scrollY_, ViewWidth());
  }
  DrawScrollBar();
  if (border_ && width_ >= 4 && height_ >= 4) {
    // The sunken frame of a classic view.
    t->FillRect(0, 0, width_, 1, kShadow);
    t->FillRect(0, 0, 1, height_, kShadow);
    t->FillRect(1, 1, width_ - 2, 1, kDark);
    t->FillRect(1, 1, 1, height_ - 2, kDark);
    t->FillRect(0, height_ - 1, width_, 1, kLight);
    t->FillRect(width_ - 1, 0, 1, height_, kLight);
    t->FillRect(1, height_ - 2, width_ - 2, 1, kButton);
    t->FillRect(width_ - 2, 1, 1, height_ - 2, kButton);
  }
  PresentToWindow(window_, t, 0, 0, 0, 0, width_, height_);
}

void HtmlView::OnScrollBarPress(int y) {
  const int y0 = Inset(), h = ViewHeight(), s = kScrollBarWidth;
  int th = 0;
  int top = ThumbTop(&th);
  if (y < y0 + s) {
    // Near the top this goes below zero, which ScrollTo would take for the far end; ScrollToRow
    // stops it at 0.
    ScrollToRow(scrollY_ - 12);
  } else if (y >= y0 + h - s) {
    ScrollToRow(scrollY_ + 12);
  } else if (th > 0 && y >= y0 + top && y < y0 + top + th) {
    dragging_ = true;
    // Where the thumb was gripped, so that it does not jump to the pointer on the first move.
    dragOffset_ = y - (y0 + top);
    SetCapture(window_);
  } else if (th > 0) {
    ScrollToRow(y < y0 + top ? scrollY_ - ViewHeight() : scrollY_ + ViewHeight());
  }
}

LRESULT HtmlView::WindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  auto* view = static_cast<HtmlView*>(GetCreateParam(w));
  if (!view || view->window_ != w) return DefWindowProc(w, msg, wp, lp);
  return view->Handle(msg, wp, lp);
}

LRESULT HtmlView::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  // The cases below use scrollY_ directly.
  SettleEnd();
  const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
  const int inset = Inset();
  const bool inBar = ScrollBarShown() && x >= inset + ViewWidth();
  switch (msg) {
    case WM_PAINT: Paint(); return 0;
    case kFollowLink: {
      std::string href = std::move(pendingLink_);
      // The handler is copied and the link moved out, so both outlive the view if the call
      // destroys it. Nothing of the view may be touched afterwards.
      LinkHandler follow = onLink_;
      if (follow) follow(href);   // this view may be gone now
      return 0;
    }
    case WM_SIZE: Resize(LOWORD(uintptr_t(lp)), HIWORD(uintptr_t(lp))); Invalidate(); return 0;
    // The window can also go down with its parent; clearing the handle keeps later calls from
    // using it.
    case WM_DESTROY: window_ = nullptr; return 0;
    case WM_MOUSEWHEEL: {
      int16_t delta = int16_t(HIWORD(wp));
      // A notch is 120, and a positive delta scrolls up: 240 moves 72 rows up. A smaller turn
      // counts as a full notch.
      ScrollToRow(scrollY_ - (delta / 120 != 0 ? delta / 120 : (delta > 0 ? 1 : -1)) * kWheelStep);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (dragging_) {
        int th = 0;
        ThumbTop(&th);
        int track = ViewHeight() - 2 * kScrollBarWidth - th;
        // The inverse of ThumbTop: in its example, a thumb 100 pixels below the upper button gives
        // 100 * 664 / 200 = row 332.
        if (track > 0) ScrollToRow(int(int64_t(y - inset - kScrollBarWidth - dragOffset_) * MaxScrollY() / track));
        return 0;
      }
      if (inBar) {
        if (document_.MouseLeave()) Invalidate();
        return 0;
      }
      // From view to document coordinates: with a border of 2 and scrollY_ at 100, y = 12 is
      // document row 110.
      if (document_.MouseMove(x - inset, y - inset + scrollY_)) Invalidate();
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The second press of a double click is part of the first one's gesture.
      if (onPress_ && msg == WM_LBUTTONDOWN) onPress_(x, y);
      // The press handler may have closed the window. It must leave the view itself alive, as
      // members are still read here.
      if (!window_) return 0;
      if (inBar) {
        OnScrollBarPress(y);
        return 0;
      }
      // Marks a press that began in the content, so that a release after any other press is not
      // passed on as a click.
      pressedContent_ = true;
      SetCapture(window_);
      if (document_.LButtonDown(x - inset, y - inset + scrollY_)) Invalidate();
      return 0;
    case WM_LBUTTONUP: {
      if (GetCapture() == window_) ReleaseCapture();
      if (dragging_) {
        dragging_ = false;
        return 0;
      }
      if (!pressedContent_) return 0;
      pressedContent_ = false;
      // A link found here is reported through the container, possibly
      // rewriting this very document.
      if (document_.LButtonUp(x - inset, y - inset + scrollY_)) Invalidate();
      return 0;
    }
    case WM_RBUTTONUP: {
      POINT p;
      GetCursorPos(&p);
      if (onContext_) onContext_(p);
      return 0;
    }
    default: return DefWindowProc(window_, msg, wp, lp);
  }
}
