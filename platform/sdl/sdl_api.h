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

// The system libraries SDL loads write lines of their own to stderr: the
// Wayland client library while SDL looks for a display (no runtime folder, no
// compositor), ALSA for every sound device name it tries (nine lines on a
// machine without a sound card, and more from SDL's device watch). ALSA's
// are always dropped, as SDL reports what failed; the Wayland library's while
// a QuietSystemLibraries lives. The caller says on one line what the person
// at the terminal must know. The first one made installs the handlers.
class QuietSystemLibraries {
 public:
  QuietSystemLibraries();
  ~QuietSystemLibraries();
  QuietSystemLibraries(const QuietSystemLibraries&) = delete;
  QuietSystemLibraries& operator=(const QuietSystemLibraries&) = delete;
};

}  // namespace plat::sdl_impl
