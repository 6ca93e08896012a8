/*
 * Carries a program from engine start through its window loop to release. Start brings up the
 * engine and the global resources, CreateFramework makes a uiRoot and returns only its window
 * handle, and Run and DestroyFramework find that root again through the handle. Run loads what is
 * still pending behind a loading screen before it enters the root's own loop. Release undoes Start
 * once the program's OnRelease agrees.
 */
#include "engine/core/base_app.h"

#include "engine/core/engine_log.h"
#include "engine/core/engine_module.h"
#include "engine/graphics/handles.h"
#include "engine/graphics/particles.h"
#include "engine/movie/flash_show.h"
#include "engine/resources/file_loader.h"
#include "engine/ui/gui.h"
#include "engine/ui/gui_paint_glue.h"
#include "engine/core/services.h"
#include "engine/ui/ui_root.h"
#include "platform/glyphs.h"

using namespace plat;

const ClassInfo BaseApp::s_classInfo = {"BaseApp", uint32_t(sizeof(BaseApp)), nullptr};
const ClassInfo* BaseApp::GetClassInfo() const { return &s_classInfo; }

bool EngineInit(uint32_t version, void* module, const EngineParams* params, const char* banner) {
  if (version != kEngineInterfaceVersion || !params) return false;
  InitModuleInfo(module);
  // The default face is looked up beside the start: fontconfig's own start is
  // then over before the first font is made.
  plat::PrefetchFontFile("宋体");
  if (!params->noLog) {
    if (!InitLogSystem(params->logName, false, false)) return false;
  }
  InstallGraphicsFileLoader();
  SetScreenshotDirectory(GetWorkDirectory());
  if (banner && *banner) EngineLog(0, "%s", banner);
  // Written out by hand, so it has to follow kEngineInterfaceVersion: 0x02, 0x06 and 0x03F8 are 2,
  // 6 and 1016.
  EngineLog(0, "Version: %d.%d.%d", 2, 6, 1016);
  if (!InitHandlePools()) return false;
  if (params->soundOn) {
    const char* lib = params->soundLibrary && *params->soundLibrary ? params->soundLibrary : "BASS.DLL";
    if (!SoundInit(lib, 44100)) return false;
  }
  InstallMoviePlayer();
  if (params->flashOn && !LoadFlashModule(params->flashModule)) return false;
  SetRandomSeed(GetTickCount());
  SetParticleRandom(RandomFloat);
  return true;
}

// The log closes last, so it is still open while packs, movie module and sound are shut down.
bool EngineShutdown(const char* lastLine) {
  // The last line is the log file's: without one it has nowhere to go.
  if (lastLine && *lastLine && IsLogOpen()) EngineLog(0, "%s", lastLine);
  CloseAllPacks();
  UnloadFlashModule();
  SoundShutdown();
  CloseLogSystem();
  return true;
}

bool BaseApp::Start(void* instance, const EngineParams* params, const char* banner) {
  if (!EngineInit(kEngineInterfaceVersion, instance, params, banner && *banner ? banner : "ORMA'S GAME ENGINE."))
    return false;
  if (!CreateResourceManagerIfNeeded()) {
    EngineLog(0, "Can't create resource manager!");
    return false;
  }
  if (!LoadGlobalResources()) {
    EngineLog(0, "Can't load global resources!");
    return false;
  }
  // The one step whose failure is only logged; the program starts without the input method module.
  if (!LoadImm()) EngineLog(0, "Can't load input method module!");
  return OnStarted();
}

HWND BaseApp::CreateFramework(const char* title, int width, int height, uint32_t styleBits, HWND parent) {
  if (parent && !IsWindow(parent)) {
    EngineLog(0, "Parent window handle is invalid!");
    // A stale parent does not fail the call: the window is created without one.
    parent = nullptr;
  }
  auto* root = new (std::nothrow) uiRoot(this);
  if (!root) {
    EngineLog(0, "Can't new framework interfaces!");
    return nullptr;
  }
  HWND w = root->Create(title, width, height, styleBits, parent);
  if (!w) {
    // Until Create succeeds the root belongs to this function; afterwards it is reached through
    // its window.
    delete root;
    EngineLog(0, "Can't create framework interfaces!");
    return nullptr;
  }
  return w;
}

// True also covers a root already running and a quit before the loop began; false means a bad
// window or a failed step.
bool BaseApp::Run(HWND window, int threadMode, uint32_t clearColour, uint32_t fps, uint32_t idleMs) {
  uiRoot* root = IsWindow(window) ? FindRoot(window) : nullptr;
  if (!root) return false;
  if (root->IsRunning()) return true;
  // A signal that came while the program started was meant for it, not for
  // the windows that existed then (the loading dialog): the start ends here
  // as after a quit, before the room is built.
  if (EndRequested()) return true;
  if (!LoadFrameworkResources(root)) {
    EngineLog(0, "Can't load framework resources!");
    return false;
  }
  if (!CreateResourceManagerIfNeeded()) {
    EngineLog(0, "Can't access resource manager!");
    return false;
  }
  // Taken once, as the fixed base of the percentage. With nothing pending, the loading screen and
  // this early showing of the window are skipped.
  int total = PendingResourceCount();
  if (total > 0) {
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
    OnLoading(root, 0, 0);
    Painter* painter = root->GetPainter();
    if (!painter) return false;
    for (;;) {
      MSG m;
      bool any = false;
      while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        any = true;
        if (m.message == WM_QUIT) return true;
        DispatchMessage(&m);
      }
      if (EndRequested()) return true;
      // Goes round again until the queue is empty, then loads a single resource, so the window
      // keeps answering during a long load.
      if (any) continue;
      int left = LoadNextPendingResource();
      if (left < 0) {
        EngineLog(0, "Can't build framework resources!");
        return false;
      }
      // The long long factor keeps the product from overflowing int. With 8 in total and 6 left,
      // 100 * 2 / 8 gives 25.
      int percent = int(100LL * (total - left) / total);
      OnLoading(root, 2, percent);
      PainterBeginScene(painter);
      PainterSetClearColour(painter, 0xFF000000u);
      root->Render();
      PainterEndScene(painter, true);
      // Reached after the 100 percent frame was drawn, so phase 1 follows the last progress
      // picture.
      if (left == 0) {
        OnLoading(root, 1, 0);
        break;
      }
    }
  }
  if (!InitFramework(root)) {
    EngineLog(0, "Can't initialize framework!");
    return false;
  }
  // False does not hide a window that the loading screen has already shown.
  if (OnFrameworkReady(root)) SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
  return root->Run(threadMode, clearColour, fps, idleMs);
}

bool BaseApp::DestroyFramework(HWND window) {
  if (!IsWindow(window)) return false;
  uiRoot* root = FindRoot(window);
  if (!root) return false;
  return root->Destroy();
}

bool BaseApp::Release(const char* lastLine) {
  // Asked before anything is torn down, so a refusal leaves the program whole. After it, the
  // window trees go before the resource manager, and the engine with its log goes last.
  if (!OnRelease()) return false;
  UnloadImm();
  DestroyAllRoots();
  ReleaseResourceManagerIfAny();
  return EngineShutdown(lastLine && *lastLine ? lastLine : "Successful release.");
}
