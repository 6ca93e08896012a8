// Notification codes of the standard controls, sent through GUI::Notify to the
// listener (else the parent). The mouse codes 257-261 and 273/274 are in gui.h.
#pragma once

#include <cstdint>

enum : uint32_t {
  kNotifyPhrasePicked = 16,       // the room's emote panel: a phrase picked; wParam its group, lParam its index
  kNotifyEditFocus = 513,         // edit: became (1) or stopped being (0) the key target
  kNotifyEditEnter = 514,         // edit: Enter; wParam the text's length, lParam the text (char*)
  kNotifyEditTab = 515,           // edit: Tab
  kNotifyEditEscape = 516,        // edit: Esc
  kNotifyButtonClicked = 528,     // uiButton clicked; wParam the enabled flag
  kNotifyPushButtonChanged = 529, // uiPushButton toggled; wParam the new state
  kNotifyHorzScroll = 544,        // horizontal scroll bar moved; wParam the position
  kNotifyVertScroll = 545,        // vertical scroll bar moved; wParam the position
  kNotifyList = 576,              // list event; wParam a ListNotifyKind, lParam its data
};

// The kinds of notification 576 (wParam).
enum ListNotifyKind : uint32_t {
  kListLeftPress = 1,             // a left press selected a row; lParam the row
  kListRightPress = 2,            // a right press selected a row; lParam the row
  kListDoubleClick = 3,           // left double click; lParam the selected row or 0
  kListSelected = 4,              // a row became selected; lParam the row
  kListDeselected = 5,            // the selected row lost the selection; lParam that row
  kListSortChanged = 6,           // a header click; lParam a ListSortInfo*, valid during the call
  kListLayoutChanged = 7,         // column layout or content height changed; lParam 0
};
