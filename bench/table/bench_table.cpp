// A mid-round table at 1024 x 768 (27 cards in the own hand, backs at three
// seats, a play at each seat, the panels and labels): a full redraw, a typical
// frame (one card raised, the clock ticking) and an idle frame, each beside
// the cost of blitting the same sprites straight into a texture. Then the
// start-up: the pack loaded and the table's first frame drawn, beside reading
// and decoding the same pack's images straight.
#include "app/game_app.h"
#include "bench/pack_images.h"
#include "engine/core/base_app.h"
#include "engine/core/engine_module.h"
#include "engine/graphics/handle_pool.h"
#include "engine/graphics/handles.h"
#include "engine/graphics/image_io.h"
#include "engine/graphics/painter.h"
#include "engine/graphics/soft_renderer.h"
#include "engine/resources/file_loader.h"
#include "engine/resources/resource_manager.h"
#include "engine/resources/xml_reader.h"
#include "engine/ui/ui_root.h"
#include "frame/game_host.h"
#include "game/table/clock_ctrl.h"
#include "game/table/game_table.h"
#include "net/room_records.h"
#include "platform/headless.h"
#include "tests/support/null_game_host.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

class NullHost : public NullGameHost {
 public:
  uint8_t SeatToView(uint8_t seat) override { return seat % 4; }
  uint8_t ViewToSeat(uint8_t view) override { return view % 4; }
};

bool LoadPack() {
  static bool ok = [] {
    if (!plat::Init("headless")) return false;
    if (GlobalHandlePools().texture.Capacity() == 0 && !InitHandlePools()) return false;
    InstallGraphicsFileLoader();
    InitModuleInfo(nullptr);
    EnsureGameRegistered();
    ResetResourceManagerForTests();
    static GameApp app;
    return GetResourceManager() && app.LoadGlobalResources();
  }();
  return ok;
}

template <class R> void Send(GameTable* t, const R& r) {
  auto b = proto::Encode(r);
  t->HandleGameMessage(R::kCode, b.data(), uint16_t(b.size()));
}

// A table in the middle of a round.
struct MidRound {
  BaseApp app;
  NullHost host;
  uiRoot* root = nullptr;
  GameTable* table = nullptr;

  MidRound() {
    SetHostInterface(&host);
    root = new uiRoot(&app);
    plat::HWND w = root->Create("bench", 1024, 768, 0x161, nullptr);
    plat::ShowWindow(w, plat::SW_SHOW);
    table = static_cast<GameTable*>(GameTable::CreateInstance());
    table->Create("游戏UI", 1, 1);
    root->AddChild(table, 0, 0);
    table->SetSize(1024, 768);
    table->SetOwnSeat(0);
    table->SetOwnStatus(kStatusSeated);
    for (uint8_t s = 0; s < 4; ++s) {
      UserRecord u;
      std::snprintf(u.name, sizeof u.name, "玩家%d", s + 1);
      u.idLow = 100u + s;
      u.seat = s;
      u.status = 1;
      table->OnUserSit(u, s == 0);
    }
    proto::RoundStartMsg start;
    start.points = 10;
    start.bankerPlus1 = 1;
    Send(table, start);
    for (uint8_t s = 0; s < 4; ++s) {
      proto::SeatCardsMsg m;
      m.op = proto::SeatCardsMsg::kSet;
      m.seat = s;
      m.count = 27;
      for (int i = 0; i < 27; ++i) m.cards[size_t(i)] = s == 0 ? uint8_t(1 + (i * 2) % 54) : 55;
      Send(table, m);
    }
    proto::SeatNumbersMsg counts;
    counts.counts = {27, 25, 25, 25};
    Send(table, counts);
    for (uint8_t s = 1; s < 4; ++s) {
      proto::TurnMsg t;
      t.seatPlus1 = uint8_t(s + 1);
      t.seconds = 20;
      t.phase = 2;
      Send(table, t);
      proto::PlayMsg p;
      p.seat = s;
      p.count = 2;
      p.type = 2;
      p.cards[0] = uint8_t(3 + s);
      p.cards[1] = uint8_t(16 + s);
      Send(table, p);
    }
    // The own seat's play is shown too, from an earlier trick's view.
    CardFace own[2] = {MakeCardFace(9), MakeCardFace(22)};
    table->m_pPlayed[0]->SetCards(own, 2, true);
    proto::TurnMsg mine;
    mine.seatPlus1 = 1;
    mine.seconds = 20;
    mine.phase = 2;
    Send(table, mine);
    Draw(true);
  }
  ~MidRound() {
    root->Destroy();
    DestroyAllRoots();
    SetHostInterface(nullptr);
  }
  void Draw(bool all) {
    Painter* p = root->GetPainter();
    if (all) p->MarkAllDirty();
    p->BeginScene(0);
    root->Render();
    // A partial frame is presented, as the frame loop does, so its dirty
    // rectangle starts afresh; a full redraw is measured without the copy
    // to the window, like the straight blits beside it.
    p->EndScene(!all);
  }
};

