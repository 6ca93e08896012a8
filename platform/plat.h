// The platform layer: a narrow, Win32-shaped API (windows, one message queue,
// timers, clock, message boxes, presentation) with two backends, "sdl" and
// "headless", chosen once at start-up. Everything here runs on the UI thread
// except PostMessage, which any thread may call.
#pragma once

#include "platform/base/clock.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat {

// ---- basic types ------------------------------------------------------------
struct WindowRec;
using HWND = WindowRec*;             // opaque, pointer-sized; nullptr = none
using HMODULE = void*;
using HINSTANCE = void*;
using HICON = uintptr_t;
using HCURSOR = uintptr_t;
using UINT = uint32_t;
using DWORD = uint32_t;
using WORD = uint16_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using BOOL = int;

struct POINT { int32_t x = 0, y = 0; };
struct SIZE { int32_t cx = 0, cy = 0; };
struct RECT { int32_t left = 0, top = 0, right = 0, bottom = 0; };

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt;
};

// Position record handed with WM_WINDOWPOSCHANGED (lParam points at it).
struct WINDOWPOS {
  HWND hwnd = nullptr;
  HWND insertAfter = nullptr;
  int x = 0, y = 0, cx = 0, cy = 0;
  UINT flags = 0;
};

constexpr WORD LOWORD(uintptr_t v) { return WORD(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
constexpr uint32_t MAKELONG(int lo, int hi) { return (uint32_t(uint16_t(lo))) | (uint32_t(uint16_t(hi)) << 16); }
constexpr int16_t GET_X_LPARAM(LPARAM l) { return int16_t(l & 0xFFFF); }
constexpr int16_t GET_Y_LPARAM(LPARAM l) { return int16_t((l >> 16) & 0xFFFF); }

// ---- message numbers (Win32 values, since the rest of the program names them)
enum : UINT {
  WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
  WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008,
  WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_QUIT = 0x0012, WM_ERASEBKGND = 0x0014,
  WM_SHOWWINDOW = 0x0018, WM_ACTIVATEAPP = 0x001C, WM_SETCURSOR = 0x0020,
  WM_WINDOWPOSCHANGED = 0x0047, WM_CONTEXTMENU = 0x007B, WM_NCLBUTTONDOWN = 0x00A1,
  WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102, WM_DEADCHAR = 0x0103,
  WM_SYSKEYDOWN = 0x0104, WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106,
  WM_IME_STARTCOMPOSITION = 0x010D, WM_IME_ENDCOMPOSITION = 0x010E, WM_IME_COMPOSITION = 0x010F,
  WM_TIMER = 0x0113,
  WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202, WM_LBUTTONDBLCLK = 0x0203,
  WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205, WM_RBUTTONDBLCLK = 0x0206,
  WM_MBUTTONDOWN = 0x0207, WM_MBUTTONUP = 0x0208, WM_MBUTTONDBLCLK = 0x0209, WM_MOUSEWHEEL = 0x020A,
  WM_PARENTNOTIFY = 0x0210,
  WM_IME_SETCONTEXT = 0x0281, WM_IME_NOTIFY = 0x0282, WM_IME_CONTROL = 0x0283,
  WM_IME_COMPOSITIONFULL = 0x0284, WM_IME_SELECT = 0x0285, WM_IME_CHAR = 0x0286,
  WM_IME_REQUEST = 0x0288, WM_IME_KEYDOWN = 0x0290, WM_IME_KEYUP = 0x0291,
  WM_USER = 0x0400, WM_APP = 0x8000,
};

// WM_SIZE types, WM_WINDOWPOSCHANGED / SetWindowPos flags, hit-test codes.
enum : UINT { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };
enum : UINT {
  SWP_NOSIZE = 0x0001, SWP_NOMOVE = 0x0002, SWP_NOZORDER = 0x0004, SWP_NOREDRAW = 0x0008,
  SWP_NOACTIVATE = 0x0010, SWP_FRAMECHANGED = 0x0020, SWP_SHOWWINDOW = 0x0040, SWP_HIDEWINDOW = 0x0080,
};
enum : UINT { HTCAPTION = 2 };
enum : UINT { PM_NOREMOVE = 0, PM_REMOVE = 1 };

// Window styles (only those the program uses).
enum : DWORD {
  WS_POPUP = 0x80000000u, WS_CHILD = 0x40000000u, WS_MINIMIZE = 0x20000000u, WS_VISIBLE = 0x10000000u,
  WS_CLIPSIBLINGS = 0x04000000u, WS_CLIPCHILDREN = 0x02000000u, WS_CAPTION = 0x00C00000u,
  WS_BORDER = 0x00800000u, WS_SYSMENU = 0x00080000u, WS_MINIMIZEBOX = 0x00020000u,
  WS_MAXIMIZEBOX = 0x00010000u,
};
enum : UINT { CS_DBLCLKS = 0x0008 };

// ShowWindow commands.
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOW = 5, SW_MINIMIZE = 6, SW_RESTORE = 9 };

// Mouse-key state bits in wParam of mouse messages.
enum : UINT { MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8, MK_MBUTTON = 0x10 };

// Virtual keys (Windows numbers).
enum : UINT {
  VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12,
  VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24,
  VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E,
  VK_F1 = 0x70, VK_F4 = 0x73, VK_F12 = 0x7B,
};

// Message-box types and answers.
enum : UINT {
  MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNO = 0x4, MB_ICONHAND = 0x10, MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30, MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// System metrics.
enum : int { SM_CXSCREEN = 0, SM_CYSCREEN = 1 };

// Parent value that asks for a message-only window.
inline HWND const HWND_MESSAGE = reinterpret_cast<HWND>(intptr_t(-3));

// ---- backends ---------------------------------------------------------------
// Chooses the backend by name ("sdl" or "headless"); null or empty = the
// environment variable CARD_PLATFORM, else "sdl". Returns false when the
// backend cannot start (no display for "sdl"). Call once, before anything else.
bool Init(const char* backend = nullptr);
// The headless backend's clock: CARD_HEADLESS_CLOCK=real or =injected, else
// the default set here before Init. The injected clock (the default) moves
// only when a test or a wait moves it; a program that runs on the headless
// backend (the client without a window) asks for the real one, and with it
// gets the end signals as the window backend has them.
void SetHeadlessRealClockByDefault(bool real);
void Shutdown();
const char* BackendName();                // "sdl", "headless" or "" before Init
bool IsHeadless();
// True once SIGTERM or SIGINT arrived (the sdl backend, and the headless one
// on the real clock): the program is asked to end now, without a question to
// the player (the window's own close still asks). The backend also posts
// WM_CLOSE to every top-level window. Until Shutdown.
bool EndRequested();

// ---- window classes and windows --------------------------------------------
// Registers a class; a class that exists already answers false (not an error).
bool RegisterClass(const char* className, WNDPROC proc, UINT classStyle);
// Creates a window of a registered class. x, y, width, height are the window
// rectangle (for our borderless windows that is the client area). parent may
// be HWND_MESSAGE for a message-only window. WM_CREATE is sent before it
// returns, with lParam = createParam. Hidden until ShowWindow / SWP_SHOWWINDOW.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style,
                    int x, int y, int width, int height, HWND parent, void* createParam);
bool DestroyWindow(HWND w);               // WM_DESTROY is delivered synchronously
bool IsWindow(HWND w);
bool IsWindowVisible(HWND w);
HWND GetParent(HWND w);
DWORD GetWindowStyle(HWND w);
void* GetCreateParam(HWND w);             // createParam given at creation
bool ShowWindow(HWND w, int cmd);
bool SetWindowPos(HWND w, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
bool AdjustWindowRectEx(RECT* r, DWORD style, bool menu, DWORD exStyle);  // borderless: unchanged
bool GetClientRect(HWND w, RECT* r);
bool GetWindowRect(HWND w, RECT* r);      // screen coordinates
bool ClientToScreen(HWND w, POINT* p);
bool ScreenToClient(HWND w, POINT* p);
bool SetWindowText(HWND w, const char* gbkTitle);
std::string GetWindowText(HWND w);
bool UpdateWindow(HWND w);                // sends WM_PAINT when the window is visible
bool InvalidateWindow(HWND w);            // a WM_PAINT will follow
bool SetTopmost(HWND w, bool on);
bool FlashWindow(HWND w, bool on);
bool SetForegroundWindow(HWND w);
HWND GetForegroundWindow();
HWND WindowFromPoint(POINT screen);
LRESULT DefWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);

// ---- the message queue -------------------------------------------------------
bool PostMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp);   // thread-safe; wakes the loop
LRESULT SendMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp); // direct call of the window procedure
// filter: nullptr = any window of this thread (and thread messages). min/max 0 = any.
bool PeekMessage(MSG* out, HWND filter, UINT minMsg, UINT maxMsg, UINT removeFlags);
// Waits for a message (pumping the backend), then as PeekMessage with PM_REMOVE. false on WM_QUIT.
bool GetMessage(MSG* out, HWND filter, UINT minMsg, UINT maxMsg);
// One blocking wait (no polling) for the first of a native event, a socket
// event, a post from any thread, a due timer or maxMs; true when a message is
// then waiting. Call it after PeekMessage found nothing. Headless on the
// injected clock: the clock moves on by the time waited, at once.
bool WaitMessage(uint32_t maxMs);
bool TranslateMessage(const MSG* m);      // WM_CHAR for Enter, Tab, Esc, Backspace key downs
LRESULT DispatchMessage(const MSG* m);
void PostQuitMessage(int exitCode);       // WM_QUIT comes after the posts already waiting

