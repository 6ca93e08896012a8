// GameApp: this program's application: loads the global resources, builds the
// room frame on the root and asks the frame before the window closes.
#pragma once

#include "engine/core/base_app.h"

#include <cstdint>

class GUI;

class GameApp : public BaseApp {
 public:
  GameApp() = default;
  ~GameApp() override = default;

  bool LoadGlobalResources() override;
  bool InitFramework(uiRoot* root) override;
  bool OnFrameworkReady(uiRoot* root) override;
  bool OnClose(uiRoot* root) override;

  GUI* Frame() const { return frame_; }

 private:
  GUI* frame_ = nullptr;        // owned by the root's tree once added
  uint32_t startTick_ = 0;
  plat::HWND loadingDialog_ = nullptr;
};

// The game's descriptor template and registration (done before main runs).
void EnsureGameRegistered();
