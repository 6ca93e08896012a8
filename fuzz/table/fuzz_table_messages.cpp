// The table's game-message handler fed arbitrary messages in each phase of a
// round. Input: byte 0 picks the starting state (fresh, dealt, the own roar
// turn, the own play turn against a play, an onlooker) and the own seat; then
// records of {u8 code, u16 length, length bytes}; a code byte of 240 and above
// is one of the player's actions or a clock tick instead, taking the length's
// low byte as its argument and no body. Seeds: fuzz/seeds/packet_seeds.cpp.
//
// Each of the twenty starting states (state and own seat) is built once per
// process, on a table of its own, the first time an input asks for it; after
// each input its table is put back as it was (TableSnapshot) and hidden until
// its state is asked for again. With CARD_FUZZ_CHECK_RESET every input also
// runs on a table built anew, and the two must end alike: every control, the
// table's fields and everything the table sent or asked of its host.
#include "engine/core/base_app.h"
#include "engine/core/engine_module.h"
#include "engine/graphics/handle_pool.h"
#include "engine/graphics/handles.h"
#include "engine/ui/ui_button.h"
#include "engine/resources/resource_manager.h"
#include "engine/ui/ui_root.h"
#include "frame/game_host.h"
#include "fuzz/table/table_snapshot.h"
#include "game/table/game_table.h"
#include "game/table/panels.h"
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

// The host: with recording on, every call that carries something out of the
// table is written down, for the comparison with a table built anew.
class RecordingHost : public NullGameHost {
 public:
  bool SendReady() override { return Note("ready"); }
  bool SetClock(int id, int seconds) override { return Note("clock " + std::to_string(id) + " " + std::to_string(seconds)); }
  void SetSeatCount(uint8_t n) override { Note("seats " + std::to_string(n)); }
  void SetExtraValue(uint32_t v) override { Note("extra " + std::to_string(v)); }
  void AddSystemLine(const char* text, int kind) override { Note("line " + std::to_string(kind) + " " + (text ? text : "")); }
  void Quit() override { Note("quit"); }
  bool QuitLater(int seconds) override { return Note("quit later " + std::to_string(seconds)); }
  bool SendGameData(uint16_t code, const void* data, uint16_t length) override {
    if (!record) return true;
    std::string line = "send " + std::to_string(code);
    const auto* p = static_cast<const uint8_t*>(data);
    char hex[4];
    for (uint16_t i = 0; p && i < length; ++i) {
      std::snprintf(hex, sizeof hex, " %02x", p[i]);
      line += hex;
    }
    return Note(line);
  }
  void SetFrameLocked(bool on) override { Note(on ? "locked" : "unlocked"); }
  void IgnoreValue(uint32_t v) override { Note("ignore " + std::to_string(v)); }
  void SetRoomNameText(const char* text) override { Note(std::string("room name ") + (text ? text : "")); }

  bool record = false;
  std::string log;

 private:
  bool Note(const std::string& line) {
    if (record) log += line + "\n";
    return true;
  }
};

BaseApp g_app;
RecordingHost g_host;
uiRoot* g_root = nullptr;
// The table of each starting state, and that table as the state left it.
struct Start {
  GameTable* table = nullptr;
  TableSnapshot snapshot;
};
Start g_starts[20];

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

// A table made, placed in the root and sized as every input starts.
GameTable* BuildTable() {
  auto* table = static_cast<GameTable*>(GameTable::CreateInstance());
  if (!table->Create("游戏UI", 1, 1) || !g_root->AddChild(table, 0, 0)) {
    delete table;
    return nullptr;
  }
  table->SetSize(1024, 768);
  return table;
}

// The starting state that byte 0 picks.
void Setup(GameTable* table, uint8_t selector) {
  SetRandomSeed(0x5ea7);   // the seats' pictures draw the same on every table
  int state = selector % 5;
  uint8_t own = uint8_t((selector / 5) % 4);
  table->SetOwnSeat(own);
  table->SetOwnStatus(state == 4 ? kStatusOnlooker : kStatusSeated);
  UserRecord u;
  u.seat = own;
  u.status = 1;
  table->OnUserSit(u, true);
  Prepare(table, state);
}

