// The common platform layer: backend choice, window classes and records, the
// one UI-thread message queue, timers and poll hooks. Backends only translate
// native events into posted messages and draw.
#include "platform/backend.h"
#include "platform/base/terminal.h"
#include "platform/ime.h"
#include "platform/overlay.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

namespace plat {
namespace {

struct ClassRec {
  WNDPROC proc = nullptr;
  UINT style = 0;
};

struct TimerRec {
  UINT interval = 0;
  uint64_t due = 0;  // micros
};

struct State {
  std::unique_ptr<detail::Backend> backend;
  std::map<std::string, ClassRec> classes;
  std::vector<WindowRec*> windows;  // every record ever made (freed at Shutdown)
  std::mutex queueLock;             // guards posted and quit
  std::deque<MSG> posted;
  bool quitPosted = false;
  int quitCode = 0;
  std::map<std::pair<HWND, uintptr_t>, TimerRec> timers;
  std::map<int, std::function<void()>> pollHooks;
  int nextHook = 1;
  std::map<int, detail::WaitSource> waitSources;
  int nextWaitSource = 1;
  // Set while the UI thread waits (or is about to): a post then writes the
  // wake-up descriptor. Posts at other times cost no system call.
  std::atomic<bool> waiting{false};
  std::vector<pollfd> waitFds, waitResults;
  // The descriptors of the wait, kept registered in one epoll set between
  // waits (-1: none made; poll(2) stands in when it cannot be made).
  int epollFd = -1;
  std::vector<pollfd> epollSet;     // what the set holds, by descriptor
  std::vector<pollfd> epollWant;    // what the next wait asks of it
  uint64_t epollCloses = 0;         // descriptor closes seen when the set was last made
  std::vector<int> hookIds;
  struct WaitSpan { int id; size_t first, count; };
  std::vector<WaitSpan> waitSpans;
  bool inPoll = false;
  HWND capture = nullptr;
  HCURSOR cursor = IDC_ARROW;       // what the system shows before anyone sets a cursor
  int lastError = 0;
  ~State() {
    for (WindowRec* w : windows) delete w;
  }
};

State& S() {
  static State s;
  return s;
}

detail::Backend* B() { return S().backend.get(); }

// The wake-up descriptor: an eventfd made once and kept for the process's life,
// so that a signal handler may write it at any time.
std::atomic<int> g_wakeFd{-1};

// Descriptors closed anywhere since start-up (ForgetWaitDescriptor): a closed
// descriptor leaves the wait's epoll set by itself, and its number may come
// back as another socket, which the set must then be told of.
std::atomic<uint64_t> g_descriptorCloses{0};

int WakeFd() {
  int fd = g_wakeFd.load();
  if (fd >= 0) return fd;
  int made = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (made < 0) return -1;
  if (!g_wakeFd.compare_exchange_strong(fd, made)) {
    close(made);
    return fd;
  }
  return made;
}

// Set when the wake-up descriptor was written and not yet read back.
std::atomic<bool> g_wakeWritten{false};
std::atomic<void (*)()> g_wakeWriteGap{nullptr};   // tests only

// The descriptor is written first and the flag set after. A drain that runs
// between the two finds the flag clear and leaves the count, which the flag
// set just after makes the next drain read: at most one wait ends early. The
// other order would let that drain clear the flag before the count arrived,
// and the count would then stay, ending every later wait at once, unread.
// With several writers (threads, a signal) the same holds: each sets the flag
// after its own write, so a count is never left without a set flag behind
// it, and the drain that takes the flag reads after every write whose flag it
// took. A flag set after a drain's read costs the next drain a read that
// finds nothing; only the UI thread drains.
void WriteWake() {
  int fd = g_wakeFd.load();
  if (fd < 0) return;
  uint64_t one = 1;
  ssize_t n = write(fd, &one, sizeof one);
  (void)n;  // a full counter is still readable: the waiter wakes either way
  if (void (*gap)() = g_wakeWriteGap.load()) gap();
  g_wakeWritten.store(true);
}

// Reads the wake-up descriptor back, so that a wake meant for a wait that has
// already ended does not end the next one at once.
void DrainWake() {
  if (!g_wakeWritten.exchange(false)) return;
  uint64_t count = 0;
  ssize_t n = read(g_wakeFd.load(), &count, sizeof count);
  (void)n;
}

// Wakes the UI thread if it waits; any thread.
void WakeWaiter() {
  if (!S().waiting.load()) return;
  WriteWake();
  if (B()) B()->wake();
}

uint64_t NowMicros() { return B() ? B()->nowMicros() : 0; }

bool InRange(UINT msg, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (msg >= lo && msg <= hi); }

bool FilterMatches(const MSG& m, HWND filter) {
  if (!filter) return true;
  return m.hwnd == filter;
}

void RunPollHooks() {
  State& s = S();
  if (s.inPoll) return;
  s.inPoll = true;
  // By id, from a list kept between calls (no allocation each look): a hook
  // may add or remove hooks, and one removed meanwhile does not run.
  s.hookIds.clear();
  for (auto& [id, h] : s.pollHooks) s.hookIds.push_back(id);
  for (int id : s.hookIds) {
    auto it = s.pollHooks.find(id);
    if (it == s.pollHooks.end()) continue;
    std::function<void()> hook = it->second;  // it may remove itself while it runs
    hook();
  }
  s.inPoll = false;
}

// A due timer becomes one WM_TIMER; its next due time counts from now, so a
// stalled loop never gets a burst of catch-up messages.
bool TakeTimer(MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
  if (!InRange(WM_TIMER, lo, hi)) return false;
  State& s = S();
  uint64_t now = NowMicros();
  for (auto& [key, t] : s.timers) {
    if (filter && key.first != filter) continue;
    if (now < t.due) continue;
    out->hwnd = key.first;
    out->message = WM_TIMER;
    out->wParam = key.second;
    out->lParam = 0;
    out->time = GetTickCount();
    if (remove) t.due = now + uint64_t(t.interval) * 1000;
    return true;
  }
  return false;
}

}  // namespace

namespace detail {
Backend* Current() { return B(); }
void WakeFromSignal() { WriteWake(); }
void SetWakeWriteGapForTest(void (*gap)()) { g_wakeWriteGap.store(gap); }
int AddWaitSource(WaitSource source) {
  State& s = S();
  int id = s.nextWaitSource++;
  s.waitSources[id] = std::move(source);
  return id;
}
void RemoveWaitSource(int id) { S().waitSources.erase(id); }
void ForgetWaitDescriptor(int) { g_descriptorCloses.fetch_add(1); }
std::vector<WindowRec*> LiveWindows() {
  std::vector<WindowRec*> out;
  for (WindowRec* w : S().windows)
    if (w->alive) out.push_back(w);
  return out;
}
const std::vector<WindowRec*>& WindowRecords() { return S().windows; }
bool IsLive(HWND w) {
  if (!w || w == HWND_MESSAGE) return false;
  for (WindowRec* r : S().windows)
    if (r == w) return r->alive;
  return false;
}
}  // namespace detail

// ---- backends -----------------------------------------------------------------
bool Init(const char* backend) {
  State& s = S();
  if (s.backend) return true;
  std::string name = backend && *backend ? backend : "";
  if (name.empty()) {
    const char* env = std::getenv("CARD_PLATFORM");
    name = env && *env ? env : "sdl";
  }
  std::unique_ptr<detail::Backend> b;
  if (name == "headless") b = detail::MakeHeadlessBackend();
  else if (name == "sdl") b = detail::MakeSdlBackend();
  if (!b) {
    WriteTerminalText(stderr, "CARD_PLATFORM=" + name + " names no platform backend: sdl (a window) or headless.");
    return false;
  }
  // A backend that cannot start says why on the terminal.
  if (!b->init()) return false;
  WakeFd();
  s.backend = std::move(b);
  s.cursor = IDC_ARROW;
  s.backend->showCursor(s.cursor);
  detail::SetClockSource(&NowMicros);
  return true;
}

void Shutdown() {
  State& s = S();
  for (WindowRec* w : detail::LiveWindows()) DestroyWindow(w);
  if (s.backend) s.backend->shutdown();
  s.backend.reset();
  detail::ResetOverlays();
  detail::ResetCompositions();
  for (WindowRec* w : s.windows) delete w;
  s.windows.clear();
  s.classes.clear();
  s.timers.clear();
  s.pollHooks.clear();
  s.waitSources.clear();
  if (s.epollFd >= 0) ::close(s.epollFd);
  s.epollFd = -1;
  s.epollSet.clear();
  std::lock_guard<std::mutex> g(s.queueLock);
  s.posted.clear();
  s.quitPosted = false;
  s.capture = nullptr;
}

const char* BackendName() { return B() ? B()->name() : ""; }
bool IsHeadless() { return B() && std::strcmp(B()->name(), "headless") == 0; }

// ---- classes and windows ----------------------------------------------------------
bool RegisterClass(const char* className, WNDPROC proc, UINT classStyle) {
  if (!className || !*className) return false;
  auto& classes = S().classes;
  if (classes.count(className)) return false;
  classes[className] = ClassRec{proc, classStyle};
  return true;
}

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                    int width, int height, HWND parent, void* createParam) {
  State& s = S();
  if (!B() || !className) return nullptr;
  auto it = s.classes.find(className);
  if (it == s.classes.end()) return nullptr;
  if (parent && parent != HWND_MESSAGE && !detail::IsLive(parent)) return nullptr;
  auto* w = new WindowRec;
  w->className = className;
  w->proc = it->second.proc;
  w->classStyle = it->second.style;
  w->style = style & ~DWORD(WS_VISIBLE);
  w->exStyle = exStyle;
  w->messageOnly = parent == HWND_MESSAGE;
  w->parent = w->messageOnly ? nullptr : parent;
  w->x = x;
  w->y = y;
  w->width = std::max(0, width);
  w->height = std::max(0, height);
  w->title = title ? title : "";
  w->createParam = createParam;
  w->minimized = (style & WS_MINIMIZE) != 0;
  s.windows.push_back(w);
  // Child windows are overlays drawn into their top-level window: no native window.
  const bool overlay = !w->messageOnly && w->parent && (style & WS_CHILD);
  if (!w->messageOnly && !overlay && !B()->createNative(w)) {
    w->alive = false;
    return nullptr;
  }
  if (overlay) detail::OverlayCreated(w);
  if (w->proc) w->proc(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(createParam));
  if (!w->alive) return nullptr;  // destroyed by its own WM_CREATE
  if (style & WS_VISIBLE) ShowWindow(w, SW_SHOW);
  return w;
}

