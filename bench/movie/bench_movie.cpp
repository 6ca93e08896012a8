// A frame of the knife movie ("flash/dao.swf", 500 x 400) drawn by the player
// over a table-coloured back buffer, against the reference: the same frame's
// pixels drawn once into a transparent texture beforehand and blended over
// the same buffer with one blit. Prints our time / reference time per frame.
#include "engine/movie/swf_player.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Times the drawing of a movie frame against a single blit of the same picture. Both benchmarks
// get their player from At, which reads the movie afresh, and both do that setup before the timed
// loop. Their names and frame numbers pair them up: the reporter stores each time by run name as
// the runs finish, and Finalize looks the pairs up to print the ratios.
constexpr uint32_t kTable = 0xFF2E6B3A;

std::unique_ptr<swf::Movie> KnifeMovie() {
  std::ifstream f(std::string(CARD_PROGRAM_DIR) + "flash/dao.swf", std::ios::binary);
  // A file that cannot be opened leaves bytes empty, so that case also goes through ReadMovie.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::string error;
  auto m = swf::ReadMovie(bytes.data(), bytes.size(), &error);
  if (!m) std::fprintf(stderr, "flash/dao.swf: %s\n", error.c_str());
  return m;
}

// A player standing at the frame.
std::unique_ptr<swf::SwfPlayer> At(int frame) {
  auto p = std::make_unique<swf::SwfPlayer>();
  // The movie may be null here, so callers check Loaded() before drawing.
  p->Load(KnifeMovie(), 0);
  p->GotoFrame(frame);
  return p;
}

void BM_MovieFrame(benchmark::State& st) {
  auto p = At(int(st.range(0)));
  if (!p->Loaded()) return st.SkipWithError("no movie");
  std::unique_ptr<Texture> back(Texture::Create(500, 400, kTable));
  for (auto _ : st) {
    p->Draw(back.get(), 0, 0, 500, 400);
    benchmark::ClobberMemory();
  }
}

void BM_PreparedBlit(benchmark::State& st) {
  auto p = At(int(st.range(0)));
  if (!p->Loaded()) return st.SkipWithError("no movie");
  std::unique_ptr<Texture> prepared(Texture::Create(500, 400, 0));
  // Drawn outside the loop, so the reference is charged for the blend alone.
  p->Draw(prepared.get(), 0, 0, 500, 400);
  std::unique_ptr<Texture> back(Texture::Create(500, 400, kTable));
  for (auto _ : st) {
    back->BlendBlit(0, 0, prepared.get(), 0, 0, 500, 400, 255);
    benchmark::ClobberMemory();
  }
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nKnife movie frame (goal: <= 1 ms, <= 3x the prepared blit):\n");
    for (const char* f : {"2", "8", "14"}) {
      const double* o = Time(std::string("BM_MovieFrame/") + f);
      const double* r = Time(std::string("BM_PreparedBlit/") + f);
      // Times are in nanoseconds, so 1,500,000 prints as 1.500 ms. A frame missing either time, as
      // under a filter, gets no row.
      if (o && r) std::printf("  frame %-3s %7.3f ms  vs %7.3f ms  ratio %5.2f\n", f, *o / 1e6, *r / 1e6, *o / *r);
    }
  }

 private:
  const double* Time(const std::string& name) const {
    // The "_min" entry exists only when runs are repeated; otherwise the single run's time is
    // under the plain name.
    auto it = times_.find(name + "_min");
    if (it == times_.end()) it = times_.find(name);
    return it == times_.end() ? nullptr : &it->second;
  }
  std::map<std::string, double> times_;
};

double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace

// The unit must stay nanoseconds, since Finalize divides by 1e6 to get milliseconds, and the frame
// numbers must match its list.
BENCHMARK(BM_MovieFrame)->Arg(2)->Arg(8)->Arg(14)->ComputeStatistics("min", Fastest)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_PreparedBlit)->Arg(2)->Arg(8)->Arg(14)->ComputeStatistics("min", Fastest)->Unit(benchmark::kNanosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
