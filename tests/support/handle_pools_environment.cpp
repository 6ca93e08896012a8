// Linked into every test program that uses the graphics library (see
// cmake/CardTestPools.cmake): the handle pools are sized once, before the first
// test, as the engine's start sizes them in the program, so that a fixture
// never sizes them itself and a whole run shares one set of pools, as one
// test per process does. A test that starts the engine (which sizes the pools
// itself) unsizes them first with ReleaseHandlePools.
#include "engine/graphics/handle_pool.h"
#include "engine/graphics/handles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

class HandlePoolsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (GlobalHandlePools().texture.Capacity() != 0) return;
    if (!InitHandlePools()) {
      std::fprintf(stderr, "the handle pools cannot be sized\n");
      std::abort();
    }
  }
};

[[maybe_unused]] const ::testing::Environment* const g_pools =
    ::testing::AddGlobalTestEnvironment(new HandlePoolsEnvironment);

}  // namespace