bool DestroyWindow(HWND w) {
  if (!detail::IsLive(w)) return false;
  State& s = S();
  const detail::OverlayArea area = detail::AreaOf(w);
  // Children first, as the system does.
  for (WindowRec* c : detail::LiveWindows())
    if (c->parent == w) DestroyWindow(c);
  if (w->proc) w->proc(w, WM_DESTROY, 0, 0);
  w->alive = false;
  w->visible = false;
  if (!w->messageOnly) B()->destroyNative(w);
  for (auto it = s.timers.begin(); it != s.timers.end();)
    it = it->first.first == w ? s.timers.erase(it) : std::next(it);
  if (s.capture == w) s.capture = nullptr;
  {
    std::lock_guard<std::mutex> g(s.queueLock);
    s.posted.erase(std::remove_if(s.posted.begin(), s.posted.end(), [w](const MSG& m) { return m.hwnd == w; }),
                   s.posted.end());
  }
  detail::Recompose(area, w);
  return true;
}

bool IsWindow(HWND w) { return detail::IsLive(w); }
bool IsWindowVisible(HWND w) { return detail::IsLive(w) && w->visible && !w->minimized; }
HWND GetParent(HWND w) { return detail::IsLive(w) ? w->parent : nullptr; }
DWORD GetWindowStyle(HWND w) {
  if (!detail::IsLive(w)) return 0;
  return w->style | (w->visible ? DWORD(WS_VISIBLE) : 0) | (w->minimized ? DWORD(WS_MINIMIZE) : 0);
}
void* GetCreateParam(HWND w) { return detail::IsLive(w) ? w->createParam : nullptr; }