// Poll hooks: run each time the queue is examined (PeekMessage, GetMessage),
// on the UI thread. The socket layer uses one to turn socket
// readiness into posted notifications. Returns an id for RemovePollHook.
int AddPollHook(std::function<void()> hook);
void RemovePollHook(int id);

// ---- timers -------------------------------------------------------------------
// Per (window, id); setting an existing id restarts its phase. At most one
// WM_TIMER per timer waits in the queue; no catch-up bursts.
uintptr_t SetTimer(HWND w, uintptr_t id, UINT elapseMs);
bool KillTimer(HWND w, uintptr_t id);

// ---- clock ---------------------------------------------------------------------
// GetTickCount, TickDiff, the performance counter, GetLocalTime: platform/base/clock.h.
void Sleep(DWORD ms);                      // headless: advances the injected clock

// ---- message boxes ----------------------------------------------------------------
// Texts are GBK. sdl: a real box; headless: logged and answered by the hook.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

// ---- mouse, cursor, keyboard state ---------------------------------------------
HWND SetCapture(HWND w);
bool ReleaseCapture();
HWND GetCapture();
bool GetCursorPos(POINT* screen);
// The system cursors, by their Win32 resource numbers. A cursor handle is
// the number of the shape it shows; 0 is no cursor.
enum : uintptr_t {
  IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515,
  IDC_UPARROW = 32516, IDC_SIZENWSE = 32642, IDC_SIZENESW = 32643, IDC_SIZEWE = 32644,
  IDC_SIZENS = 32645, IDC_SIZEALL = 32646, IDC_NO = 32648, IDC_HAND = 32649,
  IDC_APPSTARTING = 32650, IDC_HELP = 32651,
};
HCURSOR LoadCursor(uintptr_t id);  // 0 for a number that is no system cursor
HCURSOR LoadArrowCursor();
HCURSOR SetCursor(HCURSOR c);
HCURSOR GetCursor();
bool IsKeyDown(UINT vk);
UINT GetDoubleClickTime();

// ---- metrics ---------------------------------------------------------------------
int GetSystemMetrics(int index);
RECT GetWorkArea();

// ---- presentation ------------------------------------------------------------------
// Copies the dirty rectangle of a 32-bit ARGB back buffer (pitch in bytes) to
// the window's client area at the same position.
bool PresentRect(HWND w, const uint32_t* pixels, int width, int height, int pitchBytes, const RECT& dirty);

// ---- module --------------------------------------------------------------------------
std::string ProgramPath();                 // full path of the running program file
int GetLastError();

}  // namespace plat
