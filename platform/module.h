// Shared libraries loaded at run time, by path only: a name without a '/'
// is refused, so no search path can choose which library is loaded.
#pragma once

#include <string>

namespace plat {

using ModuleHandle = void*;

ModuleHandle LoadModule(const char* path);          // null on failure (see ModuleError)
void* ModuleSymbol(ModuleHandle module, const char* name);  // null when missing
void FreeModule(ModuleHandle module);
std::string ModuleError();                          // the reason of the last failure on this thread

}  // namespace plat