bool ShowWindow(HWND w, int cmd) {
  if (!detail::IsLive(w)) return false;
  bool wasVisible = w->visible;
  if (w->messageOnly) return wasVisible;
  bool wasMin = w->minimized;
  const detail::OverlayArea area = detail::AreaOf(w);
  switch (cmd) {
    case SW_HIDE: w->visible = false; break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED: w->visible = true; w->minimized = true; break;
    case SW_RESTORE:
    case SW_SHOWNORMAL: w->visible = true; w->minimized = false; break;
    default: w->visible = true; break;
  }
  B()->showNative(w, cmd);
  if (wasVisible != w->visible) detail::Recompose(area, w);
  if (wasVisible != w->visible) {
    WINDOWPOS wp{w, nullptr, w->x, w->y, w->width, w->height,
                 UINT((w->visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOMOVE | SWP_NOSIZE)};
    SendMessage(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  }
  if (wasMin != w->minimized && w->visible) {
    SendMessage(w, WM_SIZE, w->minimized ? SIZE_MINIMIZED : SIZE_RESTORED,
                LPARAM(MAKELONG(w->width, w->height)));
  }
  if (w->visible && !w->minimized && !wasVisible) InvalidateWindow(w);
  return wasVisible;
}

bool SetWindowPos(HWND w, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  if (!detail::IsLive(w)) return false;
  const detail::OverlayArea area = detail::AreaOf(w);
  bool moved = false, sized = false;
  if (!(flags & SWP_NOMOVE) && (x != w->x || y != w->y)) {
    w->x = x;
    w->y = y;
    moved = true;
  }
  if (!(flags & SWP_NOSIZE) && (cx != w->width || cy != w->height)) {
    w->width = std::max(0, cx);
    w->height = std::max(0, cy);
    sized = true;
  }
  if ((moved || sized) && !w->messageOnly) B()->moveNative(w);
  if (!(flags & SWP_NOZORDER) && !w->messageOnly) B()->raiseNative(w);
  bool show = (flags & SWP_SHOWWINDOW) && !w->visible;
  bool hide = (flags & SWP_HIDEWINDOW) && w->visible;
  if (show) w->visible = true;
  if (hide) w->visible = false;
  if ((show || hide) && !w->messageOnly) B()->showNative(w, show ? SW_SHOW : SW_HIDE);
  if (moved || sized || show || hide) detail::Recompose(area, w);
  WINDOWPOS wp{w, insertAfter, w->x, w->y, w->width, w->height, flags};
  if (!show) wp.flags &= ~UINT(SWP_SHOWWINDOW);
  if (!hide) wp.flags &= ~UINT(SWP_HIDEWINDOW);
  if (moved || sized || show || hide) SendMessage(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  if (sized) SendMessage(w, WM_SIZE, SIZE_RESTORED, LPARAM(MAKELONG(w->width, w->height)));
  if (show) InvalidateWindow(w);
  return true;
}

bool AdjustWindowRectEx(RECT* r, DWORD, bool, DWORD) { return r != nullptr; }

bool GetClientRect(HWND w, RECT* r) {
  if (!detail::IsLive(w) || !r) return false;
  *r = RECT{0, 0, w->width, w->height};
  return true;
}

bool GetWindowRect(HWND w, RECT* r) {
  if (!detail::IsLive(w) || !r) return false;
  POINT p{0, 0};
  ClientToScreen(w, &p);
  *r = RECT{p.x, p.y, p.x + w->width, p.y + w->height};
  return true;
}

bool ClientToScreen(HWND w, POINT* p) {
  if (!detail::IsLive(w) || !p) return false;
  for (HWND c = w; c; c = c->parent) {
    p->x += c->x;
    p->y += c->y;
  }
  return true;
}

bool ScreenToClient(HWND w, POINT* p) {
  if (!detail::IsLive(w) || !p) return false;
  for (HWND c = w; c; c = c->parent) {
    p->x -= c->x;
    p->y -= c->y;
  }
  return true;
}

bool SetWindowText(HWND w, const char* gbkTitle) {
  if (!detail::IsLive(w)) return false;
  w->title = gbkTitle ? gbkTitle : "";
  if (!w->messageOnly) B()->titleNative(w);
  return true;
}

std::string GetWindowText(HWND w) { return detail::IsLive(w) ? w->title : std::string(); }

bool UpdateWindow(HWND w) {
  if (!detail::IsLive(w)) return false;
  if (IsWindowVisible(w)) SendMessage(w, WM_PAINT, 0, 0);
  return true;
}

bool InvalidateWindow(HWND w) {
  if (!detail::IsLive(w)) return false;
  State& s = S();
  std::lock_guard<std::mutex> g(s.queueLock);
  for (const MSG& m : s.posted)
    if (m.hwnd == w && m.message == WM_PAINT) return true;
  MSG m;
  m.hwnd = w;
  m.message = WM_PAINT;
  s.posted.push_back(m);
  return true;
}

bool SetTopmost(HWND w, bool on) {
  if (!detail::IsLive(w)) return false;
  w->topmost = on;
  if (!w->messageOnly) B()->topmostNative(w, on);
  return true;
}

bool FlashWindow(HWND w, bool on) {
  if (!detail::IsLive(w)) return false;
  if (!w->messageOnly) B()->flashNative(w, on);
  return true;
}

bool SetForegroundWindow(HWND w) {
  if (!detail::IsLive(w)) return false;
  B()->setForeground(w);
  return true;
}

HWND GetForegroundWindow() { return B() ? B()->foreground() : nullptr; }
HWND WindowFromPoint(POINT screen) {
  HWND w = B() ? B()->windowFromPoint(screen) : nullptr;
  return w ? detail::DeepestAt(TopLevelOf(w), screen) : nullptr;
}

LRESULT DefWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CLOSE: DestroyWindow(w); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_NCLBUTTONDOWN:
      if (wp == HTCAPTION && detail::IsLive(w) && !w->messageOnly && B()) B()->beginMoveDrag(w);
      return 0;
    default: return 0;
  }
}

// ---- queue -------------------------------------------------------------------------
bool PostMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  State& s = S();
  if (w && !detail::IsLive(w)) return false;
  MSG m;
  m.hwnd = w;
  m.message = msg;
  m.wParam = wp;
  m.lParam = lp;
  {
    std::lock_guard<std::mutex> g(s.queueLock);
    m.time = 0;  // stamped when taken, on the UI thread
    s.posted.push_back(m);
  }
  WakeWaiter();
  return true;
}

