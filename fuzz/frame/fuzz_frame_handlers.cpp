// Feeds the room frame arbitrary lobby packets, tunnelled room and game
// messages, and timer ticks, in three connection states: fresh, logged in,
// and in the room with four users seated. Input: [u8 state] then records of
// [u8 kind][u16 code][u16 length][length bytes]; kind 0 a lobby packet, 1 a
// queued room or game message taken by the next update, 2 a second of timers.
// Seeds: fuzz/seeds/packet_seeds.cpp.
//
// The room (a root window with the frame and its controls, connecting to a
// lobby server that cannot be reached) is built once, by the first input.
// After each input it is returned to its starting state: the frame's
// ResetRoom, the controls' places, looks and texts from a copy taken after
// the build, the clock, and an empty queue; the window messages the start
// had posted (the failed connect) are posted again as the next input begins.
// With CARD_FUZZ_CHECK_RESET set, every input also runs on a room built anew
// and the two rooms must then agree on every control (class, name, flags,
// rectangle, picture frame, text) and every field of the room's state.
#include "app/game_app.h"
#include "engine/core/engine_module.h"
#include "engine/core/game_descriptor.h"
#include "engine/resources/file_loader.h"
#include "engine/resources/resource_manager.h"
#include "engine/core/base_app.h"
#include "engine/graphics/handle_pool.h"
#include "engine/resources/animation.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_edit_ctrl.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_text_ctrl.h"
#include "frame/game_frame.h"
#include "frame/lobby_link.h"
#include "net/room_records.h"
#include "platform/base/log.h"
#include "platform/headless.h"
#include "platform/shm.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class FuzzGame : public GameBase {
 public:
  void OnGameMessage(uint16_t, const uint8_t* data, uint16_t length) override {
    // Every byte is read, so a body shorter than its length is caught.
    uint8_t x = 0;
    for (uint16_t i = 0; i < length; ++i) x ^= data[i];
    sink = x;
  }
  void ShowMessage(const char*, const char*) override {}   // no quit in the middle of a run
  static inline volatile uint8_t sink = 0;
};
GameBase* MakeGame() { return new FuzzGame; }

// What the process sets up once: the platform, the pictures, the game's
// descriptor and the lobby's start record the command line names. The
// record's port is not a port: the connect fails at once, and the same way
// for every room (its outcome is already queued when the room is made).
struct Environment {
  GameApp app;
  std::string block;
  Environment() {
    plat::SetLogSink(plat::QuietLogSink());
    plat::Init("headless");
    InitHandlePools();
    // The room's pictures from the generated pack beside the program.
    InstallGraphicsFileLoader();
    InitModuleInfo(nullptr);
    EnsureGameRegistered();
    ResetResourceManagerForTests();
    app.LoadGlobalResources();
    static GameDescriptor d;
    d.titleHeight = 25;
    d.columnWidth = 219;
    d.width = 1024;
    d.height = 768;
    d.adAreaHeight = 250;
    d.seatCount = 4;
    static const GameTableFactory f[1] = {MakeGame};
    RegisterGameDescriptor(&d, f);
    block = "fuzz-frame-" + std::to_string(getpid());
    LobbyRecord r;
    r.size = LobbyRecord::kSize;
    r.host = "127.0.0.1";
    r.port = "0";
    r.roomName = "room";
    uint8_t bytes[LobbyRecord::kSize];
    r.Write(bytes);
    plat::shm::Remove(block.c_str());
    int h = plat::shm::Create(block.c_str(), LobbyRecord::kSize, 0);
    std::memcpy(plat::shm::GetWritableData(h), bytes, sizeof bytes);
    plat::shm::Close(h);
    SetProcessCommandLine({"fuzz", block});
  }
  ~Environment() {
    plat::shm::Remove(block.c_str());
    ResetResourceManagerForTests();
    CloseAllPacks();
  }
};

// A root window with the room frame in it, built as the program builds it.
struct Room {
  uiRoot* root = nullptr;
  GameFrame* frame = nullptr;

  static Room Build(GameApp* app) {
    Room room;
    room.root = new uiRoot(app);
    if (!room.root->Create("fuzz", 1024, 768, 0x161, nullptr)) Fail("the root window cannot be made");
    room.frame = new GameFrame;
    if (!room.frame->CreateControl(0, 1024, 768) || !room.root->AddChild(room.frame, 0, 0))
      Fail("the room cannot be built");
    return room;
  }
  void Destroy() {
    root->Destroy();
    root = nullptr;
    frame = nullptr;
  }
  [[noreturn]] static void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_frame_handlers: %s\n", what);
    std::abort();
  }
};

// Every control of a tree in drawing order, each with its path.
template <class Visit>
void WalkTree(GUI* g, std::string& path, Visit&& visit) {
  visit(g, path);
  for (uint32_t i = 0; i < g->ChildCount(); ++i) {
    size_t mark = path.size();
    path += '/';
    path += std::to_string(i);
    WalkTree(g->ChildAt(i), path, visit);
    path.resize(mark);
  }
}

