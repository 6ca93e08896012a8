#include "engine/script/lua_host.h"

#include <lua5.1/lua.hpp>

#include <atomic>

namespace {
std::atomic<int> g_open{0};
}

int LuaHost::OpenStates() { return g_open.load(); }

LuaHost::LuaHost() : LuaHost(luaL_newstate) {}

LuaHost::LuaHost(StateMaker make) : state_(make ? make() : nullptr) {
  // Without a state there is nothing to open the libraries in.
  if (state_) {
    luaL_openlibs(state_);
    ++g_open;
  }
}

LuaHost::~LuaHost() {
  if (state_) {
    lua_close(state_);
    --g_open;
  }
}
