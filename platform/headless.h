// Test controls of the headless backend: the injected clock, scripted input,
// answered message boxes and the pixels that were presented. Only meaningful
// after plat::Init("headless").
#pragma once

#include "platform/plat.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat::headless {

// Clock: starts at 0 ms (tick count 0, performance counter 0 at 1 MHz).
void SetTime(uint64_t ms);
void AdvanceTime(uint64_t ms);             // fires due timers on the next queue look
void AdvanceTimeMicros(uint64_t us);       // the same, within a millisecond: the counter moves, the tick count may not
uint64_t Now();

// Message boxes: every box is recorded; the hook answers it (default IDOK).
struct BoxRecord { std::string text, caption; UINT type; };
void SetMessageBoxHook(std::function<int(const BoxRecord&)> hook);
const std::vector<BoxRecord>& MessageBoxes();
void ClearMessageBoxes();

// Screen: 1280 x 1024 unless set; the work area is the screen.
void SetScreenSize(int width, int height);

// Input, posted to the window as the real backend would (client coordinates).
// Mouse downs within the double-click time and 4 pixels of the previous down
// of the same button become WM_xBUTTONDBLCLK when the class has CS_DBLCLKS.
void SetCursorPos(POINT screen);
void MouseMove(HWND w, int x, int y);
void MouseButton(HWND w, int button /*0 left, 1 right, 2 middle*/, bool down, int x, int y);
void MouseWheel(HWND w, int x, int y, int delta);
void Key(HWND w, UINT vk, bool down, bool alt = false);
void Text(HWND w, const char* gbk);        // WM_CHAR per byte character, WM_IME_CHAR per double-byte one

// Cursor: the shape last shown through plat::SetCursor (an IDC_* number, 0
// for none); the arrow after Init.
HCURSOR ShownCursor();

// Presentation: the window's copy of everything presented so far.
const std::vector<uint32_t>& Presented(HWND w, int* width, int* height);
int PresentCount(HWND w);

}  // namespace plat::headless