// The records after byte 0.
void Play(GameTable* table, const uint8_t* data, size_t size) {
  SetRandomSeed(0x7ab1e);   // the voices draw the same on either table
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
}

// The input on a table built anew, as every input ran before tables were
// reused: its description and what it sent. The cards waiting in the pools
// are held apart meanwhile, so that the new table makes its own.
std::string PlayOnNewTable(const uint8_t* data, size_t size) {
  std::vector<CardCtrl*> cards;
  while (CardPool::FreeCount() > 0) cards.push_back(CardPool::Acquire(nullptr, MakeCardFace(55)));
  std::vector<SmallCard*> smalls;
  while (SmallCardPool::Size() > 0) smalls.push_back(SmallCardPool::Acquire());
  std::string out;
  if (GameTable* table = BuildTable()) {
    Setup(table, data[0]);
    g_host.record = true;
    Play(table, data, size);
    out = TableSnapshot::Describe(table, g_root) + g_host.log;
    g_host.log.clear();
    g_host.record = false;
    g_root->RemoveChild(table, true);
    g_root->Tick(0.0f);
  }
  for (CardCtrl* c : cards) CardPool::GiveBack(c);
  for (SmallCard* c : smalls) SmallCardPool::Release(c);
  return out;
}

// The first line in which two descriptions differ, for the report.
void ReportDifference(const std::string& reused, const std::string& fresh) {
  size_t a = 0, line = 1;
  while (a < reused.size() && a < fresh.size() && reused[a] == fresh[a]) {
    if (reused[a] == '\n') ++line;
    ++a;
  }
  auto around = [a](const std::string& s) {
    size_t from = s.rfind('\n', a == 0 ? 0 : a - 1);
    from = from == std::string::npos ? 0 : from + 1;
    return s.substr(from, s.find('\n', a) - from);
  };
  std::fprintf(stderr, "fuzz_table_messages: the reused table ended unlike a new one, line %zu:\n  reused: %s\n  new:    %s\n",
               line, around(reused).c_str(), around(fresh).c_str());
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
  // The tables are built inside the first input of their state (so that the
  // fuzzer sees the building); the card templates, before any table.
  if (!TableSnapshot::TakeCardTemplates()) {
    std::fprintf(stderr, "fuzz_table_messages: no card can be made over the stand-in pictures\n");
    std::abort();
  }
  // Everything made here goes before the leak check at exit.
  std::atexit([] {
    if (g_root) g_root->Destroy();
    g_root = nullptr;
    for (Start& s : g_starts) s.table = nullptr;
    DestroyAllRoots();
    CardPool::DestroyAll();
    SmallCardPool::Clear();
    ResetResourceManagerForTests();
    SetHostInterface(nullptr);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!g_root || size < 1) return 0;
  static const bool check = std::getenv("CARD_FUZZ_CHECK_RESET") != nullptr;
  Start& start = g_starts[data[0] % 20];
  g_host.ownSeat = uint8_t((data[0] % 20) / 5);
  if (!start.table) {
    // Its fonts and caches live for the whole run, like the table.
    start.table = BuildTable();
    if (!start.table) {
      std::fprintf(stderr, "fuzz_table_messages: the table cannot be made over the stand-in pictures\n");
      std::abort();   // every run would stop before the handler: say so at once
    }
    Setup(start.table, data[0]);
    start.snapshot.Take(start.table, g_root);
  } else {
    start.snapshot.Unpark();   // as the last input on it left it: put back
  }
  g_host.record = check;
  Play(start.table, data, size);
  if (check) {
    std::string reused = TableSnapshot::Describe(start.table, g_root) + g_host.log;
    g_host.log.clear();
    g_host.record = false;
    start.snapshot.Park();
    std::string fresh = PlayOnNewTable(data, size);
    if (fresh != reused) {
      ReportDifference(reused, fresh);
      std::abort();
    }
  }
  // The table as its state left it, hidden until that state is asked for again.
  if (!start.snapshot.Restore()) {
    std::fprintf(stderr, "fuzz_table_messages: a table cannot be put back as its state left it\n");
    std::abort();
  }
  start.snapshot.Park();
  return 0;
}

// The font library keeps what each font look-up finds in caches of its own,
// which live until the process ends; they are not the table's leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libfreetype\n"; }