LRESULT SendMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (!detail::IsLive(w) || !w->proc) return 0;
  return w->proc(w, msg, wp, lp);
}

bool PeekMessage(MSG* out, HWND filter, UINT lo, UINT hi, UINT removeFlags) {
  State& s = S();
  if (!out || !B()) return false;
  RunPollHooks();
  B()->pump();
  bool remove = (removeFlags & PM_REMOVE) != 0;
  {
    std::lock_guard<std::mutex> g(s.queueLock);
    for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
      if (!FilterMatches(*it, filter) || !InRange(it->message, lo, hi)) continue;
      *out = *it;
      if (remove) s.posted.erase(it);
      out->time = GetTickCount();
      GetCursorPos(&out->pt);
      return true;
    }
  }
  if (TakeTimer(out, filter, lo, hi, remove)) return true;
  std::lock_guard<std::mutex> g(s.queueLock);
  if (s.quitPosted && !filter && s.posted.empty() && InRange(WM_QUIT, lo, hi)) {
    *out = MSG{};
    out->message = WM_QUIT;
    out->wParam = WPARAM(s.quitCode);
    out->time = GetTickCount();
    if (remove) s.quitPosted = false;
    return true;
  }
  return false;
}

namespace {

// True when PeekMessage would find something: a post, the quit or a due timer.
bool SomethingWaiting() {
  State& s = S();
  {
    std::lock_guard<std::mutex> g(s.queueLock);
    if (!s.posted.empty() || s.quitPosted) return true;
  }
  const uint64_t now = NowMicros();
  for (auto& [k, t] : s.timers)
    if (t.due <= now) return true;
  return false;
}

// Waits on fds as poll(2) would, through the epoll set: the set is brought in
// line with fds (one descriptor may be asked for by several entries), so an
// idle wait costs the kernel one descriptor, not one per entry. False when
// no set can be made; the caller polls instead.
bool EpollWait(State& s, std::vector<pollfd>& fds, int timeoutMs, int* rc) {
  const uint64_t closes = g_descriptorCloses.load();
  if (s.epollFd < 0 || closes != s.epollCloses) {
    if (s.epollFd >= 0) ::close(s.epollFd);
    s.epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    s.epollSet.clear();
    s.epollCloses = closes;
    if (s.epollFd < 0) return false;
  }
  // What the set must hold: each descriptor once, with every entry's events.
  std::vector<pollfd>& want = s.epollWant;
  want.clear();
  for (const pollfd& p : fds) {
    auto it = std::find_if(want.begin(), want.end(), [&](const pollfd& w) { return w.fd == p.fd; });
    if (it == want.end()) want.push_back({p.fd, p.events, 0});
    else it->events = short(it->events | p.events);
  }
  auto control = [&](int op, const pollfd& p) {
    epoll_event ev{};
    ev.events = uint32_t(uint16_t(p.events));
    ev.data.fd = p.fd;
    return ::epoll_ctl(s.epollFd, op, p.fd, &ev) == 0;
  };
  bool ok = true;
  for (const pollfd& had : s.epollSet)
    if (std::none_of(want.begin(), want.end(), [&](const pollfd& w) { return w.fd == had.fd; }))
      ::epoll_ctl(s.epollFd, EPOLL_CTL_DEL, had.fd, nullptr);   // gone already when it was closed
  for (const pollfd& w : want) {
    auto had = std::find_if(s.epollSet.begin(), s.epollSet.end(), [&](const pollfd& p) { return p.fd == w.fd; });
    if (had == s.epollSet.end()) ok = ok && (control(EPOLL_CTL_ADD, w) || (errno == EEXIST && control(EPOLL_CTL_MOD, w)));
    else if (had->events != w.events) ok = ok && (control(EPOLL_CTL_MOD, w) || (errno == ENOENT && control(EPOLL_CTL_ADD, w)));
  }
  if (!ok) {
    // A descriptor the set refuses (not one epoll can watch): poll this time, and make the set anew next time.
    ::close(s.epollFd);
    s.epollFd = -1;
    s.epollSet.clear();
    return false;
  }
  s.epollSet.assign(want.begin(), want.end());
  epoll_event events[16];
  *rc = ::epoll_wait(s.epollFd, events, 16, timeoutMs);
  for (pollfd& p : fds) p.revents = 0;
  for (int i = 0; i < *rc; ++i)
    for (pollfd& p : fds)
      if (p.fd == events[i].data.fd)
        p.revents = short(uint16_t(events[i].events) & uint16_t(p.events | POLLERR | POLLHUP));
  return true;
}

// One wait on the wake-up descriptor, the backend's (nativeFd, -1 none) and
// every wait source's, for up to ms milliseconds; then each source hears its
// results. True when the backend's descriptor became readable.
bool WaitOnDescriptors(uint32_t ms, int nativeFd) {
  State& s = S();
  std::vector<pollfd>& fds = s.waitFds;
  fds.clear();
  fds.push_back({WakeFd(), POLLIN, 0});
  if (nativeFd >= 0) fds.push_back({nativeFd, POLLIN, 0});
  std::vector<State::WaitSpan>& spans = s.waitSpans;
  spans.clear();
  for (auto& [id, source] : s.waitSources) {
    size_t first = fds.size();
    source.collect(&fds);
    spans.push_back({id, first, fds.size() - first});
  }
  const int timeoutMs = int(std::min<uint32_t>(ms, 0x7FFFFFFF));
  int rc = 0;
  // Only a wait that may sleep goes through the set; a look without waiting
  // polls, which costs no changes to it.
  if (timeoutMs == 0 || !EpollWait(s, fds, timeoutMs, &rc)) rc = ::poll(fds.data(), fds.size(), timeoutMs);
  // The wait is over: what the sources post now needs no wake-up.
  s.waiting.store(false);
  if (rc < 0) {
    // A signal: the caller looks again; the sources hear that nothing was seen.
    for (pollfd& p : fds) p.revents = 0;
  }
  const bool native = nativeFd >= 0 && fds[1].revents != 0;
  // Copied: a source's results may close its last socket and remove the
  // source (sources post, they never wait, so the lists stay as they are).
  if (spans.empty()) return native;
  std::vector<pollfd>& results = s.waitResults;
  results.assign(fds.begin(), fds.end());
  for (const State::WaitSpan& span : spans) {
    auto it = s.waitSources.find(span.id);
    if (it == s.waitSources.end()) continue;
    auto ready = it->second.ready;
    ready(results.data() + span.first, span.count);
  }
  return native;
}

}  // namespace

