// The SDL backend's clipboard: the system clipboard's UTF-8 text.
#include "platform/sdl/internal.h"

namespace plat::sdl_impl {

bool SdlBackend::setClipboard(const std::string& utf8) { return SDL_SetClipboardText(utf8.c_str()) == 0; }

bool SdlBackend::getClipboard(std::string* utf8) {
  if (!SDL_HasClipboardText()) {
    utf8->clear();
    return true;
  }
  char* text = SDL_GetClipboardText();
  if (!text) return false;
  *utf8 = text;
  SDL_free(text);
  return true;
}

}  // namespace plat::sdl_impl
