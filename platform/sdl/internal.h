// The SDL2 backend's class, shared by its files: one file per concern
// (backend set-up, clock, events, windows, message boxes). Internal to
// platform/sdl/.
#pragma once

#include "platform/backend.h"

#include "platform/sdl/sdl_api.h"
#include "platform/sdl/x11.h"

#include <chrono>
#include <map>

namespace plat::sdl_impl {

struct SdlWin {
  SDL_Window* window = nullptr;
  Uint32 id = 0;
};

struct LastDown {
  HWND w = nullptr;
  uint32_t at = 0;
  int x = 0, y = 0;
  bool valid = false;
};

// The virtual key of an SDL key; 0 for keys the program does not use.
UINT MapKey(SDL_Keycode k);
// An editing event of the input method (ime.cpp): the composition and its cursor in characters.
void ReportEditing(HWND w, const char* utf8, int cursorChars);

class SdlBackend final : public detail::Backend {
 public:
  const char* name() const override { return "sdl"; }
  bool init() override;
  void shutdown() override;

  // timer.cpp
  uint64_t nowMicros() override;
  void sleepMs(uint32_t ms) override;
  WaitKind waitKind() override;
  int waitDescriptor() override { return x11_.fd; }
  bool nativePending() override;
  void waitEnded(bool nativeReady) override;
  void wait(uint32_t maxMs) override;
  void wake() override;

  // events.cpp
  void pump() override;
  bool cursorPos(POINT* p) override;
  void capture(WindowRec*, bool on) override;
  bool keyDown(UINT vk) override;
  bool beginMoveDrag(WindowRec* w) override;

  // window.cpp
  bool createNative(WindowRec* w) override;
  void destroyNative(WindowRec* w) override;
  void showNative(WindowRec* w, int cmd) override;
  void moveNative(WindowRec* w) override;
  void titleNative(WindowRec* w) override;
  void topmostNative(WindowRec* w, bool on) override;
  void flashNative(WindowRec* w, bool on) override;
  void raiseNative(WindowRec* w) override;
  bool present(WindowRec* w, const Layer* layers, size_t count, const RECT& area) override;
  HWND windowFromPoint(POINT p) override;
  void screenSize(int* w, int* h) override;
  RECT workArea() override;
  HWND foreground() override;
  void setForeground(WindowRec* w) override;

  // message_box.cpp
  int messageBox(HWND owner, const char* text, const char* caption, UINT type) override;

  // cursor.cpp
  void showCursor(HCURSOR shape) override;

  // ime.cpp, clipboard.cpp
  void imeCaretRect(WindowRec* w, const RECT& caret) override;
  bool setClipboard(const std::string& utf8) override;
  bool getClipboard(std::string* utf8) override;

 private:
  SDL_Cursor* systemCursors_[SDL_NUM_SYSTEM_CURSORS] = {};  // made on first use; SDL frees them when it quits
  SDL_Window* sw(WindowRec* w) { return w && w->native ? static_cast<SdlWin*>(w->native)->window : nullptr; }
  HWND byWindowId(Uint32 id);
  void mouseButton(HWND w, Uint8 button, bool down, int x, int y);
  bool handleMoveDrag(const SDL_Event& e);
  void handle(const SDL_Event& e);
  WPARAM buttonsState();

  Uint32 wakeEvent_ = 0;
  // The X connection once the first window is made; until then, or off X11,
  // the backend waits in SDL's own wait.
  X11Link x11_;
  // When a wait last ended with the connection quiet, and when events were
  // last read: a look right after such a wait can skip the reads (events.cpp).
  std::chrono::steady_clock::time_point quietAt_, pumpedAt_;
  std::chrono::steady_clock::time_point start_;
  std::map<Uint32, HWND> byId_;
  LastDown last_[3];
  float wheelAccum_ = 0;
  HWND drag_ = nullptr;
  int dragMouseX_ = 0, dragMouseY_ = 0, dragWinX_ = 0, dragWinY_ = 0;
};

}  // namespace plat::sdl_impl
