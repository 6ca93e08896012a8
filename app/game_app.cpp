#include "app/game_app.h"

#include "game/table/game_table.h"
#include "engine/core/engine_log.h"
#include "engine/core/engine_module.h"
#include "engine/core/game_descriptor.h"
#include "engine/resources/file_loader.h"
#include "engine/resources/resource_manager.h"
#include "engine/ui/ui_root.h"
#include "frame/game_frame.h"
#include "game/table/loading_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

using namespace plat;

namespace {

// The table factory: the room frame builds the table object through it.
GameBase* CreateTableInstance() { return GameTable::CreateInstance(); }
const GameTableFactory kFactoryTable[1] = {CreateTableInstance};

GameDescriptor MakeTemplate() {
  GameDescriptor d;
  std::snprintf(d.resourceXml, sizeof d.resourceXml, "%s", "resource.xml");
  std::snprintf(d.title, sizeof d.title, "%s", "四人纸牌");
  d.icon = 105;
  d.smallIcon = 105;
  d.cursor = 1;
  d.reserved[0] = 0;
  d.reserved[1] = 30;
  d.titleHeight = 25;
  d.columnWidth = 219;
  d.width = 1024;
  d.height = 768;
  d.adAreaHeight = 250;
  d.soundOn = 1;
  d.noLog = 0;
  d.logOption = 0;
  d.seatCount = 4;
  d.loadingDialog = nullptr;  // made once the platform is up (no window can exist before main)
  return d;
}

GameDescriptor& Template() {
  static GameDescriptor t = MakeTemplate();
  return t;
}

// Registered by a static object, before main, after the template exists.
const GameRegistration g_registration(&Template(), kFactoryTable);

}  // namespace

void EnsureGameRegistered() {
  if (!GameFactoryTable()) RegisterGameDescriptor(&Template(), kFactoryTable);
}

bool GameApp::LoadGlobalResources() {
  startTick_ = GetTickCount();
  // The loading dialog is made here, once a window can exist (none can before main).
  if (!LiveGameDescriptor().loadingDialog) LiveGameDescriptor().loadingDialog = LoadingDialog::Instance().Create();
  const GameDescriptor& desc = LiveGameDescriptor();
  loadingDialog_ = desc.loadingDialog;
  if (loadingDialog_) {
    RECT r;
    GetWindowRect(loadingDialog_, &r);
    int x = (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
    plat::SetWindowPos(loadingDialog_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  }
  if (OpenPack(FullPath("resource.dat").c_str(), MainPackPassword())) {
    uint32_t size = 0;
    void* text = LoadFile(desc.resourceXml, &size);
    // An empty description is a failure, not a file name.
    bool ok = text && size > 0 && LoadResourceDescription(static_cast<const char*>(text), size, MainPackPassword(), false);
    FreeFileBuffer(text);
    if (!ok) {
      EngineLog(0, "Loading resources %s failure!", "resource.dat");
      return false;
    }
  } else {
    std::string full = FullPath(desc.resourceXml);
    if (!LoadResourceDescription(full.c_str(), 0, nullptr, false)) {
      EngineLog(0, "Loading resources configuration %s failure!", PathForLog(full).c_str());
      return false;
    }
  }
  EngineLog(0, "Make Time = %d", int(GetTickCount() - startTick_));
  if (!LoadAllPendingResources(loadingDialog_, WM_USER + 100)) {
    EngineLog(0, "Loading resources data failure!");
    return false;
  }
  return true;
}

bool GameApp::InitFramework(uiRoot* root) {
  auto* frame = new (std::nothrow) GameFrame;
  if (!frame) return false;
  if (!frame->CreateControl(0, root->Width(), root->Height())) {
    delete frame;
    if (loadingDialog_) ShowWindow(loadingDialog_, SW_HIDE);
    return false;
  }
  // Adding the frame builds the room and starts the connection.
  if (!root->AddChild(frame, 0, 0)) {
    delete frame;
    frame_ = nullptr;
    if (loadingDialog_) ShowWindow(loadingDialog_, SW_HIDE);
    return false;
  }
  frame_ = frame;
  return true;
}

namespace {

// For the start-up benchmark: on the first frame's tick it asks the loop to
// end; that frame is still drawn and presented before the loop sees the quit.
class FirstFrameQuit : public GUI {
 public:
  bool Update(float dt) override {
    if (!posted_) {
      posted_ = true;
      PostQuitMessage(0);
    }
    return true;
  }

 private:
  bool posted_ = false;
};

}  // namespace

bool GameApp::OnFrameworkReady(uiRoot* root) {
  if (loadingDialog_) ShowWindow(loadingDialog_, SW_HIDE);
  // CARD_EXIT_AFTER_FIRST_FRAME: the client ends after presenting the room's first frame.
  if (std::getenv("CARD_EXIT_AFTER_FIRST_FRAME") && root) {
    auto* quit = new (std::nothrow) FirstFrameQuit;
    if (quit && quit->Create("首帧退出", 1, 1, nullptr, 0) && root->AddChild(quit, 0, 0)) {
      quit->Show(false);
      quit->SetEnabled(false);
    } else {
      delete quit;
    }
  }
  return true;
}

bool GameApp::OnClose(uiRoot*) {
  GameFrame* frame = GetGameFrame();
  if (!frame) return true;
  // A signal ends the client now: nobody is there to answer the quit
  // question, so the room closes as if the player had said yes.
  return frame->RequestClose(!plat::EndRequested());
}