struct Blit {
  SpriteDesc sprite;
  int x, y;
};
void Collect(const GUI* c, std::vector<Blit>& out) {
  if (!c->IsVisible()) return;
  Blit b;
  if (CurrentSprite(c, &b.sprite, &b.x, &b.y)) out.push_back(b);
  for (uint32_t i = 0; i < c->ChildCount(); ++i) Collect(c->ChildAt(i), out);
}
void BlitAll(Texture* target, const std::vector<Blit>& blits) {
  for (const Blit& b : blits) {
    Texture* src = GetTexture(b.sprite.texture);
    if (src) target->BlendBlit(b.x, b.y, src, b.sprite.x, b.sprite.y, b.sprite.w, b.sprite.h, b.sprite.alpha);
  }
}

void BM_Table_FullRedraw(benchmark::State& state) {
  if (!LoadPack()) return state.SkipWithError("no generated pack beside the program");
  MidRound t;
  for (auto _ : state) t.Draw(true);
}

void BM_Straight_FullRedraw(benchmark::State& state) {
  if (!LoadPack()) return state.SkipWithError("no generated pack beside the program");
  MidRound t;
  std::vector<Blit> blits;
  Collect(t.root, blits);
  std::unique_ptr<Texture> target(Texture::Create(1024, 768, 0xFF1E5A3C));
  for (auto _ : state) {
    BlitAll(target.get(), blits);   // the same sprites; like the tree, no background fill
    benchmark::DoNotOptimize(target->Pixels());
  }
  state.counters["sprites"] = double(blits.size());
}

// One frame of play: a card goes up or down, the clock shows the next second.
void BM_Table_TypicalFrame(benchmark::State& state) {
  if (!LoadPack()) return state.SkipWithError("no generated pack beside the program");
  MidRound t;
  HandCtrl* hand = t.table->m_pHand[0];
  uint32_t s = 0;
  for (auto _ : state) {
    CardCtrl* c = hand->CardAt(int(s % 27));
    hand->SetRaised(c, !c->IsRaised());
    t.table->m_pClock->SetSeconds(20 - s % 20);
    t.root->Tick(0.033f);
    t.Draw(false);
    ++s;
  }
}

void BM_Straight_TypicalFrame(benchmark::State& state) {
  if (!LoadPack()) return state.SkipWithError("no generated pack beside the program");
  MidRound t;
  // The same change drawn straight: the raised card's column of the hand and the clock.
  std::vector<Blit> hand, clock;
  Collect(t.table->m_pHand[0], hand);
  Collect(t.table->m_pClock, clock);
  std::unique_ptr<Texture> target(Texture::Create(1024, 768, 0xFF1E5A3C));
  for (auto _ : state) {
    std::vector<Blit> some(hand.begin(), hand.begin() + 6);
    BlitAll(target.get(), some);
    BlitAll(target.get(), clock);
    benchmark::DoNotOptimize(target->Pixels());
  }
}

