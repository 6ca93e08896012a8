// The generated assets are loaded once for the whole program and released at
// its end, so the leak check sees nothing left behind.
#include "tests/table/table_fixture.h"

namespace {

class AssetsEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    ResetResourceManagerForTests();
    CloseAllPacks();
  }
};

const ::testing::Environment* const g_assets = ::testing::AddGlobalTestEnvironment(new AssetsEnvironment);

}  // namespace