bool WaitMessage(uint32_t maxMs) {
  State& s = S();
  detail::Backend* b = B();
  if (!b) return false;
  // Waiting is announced before the queue is looked at: a post from another
  // thread then either is seen here or writes the wake-up descriptor.
  s.waiting.store(true);
  DrainWake();
  if (!SomethingWaiting()) {
    // Never wait past the next timer.
    uint64_t now = NowMicros(), wait = uint64_t(maxMs) * 1000;
    for (auto& [k, t] : s.timers) wait = std::min(wait, t.due > now ? t.due - now : 0);
    const uint32_t ms = uint32_t((wait + 999) / 1000);
    if (ms > 0) {
      switch (b->waitKind()) {
        case detail::Backend::WaitKind::kVirtualClock:
          b->wait(ms);
          break;
        case detail::Backend::WaitKind::kNative:
          // The backend's wait cannot watch the sockets: look at them in short steps.
          if (s.waitSources.empty()) {
            b->wait(ms);
          } else {
            b->wait(std::min<uint32_t>(ms, 10));
            WaitOnDescriptors(0, -1);   // the sockets, without waiting
          }
          break;
        case detail::Backend::WaitKind::kDescriptors:
          if (b->nativePending()) break;
          b->waitEnded(WaitOnDescriptors(ms, b->waitDescriptor()));
          break;
      }
    }
  }
  s.waiting.store(false);
  return SomethingWaiting();
}

