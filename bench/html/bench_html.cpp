// A chat view's cost per line: one coloured line and a break written to a
// document of 2,000 lines, the view scrolled to the end and redrawn, against
// the reference of laying out the whole document once (what every line would
// cost if the document were laid out again as a whole). Prints the ratio,
// for the page as it is and for a page that leaves a wrapper around its
// lines open.
#include "engine/html/html_view.h"

#include "platform/headless.h"
#include "platform/plat.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

const char kPage[] =
    "<html><head><style>body{margin:2px;font-family:宋体;font-size:12px;line-height:14px;"
    "background-color:#fffff0}</style></head><body><div>欢迎来到游戏大厅</div></body></html>";
// The same page with a wrapper around the lines that it never closes.
const char kOpenPage[] =
    "<html><head><style>body{margin:2px;font-family:宋体;font-size:12px;line-height:14px;"
    "background-color:#fffff0}#chat{padding:2px;border:1px solid #ccc}</style></head><body>"
    "<div>欢迎来到游戏大厅</div><div id=\"chat\">";
const char* const kPages[] = {kPage, kOpenPage};

std::string Line(int i) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "<FONT COLOR=\"#%06x\">[玩家%d] 说：这一局打得真好 good game %d</FONT>",
                unsigned(i * 2654435761u) & 0xFFFFFFu, i % 97, i);
  return buf;
}

struct Host {
  Host() {
    plat::Init("headless");
    plat::RegisterClass("BenchHost", &plat::DefWindowProc, 0);
    window = plat::CreateWindowEx(0, "BenchHost", "", plat::WS_POPUP, 0, 0, 1024, 768, nullptr, nullptr);
    plat::ShowWindow(window, plat::SW_SHOW);
  }
  ~Host() { plat::Shutdown(); }
  plat::HWND window = nullptr;
};

void BM_AppendLineAndRedraw(benchmark::State& state) {
  Host host;
  HtmlView view;
  view.Create(host.window, 10, 400, 560, 300);
  view.SetBorder(false);
  HtmlDocument& doc = view.Document();
  doc.Write(kPages[state.range(0)]);
  for (int i = 0; i < 2000; ++i) {
    doc.Write(Line(i));
    doc.Write("<BR>");
  }
  view.ScrollTo(0, -1);
  view.Paint();
  int i = 2000;
  for (auto _ : state) {
    doc.Write(Line(i++));
    doc.Write("<BR>");
    view.ScrollTo(0, -1);
    view.Paint();
  }
  state.counters["lines"] = double(doc.LineCount());
}

void BM_FullLayout(benchmark::State& state) {
  Host host;
  HtmlContainer container;
  std::string whole = kPage;
  for (int i = 0; i < 2000; ++i) whole += Line(i) + "<BR>";
  for (auto _ : state) {
    HtmlDocument doc(&container);
    doc.Write(whole);
    doc.SetWidth(560 - HtmlView::kScrollBarWidth);
    benchmark::DoNotOptimize(doc.Height());
  }
}

BENCHMARK(BM_AppendLineAndRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullLayout)->Unit(benchmark::kMillisecond);

// Prints the per-line cost beside the full layout.
class Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double f = times_["BM_FullLayout"];
    for (const char* page : {"0", "1"}) {
      const double a = times_[std::string("BM_AppendLineAndRedraw/") + page];
      if (a > 0 && f > 0)
        std::printf("append a line and redraw%s: %.3f ms; full layout: %.3f ms; ratio %.3f (target: append <= 2 ms)\n",
                    page[0] == '1' ? " (a wrapper left open)" : "", a, f, a / f);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
