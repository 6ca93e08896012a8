// The SDL backend's cursor: each system cursor handle (an IDC_* number) shown
// as the nearest SDL system cursor; 0 hides the pointer.
#include "platform/sdl/internal.h"

namespace plat::sdl_impl {
namespace {

// The SDL shape of a system cursor; false for a number that is none.
bool SystemCursorFor(HCURSOR shape, SDL_SystemCursor* out) {
  switch (shape) {
    case IDC_ARROW: *out = SDL_SYSTEM_CURSOR_ARROW; return true;
    case IDC_IBEAM: *out = SDL_SYSTEM_CURSOR_IBEAM; return true;
    case IDC_WAIT: *out = SDL_SYSTEM_CURSOR_WAIT; return true;
    case IDC_CROSS: *out = SDL_SYSTEM_CURSOR_CROSSHAIR; return true;
    case IDC_UPARROW: *out = SDL_SYSTEM_CURSOR_ARROW; return true;   // SDL has no upward arrow
    case IDC_SIZENWSE: *out = SDL_SYSTEM_CURSOR_SIZENWSE; return true;
    case IDC_SIZENESW: *out = SDL_SYSTEM_CURSOR_SIZENESW; return true;
    case IDC_SIZEWE: *out = SDL_SYSTEM_CURSOR_SIZEWE; return true;
    case IDC_SIZENS: *out = SDL_SYSTEM_CURSOR_SIZENS; return true;
    case IDC_SIZEALL: *out = SDL_SYSTEM_CURSOR_SIZEALL; return true;
    case IDC_NO: *out = SDL_SYSTEM_CURSOR_NO; return true;
    case IDC_HAND: *out = SDL_SYSTEM_CURSOR_HAND; return true;
    case IDC_APPSTARTING: *out = SDL_SYSTEM_CURSOR_WAITARROW; return true;
    case IDC_HELP: *out = SDL_SYSTEM_CURSOR_ARROW; return true;      // nor a help arrow
    default: return false;
  }
}

}  // namespace

void SdlBackend::showCursor(HCURSOR shape) {
  SDL_SystemCursor id;
  if (!SystemCursorFor(shape, &id)) {
    Sdl().ShowCursor(SDL_DISABLE);
    return;
  }
  SDL_Cursor*& cursor = systemCursors_[id];
  if (!cursor) cursor = Sdl().CreateSystemCursor(id);
  if (cursor) Sdl().SetCursor(cursor);
  Sdl().ShowCursor(SDL_ENABLE);
}

}  // namespace plat::sdl_impl
