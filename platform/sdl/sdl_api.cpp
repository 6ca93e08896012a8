// The SDL function table, filled from the shared library on first use.
#include "platform/sdl/sdl_api.h"

#include <dlfcn.h>

#include <cstdio>

namespace plat::sdl_impl {
namespace {

SdlApi g_api;

bool Open() {
  // The versioned name of the runtime library: present wherever SDL2 is installed.
  void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    std::fprintf(stderr, "SDL: can't open the library: %s\n", dlerror());
    return false;
  }
  SdlApi api;
  bool ok = true;
#define CARD_SDL_LOOKUP(name)                                                           \
  api.name = reinterpret_cast<decltype(api.name)>(dlsym(lib, "SDL_" #name));           \
  if (!api.name) {                                                                      \
    std::fprintf(stderr, "SDL: the library has no SDL_%s\n", #name);                  \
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

}  // namespace plat::sdl_impl
