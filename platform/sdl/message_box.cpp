// The SDL backend's message boxes (answered without showing when
// CARD_NO_MESSAGE_BOXES is set). Every box's text is also a line on the
// terminal.
#include "platform/sdl/internal.h"
#include "platform/base/log.h"
#include "platform/encoding.h"
#include "platform/base/terminal.h"

#include <cstdlib>
#include <string>

namespace plat::sdl_impl {

int SdlBackend::messageBox(HWND owner, const char* text, const char* caption, UINT type) {
  WriteTerminalText(stderr, std::string("[message box] ") + caption + ": " + text);
  const UINT kind = type & 0xF;
  if (std::getenv("CARD_NO_MESSAGE_BOXES")) return kind == MB_YESNO ? IDYES : IDOK;
  std::string t = GbkToUtf8(text), c = GbkToUtf8(caption);
  SDL_MessageBoxButtonData buttons[2];
  int n = 0;
  if (kind == MB_YESNO) {
    buttons[n++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
    buttons[n++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
  } else if (kind == MB_OKCANCEL) {
    buttons[n++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"};
    buttons[n++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
  } else {
    buttons[n++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"};
  }
  UINT icon = type & 0xF0;
  SDL_MessageBoxData data{};
  data.flags = icon == MB_ICONHAND ? SDL_MESSAGEBOX_ERROR
               : icon == MB_ICONEXCLAMATION ? SDL_MESSAGEBOX_WARNING
                                            : SDL_MESSAGEBOX_INFORMATION;
  data.window = sw(owner);
  data.title = c.c_str();
  data.message = t.c_str();
  data.numbuttons = n;
  data.buttons = buttons;
  // The refusing answer: the box's Escape button.
  const int refused = kind == MB_YESNO ? IDNO : kind == MB_OKCANCEL ? IDCANCEL : IDOK;
  int answer = IDOK;
  if (Sdl().ShowMessageBox(&data, &answer) != 0) {
    // Nowhere to show it (no display, no dialog program on the desktop): the
    // text is on the terminal above and goes to the log, and a question is
    // not taken as agreed.
    Log(LogChannel::kEngine, 0, "message box not shown (%s): %s: %s", Sdl().GetError(), caption, text);
    return refused;
  }
  return answer < 0 ? refused : answer;
}

}  // namespace plat::sdl_impl