bool GetMessage(MSG* out, HWND filter, UINT lo, UINT hi) {
  while (!PeekMessage(out, filter, lo, hi, PM_REMOVE)) WaitMessage(100);
  return out->message != WM_QUIT;
}

bool TranslateMessage(const MSG* m) {
  if (!m || m->message != WM_KEYDOWN) return false;
  int ch = 0;
  switch (m->wParam) {
    case VK_RETURN: ch = 13; break;
    case VK_TAB: ch = 9; break;
    case VK_ESCAPE: ch = 27; break;
    case VK_BACK: ch = 8; break;
    default: return false;
  }
  // Delivered right after the key down, before anything posted later.
  State& s = S();
  MSG c = *m;
  c.message = WM_CHAR;
  c.wParam = WPARAM(ch);
  std::lock_guard<std::mutex> g(s.queueLock);
  s.posted.push_front(c);
  return true;
}

LRESULT DispatchMessage(const MSG* m) {
  if (!m || !m->hwnd) return 0;
  return SendMessage(m->hwnd, m->message, m->wParam, m->lParam);
}

void PostQuitMessage(int exitCode) {
  State& s = S();
  {
    std::lock_guard<std::mutex> g(s.queueLock);
    s.quitPosted = true;
    s.quitCode = exitCode;
  }
  WakeWaiter();
}

