// List benchmark: a player list of 5,000 rows and twelve columns is scrolled
// to a new place and redrawn (layout, the visible rows' fills and texts, the
// headers, and the flush into the back buffer), beside a straight opaque blit
// of the same visible area. Prints the redraw's time and its ratio to the blit.
// The goal is a redraw of at most 1 ms.
#include "engine/core/base_app.h"
#include "engine/graphics/handles.h"
#include "engine/graphics/painter.h"
#include "engine/graphics/soft_renderer.h"
#include "engine/graphics/texture.h"
#include "engine/ui/ui_list_ctrl.h"
#include "engine/ui/ui_root.h"
#include "platform/headless.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kListX = 20, kListY = 40, kListW = 300, kListH = 400, kRows = 5000, kColumns = 12;

struct Scene {
  BaseApp app;
  uiRoot* root = nullptr;
  uiListCtrl* list = nullptr;
  int range = 0;

  bool Build() {
    root = new uiRoot(&app);
    if (!root->Create("bench", 1024, 768, 0x161, nullptr)) return false;
    list = new uiListCtrl;
    if (!list->Create("uiListCtrl", kListW, kListH) || !root->AddChild(list, kListX, kListY)) return false;
    for (int c = 0; c < kColumns; ++c) {
      if (list->AddColumn(nullptr) < 0) return false;
      list->SetColumnWidth(c, c == 0 ? 90 : 50);
    }
    for (int r = 0; r < kRows; ++r) {
      ListRow* row = list->AddRow(nullptr, 0);
      list->SetCellTextF(row, 0, "玩家%04d", r);
      for (int c = 1; c < kColumns; ++c) list->SetCellTextF(row, c, "%d", (r * 7919 + c * 131) % 100000);
      list->SetRowColour(row, r % 2 ? 0xFF202830 : 0xFF283038);
    }
    SIZE s;
    list->GetScrollRange(&s);
    range = s.cy;
    // One full frame first, so glyphs are cached as they are in a running game.
    Redraw(0);
    return true;
  }
  void Redraw(int scrollY) {
    list->SetScrollOffset(0, -scrollY);
    Painter* p = root->GetPainter();
    p->BeginScene(0);
    root->Render();
    p->EndScene(false);
  }
};

Scene* TheScene() {
  static Scene* scene = [] {
    auto* s = new Scene;
    if (!s->Build()) {
      std::fprintf(stderr, "cannot build the list scene\n");
      std::exit(1);
    }
    return s;
  }();
  return scene;
}

// state.range(0): where the scrolling happens, in thousandths of the range.
void BM_ListRedrawAfterScroll(benchmark::State& state) {
  Scene* s = TheScene();
  const int base = int(int64_t(s->range) * state.range(0) / 1000);
  int step = 0;
  for (auto _ : state) {
    // A different place every time, one to nine rows away, as a wheel or a drag moves it.
    step = (step + 1) % 9;
    int y = std::min(s->range, base + step * 18 + 7);
    s->Redraw(y);
  }
}

void BM_BlitVisibleArea(benchmark::State& state) {
  Scene* s = TheScene();
  Texture* bb = s->root->GetPainter()->BackBuffer()->BackBuffer();
  Texture source(kListW, kListH, 0xFF304050u);
  for (auto _ : state) {
    bb->Blit(kListX, kListY, &source, 0, 0, kListW, kListH);
    benchmark::DoNotOptimize(bb->Pixels());
  }
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.iterations > 0) times_[r.benchmark_name()] = r.GetAdjustedRealTime() * 1e3 / GetTimeUnitMultiplier(r.time_unit);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto blit = times_.find("BM_BlitVisibleArea");
    std::printf("\n%d-row list, %dx%d visible, redraw after a scroll (goal <= 1 ms):\n", kRows, kListW, kListH);
    for (const char* at : {"0", "500", "1000"}) {
      auto it = times_.find(std::string("BM_ListRedrawAfterScroll/") + at);
      if (it == times_.end()) continue;
      std::printf("  scrolled near %5.1f%% of the range: %.3f ms", std::atoi(at) / 10.0, it->second);
      if (blit != times_.end()) std::printf(", %.1f x the blit of the same area (%.3f ms)", it->second / blit->second,
                                            blit->second);
      std::printf("\n");
    }
  }

 private:
  static double GetTimeUnitMultiplier(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kSecond: return 1;
      case benchmark::kMillisecond: return 1e3;
      case benchmark::kMicrosecond: return 1e6;
      default: return 1e9;
    }
  }
  std::map<std::string, double> times_;  // milliseconds
};

}  // namespace

BENCHMARK(BM_ListRedrawAfterScroll)->Arg(0)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlitVisibleArea)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  if (!plat::Init("headless") || !InitHandlePools()) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
