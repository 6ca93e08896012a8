// A headless root window with its painter, and a control that records what
// happens to it.
#pragma once

#include "engine/core/base_app.h"
#include "engine/graphics/handles.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui_root.h"
#include "platform/headless.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Lets UI tests drive a root window without a display and check what its controls received, in
// order. Probes made through the fixture append to one shared log, so the sequence of events
// across several controls can be compared directly. Simulated mouse input is pumped through the
// message queue before the helper returns, so its effects can be checked at once.
struct Event {
  std::string who, what;
  int a = 0, b = 0, c = 0;
  bool operator==(const Event& o) const { return who == o.who && what == o.what && a == o.a && b == o.b && c == o.c; }
};
inline std::ostream& operator<<(std::ostream& os, const Event& e) {
  return os << e.who << "." << e.what << "(" << e.a << "," << e.b << "," << e.c << ")";
}

// Records mouse, role and destruction events into a shared log.
class Probe : public GUI {
 public:
  Probe(std::vector<Event>* log, const char* name) : log_(log) { Create(name, 10, 10); }
  // The log may be null here, but the event handlers use it unchecked. The callback runs after the
  // event is recorded, even without a log.
  ~Probe() override {
    if (log_) log_->push_back({GetName(), "deleted"});
    if (onDelete) onDelete();
  }
  void OnMouseEnter() override { log_->push_back({GetName(), "enter"}); }
  void OnMouseLeave() override { log_->push_back({GetName(), "leave"}); }
  void OnLButton(int x, int y, int kind) override {
    // The kind comes before the position: kind 1 at (5, 7) prints as name.L(1,5,7).
    log_->push_back({GetName(), "L", kind, x, y});
    if (onLButton) onLButton(kind);
  }
  void OnRoleChanged(int kind, bool gained) override { log_->push_back({GetName(), "role", kind, gained}); }
  // Updates are counted, not logged, so they never appear among the recorded events.
  bool Update(float dt) override {
    ++updates;
    lastDt = dt;
    if (onUpdate) onUpdate();
    return true;
  }
  void OnKey(uint32_t vk, LPARAM, bool down) override { log_->push_back({GetName(), "key", int(vk), down}); }

  std::vector<Event>* log_;
  std::function<void(int)> onLButton;
  std::function<void()> onUpdate, onDelete;
  int updates = 0;
  float lastDt = 0;
};

class RootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::Init("headless"));
    plat::headless::SetScreenSize(1280, 1024);
    root = new uiRoot(&app);
    window = root->Create("test", 200, 100, kRootGameWindow, nullptr);
    ASSERT_NE(window, nullptr);
    plat::ShowWindow(window, plat::SW_SHOW);
    // The cursor over the window, so the root does not count the mouse as outside.
    plat::RECT r;
    plat::GetWindowRect(window, &r);
    plat::headless::SetCursorPos(plat::POINT{r.left + 1, r.top + 1});
    root->CheckHover();
  }
  void TearDown() override {
    // The root is still null if SetUp stopped at a failed platform start. The log member outlives
    // this call, so probes deleted here can still record.
    if (root) root->Destroy();
    DestroyAllRoots();
    plat::Shutdown();
  }
  Probe* Add(GUI* parent, const char* name, int x, int y, int w, int h) {
    auto* p = new Probe(&log, name);
    p->SetSize(w, h);
    EXPECT_TRUE(parent->AddChild(p, x, y));
    return p;
  }
  // Returns once the queue is empty instead of waiting, and also handles messages posted during
  // dispatch.
  void Pump() {
    plat::MSG m;
    while (plat::PeekMessage(&m, nullptr, 0, 0, plat::PM_REMOVE)) {
      plat::TranslateMessage(&m);
      plat::DispatchMessage(&m);
    }
  }
  void Press(int x, int y, bool down, int button = 0) {
    plat::headless::MouseButton(window, button, down, x, y);
    Pump();
  }
  void Move(int x, int y) {
    plat::headless::MouseMove(window, x, y);
    Pump();
  }

  BaseApp app;
  uiRoot* root = nullptr;
  plat::HWND window = nullptr;
  std::vector<Event> log;
};
