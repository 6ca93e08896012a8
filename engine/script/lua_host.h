// One Lua 5.1 interpreter with the standard libraries open, kept ready for
// the lifetime of its owner (the room frame holds one). Nothing is loaded or
// run here and no function is registered.
#pragma once

struct lua_State;

class LuaHost {
 public:
  using StateMaker = lua_State* (*)();
  LuaHost();                                  // a new state with the standard libraries
  explicit LuaHost(StateMaker make);          // the state from make; null is kept as null
  virtual ~LuaHost();                         // closes the state
  LuaHost(const LuaHost&) = delete;
  LuaHost& operator=(const LuaHost&) = delete;

  lua_State* State() const { return state_; } // null when none could be made
  static int OpenStates();                    // states open in the process (for tests)

 private:
  lua_State* state_ = nullptr;
};
