#include "engine/script/lua_host.h"

#include <lua5.1/lua.hpp>

LuaHost::LuaHost() : LuaHost(luaL_newstate) {}

LuaHost::LuaHost(StateMaker make) : state_(make ? make() : nullptr) {
  // Without a state there is nothing to open the libraries in.
  if (state_) luaL_openlibs(state_);
}

LuaHost::~LuaHost() {
  if (state_) lua_close(state_);
}
