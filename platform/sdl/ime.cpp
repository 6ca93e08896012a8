// The SDL backend's input method: SDL's editing events become the composition
// (converted to GBK, the cursor turned from characters into bytes), and the
// candidate window follows the caret rectangle.
#include "platform/sdl/internal.h"
#include "platform/encoding.h"
#include "platform/ime.h"

#include <string>

namespace plat::sdl_impl {

void SdlBackend::imeCaretRect(WindowRec*, const RECT& caret) {
  SDL_Rect r{caret.left, caret.top, caret.right - caret.left, caret.bottom - caret.top};
  SDL_SetTextInputRect(&r);
}

void ReportEditing(HWND w, const char* utf8, int cursorChars) {
  std::string text = utf8 ? utf8 : "";
  // The cursor counts characters: find the byte where that many UTF-8 characters end.
  size_t at = 0;
  for (int n = 0; at < text.size() && n < cursorChars; ++n) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  std::string gbk = Utf8ToGbk(text);
  size_t cursor = Utf8ToGbk(text.substr(0, at)).size();
  detail::ReportComposition(w, gbk, cursor);
}

}  // namespace plat::sdl_impl
