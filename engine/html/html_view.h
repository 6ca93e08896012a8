// HtmlView: an HtmlDocument shown in a child overlay of a window. The view
// draws the document into its own texture, with an optional border and a
// vertical scroll bar on the right, and presents it to the overlay, which the
// platform composes above the host window's back buffer. It repaints on
// WM_PAINT (InvalidateWindow after every change) or when Paint is called.
//
// Mouse input arrives at the overlay: the wheel and the scroll bar scroll, a
// left click on a link reports the link, a right click reports the cursor's
// screen position (no menu of the view's own). UI thread only.
#pragma once

#include "engine/graphics/texture.h"
#include "engine/html/html_container.h"
#include "engine/html/html_document.h"

#include "platform/plat.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

class HtmlView {
 public:
  static constexpr int kScrollBarWidth = 16;
  static constexpr int kWheelStep = 36;        // three 12-pixel lines a notch
  static constexpr plat::UINT kFollowLink = plat::WM_USER + 1;   // the overlay's own message

  using LinkHandler = std::function<void(const std::string& hrefUtf8)>;
  using PressHandler = std::function<void(int x, int y)>;            // left press anywhere, not a double click's second (view coordinates)
  using ContextHandler = std::function<void(plat::POINT screen)>;

  HtmlView();
  ~HtmlView();
  HtmlView(const HtmlView&) = delete;
  HtmlView& operator=(const HtmlView&) = delete;

  // The overlay, a child of parent at (x, y, w, h) of its client area, shown.
  bool Create(plat::HWND parent, int x, int y, int w, int h);
  void Destroy();
  plat::HWND Window() const { return window_; }
  void SetRect(int x, int y, int w, int h);

  HtmlDocument& Document() { return document_; }
  HtmlContainer& Container() { return container_; }
  void SetResolver(HtmlContainer::Resolver r) { container_.SetResolver(std::move(r)); }
  void OnLink(LinkHandler h) { onLink_ = std::move(h); }
  void OnPress(PressHandler h) { onPress_ = std::move(h); }
  void OnContextMenu(ContextHandler h) { onContext_ = std::move(h); }

  void SetScrollBars(bool on);
  void SetBorder(bool on);
  // A negative coordinate is the far end; the result is clamped to the content.
  // The far end is that of the content as it is at the call, measured when
  // the position is next needed: lines added one by one, each followed by a
  // scroll to the end, are laid out together.
  void ScrollTo(int x, int y);
  int ScrollY();
  // A new page: the document is opened empty and shown from its top. A
  // scroll to the end of the old page still waiting to be measured is
  // dropped unmeasured: nothing would show where that end was.
  void OpenDocument();
  int MaxScrollY();
  int ViewHeight() const;                      // the rows of content shown
  int ViewWidth() const;                       // the layout width

  // Something changed: a repaint follows (WM_PAINT).
  void Invalidate();
  // Lays out, draws and presents now.
  void Paint();
  const Texture* Surface() const { return surface_.get(); }

  // The overlay's window procedure.
  static plat::LRESULT WindowProc(plat::HWND w, plat::UINT msg, plat::WPARAM wp, plat::LPARAM lp);

 private:
  plat::LRESULT Handle(plat::UINT msg, plat::WPARAM wp, plat::LPARAM lp);
  void Resize(int w, int h);
  void FitContent();
  void DrawScrollBar();
  bool ScrollBarShown() const;
  int ThumbTop(int* thumbHeight);
  void OnScrollBarPress(int y);
  void SettleEnd();
  // The view's own moves (wheel, arrows, track, thumb): a row, never the far
  // end; a scroll to the end waiting to be measured is settled first.
  void ScrollToRow(int y) { ScrollTo(0, std::max(0, y)); }
  int Inset() const { return border_ ? 2 : 0; }

  HtmlContainer container_;
  HtmlDocument document_;
  plat::HWND window_ = nullptr;
  std::unique_ptr<Texture> surface_;
  int width_ = 0, height_ = 0;
  int scrollY_ = 0;
  bool endPending_ = false;                    // scrollY_ is the remembered end, less endViewHeight_
  int endViewHeight_ = 0;
  bool scrollBars_ = true;
  bool border_ = true;
  bool dragging_ = false;
  int dragOffset_ = 0;
  bool pressedContent_ = false;
  std::string pendingLink_;
  LinkHandler onLink_;
  PressHandler onPress_;
  ContextHandler onContext_;
};

// The overlay's window class.
inline constexpr const char* kHtmlViewClass = "CardHtmlView";
