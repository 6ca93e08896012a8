// Child overlays: child windows (WS_CHILD with a parent) that have no native
// window of their own. An overlay shows the pixels last presented to it
// (PresentRect on the overlay's handle), composed above its top-level
// window's back buffer whenever either is presented, clipped to every
// ancestor. Children are drawn above their parents, later ones above earlier
// ones. Show, move, destroy and IsWindow are the ordinary window calls.
//
// Input: mouse messages go to the deepest visible overlay under the cursor
// (or to the window holding the capture), in its client coordinates. A button
// down in an overlay first posts WM_PARENTNOTIFY to each ancestor (wParam =
// the message, lParam = the point in that ancestor's client area) and moves
// the focus: WM_KILLFOCUS to the window that had it, WM_SETFOCUS to the
// overlay; a later press in the top-level window moves it back.
// WindowFromPoint answers the overlay under the point.
#pragma once

#include "platform/plat.h"

namespace plat {

// A live child overlay (not a top-level, not a message-only window).
bool IsOverlay(HWND w);
// The window whose client area holds the overlays: the top-level ancestor.
HWND TopLevelOf(HWND w);
// The window that has the focus inside w's top-level window (the top-level
// itself until an overlay is pressed).
HWND GetFocusWithin(HWND w);

namespace detail {

// For the backends and the common layer only.
// Posts a mouse message (client coordinates of w, where the native event
// arrived) to the window that should get it.
void RouteMouse(HWND w, UINT msg, WPARAM wp, int x, int y);
// The same for the wheel, whose lParam holds screen coordinates.
void RouteWheel(HWND w, WPARAM wp, LPARAM screenPoint);
// The deepest visible overlay of the top-level window `top` under a screen point, else top.
HWND DeepestAt(HWND top, POINT screen);
// Presentation of a window that has overlays, or of an overlay. False when
// the window is neither (the caller presents as before).
bool PresentComposed(HWND w, const uint32_t* px, int width, int height, int pitchBytes, const RECT& dirty);
// Around a change of an overlay's visibility, place or life: the area it
// covered before, and the recomposition of old and new areas afterwards.
struct OverlayArea {
  HWND top = nullptr;
  RECT r;
  bool any = false;
};
OverlayArea AreaOf(HWND w);
void Recompose(const OverlayArea& before, HWND w);
// A new overlay (its top-level window repaints when it never presented).
void OverlayCreated(HWND w);
// Forgets every record (platform shutdown).
void ResetOverlays();

}  // namespace detail
}  // namespace plat
