// The handle pools of a test program are sized once, before its first test
// (handle_pools_environment.cpp). The engine's start sizes them itself and
// fails when they are sized already, so a test that starts the engine holds
// an EnginePools: the pools unsized while it lives, sized again (as the rest
// of the program expects them) when it goes, whether the engine started or not.
#pragma once

#include "engine/graphics/handle_pool.h"
#include "engine/graphics/handles.h"

#include <gtest/gtest.h>

namespace testsupport {

class EnginePools {
 public:
  EnginePools() { ReleaseHandlePools(); }
  ~EnginePools() {
    if (GlobalHandlePools().texture.Capacity() == 0) { EXPECT_TRUE(InitHandlePools()); }
  }
  EnginePools(const EnginePools&) = delete;
  EnginePools& operator=(const EnginePools&) = delete;
};

}  // namespace testsupport
