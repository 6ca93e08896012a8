// The documents whose nesting multiplies the layout's work (tables lay their
// cells out three times, inline-blocks and floats their content twice) and
// one with thousands of floats in one box (each placement looks past those
// before it) or a meta tag with thousands of attributes (read for the page's
// character set), each read and laid out through the document model, beside
// the same lines laid out plain, one paragraph each. Prints each document's time, the plain
// reference's and their ratio; the goal is every document within a second.
#include "engine/html/html_container.h"
#include "engine/html/html_document.h"
#include "engine/html/html_view.h"

#include "platform/plat.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Shape {
  const char* name;
  const char* outside;      // around everything, opened before and closed after
  const char* outsideEnd;
  int outsideDepth;
  const char* line;         // opens a level with its line of text
  const char* lineEnd;
  int lines;
  bool nested;              // each line opens inside the one before (else one after the other)
};

const Shape kShapes[] = {
    {"8 tables around 1,000 paragraphs", "<table><tr><td>", "</td></tr></table>", 8, "<p>", "</p>", 1000, false},
    {"8 tables around 240 nested lists", "<table><tr><td>", "</td></tr></table>", 8, "<ul><li>", "</li></ul>", 240,
     true},
    {"480 nested divs in 8 tables", "<table><tr><td>", "</td></tr></table>", 8, "<div>", "</div>", 480, true},
    {"div, table, row, cell and span 200 deep", "", "", 0, "<div><table><tr><td><span>",
     "</span></td></tr></table></div>", 200, true},
    {"CSS tables 20 deep", "", "", 0,
     "<div style=\"display:table\"><div style=\"display:table-row\"><div style=\"display:table-cell\">",
     "</div></div></div>", 20, true},
    {"inline-blocks 30 deep", "", "", 0, "<div style=\"display:inline-block\">", "</div>", 30, true},
    {"floats 30 deep", "", "", 0, "<div style=\"float:left\">", "</div>", 30, true},
    {"3,000 floats side by side", "", "", 0, "<div style=\"float:left;width:100px\">", "</div>", 3000, false},
    // Read for its character set before anything is laid out.
    {"a meta tag with 20,000 attribute names", "<meta", ">", 1, " n", "", 20000, false},
};

std::string Line(int i) { return "line " + std::to_string(i) + " of the page, some words"; }

std::string Page(const Shape& s, bool plain) {
  std::string page;
  if (plain) {
    for (int i = 0; i < s.lines; ++i) page += "<p>" + Line(i) + "</p>";
    return page;
  }
  for (int i = 0; i < s.outsideDepth; ++i) page += s.outside;
  for (int i = 0; i < s.lines; ++i) {
    page += s.line + Line(i);
    if (!s.nested) page += s.lineEnd;
  }
  if (s.nested)
    for (int i = 0; i < s.lines; ++i) page += s.lineEnd;
  for (int i = 0; i < s.outsideDepth; ++i) page += s.outsideEnd;
  return page;
}

struct Host {
  Host() { plat::Init("headless"); }
  ~Host() { plat::Shutdown(); }
};

// Reads and lays out the page as the view does at the given width.
void LayOut(benchmark::State& state, const std::string& page) {
  Host host;
  HtmlContainer container;
  const int width = int(state.range(1));
  container.SetViewport(width, 300);
  for (auto _ : state) {
    HtmlDocument doc(&container);
    doc.Write(page);
    doc.SetWidth(width - HtmlView::kScrollBarWidth);
    benchmark::DoNotOptimize(doc.Height());
  }
}

void BM_Bounded(benchmark::State& state) { LayOut(state, Page(kShapes[state.range(0)], false)); }
void BM_Plain(benchmark::State& state) { LayOut(state, Page(kShapes[state.range(0)], true)); }

// Each shape at the chat view's width and the advertisement's.
void Shapes(benchmark::internal::Benchmark* b) {
  for (int w : {560, 209})
    for (int i = 0; i < int(std::size(kShapes)); ++i) b->Args({i, w});
}

BENCHMARK(BM_Bounded)->Apply(Shapes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plain)->Apply(Shapes)->Unit(benchmark::kMillisecond);

// Keeps the time of every run.
class Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  std::map<std::string, double> times;
};

// Each document beside its plain reference.
void PrintTable(std::map<std::string, double>& times) {
  std::printf("\nEach document read and laid out, beside the same lines plain (goal: within 1,000 ms):\n");
  for (int w : {560, 209}) {
    std::printf("  at %d px:\n", w);
    for (int i = 0; i < int(std::size(kShapes)); ++i) {
      const std::string args = "/" + std::to_string(i) + "/" + std::to_string(w);
      const double b = times["BM_Bounded" + args], p = times["BM_Plain" + args];
      if (b <= 0 || p <= 0) continue;
      std::printf("    %-42s %8.1f ms, plain %7.1f ms, ratio %6.1f%s\n", kShapes[i].name, b, p, b / p,
                  b <= 1000 ? "" : "  OVER THE GOAL");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintTable(reporter.times);
  benchmark::Shutdown();
}
