// What a test window's procedure was sent, as one message record.
#pragma once

#include "platform/plat.h"

inline plat::MSG MessageRecord(plat::HWND w, plat::UINT msg, plat::WPARAM wp, plat::LPARAM lp) {
  plat::MSG m;
  m.hwnd = w;
  m.message = msg;
  m.wParam = wp;
  m.lParam = lp;
  return m;
}
