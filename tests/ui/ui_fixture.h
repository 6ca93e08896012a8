// A headless root with its painter, a resource manager holding a few
// pictures made in memory, and a listener that records notifications.
#pragma once

#include "engine/core/base_app.h"
#include "engine/graphics/handle_pool.h"
#include "engine/graphics/handles.h"
#include "engine/graphics/painter.h"
#include "engine/graphics/soft_renderer.h"
#include "engine/ui/gui.h"
#include "engine/ui/gui_paint_glue.h"
#include "engine/resources/animation.h"
#include "engine/resources/resource_manager.h"
#include "engine/ui/ui_root.h"
#include "platform/headless.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Gives each UI test a live window tree on the headless platform, with simulated time and input.
// Setup registers resources made in memory, creates the root window and lays a listener over all
// of it. Mouse helpers post input and pump it through the window, a frame step advances the clock
// and ticks the root, and drawing returns the back buffer for pixel checks. Control reports gather
// in the listener until a test clears them.
struct Note {
  std::string who;
  uint32_t code = 0;
  int wp = 0;
  bool operator==(const Note& o) const { return who == o.who && code == o.code && wp == o.wp; }
};
// GoogleTest prints failed comparisons through this: sender "bar" with code 7 and wp 50 reads
// bar:7/50.
inline std::ostream& operator<<(std::ostream& os, const Note& n) { return os << n.who << ":" << n.code << "/" << n.wp; }

// Records every notification it gets; onNote runs after recording. Records
// the wheel notches that reach it too, and keeps them.
class Listener : public GUI {
 public:
  LRESULT OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM lp) override {
    // The sender's name is stored as a string of its own, so a note stays readable after the
    // control is deleted. Recording comes first, so the callback already finds this note at the
    // back of the list.
    notes.push_back({sender->GetName(), code, int(wp)});
    if (onNote) onNote(sender, code, int(wp));
    return 0;
  }
  struct Wheel {
    int x, y;
    bool up;
    bool operator==(const Wheel& o) const { return x == o.x && y == o.y && up == o.up; }
    friend std::ostream& operator<<(std::ostream& os, const Wheel& w) {
      return os << "(" << w.x << ", " << w.y << (w.up ? ") up" : ") down");
    }
  };
  void OnMouseWheel(int x, int y, bool up) override { wheels.push_back({x, y, up}); }
  std::vector<Wheel> wheels;
  // Returns copies in order of arrival, so the result survives a later clearing of notes.
  std::vector<Note> Codes(uint32_t code) const {
    std::vector<Note> out;
    for (auto& n : notes)
      if (n.code == code) out.push_back(n);
    return out;
  }
  std::vector<Note> notes;
  std::function<void(GUI*, uint32_t, int)> onNote;
};

