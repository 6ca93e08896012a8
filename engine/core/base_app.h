// The application framework: start parameters, engine start and stop, and
// BaseApp, whose virtual operations a program overrides to load its
// resources, build its framework and answer closing.
#pragma once

#include "platform/plat.h"

#include <cstdint>

class uiRoot;
struct ClassInfo;

struct EngineParams {
  uint32_t noLog = 0;               // no log file
  uint32_t logOption = 0;           // reset before the log opens; nothing reads it
  uint32_t soundOn = 0;             // start the sound layer (its failure fails the start)
  uint32_t flashOn = 0;             // load the movie player module (its failure fails the start)
  const char* logName = nullptr;    // base name of the log files; null = the program's name
  const char* soundLibrary = nullptr;  // path of the sound module; null or empty = the default
  const char* flashModule = nullptr;   // path of the movie module; null = the default
  void Reset() { *this = EngineParams(); }
};

// Filled by uiRoot::Create and handed to OnWindowPlacement before the class is registered.
struct WindowPlacement {
  int x = 0, y = 0;
  plat::HICON icon = 0, smallIcon = 0;
  plat::HCURSOR cursor = 0;
};

inline constexpr uint32_t kEngineInterfaceVersion = 0x020603F8;  // 2.6.1016

bool EngineInit(uint32_t interfaceVersion, void* module, const EngineParams* params, const char* banner);
bool EngineShutdown(const char* lastLine);

class BaseApp {
 public:
  static const ClassInfo s_classInfo;

  BaseApp() = default;
  virtual ~BaseApp() = default;

  // ---- virtual operations ----------------------------------------------------------------
  virtual const ClassInfo* GetClassInfo() const;
  virtual bool OnStarted() { return true; }
  virtual bool OnRelease() { return true; }                      // false refuses the release
  virtual bool LoadGlobalResources() { return true; }
  virtual void OnWindowPlacement(const char* title, WindowPlacement* placement) {}
  virtual bool LoadFrameworkResources(uiRoot* root) { return true; }
  virtual bool InitFramework(uiRoot* root) { return true; }
  virtual bool OnFrameworkReady(uiRoot* root) { return true; }   // true shows the window
  virtual bool OnClose(uiRoot* root) { return true; }            // true lets the window close
  virtual void OnLoading(uiRoot* root, int phase, int percent) {}  // phase 0 start, 1 done, 2 progress

  // ---- the life cycle -------------------------------------------------------------------------
  bool Start(void* instance, const EngineParams* params, const char* banner);
  plat::HWND CreateFramework(const char* title, int width, int height, uint32_t styleBits, plat::HWND parent);
  bool Run(plat::HWND window, int threadMode, uint32_t clearColour, uint32_t fps, uint32_t idleMs);
  bool DestroyFramework(plat::HWND window);
  bool Release(const char* lastLine);
};