// One idle frame: the tree ticked and drawn with nothing changing.
void IdleFrame(MidRound& t) {
  t.root->Tick(0.033f);
  t.Draw(false);
}

// The table mid-round with its clock hidden, after a few frames have settled it.
void SettleIdle(MidRound& t) {
  t.table->m_pClock->Show(false);
  for (int i = 0; i < 5; ++i) IdleFrame(t);
}

void BM_Table_IdleFrame(benchmark::State& state) {
  if (!LoadPack()) return state.SkipWithError("no generated pack beside the program");
  MidRound t;
  SettleIdle(t);
  for (auto _ : state) IdleFrame(t);
}

// The same idle frame as a client between frames meets it: the 33 ms of
// sleep before it let other programs take the caches, so the tree's controls,
// pictures and lists come from memory. The caches are emptied (outside the
// timing) before each frame; the warm idle frame above is its reference.
void BM_Table_IdleFrameColdCache(benchmark::State& state) {
  if (!LoadPack()) return state.SkipWithError("no generated pack beside the program");
  MidRound t;
  SettleIdle(t);
  std::vector<uint64_t> other(size_t(64) << 20 >> 3);   // 64 MiB: more than the last-level cache
  uint64_t sum = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (uint64_t& v : other) v += sum;
    sum += other[sum % other.size()];
    state.ResumeTiming();
    IdleFrame(t);
  }
  benchmark::DoNotOptimize(sum);
}

// Start-up: the pack opened, its description read, every picture decoded, the
// table built and its first frame drawn.
void BM_Startup_PackAndFirstFrame(benchmark::State& state) {
  if (!LoadPack()) return state.SkipWithError("no generated pack beside the program");
  for (auto _ : state) {
    CloseAllPacks();
    ResetResourceManagerForTests();
    GameApp app;
    if (!GetResourceManager() || !app.LoadGlobalResources()) return state.SkipWithError("the pack did not load");
    MidRound t;
    t.Draw(true);
  }
}

// The same pack's pictures read and decoded straight.
void BM_Startup_DecodeImagesStraight(benchmark::State& state) {
  if (!LoadPack()) return state.SkipWithError("no generated pack beside the program");
  std::vector<std::string> images = PackImages();
  for (auto _ : state) {
    for (const std::string& name : images) {
      uint32_t size = 0;
      void* data = LoadFromPacks(name.c_str(), &size);
      if (!data) continue;
      Texture* t = name.ends_with(".png")   ? LoadPng(data, size)
                   : name.ends_with(".bmp") ? LoadBmp(data, size)
                   : name.ends_with(".jpg") ? LoadJpeg(data, size)
                   : name.ends_with(".tga") ? LoadTga(data, size)
                                            : LoadTextureFile(data, size);
      delete t;
      FreeFileBuffer(data);
    }
  }
  state.counters["pictures"] = double(images.size());
}

}  // namespace

BENCHMARK(BM_Table_FullRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Straight_FullRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Table_TypicalFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Straight_TypicalFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Table_IdleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Table_IdleFrameColdCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Startup_PackAndFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Startup_DecodeImagesStraight)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
namespace {
void BM_Table_IdleTickOnly(benchmark::State& state) {
  if (!LoadPack()) return state.SkipWithError("no generated pack beside the program");
  MidRound t;
  t.table->m_pClock->Show(false);
  for (auto _ : state) t.root->Tick(0.033f);
}
void BM_Table_IdleDrawOnly(benchmark::State& state) {
  if (!LoadPack()) return state.SkipWithError("no generated pack beside the program");
  MidRound t;
  t.table->m_pClock->Show(false);
  t.Draw(false);
  for (auto _ : state) t.Draw(false);
}
}  // namespace
BENCHMARK(BM_Table_IdleTickOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Table_IdleDrawOnly)->Unit(benchmark::kMicrosecond);
