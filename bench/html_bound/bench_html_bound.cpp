// The documents whose nesting multiplies the layout's work (tables lay their
// cells out three times, inline-blocks and floats their content twice) and
// one with thousands of floats in one box (each placement looks past those
// before it) or a meta tag with thousands of attributes (read for the page's
// character set), each read and laid out through the document model, beside
// the same lines laid out plain, one paragraph each. Prints each document's time, the plain
// reference's and their ratio; the goal is every document within a second.
// Then ordinary pages and costly ones, each through the view beside the
// layout library alone (which must lay the ordinary ones out the same).
#include "engine/html/html_container.h"
#include "engine/html/html_document.h"
#include "engine/html/html_view.h"

#include "platform/plat.h"

#include <litehtml.h>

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

// Ordinary pages, and the costly ones that take the library alone a few
// seconds at most, laid out through the view beside the layout library alone.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// n pieces of markup, the i-th made by piece(i).
template <class Fn>
std::string Each(int n, Fn piece) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece(std::to_string(i));
  return out;
}

std::vector<std::pair<std::string, std::string>> Corpus() {
  const std::string words = Each(100, [](const std::string& i) { return "word" + i + " "; });
  const std::string table = "<table border=1 cellpadding=2 width=\"100%\">" + Each(2500, [](const std::string& i) {
    return "<tr><td>" + i + "</td><td>name " + i + "</td><td>the row's text, a few words</td><td align=right>" + i +
           "7.50</td></tr>";
  }) + "</table>";
  const std::string gallery = Each(600, [](const std::string& i) {
    return "<div style=\"float:left;width:120px;margin:4px;border:1px solid #ccc\"><img src=\"p.png\" width=100 "
           "height=80><br>card " + i + "</div>";
  });
  const std::string article =
      "<table width=\"100%\"><tr><td width=120>" + Repeat("<a href=\"#\">section</a><br>", 20) +
      "</td><td><table cellpadding=4>" +
      Each(200, [&](const std::string& i) { return "<tr><td><h3>Part " + i + "</h3><p>" + words + "</p></td></tr>"; }) +
      "</table></td></tr></table>";
  const std::string chat = "<body style=\"font-size:12px\">" + Each(2000, [](const std::string& i) {
    return "<FONT COLOR=\"#ff0000\">[player] good game " + i + "</FONT><BR>";
  });
  const std::string paragraphs = Each(1000, [](const std::string& i) { return "<p>line " + i + " of the page</p>"; });
  const std::string rows = "<table border=1>" + Repeat("<tr><td>a<td>b", 2000) + "</table>";
  return {
      {"a table of 2,500 rows", table},
      {"a gallery of 600 floated cards", gallery},
      {"an article in two layout tables", article},
      {"the chat page at 2,000 lines", chat},
      {"2,000 rows without end tags", rows},
      {"20 nested inline-blocks", Repeat("<div style=\"display:inline-block;border:1px solid\">", 20) + "x" +
                                      Repeat("</div>", 20)},
      {"4 tables around 1,000 paragraphs",
       Repeat("<table><tr><td>", 4) + paragraphs + Repeat("</td></tr></table>", 4)},
      {"5 tables around 1,000 paragraphs",
       Repeat("<table><tr><td>", 5) + paragraphs + Repeat("</td></tr></table>", 5)},
      {"1,000 floats side by side", Repeat("<div style=\"float:left;width:100px\">f</div>", 1000)},
      {"30 divs around 2,000 paragraphs under .page div div div p",
       "<style>.page div div div p{color:red}</style><div>" + Repeat("<div>", 30) +
           Repeat("<p>a paragraph</p>", 2000) + Repeat("</div>", 30) + "</div>"},
      {"a row of 1,000 cells of 1,000 columns, 9 rows more",
       "<table><tr>" + Repeat("<td colspan=1000>s</td>", 1000) + "</tr>" + Repeat("<tr><td>r</td></tr>", 9) +
           "</table>"},
      {"a div with 40,000 attribute names",
       "<div" + Each(40000, [](const std::string& i) { return " a" + i; }) + ">x</div>"},
  };
}

// The layout library alone: parsed as it is and laid out at the view's width.
void BM_LibraryAlone(benchmark::State& state) {
  Host host;
  HtmlContainer container;
  const int width = int(state.range(1));
  container.SetViewport(width, 300);
  const std::string page = Corpus()[size_t(state.range(0))].second;
  for (auto _ : state) {
    auto doc = litehtml::document::createFromUTF8(page.c_str(), &container, container.Context(),
                                                  container.FixedStyles());
    doc->render(width - HtmlView::kScrollBarWidth);
    benchmark::DoNotOptimize(doc->height());
  }
}
void BM_Viewed(benchmark::State& state) { LayOut(state, Corpus()[size_t(state.range(0))].second); }

void CorpusPages(benchmark::internal::Benchmark* b) {
  for (int w : {560, 209})
    for (int i = 0; i < int(Corpus().size()); ++i) b->Args({i, w});
}
void BM_Plain(benchmark::State& state) { LayOut(state, Page(kShapes[state.range(0)], true)); }

// Each shape at the chat view's width and the advertisement's.
void Shapes(benchmark::internal::Benchmark* b) {
  for (int w : {560, 209})
    for (int i = 0; i < int(std::size(kShapes)); ++i) b->Args({i, w});
}

BENCHMARK(BM_Bounded)->Apply(Shapes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plain)->Apply(Shapes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Viewed)->Apply(CorpusPages)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LibraryAlone)->Apply(CorpusPages)->Unit(benchmark::kMillisecond)->Iterations(1);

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

// Each page through the view beside the layout library alone.
void PrintCorpus(std::map<std::string, double>& times) {
  std::printf("\nEach page read and laid out through the view, beside the layout library alone:\n");
  const auto corpus = Corpus();
  for (int w : {560, 209}) {
    std::printf("  at %d px:\n", w);
    for (int i = 0; i < int(corpus.size()); ++i) {
      const std::string args = "/" + std::to_string(i) + "/" + std::to_string(w) + "/iterations:1";
      const double v = times["BM_Viewed" + args], l = times["BM_LibraryAlone" + args];
      if (v <= 0) continue;
      std::printf("    %-56s %8.1f ms, library alone %9.1f ms%s\n", corpus[size_t(i)].first.c_str(), v, l,
                  v <= 1000 ? "" : "  OVER THE GOAL");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintTable(reporter.times);
  PrintCorpus(reporter.times);
  benchmark::Shutdown();
}
