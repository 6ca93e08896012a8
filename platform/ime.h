// The input method: where its candidate window goes and what it is composing.
// The backend turns the system's composition events into window messages
// (WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION) and
// keeps the composition text, converted to GBK, for the program to draw at its
// caret; committed text arrives as WM_CHAR / WM_IME_CHAR. UI thread only.
#pragma once

#include "platform/plat.h"

#include <cstddef>
#include <string>

namespace plat {

struct ImeComposition {
  std::string text;              // GBK; empty while nothing is being composed
  size_t cursor = 0;             // byte offset of the composition's cursor in text
};

// The composition in progress for the window (empty for any other window).
ImeComposition GetImeComposition(HWND w);
// Places the candidate window beside the caret: the caret's rectangle in client coordinates.
bool SetImeCaretRect(HWND w, const RECT& caret);

namespace detail {
// Backends report the composition here (GBK text, cursor in bytes); an empty
// text ends it. Posts the composition messages to the window.
void ReportComposition(HWND w, const std::string& gbk, size_t cursor);
// The same from the system's UTF-8 text with its cursor counted in characters.
void ReportCompositionUtf8(HWND w, const char* utf8, int cursorChars);
// Committed text as the edit controls take it: WM_CHAR for each single
// byte, WM_IME_CHAR (lead << 8 | trail) for each double-byte character.
void PostCommittedText(HWND w, const std::string& gbk);
// Forgets every composition when the layer shuts down: a later window may be
// given a record at the same address and must not inherit one.
void ResetCompositions();
}  // namespace detail

namespace headless {
// Scripted composition as a real input method would report it.
void Compose(HWND w, const char* gbk, size_t cursor);
RECT ImeCaretRect(HWND w);       // the rectangle last placed for the window
}  // namespace headless

}  // namespace plat
