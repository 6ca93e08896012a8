// The SDL backend's message boxes (answered without showing when
// CARD_NO_MESSAGE_BOXES is set).
#include "platform/sdl/internal.h"
#include "platform/encoding.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace plat::sdl_impl {

int SdlBackend::messageBox(HWND owner, const char* text, const char* caption, UINT type) {
  std::string t = GbkToUtf8(text), c = GbkToUtf8(caption);
  std::fprintf(stderr, "[message box] %s: %s\n", c.c_str(), t.c_str());
  if (std::getenv("CARD_NO_MESSAGE_BOXES")) return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
  SDL_MessageBoxButtonData buttons[2];
  int n = 0;
  if ((type & 0xF) == MB_YESNO) {
    buttons[n++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
    buttons[n++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
  } else if ((type & 0xF) == MB_OKCANCEL) {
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
  int answer = IDOK;
  if (Sdl().ShowMessageBox(&data, &answer) != 0) return IDOK;
  return answer < 0 ? ((type & 0xF) == MB_YESNO ? IDNO : IDCANCEL) : answer;
}

}  // namespace plat::sdl_impl
