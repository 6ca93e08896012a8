// Feeds the room frame arbitrary lobby packets, tunnelled room and game
// messages, and timer ticks, in three connection states: fresh, logged in,
// and in the room with four users seated. Input: [u8 state] then records of
// [u8 kind][u16 code][u16 length][length bytes]; kind 0 a lobby packet, 1 a
// queued room or game message taken by the next update, 2 a second of timers.
// Seeds: fuzz/seeds/packet_seeds.cpp.
#include "app/game_app.h"
#include "engine/core/engine_module.h"
#include "engine/core/game_descriptor.h"
#include "engine/resources/file_loader.h"
#include "engine/resources/resource_manager.h"
#include "engine/core/base_app.h"
#include "engine/graphics/handle_pool.h"
#include "engine/ui/ui_root.h"
#include "frame/game_frame.h"
#include "frame/lobby_link.h"
#include "net/room_records.h"
#include "platform/headless.h"
#include "platform/shm.h"

#include <unistd.h>

#include <cstring>
#include <string>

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

struct World {
  GameApp app;
  std::string block;
  World() {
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
    r.port = "1";
    r.roomName = "room";
    uint8_t bytes[LobbyRecord::kSize];
    r.Write(bytes);
    plat::shm::Remove(block.c_str());
    int h = plat::shm::Create(block.c_str(), LobbyRecord::kSize, 0);
    std::memcpy(plat::shm::GetWritableData(h), bytes, sizeof bytes);
    plat::shm::Close(h);
    SetProcessCommandLine({"fuzz", block});
  }
  ~World() {
    plat::shm::Remove(block.c_str());
    ResetResourceManagerForTests();
    CloseAllPacks();
  }
};

void Pump() {
  plat::MSG m;
  for (int i = 0; i < 64 && plat::PeekMessage(&m, nullptr, 0, 0, plat::PM_REMOVE); ++i)
    if (m.message != plat::WM_QUIT) plat::DispatchMessage(&m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  if (size < 1) return 0;
  uiRoot* root = new uiRoot(&world.app);
  if (!root->Create("fuzz", 1024, 768, 0x161, nullptr)) {
    root->Destroy();
    return 0;
  }
  auto* frame = new GameFrame;
  if (!frame->CreateControl(0, 1024, 768) || !root->AddChild(frame, 0, 0)) {
    root->Destroy();
    return 0;
  }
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
      frame->Update(0.03f);
    } else {
      plat::headless::AdvanceTime(1000);
      Pump();
      frame->SetClock(int(code % 8) - 1, len % 4);
    }
  }
  root->Destroy();
  DestroyAllRoots();
  return 0;
}

// The font library's caches live for the process; they are not the frame's leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libfreetype\n"; }