int AddPollHook(std::function<void()> hook) {
  State& s = S();
  int id = s.nextHook++;
  s.pollHooks[id] = std::move(hook);
  return id;
}

void RemovePollHook(int id) { S().pollHooks.erase(id); }

// ---- timers -------------------------------------------------------------------------
uintptr_t SetTimer(HWND w, uintptr_t id, UINT elapseMs) {
  if (!detail::IsLive(w)) return 0;
  TimerRec t;
  t.interval = std::max<UINT>(elapseMs, 1);
  t.due = NowMicros() + uint64_t(t.interval) * 1000;
  S().timers[{w, id}] = t;
  return id ? id : 1;
}

bool KillTimer(HWND w, uintptr_t id) { return S().timers.erase({w, id}) > 0; }

// ---- clock ----------------------------------------------------------------------------
void Sleep(DWORD ms) {
  if (B()) B()->sleepMs(ms);
  else usleep(useconds_t(ms) * 1000);
}

// ---- boxes, mouse, metrics ---------------------------------------------------------------
int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  if (!B()) return IDOK;
  return B()->messageBox(owner, text ? text : "", caption ? caption : "", type);
}

HWND SetCapture(HWND w) {
  State& s = S();
  HWND old = s.capture;
  if (!detail::IsLive(w)) return old;
  s.capture = w;
  B()->capture(w, true);
  return old;
}

