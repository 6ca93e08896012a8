// SDL2 is opened when the SDL backend or the SDL sound output starts, not
// linked into the program: a headless run never maps the windowing and sound
// libraries it does not use. Every SDL function the backend calls is a
// pointer in one table, filled once from the library.
#pragma once

#include <SDL.h>

#include <string>

namespace plat::sdl_impl {

#define CARD_SDL_FUNCTIONS(X)                                                                               \
  X(CaptureMouse) X(CloseAudioDevice) X(CreateSystemCursor) X(CreateWindow) X(DestroyWindow) X(FlashWindow) X(GetClipboardText)   \
  X(GetCurrentVideoDriver) X(GetDesktopDisplayMode) X(GetDisplayUsableBounds) X(GetError) X(GetGlobalMouseState) \
  X(GetKeyFromScancode) X(GetKeyboardFocus) X(GetKeyboardState) X(GetModState) X(GetMouseFocus)             \
  X(GetMouseState) X(GetWindowID) X(GetWindowSurface) X(HasClipboardText) X(HideWindow) X(Init)             \
  X(InitSubSystem) X(LockSurface) X(MapRGB) X(MinimizeWindow) X(OpenAudioDevice) X(PauseAudioDevice)        \
  X(PollEvent) X(PushEvent) X(Quit) X(QuitSubSystem) X(RaiseWindow) X(RegisterEvents) X(RestoreWindow)      \
  X(SetClipboardText) X(SetCursor) X(SetHint) X(SetTextInputRect) X(SetWindowAlwaysOnTop) X(SetWindowPosition)           \
  X(SetWindowSize) X(SetWindowTitle) X(ShowCursor) X(ShowMessageBox) X(ShowWindow) X(StartTextInput) X(UnlockSurface)     \
  X(UpdateWindowSurfaceRects) X(WaitEventTimeout) X(free) X(HasEvents)

struct SdlApi {
#define CARD_SDL_POINTER(name) decltype(&::SDL_##name) name = nullptr;
  CARD_SDL_FUNCTIONS(CARD_SDL_POINTER)
#undef CARD_SDL_POINTER
};

// Opens the library once; false, with the reason on stderr, when it or one of
// its functions is missing (every later call answers the same).
bool LoadSdl();
// The table; only valid after LoadSdl answered true.
const SdlApi& Sdl();

}  // namespace plat::sdl_impl
