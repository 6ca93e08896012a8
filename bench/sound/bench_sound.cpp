// Sound mixing benchmark, run by hand: build/bin/bench_sound
//
// Mixes one second of 44.1 kHz stereo from 32 playing voices, in device-sized
// blocks of 1024 frames, side by side with a plain float accumulation of the
// same voices (each voice's frames times its two gains, added into the block).
// Cases: every voice at its own rate (the mixer's straight path), and voices
// at rates from half to double (the resampling path; the reference still
// accumulates at the output rate). Prints mixer time / reference time.
#include "platform/audio/mixer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kVoices = 32;
constexpr int kRate = 44100;
constexpr int kBlock = 1024;

struct Voice {
  std::vector<float> frames;   // mono
  float gl, gr;
};

std::vector<Voice> MakeVoices() {
  std::vector<Voice> v(kVoices);
  for (int i = 0; i < kVoices; ++i) {
    v[size_t(i)].frames.resize(size_t(kRate) * 3);
    for (size_t k = 0; k < v[size_t(i)].frames.size(); ++k)
      v[size_t(i)].frames[k] = 0.1f * float(std::sin(0.01 * double(k) * (i + 1)));
    int pan = (i * 37) % 201 - 100, volume = 40 + (i * 13) % 61;
    float g = float(volume) / 100.0f;
    v[size_t(i)].gl = g * (pan > 0 ? 1.0f - pan / 100.0f : 1.0f);
    v[size_t(i)].gr = g * (pan < 0 ? 1.0f + pan / 100.0f : 1.0f);
  }
  return v;
}

void BM_Mixer(benchmark::State& state, bool resample) {
  snd::Mixer m(kRate);
  std::vector<Voice> voices = MakeVoices();
  std::vector<uint32_t> channels;
  for (int i = 0; i < kVoices; ++i) {
    snd::PcmData d;
    d.frames = voices[size_t(i)].frames;
    uint32_t s = m.AddSample(std::move(d), 1, 0);
    uint32_t ch = m.GetChannel(s, false);
    int pan = (i * 37) % 201 - 100, volume = 40 + (i * 13) % 61;
    int freq = resample ? kRate / 2 + (i * 2749) % (kRate * 3 / 2) : 0;
    m.SetAttributes(ch, freq, volume, pan);
    m.SetLoop(ch, true);
    m.Play(ch, true);
    channels.push_back(ch);
  }
  std::vector<float> out(2 * kBlock);
  for (auto _ : state) {
    for (int done = 0; done < kRate; done += kBlock) {
      int n = std::min(kBlock, kRate - done);
      m.Render(out.data(), n);
      benchmark::DoNotOptimize(out.data());
    }
  }
}

void BM_Reference(benchmark::State& state) {
  std::vector<Voice> voices = MakeVoices();
  std::vector<size_t> pos(kVoices, 0);
  std::vector<float> out(2 * kBlock);
  for (auto _ : state) {
    for (int done = 0; done < kRate; done += kBlock) {
      int n = std::min(kBlock, kRate - done);
      std::fill(out.begin(), out.begin() + 2 * n, 0.0f);
      for (int v = 0; v < kVoices; ++v) {
        const Voice& voice = voices[size_t(v)];
        size_t p = pos[size_t(v)];
        if (p + size_t(n) > voice.frames.size()) p = 0;
        const float* src = voice.frames.data() + p;
        for (int i = 0; i < n; ++i) {
          out[size_t(2 * i)] += src[i] * voice.gl;
          out[size_t(2 * i + 1)] += src[i] * voice.gr;
        }
        pos[size_t(v)] = p + size_t(n);
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.iterations > 0) ns_[r.benchmark_name().substr(0, r.benchmark_name().find("/min_time"))] =
          r.real_accumulated_time * 1e9 / double(r.iterations);
  }
  double Ns(const std::string& name) const {
    auto it = ns_.find(name);
    return it == ns_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> ns_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("Mix32Voices1s/own-rate", BM_Mixer, false)->Unit(benchmark::kMillisecond)->MinTime(0.5);
  benchmark::RegisterBenchmark("Mix32Voices1s/resampled", BM_Mixer, true)->Unit(benchmark::kMillisecond)->MinTime(0.5);
  benchmark::RegisterBenchmark("Mix32Voices1s/reference", BM_Reference)->Unit(benchmark::kMillisecond)->MinTime(0.5);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double ref = reporter.Ns("Mix32Voices1s/reference");
  std::printf("\n%-28s %12s %12s %8s\n", "case (1 s of audio)", "mixer (ms)", "plain (ms)", "ratio");
  for (const char* c : {"own-rate", "resampled"}) {
    double ns = reporter.Ns(std::string("Mix32Voices1s/") + c);
    if (ns > 0 && ref > 0) std::printf("%-28s %12.3f %12.3f %8.3f\n", c, ns / 1e6, ref / 1e6, ns / ref);
  }
  benchmark::Shutdown();
  return 0;
}
