// The seam between the common platform code (queue, timers, window table) and
// one backend. Internal to platform/.
#pragma once

#include "platform/plat.h"

#include <poll.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// One window record. Handles stay valid as records after destruction (alive
// false), so IsWindow on a stale handle answers false instead of crashing.
struct WindowRec {
  bool alive = true;
  std::string className;
  WNDPROC proc = nullptr;
  UINT classStyle = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;        // nullptr or a window; message-only windows have messageOnly set
  bool messageOnly = false;
  bool visible = false;
  bool minimized = false;
  bool topmost = false;
  int x = 0, y = 0, width = 0, height = 0;
  std::string title;            // GBK
  void* createParam = nullptr;
  void* native = nullptr;       // backend data
  // Presentation mirror (the headless backend keeps every presented pixel).
  std::vector<uint32_t> presented;
  int presentedW = 0, presentedH = 0, presentCount = 0;
};

namespace detail {

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* name() const = 0;
  virtual bool init() = 0;
  virtual void shutdown() = 0;

  // Clock.
  virtual uint64_t nowMicros() = 0;         // monotonic
  virtual void sleepMs(uint32_t ms) = 0;

  // Events: turn native events into posted messages.
  virtual void pump() = 0;
  // Waiting for the first of a native event, a socket event, a posted message
  // or a time-out (WaitMessage). How this backend waits:
  //   kDescriptors   the common layer blocks in one poll(2) on the wake-up
  //                  descriptor, the sockets' and waitDescriptor() (-1: none),
  //                  unless nativePending() says events were already read;
  //   kNative        wait() blocks in the backend's own wait and wake() ends it
  //                  from any thread (sockets are then looked at in short steps);
  //   kVirtualClock  wait() advances the injected clock instead of waiting.
  enum class WaitKind { kDescriptors, kNative, kVirtualClock };
  virtual WaitKind waitKind() = 0;
  virtual int waitDescriptor() { return -1; }
  virtual bool nativePending() { return false; }
  // After a descriptor wait: whether waitDescriptor() became readable.
  virtual void waitEnded(bool nativeReady) {}
  virtual void wait(uint32_t maxMs) = 0;
  virtual void wake() = 0;

  // Native windows (top-level, not message-only).
  virtual bool createNative(WindowRec* w) = 0;
  virtual void destroyNative(WindowRec* w) = 0;
  virtual void showNative(WindowRec* w, int cmd) = 0;
  virtual void moveNative(WindowRec* w) = 0;      // x, y, width, height changed
  virtual void titleNative(WindowRec* w) = 0;
  virtual void topmostNative(WindowRec* w, bool on) = 0;
  virtual void flashNative(WindowRec* w, bool on) = 0;
  virtual void raiseNative(WindowRec* w) = 0;
  // One layer of a presentation: rows of pixels `pitchBytes` apart whose first
  // pixel is the window's point (x, y), shown where they meet `r` (window
  // coordinates, inside the layer).
  struct Layer {
    const uint32_t* px;
    int pitchBytes;
    int x, y;
    RECT r;
  };
  // The layers in order, each over the ones before it (a window's own pixels,
  // then its overlays), shown inside `area` as one update: nothing is composed
  // in a buffer of its own first.
  virtual bool present(WindowRec* w, const Layer* layers, size_t count, const RECT& area) = 0;

  // Boxes, cursor, metrics.
  virtual int messageBox(HWND owner, const char* gbkText, const char* gbkCaption, UINT type) = 0;
  // Shows a system cursor by its handle (an IDC_* number; 0 hides it).
  virtual void showCursor(HCURSOR shape) {}
  virtual bool cursorPos(POINT* screen) = 0;
  virtual HWND windowFromPoint(POINT screen) = 0;
  virtual void capture(WindowRec* w, bool on) = 0;
  virtual bool keyDown(UINT vk) = 0;
  virtual void screenSize(int* w, int* h) = 0;
  virtual RECT workArea() = 0;
  virtual HWND foreground() = 0;
  virtual void setForeground(WindowRec* w) = 0;
  // Moves a captionless window with the mouse until the left button goes up
  // (what a press on a title bar does elsewhere). False when not available.
  virtual bool beginMoveDrag(WindowRec* w) = 0;

  // Input method and clipboard (ime.cpp and clipboard.cpp of each backend);
  // a backend without them answers "not available".
  virtual void imeCaretRect(WindowRec* w, const RECT& caret) {}
  virtual bool setClipboard(const std::string& utf8) { return false; }
  virtual bool getClipboard(std::string* utf8) { return false; }
};

// The common part of two rectangles (empty when they do not meet).
inline RECT IntersectRect(const RECT& a, const RECT& b) {
  return RECT{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
              a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
}

// Ends a descriptor wait from a signal handler (async-signal-safe).
void WakeFromSignal();
// For tests: runs `gap` (null: nothing) between the two steps of writing the
// wake-up, where another thread's wait may drain it.
void SetWakeWriteGapForTest(void (*gap)());

// The end signals (end_signal.cpp): installed by a backend that is ended by
// signals, removed by its shutdown (which also forgets a signal that came).
// The pump posts WM_CLOSE to every top-level window once after a signal.
void InstallEndSignals();
void RemoveEndSignals();
void PostEndSignalCloses();
// WM_CLOSE posted to every live top-level window: what the system's request
// to end the program (a signal, the window library's quit) becomes.
void PostCloseToTopLevelWindows();

// Whether the sdl backend refuses the video driver SDL chose: one that shows
// nothing ("offscreen", "dummy"), unless a driver was asked for by name
// (asked: the SDL_VIDEODRIVER setting, null or empty when none).
bool RefusesVideoDriver(const char* chosen, const char* asked);

// Descriptors that WaitMessage watches besides the backend's (the sockets).
// Before a wait `collect` appends each one with the events it waits for; after
// every wait `ready` gets them back with their results (revents, all 0 after a
// time-out), and turns them into posted messages. Both run on the UI thread.
struct WaitSource {
  std::function<void(std::vector<pollfd>* fds)> collect;
  std::function<void(const pollfd* fds, size_t count)> ready;
};
int AddWaitSource(WaitSource source);      // an id for RemoveWaitSource
void RemoveWaitSource(int id);
// Called before a descriptor that a wait source collected is closed, from any
// thread: the wait's epoll set is made anew, since the number may be reused.
void ForgetWaitDescriptor(int fd);

std::unique_ptr<Backend> MakeSdlBackend();
std::unique_ptr<Backend> MakeHeadlessBackend();
Backend* Current();
// Common-layer services for backends.
std::vector<WindowRec*> LiveWindows();
// Every window record, the dead among them, for a look that changes none of
// them (no copy is made: the frame loop looks every frame).
const std::vector<WindowRec*>& WindowRecords();
bool IsLive(HWND w);

}  // namespace detail
}  // namespace plat
