// Dispatches every queued message of the headless backend; sets quit and
// returns false once WM_QUIT is taken from the queue.
#pragma once

#include "platform/plat.h"

inline bool PumpMessages(bool& quit) {
  plat::MSG m;
  while (plat::PeekMessage(&m, nullptr, 0, 0, plat::PM_REMOVE)) {
    if (m.message == plat::WM_QUIT) {
      quit = true;
      return false;
    }
    plat::TranslateMessage(&m);
    plat::DispatchMessage(&m);
  }
  return true;
}