// The same walk without the paths, for the reset after every input.
template <class Visit>
void WalkControls(GUI* g, Visit&& visit) {
  visit(g);
  for (uint32_t i = 0; i < g->ChildCount(); ++i) WalkControls(g->ChildAt(i), visit);
}

// What a control shows that the room's messages may change.
struct ControlLook {
  GUI* control = nullptr;
  const ClassInfo* cls = nullptr;
  bool visible = false, active = false, enabled = false;
  POINT pos{};
  int width = 0, height = 0;
  int buttonEnabled = -1;        // -1: not a button
  bool isText = false;
  std::string text;
  uint32_t colour = 0;
  HXFONT font = 0;
  bool hasAnim = false;
  int32_t animCurrent = 0, animStep = 0, animStepsLeft = 0, animTicksLeft = 0;
  uint32_t animStopped = 0, animChanged = 0;

  static ControlLook Of(GUI* g) {
    ControlLook l;
    l.control = g;
    l.cls = g->GetClassInfo();
    l.visible = g->IsVisible();
    l.active = g->IsActive();
    l.enabled = g->IsEnabled();
    g->GetPos(&l.pos);
    l.width = g->Width();
    l.height = g->Height();
    if (auto* b = dynamic_cast<uiButton*>(g)) l.buttonEnabled = b->IsButtonEnabled();
    if (auto* t = dynamic_cast<uiTextCtrl*>(g)) {
      l.isText = true;
      l.text = t->GetText();
      l.colour = t->GetColour();
      l.font = t->GetFont();
    }
    if (AnimInstance* a = g->Anim()) {
      l.hasAnim = true;
      l.animCurrent = a->current;
      l.animStep = a->step;
      l.animStepsLeft = a->stepsLeft;
      l.animTicksLeft = a->ticksLeft;
      l.animStopped = a->stopped;
      l.animChanged = a->changed;
    }
    return l;
  }

  // Puts the control back through its own operations, where it differs.
  // The text first: a text control takes the size of its text.
  void Restore(GUI* g) const {
    if (isText) {
      auto* t = static_cast<uiTextCtrl*>(g);
      if (text != t->GetText()) t->SetText(text.c_str());
      if (t->GetFont() != font) t->SetFont(font);
      if (t->GetColour() != colour) t->SetColour(colour);
    }
    if (g->IsVisible() != visible) g->Show(visible);
    if (g->IsActive() != active) g->SetActive(active);
    if (g->IsEnabled() != enabled) g->SetEnabled(enabled);
    if (g->X() != pos.x || g->Y() != pos.y) g->MoveTo(pos.x, pos.y);
    if (g->Width() != width || g->Height() != height) g->SetSize(width, height);
    if (buttonEnabled >= 0) {
      auto* b = static_cast<uiButton*>(g);
      if (int(b->IsButtonEnabled()) != buttonEnabled) b->Enable(buttonEnabled);
    }
    if (AnimInstance* a = g->Anim(); a && hasAnim) {
      a->current = animCurrent;
      a->step = animStep;
      a->stepsLeft = animStepsLeft;
      a->ticksLeft = animTicksLeft;
      a->stopped = animStopped;
      a->changed = animChanged;
    }
  }
};

// Everything two rooms that took the same input must agree on.
std::string Digest(Room& room) {
  std::string out;
  std::string path;
  WalkTree(room.frame, path, [&out](GUI* g, const std::string& p) {
    POINT abs;
    g->GetAbsPos(&abs);
    out += p + " " + g->GetClassInfo()->name + " " + g->GetName() + " " + g->BoundName() + " flags " +
           std::to_string(int(g->IsVisible()) | int(g->IsActive()) << 1 | int(g->IsEnabled()) << 2) + " at " +
           std::to_string(g->X()) + "," + std::to_string(g->Y()) + " abs " + std::to_string(abs.x) + "," +
           std::to_string(abs.y) + " size " + std::to_string(g->Width()) + "x" + std::to_string(g->Height()) +
           " bound " + std::to_string(g->BoundType()) + " children " + std::to_string(g->ChildCount());
    if (AnimInstance* a = g->Anim())
      out += " frame " + std::to_string(a->current) + "/" + std::to_string(a->views.size()) + " steps " +
             std::to_string(a->stepsLeft) + " ticks " + std::to_string(a->ticksLeft) + " stopped " +
             std::to_string(a->stopped);
    if (auto* b = dynamic_cast<uiButton*>(g)) out += " button " + std::to_string(b->IsButtonEnabled());
    if (auto* t = dynamic_cast<uiTextCtrl*>(g))
      out += std::string(" text [") + t->GetText() + "] colour " + std::to_string(t->GetColour()) + " font " +
             std::to_string(t->GetFont() != 0);
    if (auto* e = dynamic_cast<uiEditCtrl*>(g)) out += std::string(" edit [") + e->GetText() + "]";
    out += '\n';
  });
  out += room.frame->RoomStateText();
  return out;
}

