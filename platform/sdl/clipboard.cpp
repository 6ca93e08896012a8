// The SDL backend's clipboard: the system clipboard's UTF-8 text.
#include "platform/sdl/internal.h"

namespace plat::sdl_impl {

bool SdlBackend::setClipboard(const std::string& utf8) { return Sdl().SetClipboardText(utf8.c_str()) == 0; }

bool SdlBackend::getClipboard(std::string* utf8) {
  if (!Sdl().HasClipboardText()) {
    utf8->clear();
    return true;
  }
  char* text = Sdl().GetClipboardText();
  if (!text) return false;
  *utf8 = text;
  Sdl().free(text);
  return true;
}

}  // namespace plat::sdl_impl
