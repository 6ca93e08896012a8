// Rules benchmark, run by hand: build/bin/bench_rules
//
// Measures, side by side in one run, the sorted joker search against the
// exhaustive one (every assignment of 1..13 to every joker):
//   - classifying plays with four jokers of every size 4..27;
//   - the full hint search (grouping + FindHints) for a 27-card hand with four
//     jokers against every table type.
// Then prints sorted time / exhaustive time for each, and a behaviour signature:
// a hash of all hints and leads over a fixed set of seeded deals, so that a
// refactor can show it changed nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "game/rules/card_rules.h"
#include "tests/rules/hint_signature.h"
#include "tests/rules/play_gen.h"

namespace {

using playgen::Cards;

const char* SearchName(JokerSearch s) { return s == JokerSearch::Sorted ? "sorted" : "exhaustive"; }

// n cards with four jokers: the other n - 4 climb the run points three .. ace
// once, then again, so no point is held more than twice and the search cannot
// stop early.
Cards FourJokerPlay(int n) {
  Cards p;
  for (int i = 0; p.size() + 4 < size_t(n); ++i) {
    int point = i % 12, copy = i / 12;
    p.push_back(CardId(playgen::RunPoint(point) + 13 * copy));
  }
  for (CardId j : {kSmallJoker, kSmallJoker, kBigJoker, kBigJoker}) p.push_back(j);
  return p;
}

void BM_Classify(benchmark::State& state, int n, JokerSearch search) {
  CardRules rules;
  rules.SetJokerSearch(search);
  const CardArray play = playgen::ToArray(FourJokerPlay(n));
  for (auto _ : state) {
    CardArray a = play;
    JokerMap map{};
    benchmark::DoNotOptimize(rules.ClassifyPlay(a.data(), n, PlayType::Empty, &map));
  }
}

// A 27-card hand with four jokers, many five-ten-kings, bombs and runs.
const Cards kHand = {53, 53, 54, 54, 5, 18, 31, 44, 10, 23, 36, 13, 26, 6,
                     19, 32, 45, 6, 7, 20, 33, 46, 7, 20, 8, 21, 3};

struct Table {
  const char* name;
  PlayType type;
  Cards cards;
};

// The runs on the table hold four jokers as well (no legal deal has eight), to
// charge the search its worst case: the table play's classification.
const std::vector<Table> kTables = {
    {"Empty", PlayType::Empty, {}},
    {"Invalid", PlayType::Invalid, {3, 4}},
    {"Single", PlayType::Single, {3}},
    {"Pair", PlayType::Pair, {3, 16}},
    {"Triple", PlayType::Triple, {3, 16, 29}},
    {"PairRun", PlayType::PairRun, {3, 16, 4, 17, 5, 18, 6, 7, 53, 53, 54, 54}},
    {"TripleRun", PlayType::TripleRun, {3, 16, 29, 4, 17, 30, 5, 18, 6, 19, 7, 53, 53, 54, 54}},
    {"FiveTenKing", PlayType::FiveTenKing, {31, 36, 39}},
    {"Bomb", PlayType::Bomb, {4, 17, 30, 43}},
    {"BombChain", PlayType::BombChain, {3, 16, 29, 42, 4, 17, 30, 43}},
    {"SevenOfAKind", PlayType::SevenOfAKind, {9, 22, 35, 48, 9, 22, 35}},
    {"EightOfAKind", PlayType::EightOfAKind, {11, 24, 37, 50, 11, 24, 37, 50}},
    {"FourJokers", PlayType::FourJokers, {53, 53, 54, 54}},
};

void BM_FindHints(benchmark::State& state, const Table& table, JokerSearch search) {
  CardRules rules;
  rules.SetJokerSearch(search);
  const CardArray hand = playgen::ToArray(kHand);
  const CardArray last = playgen::ToArray(table.cards);
  HintList hints;
  for (auto _ : state) {
    CardArray l = last;
    rules.BuildHandGroups(hand.data());
    benchmark::DoNotOptimize(rules.FindHints(l.data(), table.type, hints));
  }
  state.counters["hints"] = double(hints.size());
}

// Keeps each run's time per iteration for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.iterations > 0) ns_[Base(r.benchmark_name())] = r.real_accumulated_time * 1e9 / double(r.iterations);
  }
  double Ns(const std::string& name) const {
    auto it = ns_.find(name);
    return it == ns_.end() ? 0 : it->second;
  }

 private:
  static std::string Base(const std::string& name) { return name.substr(0, name.find("/min_time")); }
  std::map<std::string, double> ns_;
};

}  // namespace

int main(int argc, char** argv) {
  for (JokerSearch s : {JokerSearch::Sorted, JokerSearch::Exhaustive})
    for (int n = 4; n <= kHandSize; ++n)
      benchmark::RegisterBenchmark(("Classify4Jokers/n:" + std::to_string(n) + "/" + SearchName(s)).c_str(),
                                   BM_Classify, n, s)
          ->Unit(benchmark::kMicrosecond)
          ->MinTime(0.05);
  for (JokerSearch s : {JokerSearch::Sorted, JokerSearch::Exhaustive})
    for (const Table& t : kTables)
      benchmark::RegisterBenchmark((std::string("FindHints27/") + t.name + "/" + SearchName(s)).c_str(),
                                   BM_FindHints, t, s)
          ->Unit(benchmark::kMicrosecond)
          ->MinTime(0.05);

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n%-28s %14s %14s %10s\n", "case", "sorted (us)", "exhaustive (us)", "ratio");
  auto row = [&](const std::string& base) {
    double a = reporter.Ns(base + "/sorted"), b = reporter.Ns(base + "/exhaustive");
    if (a > 0 && b > 0) std::printf("%-28s %14.2f %14.2f %10.5f\n", base.c_str(), a / 1e3, b / 1e3, a / b);
  };
  for (int n = 4; n <= kHandSize; ++n) row("Classify4Jokers/n:" + std::to_string(n));
  for (const Table& t : kTables) row(std::string("FindHints27/") + t.name);
  std::printf("\nbehaviour signature: %016llx\n", (unsigned long long)playgen::BehaviourSignature());
  benchmark::Shutdown();
  return 0;
}