bool ReleaseCapture() {
  State& s = S();
  if (s.capture && B()) B()->capture(s.capture, false);
  s.capture = nullptr;
  return true;
}

HWND GetCapture() { return S().capture; }
bool GetCursorPos(POINT* p) { return p && B() && B()->cursorPos(p); }
HCURSOR LoadCursor(uintptr_t id) {
  switch (id) {
    case IDC_ARROW: case IDC_IBEAM: case IDC_WAIT: case IDC_CROSS: case IDC_UPARROW:
    case IDC_SIZENWSE: case IDC_SIZENESW: case IDC_SIZEWE: case IDC_SIZENS: case IDC_SIZEALL:
    case IDC_NO: case IDC_HAND: case IDC_APPSTARTING: case IDC_HELP:
      return id;
    default:
      return 0;
  }
}
HCURSOR LoadArrowCursor() { return IDC_ARROW; }
HCURSOR SetCursor(HCURSOR c) {
  HCURSOR old = S().cursor;
  S().cursor = c;
  if (B()) B()->showCursor(c);
  return old;
}
HCURSOR GetCursor() { return S().cursor; }
bool IsKeyDown(UINT vk) { return B() && B()->keyDown(vk); }
UINT GetDoubleClickTime() { return 500; }

int GetSystemMetrics(int index) {
  if (!B()) return 0;
  int w = 0, h = 0;
  B()->screenSize(&w, &h);
  return index == SM_CXSCREEN ? w : index == SM_CYSCREEN ? h : 0;
}

RECT GetWorkArea() { return B() ? B()->workArea() : RECT{}; }

bool PresentRect(HWND w, const uint32_t* px, int width, int height, int pitchBytes, const RECT& dirty) {
  if (!detail::IsLive(w) || !px || width <= 0 || height <= 0) return false;
  RECT r{std::max(0, dirty.left), std::max(0, dirty.top), std::min(width, dirty.right),
         std::min(height, dirty.bottom)};
  r.right = std::min<int32_t>(r.right, w->width);
  r.bottom = std::min<int32_t>(r.bottom, w->height);
  if (r.left >= r.right || r.top >= r.bottom) return true;
  if (detail::PresentComposed(w, px, width, height, pitchBytes, r)) return true;
  const detail::Backend::Layer own{px, pitchBytes, 0, 0, r};
  return B()->present(w, &own, 1, r);
}

std::string ProgramPath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  return std::string(buf, size_t(n));
}

int GetLastError() { return S().lastError; }

}  // namespace plat
