// The table's game-message handler fed arbitrary messages in each phase of a
// round. Input: byte 0 picks the starting state (fresh, dealt, the own roar
// turn, the own play turn against a play, an onlooker) and the own seat; then
// records of {u8 code, u16 length, length bytes}; a code byte of 240 and above
// is one of the player's actions or a clock tick instead, taking the length's
// low byte as its argument and no body. Seeds: fuzz/seeds/packet_seeds.cpp.
#include "engine/core/base_app.h"
#include "engine/graphics/handle_pool.h"
#include "engine/graphics/handles.h"
#include "engine/ui/ui_button.h"
#include "engine/resources/resource_manager.h"
#include "engine/ui/ui_root.h"
#include "frame/game_host.h"
#include "game/table/game_table.h"
#include "net/room_records.h"
#include "platform/base/log.h"
#include "platform/headless.h"
#include "tests/support/null_game_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

bool MakeTableResources();

namespace {

BaseApp g_app;
NullGameHost g_host;
uiRoot* g_root = nullptr;

template <class R> void Apply(GameTable* t, const R& r) {
  auto b = proto::Encode(r);
  t->HandleGameMessage(R::kCode, b.data(), uint16_t(b.size()));
}

void Prepare(GameTable* t, int state) {
  proto::RoundStartMsg start;
  start.bankerPlus1 = 1;
  Apply(t, start);
  if (state == 0) return;
  for (uint8_t s = 0; s < 4; ++s) {
    proto::SeatCardsMsg m;
    m.seat = s;
    m.count = 27;
    for (int i = 0; i < 27; ++i) m.cards[size_t(i)] = s == 0 ? uint8_t(1 + i * 2) : 55;
    Apply(t, m);
  }
  if (state == 2) {
    proto::TurnMsg turn;
    turn.seatPlus1 = 1;
    turn.seconds = 10;
    turn.phase = 1;
    Apply(t, turn);
  } else if (state == 3) {
    proto::TurnMsg turn;
    turn.seatPlus1 = 2;
    turn.seconds = 10;
    turn.phase = 2;
    Apply(t, turn);
    proto::PlayMsg play;
    play.seat = 1;
    play.count = 2;
    play.type = 2;
    play.cards[0] = 3;
    play.cards[1] = 16;
    Apply(t, play);
    turn.seatPlus1 = 1;
    Apply(t, turn);
  }
}

void Act(GameTable* t, uint8_t what, uint8_t arg) {
  switch (what % 8) {
    case 0: t->NextHint(); break;
    case 1: t->PlaySelected(); break;
    case 2:
      if (t->m_pHand[0]->GetCount() > 0) {
        CardCtrl* c = t->m_pHand[0]->CardAt(arg % t->m_pHand[0]->GetCount());
        t->m_pHand[0]->OnNotify(c, kNotifyLButton, arg & 1 ? kMouseDoubleClick : kMouseDown, 0);
      }
      break;
    case 3: t->OnNotify(t->m_pHand[0], kNotifyCardRightClick, 0, 0); break;
    case 4: t->OnClock(arg & 1 ? kClockTurn : kClockLastTrick + arg % 4, arg % 7); break;
    case 5: t->Trim(); t->ToggleSort(); break;
    case 6: t->ShowLastTrick(); break;
    case 7: g_root->Tick(0.033f); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  plat::SetLogSink(plat::QuietLogSink());
  if (!plat::Init("headless")) return 0;
  InitHandlePools();
  if (!MakeTableResources()) return 0;
  SetHostInterface(&g_host);
  g_root = new uiRoot(&g_app);
  plat::HWND w = g_root->Create("fuzz", 1024, 768, 0x161, nullptr);
  plat::ShowWindow(w, plat::SW_SHOW);
  // One hidden table lives for the whole run, so the shared fonts and the font
  // library's caches are made here, not inside a run, where they would look
  // like leaks.
  auto* keep = static_cast<GameTable*>(GameTable::CreateInstance());
  if (keep->Create("keep", 1, 1) && g_root->AddChild(keep, 0, 0)) {
    keep->Show(false);
  } else {
    delete keep;
    std::fprintf(stderr, "fuzz_table_messages: the table cannot be made over the stand-in pictures\n");
    std::abort();   // every run would stop before the handler: say so at once
  }
  // Everything made here goes before the leak check at exit.
  std::atexit([] {
    if (g_root) g_root->Destroy();
    g_root = nullptr;
    DestroyAllRoots();
    ResetResourceManagerForTests();
    SetHostInterface(nullptr);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!g_root || size < 1) return 0;
  auto* table = static_cast<GameTable*>(GameTable::CreateInstance());
  if (!table->Create("游戏UI", 1, 1) || !g_root->AddChild(table, 0, 0)) {
    delete table;
    return 0;
  }
  table->SetSize(1024, 768);
  int state = data[0] % 5;
  uint8_t own = uint8_t((data[0] / 5) % 4);
  g_host.ownSeat = own;
  table->SetOwnSeat(own);
  table->SetOwnStatus(state == 4 ? kStatusOnlooker : kStatusSeated);
  UserRecord u;
  u.seat = own;
  u.status = 1;
  table->OnUserSit(u, true);
  Prepare(table, state);
  size_t i = 1;
  while (i + 3 <= size) {
    uint8_t code = data[i];
    uint16_t len = uint16_t(data[i + 1] | data[i + 2] << 8);
    i += 3;
    if (code >= 240) {
      Act(table, code, uint8_t(len));
      continue;
    }
    size_t n = std::min<size_t>(len, size - i);
    std::vector<uint8_t> body(data + i, data + i + n);   // exactly its length, so overreads are caught
    table->HandleGameMessage(uint16_t(20 + code % 20), body.data(), uint16_t(n));
    i += n;
  }
  g_root->RemoveChild(table, true);
  g_root->Tick(0.0f);
  return 0;
}

// The font library keeps what each font look-up finds in caches of its own,
// which live until the process ends; they are not the table's leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libfreetype\n"; }
