// The SDL function table, filled from the shared library on first use.
#include "platform/sdl/sdl_api.h"

#include "platform/base/terminal.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace plat::sdl_impl {
namespace {

SdlApi g_api;

bool Open() {
  // The versioned name of the runtime library: present wherever SDL2 is installed.
  void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    WriteTerminalText(stderr, std::string("SDL cannot be opened: ") + dlerror() + " (install libsdl2-2.0-0).");
    return false;
  }
  SdlApi api;
  bool ok = true;
#define CARD_SDL_LOOKUP(name)                                                           \
  api.name = reinterpret_cast<decltype(api.name)>(dlsym(lib, "SDL_" #name));           \
  if (!api.name) {                                                                      \
    WriteTerminalText(stderr, "SDL is too old: the library has no SDL_" #name ".");      \
    ok = false;                                                                         \
  }
  CARD_SDL_FUNCTIONS(CARD_SDL_LOOKUP)
#undef CARD_SDL_LOOKUP
  if (!ok) {
    dlclose(lib);
    return false;
  }
  g_api = api;   // the library stays open for the program's life
  return true;
}

}  // namespace

bool LoadSdl() {
  static const bool loaded = Open();
  return loaded;
}

const SdlApi& Sdl() { return g_api; }

namespace {

std::atomic<int> g_quiet{0};

// ALSA's lines are never the user's: it writes them for every device name it
// tries, from SDL's device watch too, while SDL reports what failed.
extern "C" void AlsaLine(const char*, int, const char*, int, const char*, ...) {}

// The Wayland library's own stderr form, for its lines outside a quiet time.
extern "C" void WaylandLine(const char* format, va_list args) {
  if (g_quiet.load() > 0) return;
  std::vfprintf(stderr, format ? format : "", args);
}

// Loads each library before SDL does (SDL's own load then finds the same
// one, which stays loaded) and gives it the handler above. A library that is
// not installed has nothing to say.
void InstallLineHandlers() {
  static const bool installed = [] {
    if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
      using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
      if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"))) set(AlsaLine);
    }
    if (void* wayland = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL)) {
      using Handler = void (*)(const char*, va_list);
      if (auto set = reinterpret_cast<void (*)(Handler)>(dlsym(wayland, "wl_log_set_handler_client"))) set(WaylandLine);
    }
    return true;
  }();
  (void)installed;
}

}  // namespace

QuietSystemLibraries::QuietSystemLibraries() {
  InstallLineHandlers();
  g_quiet.fetch_add(1);
}

QuietSystemLibraries::~QuietSystemLibraries() { g_quiet.fetch_sub(1); }

}  // namespace plat::sdl_impl
