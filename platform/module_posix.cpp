/*
 * Wraps the dlopen family, keeping the text of a failed load per thread so that another thread's
 * failure cannot overwrite it.
 */
#include "platform/module.h"

#include <dlfcn.h>

#include <cstring>

namespace plat {

namespace {
thread_local std::string t_error;
}

ModuleHandle LoadModule(const char* path) {
  if (!path || !std::strchr(path, '/')) {
    t_error = "not a path";
    return nullptr;
  }
  // RTLD_NOW makes an unresolved function fail here instead of at its first call.
  void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* e = dlerror();
    t_error = e ? e : "cannot load";
  }
  return h;
}

void* ModuleSymbol(ModuleHandle module, const char* name) {
  if (!module || !name) return nullptr;
  return dlsym(module, name);
}

void FreeModule(ModuleHandle module) {
  if (module) dlclose(module);
}

std::string ModuleError() { return t_error; }

}  // namespace plat
