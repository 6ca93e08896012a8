// The SDL backend's input method: SDL's editing events become the composition,
// and the candidate window follows the caret rectangle.
#include "platform/sdl/internal.h"
#include "platform/ime.h"

namespace plat::sdl_impl {

void SdlBackend::imeCaretRect(WindowRec*, const RECT& caret) {
  SDL_Rect r{caret.left, caret.top, caret.right - caret.left, caret.bottom - caret.top};
  Sdl().SetTextInputRect(&r);
}

void ReportEditing(HWND w, const char* utf8, int cursorChars) { detail::ReportCompositionUtf8(w, utf8, cursorChars); }

}  // namespace plat::sdl_impl