// The colours of the four 10 x 10 cells of the texture PUBLIC.cells.
inline constexpr uint32_t kCell[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080};

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::Init("headless"));
    // The pools belong to the process and outlive TearDown, so only the first test to find them
    // empty creates them.
    if (GlobalHandlePools().texture.Capacity() == 0) {
      ASSERT_TRUE(InitHandlePools());
    }
    // A fixed start time keeps tests independent of how far an earlier one advanced the clock.
    plat::headless::SetTime(100000);
    ResetResourceManagerForTests();
    manager = GetResourceManager();
    ASSERT_NE(manager, nullptr);
    MakeResources();
    SetFrameSoundPlayer([this](const SoundData* s) { sounds.push_back(s); });
    root = new uiRoot(&app);
    window = root->Create("test", 200, 100, kRootGameWindow, nullptr);
    ASSERT_NE(window, nullptr);
    plat::ShowWindow(window, plat::SW_SHOW);
    plat::RECT r;
    plat::GetWindowRect(window, &r);
    plat::headless::SetCursorPos(plat::POINT{r.left + 1, r.top + 1});
    root->CheckHover();
    listener = new Listener;
    listener->Create("listener", 200, 100);
    // The listener sits at the root's origin, so a child's position in it is also its position in
    // the window.
    ASSERT_TRUE(root->AddChild(listener, 0, 0));
  }
  void TearDown() override {
    // The player set in SetUp captures this fixture, so it must be gone before the fixture is.
    SetFrameSoundPlayer(nullptr);
    SetEffectPlayer(nullptr);
    // GoogleTest runs TearDown even after a fatal failure in SetUp, when root may still be null.
    if (root) root->Destroy();
    DestroyAllRoots();
    ResetResourceManagerForTests();
    plat::Shutdown();
  }

  // PUBLIC.cells: a 40 x 10 texture of four coloured cells.
  // PUBLIC.button: its four cells as frames; frames 1 and 2 sound PUBLIC.click.
  // PUBLIC.check: cells 0 and 1.
  void MakeResources() {
    HTEXTURE t = CreateTexture(40, 10, 0);
    for (int i = 0; i < 4; ++i) GetTexture(t)->FillRect(i * 10, 0, 10, 10, kCell[i]);
    auto* tex = new ResourceEntry("cells");
    tex->texture = t;
    ASSERT_TRUE(manager->AddResource(RES_TEXTURE, "PUBLIC.cells", tex, true));
    auto* click = new ResourceEntry("click.wav");
    click->sound = new SoundData;
    click->sound->bytes = {1, 2, 3};
    ASSERT_TRUE(manager->AddResource(RES_EFFECT, "PUBLIC.click", click, true));
    std::vector<AnimFrame> frames;
    for (int i = 0; i < 4; ++i) frames.push_back(MakeAnimFrame("PUBLIC.cells", i * 10, 0, 10, 10));
    // Set before the frames are copied into animations. PUBLIC.check takes frames 0 and 1, so its
    // second frame sounds the click too.
    std::strcpy(frames[1].effect, "PUBLIC.click");
    std::strcpy(frames[2].effect, "PUBLIC.click");
    AddAnimation("PUBLIC.button", frames);
    AddAnimation("PUBLIC.check", {frames[0], frames[1]});
  }
  void AddAnimation(const char* name, const std::vector<AnimFrame>& frames, uint32_t w = 0, uint32_t h = 0,
                    bool clip = false) {
    auto* anim = new AnimationResource;
    anim->header.width = w;
    anim->header.height = h;
    anim->header.clip = clip ? 1 : 0;
    anim->header.frameCount = uint32_t(frames.size());
    // Each frame becomes a heap copy, so the caller's vector may be temporary.
    for (const AnimFrame& f : frames) anim->frames.push_back(new AnimFrame(f));
    auto* e = new ResourceEntry(name);
    e->animation = anim;
    ASSERT_TRUE(manager->AddResource(RES_ANIMATION, name, e, true));
  }

  void Pump() {
    plat::MSG m;
    // Removing each message is what ends the loop; messages posted by handlers during dispatch are
    // handled in the same call.
    while (plat::PeekMessage(&m, nullptr, 0, 0, plat::PM_REMOVE)) {
      plat::TranslateMessage(&m);
      plat::DispatchMessage(&m);
    }
  }
  void Move(int x, int y) {
    plat::headless::MouseMove(window, x, y);
    Pump();
  }
  void Press(int x, int y, bool down) {
    plat::headless::MouseButton(window, 0, down, x, y);
    Pump();
  }
  void Click(int x, int y) {
    Press(x, y, true);
    Press(x, y, false);
  }
  // One frame: the tree's update, as the frame loop runs it.
  void Frame(uint32_t ms = 33) {
    // The clock moves before the tick, so both agree on the elapsed time: Frame(100) adds 100 ms
    // and ticks 0.1 s.
    plat::headless::AdvanceTime(ms);
    root->Tick(ms / 1000.0f);
  }
  // Draws the tree into the back buffer, everything redrawn.
  Texture* Draw() {
    Painter* p = root->GetPainter();
    p->MarkAllDirty();
    p->BeginScene(0);
    // Opaque black makes untouched pixels read 0xFF000000, the value tests compare with; the clear
    // colour returns to 0 afterwards.
    p->SetClearColour(0xFF000000);
    root->Render();
    p->EndScene(false);
    p->SetClearColour(0);
    return p->BackBuffer()->BackBuffer();
  }
  // Gives the current frame index, or -1 for a control without an animation.
  static int Look(GUI* c) { return c->Anim() ? c->Anim()->current : -1; }

  BaseApp app;
  ResourceManager* manager = nullptr;
  uiRoot* root = nullptr;
  plat::HWND window = nullptr;
  Listener* listener = nullptr;
  std::vector<const SoundData*> sounds;
};
