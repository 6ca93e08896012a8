// The headless backend's state and class, shared by its files: one file per
// concern (backend set-up, clock, events, windows, message boxes). Internal
// to platform/headless/.
#pragma once

#include "platform/backend.h"
#include "platform/headless.h"

#include <chrono>
#include <functional>
#include <vector>

namespace plat::headless_impl {

struct HeadlessState {
  bool realClock = false;
  bool realClockByDefault = false;  // when CARD_HEADLESS_CLOCK names no clock
  uint64_t virtualMicros = 0;
  std::chrono::steady_clock::time_point realStart = std::chrono::steady_clock::now();
  std::function<int(const headless::BoxRecord&)> boxHook;
  std::vector<headless::BoxRecord> boxes;
  int screenW = 1280, screenH = 1024;
  POINT cursor;
  HWND foreground = nullptr;
  bool keys[256] = {};
  // Double-click synthesis: the last down per button.
  struct LastDown { HWND w = nullptr; uint64_t at = 0; int x = 0, y = 0; bool valid = false; } lastDown[3];
};

HeadlessState& H();

class HeadlessBackend final : public detail::Backend {
 public:
  const char* name() const override { return "headless"; }
  bool init() override;
  void shutdown() override;

  // events.cpp: the only native events are the end signals.
  void pump() override;
  // Nothing native to drive: no window to show, move, title, raise or drag,
  // no mouse to capture.
  void showNative(WindowRec*, int) override {}
  void moveNative(WindowRec*) override {}
  void titleNative(WindowRec*) override {}
  void topmostNative(WindowRec*, bool) override {}
  void flashNative(WindowRec*, bool) override {}
  void raiseNative(WindowRec*) override {}
  void capture(WindowRec*, bool) override {}
  bool beginMoveDrag(WindowRec*) override { return false; }

  // timer.cpp
  uint64_t nowMicros() override;
  void sleepMs(uint32_t ms) override;
  WaitKind waitKind() override;
  void wait(uint32_t maxMs) override;
  void wake() override;

  // events.cpp
  bool cursorPos(POINT* p) override;
  bool keyDown(UINT vk) override;

  // window.cpp
  bool createNative(WindowRec* w) override;
  void destroyNative(WindowRec* w) override;
  bool present(WindowRec* w, const Layer* layers, size_t count, const RECT& area) override;
  HWND windowFromPoint(POINT p) override;
  void screenSize(int* w, int* h) override;
  RECT workArea() override;
  HWND foreground() override;
  void setForeground(WindowRec* w) override;

  // message_box.cpp
  int messageBox(HWND, const char* text, const char* caption, UINT type) override;

  // cursor.cpp
  void showCursor(HCURSOR shape) override;

  // ime.cpp, clipboard.cpp
  void imeCaretRect(WindowRec* w, const RECT& caret) override;
  bool setClipboard(const std::string& utf8) override;
  bool getClipboard(std::string* utf8) override;
};

}  // namespace plat::headless_impl