// The room built once, and what its reset puts back.
struct World {
  Environment env;
  Room room;
  uint64_t buildTime = 0, startTime = 0;
  std::vector<ControlLook> looks;
  std::vector<plat::MSG> startMessages;

  World() {
    buildTime = plat::headless::Now();
    room = Room::Build(&env.app);
    startTime = plat::headless::Now();
    WalkControls(room.frame, [this](GUI* g) { looks.push_back(ControlLook::Of(g)); });
    plat::MSG m;
    while (plat::PeekMessage(&m, nullptr, 0, 0, plat::PM_REMOVE))
      if (m.message != plat::WM_QUIT) startMessages.push_back(m);
  }
  ~World() { room.Destroy(); }

  // The start's messages go into the queue as each input begins, and the
  // queue is emptied as it ends: what the queue takes within an input it
  // gives back within it.
  void RepostStartMessages() {
    for (const plat::MSG& m : startMessages) plat::PostMessage(m.hwnd, m.message, m.wParam, m.lParam);
  }

  // The room back to its start, with nothing of it in the queue.
  void Reset() {
    plat::headless::SetTime(startTime);
    room.frame->ResetRoom();
    // The same controls in the same places of the tree: the walk meets each
    // one where the build met it.
    size_t i = 0;
    WalkControls(room.frame, [this, &i](GUI* g) {
      if (i >= looks.size() || looks[i].control != g || looks[i].cls != g->GetClassInfo())
        Room::Fail("the room's controls are not the ones it was built with");
      looks[i++].Restore(g);
    });
    if (i != looks.size()) Room::Fail("the room lost controls");
    DropMessages();
  }

  static void DropMessages() {
    plat::MSG m;
    while (plat::PeekMessage(&m, nullptr, 0, 0, plat::PM_REMOVE)) {
    }
  }
};

// Made by the first input, so that the coverage of the build is counted as
// it was when every input built its room; taken down at exit, before the
// resources it holds.
World& TheWorld() {
  static World world;
  return world;
}

void Pump() {
  plat::MSG m;
  for (int i = 0; i < 64 && plat::PeekMessage(&m, nullptr, 0, 0, plat::PM_REMOVE); ++i)
    if (m.message != plat::WM_QUIT) plat::DispatchMessage(&m);
}

void Run(GameFrame* frame, const uint8_t* data, size_t size) {
  uint8_t state = data[0] % 3;
  if (state >= 1) frame->SetSessionKey(reinterpret_cast<const uint8_t*>("0123456789abcdef"), 16);
  if (state == 2) {
    for (int s = 0; s < 4; ++s) {
      proto::PlayerRecord p;
      p.name = "p" + std::to_string(s);
      p.seat = int16_t(s);
      p.idLow = uint32_t(100 + s);
      p.isSelf = s == 1;
      auto b = proto::Encode(p);
      frame->OnRoomMessage(4, b.data(), uint16_t(b.size()));
    }
  }
  size_t pos = 1;
  while (pos + 5 <= size) {
    uint8_t kind = data[pos] % 3;
    uint16_t code = uint16_t(data[pos + 1] | data[pos + 2] << 8);
    uint16_t len = uint16_t(data[pos + 3] | data[pos + 4] << 8);
    pos += 5;
    if (len > size - pos) len = uint16_t(size - pos);
    const uint8_t* body = data + pos;
    pos += len;
    if (kind == 0) {
      frame->OnLobbyMessage(code, body, len);
    } else if (kind == 1) {
      frame->QueuePacket(code, body, len);
      frame->UpdateRoom();
    } else {
      plat::headless::AdvanceTime(1000);
      Pump();
      frame->SetClock(int(code % 8) - 1, len % 4);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  World& world = TheWorld();
  // CARD_FUZZ_CHECK_RESET: the same input on a room built the long way must
  // leave it as it leaves the reused one, or the reset is not the start.
  // The reused room waits meanwhile with nothing in the queue.
  static const bool check = std::getenv("CARD_FUZZ_CHECK_RESET") != nullptr;
  std::string fresh;
  if (check) {
    plat::headless::SetTime(world.buildTime);
    Room built = Room::Build(&world.env.app);
    Run(built.frame, data, size);
    fresh = Digest(built);
    built.Destroy();
    World::DropMessages();
    plat::headless::SetTime(world.startTime);
  }
  world.RepostStartMessages();
  Run(world.room.frame, data, size);
  if (check) {
    std::string reused = Digest(world.room);
    if (reused != fresh) {
      size_t at = 0;
      while (at < reused.size() && at < fresh.size() && reused[at] == fresh[at]) ++at;
      size_t from = at > 200 ? at - 200 : 0;
      std::fprintf(stderr,
                   "fuzz_frame_handlers: the reused room differs from one built anew at byte %zu\n"
                   "reused: ...%s\nbuilt:  ...%s\n",
                   at, reused.substr(from, 400).c_str(), fresh.substr(from, 400).c_str());
      std::abort();
    }
  }
  // Within the input, so that what it made is freed within it too.
  world.Reset();
  return 0;
}

// The font library's caches live for the process; they are not the frame's leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libfreetype\n"; }
