// The client's own start: the global resources load from the generated main
// pack beside the program, and the start screen shows generated controls
// that answer the mouse.
#ifdef CARD_TEST_START_SCREEN

#include "app/game_app.h"
#include "app/start_screen.h"
#include "engine/core/engine_module.h"
#include "engine/resources/file_loader.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_text_ctrl.h"
#include "tests/ui/ui_fixture.h"

namespace {

TEST(StartScreen, GlobalResourcesLoadAndTheScreenShowsGeneratedControls) {
  ASSERT_TRUE(plat::Init("headless"));
  if (GlobalHandlePools().texture.Capacity() == 0) {
    ASSERT_TRUE(InitHandlePools());
  }
  InstallGraphicsFileLoader();
  InitModuleInfo(nullptr);   // the work directory is the program's folder, where the assets are
  EnsureGameRegistered();
  ResetResourceManagerForTests();
  ASSERT_NE(GetResourceManager(), nullptr);
  GameApp app;
  ASSERT_TRUE(app.LoadGlobalResources());
  EXPECT_EQ(GetResourceManager()->PendingCount(), 0);

  uiRoot* root = new uiRoot(&app);
  plat::HWND w = root->Create("start", 1024, 768, kRootGameWindow, nullptr);
  ASSERT_NE(w, nullptr);
  plat::ShowWindow(w, plat::SW_SHOW);
  plat::RECT r;
  plat::GetWindowRect(w, &r);
  plat::headless::SetCursorPos(plat::POINT{r.left + 1, r.top + 1});
  root->CheckHover();
  ASSERT_TRUE(app.InitFramework(root));
  auto* screen = static_cast<StartScreen*>(app.Frame());
  ASSERT_NE(screen, nullptr);
  uiButton* start = screen->StartButton();
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->FrameCount(), 4);
  EXPECT_EQ(start->Width() * 1000 + start->Height(), 120036);
  ASSERT_NE(screen->Status(), nullptr);
  std::string before = screen->Status()->GetText();
  EXPECT_GT(screen->Status()->Width(), 1);

  // The button's face is drawn from the generated picture.
  Painter* p = root->GetPainter();
  p->MarkAllDirty();
  p->BeginScene(0);
  root->Render();
  p->EndScene(false);
  Texture* bb = p->BackBuffer()->BackBuffer();
  int cx = start->AbsX() + 4, cy = start->AbsY() + 4;
  uint32_t face = bb->At(uint32_t(cx), uint32_t(cy));
  EXPECT_GT((face >> 16) & 0xFF, 0xB0u);   // golden, not the green table
  EXPECT_LT(face & 0xFF, 0xA0u);

  auto pump = [] {
    plat::MSG m;
    while (plat::PeekMessage(&m, nullptr, 0, 0, plat::PM_REMOVE)) plat::DispatchMessage(&m);
  };
  plat::headless::MouseMove(w, cx, cy);
  plat::headless::MouseButton(w, 0, true, cx, cy);
  plat::headless::MouseButton(w, 0, false, cx, cy);
  pump();
  EXPECT_NE(std::string(screen->Status()->GetText()), before);
  EXPECT_EQ(start->Anim()->current, 1);   // the hover look after the click

  root->Destroy();
  DestroyAllRoots();
  ResetResourceManagerForTests();
  CloseAllPacks();
  plat::Shutdown();
}

}  // namespace

#endif
