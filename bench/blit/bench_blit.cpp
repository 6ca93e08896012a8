// Blit benchmark: our mode-0 blend against pixman's OVER of the same images,
// our opaque copy against memcpy of the same bytes, and a full-screen redraw
// of a 1024 x 768 scene through the renderer. Prints each pair's ratio
// (our time / reference time) after the runs.
#include "engine/graphics/blend.h"
#include "engine/graphics/handles.h"
#include "engine/graphics/soft_renderer.h"
#include "engine/graphics/texture.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kScreenW = 1024, kScreenH = 768;

// A sprite as the game has them: an opaque body with transparent corners and
// a soft, anti-aliased edge (a rounded rectangle), colours at random.
std::unique_ptr<Texture> MakeSprite(int w, int h, uint32_t seed) {
  // A fixed seed gives the same pixels on every call, so the two benchmarks of a pair work on
  // identical images.
  std::mt19937 rng(seed);
  auto t = std::make_unique<Texture>(uint32_t(w), uint32_t(h), 0u);
  // The corner radius is a quarter of the shorter side but at least 2; a 64 x 64 sprite gets 16.
  float r = std::max(2.0f, std::min(w, h) * 0.25f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // (cx, cy) is the point nearest to the pixel's centre in the rectangle inset by r, so one
      // distance test serves corners and straight sides alike. In a 64 x 64 sprite, pixel (0, 0)
      // is about 21.9 from (16, 16) and gets alpha 0; pixel (0, 32) is 15.5 away, so its cover is
      // 0.5 and its alpha 128; pixel (1, 32) is fully opaque.
      float cx = std::clamp(float(x) + 0.5f, r, w - r), cy = std::clamp(float(y) + 0.5f, r, h - r);
      float dist = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      float cover = std::clamp(r - dist, 0.0f, 1.0f);
      uint32_t a = uint32_t(cover * 255.0f + 0.5f);
      // The colour bits are not scaled by alpha, so even a fully transparent pixel carries a
      // random colour.
      t->Row(uint32_t(y))[x] = (a << 24) | (rng() & 0x00FFFFFFu);
    }
  return t;
}

std::unique_ptr<Texture> MakeOpaque(int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  auto t = std::make_unique<Texture>(uint32_t(w), uint32_t(h), 0u);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) t->Row(uint32_t(y))[x] = 0xFF000000u | (rng() & 0x00FFFFFFu);
  return t;
}

// The image uses the texture's own pixels without copying them: the texture must outlive it, and
// the caller drops it with pixman_image_unref, which leaves the pixels alone.
pixman_image_t* Wrap(Texture* t) {
  return pixman_image_create_bits(PIXMAN_a8r8g8b8, int(t->Width()), int(t->Height()), t->Pixels(),
                                  int(t->PitchBytes()));
}

// Argument 0 stands for the whole screen; the returned 0 is then no usable side, and callers must
// take the screen's size instead.
int SideOf(int arg, bool* full) {
  *full = arg == 0;
  return arg;
}

// ---- mode-0 blend ---------------------------------------------------------------------

void BM_Blend_Ours(benchmark::State& st) {
  bool full;
  int side = SideOf(int(st.range(0)), &full);
  int w = full ? kScreenW : side, h = full ? kScreenH : side;
  auto src = MakeSprite(w, h, 1);
  Texture dst(kScreenW, kScreenH, 0xFF336699u);
  // Images are made before the loop, so only the blit is timed. Each pass blends onto the result
  // of the one before, and ClobberMemory keeps the compiler from dropping the writes.
  for (auto _ : st) {
    dst.Blit(0, 0, src.get(), 0, 0, w, h);
    benchmark::ClobberMemory();
  }
  // Items are pixels, so the reported rate can be compared across sizes.
  st.SetItemsProcessed(int64_t(st.iterations()) * w * h);
}

void BM_Blend_Pixman(benchmark::State& st) {
  bool full;
  int side = SideOf(int(st.range(0)), &full);
  int w = full ? kScreenW : side, h = full ? kScreenH : side;
  auto src = MakeSprite(w, h, 1);
  Texture dst(kScreenW, kScreenH, 0xFF336699u);
  pixman_image_t* ps = Wrap(src.get());
  pixman_image_t* pd = Wrap(&dst);
  for (auto _ : st) {
    pixman_image_composite32(PIXMAN_OP_OVER, ps, nullptr, pd, 0, 0, 0, 0, 0, 0, w, h);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(ps);
  pixman_image_unref(pd);
  st.SetItemsProcessed(int64_t(st.iterations()) * w * h);
}

// Draw alpha 128: ours blends with D, pixman composites through a solid mask.
void BM_BlendAlpha128_Ours(benchmark::State& st) {
  int side = int(st.range(0));
  auto src = MakeSprite(side, side, 2);
  Texture dst(kScreenW, kScreenH, 0xFF336699u);
  for (auto _ : st) {
    dst.BlendBlit(0, 0, src.get(), 0, 0, side, side, 128);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(int64_t(st.iterations()) * side * side);
}

void BM_BlendAlpha128_Pixman(benchmark::State& st) {
  int side = int(st.range(0));
  auto src = MakeSprite(side, side, 2);
  Texture dst(kScreenW, kScreenH, 0xFF336699u);
  pixman_image_t* ps = Wrap(src.get());
  pixman_image_t* pd = Wrap(&dst);
  // Pixman colours have 16 bits a channel: 128 * 257 = 0x8080, the same fraction as 128 of 255.
  // The mask therefore matches the draw alpha of 128 used by the other half of the pair.
  pixman_color_t half = {0x8080, 0x8080, 0x8080, 0x8080};
  pixman_image_t* mask = pixman_image_create_solid_fill(&half);
  for (auto _ : st) {
    pixman_image_composite32(PIXMAN_OP_OVER, ps, mask, pd, 0, 0, 0, 0, 0, 0, side, side);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(mask);
  pixman_image_unref(ps);
  pixman_image_unref(pd);
  st.SetItemsProcessed(int64_t(st.iterations()) * side * side);
}

// ---- opaque copy --------------------------------------------------------------------------

void BM_Opaque_Ours(benchmark::State& st) {
  bool full;
  int side = SideOf(int(st.range(0)), &full);
  int w = full ? kScreenW : side, h = full ? kScreenH : side;
  auto src = MakeOpaque(w, h, 3);
  Texture dst(kScreenW, kScreenH, 0xFF000000u);
  for (auto _ : st) {
    dst.Blit(0, 0, src.get(), 0, 0, w, h);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * w * h * 4);
}

void BM_Opaque_Memcpy(benchmark::State& st) {
  bool full;
  int side = SideOf(int(st.range(0)), &full);
  int w = full ? kScreenW : side, h = full ? kScreenH : side;
  auto src = MakeOpaque(w, h, 3);
  Texture dst(kScreenW, kScreenH, 0xFF000000u);
  for (auto _ : st) {
    // Copied row by row because the destination is always a screen wide: for w = 64 the next row
    // starts well beyond the 256 bytes just written.
    for (int y = 0; y < h; ++y) std::memcpy(dst.Row(uint32_t(y)), src->Row(uint32_t(y)), size_t(w) * 4);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * w * h * 4);
}

// ---- full-screen redraw -----------------------------------------------------------------------

// The table scene: an opaque background, six nine-grid panels (corners, edges
// tiled from 1-pixel strips, centres tiled from a 16 x 16 cell), 200 sprites of
// 24 to 128 pixels (some translucent), and 40 lines of 60 characters drawn as
// tinted 12 x 12 glyph coverages, as the font draws them.
struct Scene {
  std::vector<HTEXTURE> owned;
  HTEXTURE background, panelCorner, panelEdgeH, panelEdgeV, panelCentre;
  std::vector<HTEXTURE> sprites, glyphs;
  struct Placed { int x, y; uint8_t alpha; HTEXTURE tex; int w, h; };
  std::vector<Placed> placed;

  // Hands the texture over to the handle table and records the handle, which the destructor frees.
  // InitHandlePools must have run before a Scene is made.
  HTEXTURE Own(std::unique_ptr<Texture> t) {
    HTEXTURE h = AddTexture(t.release());
    owned.push_back(h);
    return h;
  }
  Scene() {
    // The fixed seed makes every Scene the same, so runs at different blend levels draw the same
    // picture. Adding or reordering rng() calls changes everything drawn from it afterwards.
    std::mt19937 rng(7);
    background = Own(MakeOpaque(kScreenW, kScreenH, 11));
    panelCorner = Own(MakeSprite(12, 12, 12));
    panelEdgeH = Own(MakeSprite(1, 12, 13));
    panelEdgeV = Own(MakeSprite(12, 1, 14));
    panelCentre = Own(MakeSprite(16, 16, 15));
    for (int i = 0; i < 20; ++i) {
      // rng() % 105 gives 0 to 104, hence sides of 24 to 128.
      int s = 24 + int(rng() % 105);
      sprites.push_back(Own(MakeSprite(s, s, 100 + uint32_t(i))));
    }
    for (int i = 0; i < 64; ++i) {
      auto g = std::make_unique<Texture>(12u, 12u, 0u);
      // About a third of a glyph's pixels are opaque and the rest are empty; the visible colour
      // comes from the tint passed in Queue.
      for (uint32_t y = 0; y < 12; ++y)
        for (uint32_t x = 0; x < 12; ++x) g->Row(y)[x] = (rng() % 3 == 0) ? 0xFF000000u : 0;
      glyphs.push_back(Own(std::move(g)));
    }
    for (int i = 0; i < 200; ++i) {
      // The 20 sprites are used in turn, ten times each.
      HTEXTURE t = sprites[size_t(i) % sprites.size()];
      int w = int(GetTextureWidth(t, true)), h = int(GetTextureHeight(t));
      // The ranges keep each sprite wholly on the screen: one 128 wide gets an x of 0 to 895.
      // Braces evaluate from left to right, so x takes its random number before y. Every fifth
      // sprite, 40 in all, is drawn at alpha 160.
      placed.push_back({int(rng() % uint32_t(kScreenW - w)), int(rng() % uint32_t(kScreenH - h)),
                        uint8_t(i % 5 == 0 ? 160 : 255), t, w, h});
    }
  }
  ~Scene() {
    for (HTEXTURE h : owned) FreeTexture(h);
  }

  // parts: 1 background, 2 panels, 4 sprites, 8 text.
  void Queue(SoftRenderer& r, int parts = 15) {
    SpriteDesc s;
    s.Set(background, 0, 0, kScreenW, kScreenH, 255);
    if (parts & 1) r.QueueSprite(nullptr, 0, 0, 0, 0, 0, &s);
    const int panels[6][4] = {{10, 10, 300, 200}, {350, 10, 300, 200}, {700, 10, 314, 200},
                              {10, 520, 480, 238}, {520, 520, 494, 238}, {200, 240, 620, 260}};
    // Each panel takes nine sprites. For the first, 300 x 200, the corners keep their 12 x 12
    // size, the edges span 276 and 176 pixels between them, and the centre fills 276 x 176.
    for (const auto& p : panels) {
      if (!(parts & 2)) break;
      int x = p[0], y = p[1], w = p[2], h = p[3];
      SpriteDesc c, eh, ev, m;
      c.Set(panelCorner, 0, 0, 12, 12, 255);
      eh.Set(panelEdgeH, 0, 0, 1, 12, 255);
      ev.Set(panelEdgeV, 0, 0, 12, 1, 255);
      m.Set(panelCentre, 0, 0, 16, 16, 230);
      r.QueueSprite(nullptr, x, y, 0, 0, 0, &c);
      r.QueueSprite(nullptr, x + w - 12, y, 0, 0, 0, &c);
      r.QueueSprite(nullptr, x, y + h - 12, 0, 0, 0, &c);
      r.QueueSprite(nullptr, x + w - 12, y + h - 12, 0, 0, 0, &c);
      r.QueueSprite(nullptr, x + 12, y, w - 24, 12, 0, &eh);
      r.QueueSprite(nullptr, x + 12, y + h - 12, w - 24, 12, 0, &eh);
      r.QueueSprite(nullptr, x, y + 12, 12, h - 24, 0, &ev);
      r.QueueSprite(nullptr, x + w - 12, y + 12, 12, h - 24, 0, &ev);
      r.QueueSprite(nullptr, x + 12, y + 12, w - 24, h - 24, 0, &m);
    }
    for (const Placed& p : placed) {
      if (!(parts & 4)) break;
      s.Set(p.tex, 0, 0, p.w, p.h, p.alpha);
      r.QueueSprite(nullptr, p.x, p.y, 0, 0, 0, &s);
    }
    // Draws 2,400 glyphs. The last line starts at y = 30 + 39 * 18 = 732 and the last column at x
    // = 728, so all the text stays on the screen.
    for (int line = 0; line < 40 && (parts & 8); ++line)
      for (int ch = 0; ch < 60; ++ch) {
        s.Set(glyphs[size_t(line * 60 + ch) % glyphs.size()], 0, 0, 12, 12, 255);
        r.QueueSprite(nullptr, 20 + ch * 12, 30 + line * 18, 0, 0, 0xFFFFFF00u, &s);
      }
  }
};

void BM_FullRedraw(benchmark::State& st) {
  // The blend level is shared beyond this benchmark, so it is saved here and put back after the
  // loop.
  blend::Level was = blend::ActiveLevel();
  blend::SetActiveLevel(blend::Level(st.range(0)));
  // A second argument of 0 means all parts, the same as a mask of 15.
  int parts = st.range(1) ? int(st.range(1)) : 15;
  SoftRenderer r;
  r.Resize(kScreenW, kScreenH);
  Scene scene;
  for (auto _ : st) {
    // The lists are emptied first so that passes do not pile up. Queueing lies inside the loop, so
    // its cost counts towards the redraw time.
    r.ResetDrawLists();
    scene.Queue(r, parts);
    r.MarkDirty(nullptr);
    r.Flush();
    benchmark::ClobberMemory();
  }
  blend::SetActiveLevel(was);
  // Knows the masks 15, 1, 2 and 4 and calls any other text, so a new combination of parts needs a
  // label of its own.
  const char* part = parts == 15 ? "" : parts == 1 ? " background" : parts == 2 ? " panels" : parts == 4 ? " sprites" : " text";
  st.SetLabel(std::string(st.range(0) == 0 ? "scalar" : st.range(0) == 1 ? "sse2" : "avx2") + part);
}

// ---- ratios ------------------------------------------------------------------------------------

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Times are kept by full name, such as BM_Blend_Ours/64, and a later run of the same name
    // replaces the earlier one. They are per iteration, in the unit the benchmark was registered
    // with.
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // Runs after the last benchmark, when both halves of each pair have been collected.
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nRatios (our time / reference time):\n");
    Print("mode-0 blend vs pixman OVER", "BM_Blend_Ours", "BM_Blend_Pixman", {"16", "64", "256", "0"});
    Print("draw alpha 128 vs pixman OVER with a solid mask", "BM_BlendAlpha128_Ours", "BM_BlendAlpha128_Pixman",
          {"16", "64", "256"});
    Print("opaque copy vs memcpy", "BM_Opaque_Ours", "BM_Opaque_Memcpy", {"16", "64", "256", "0"});
    const char* levels[] = {"scalar", "SSE2", "AVX2 where the processor has it"};
    for (int lvl = 0; lvl < 3; ++lvl) {
      // The trailing /0 picks the whole scene, not the single parts. The value is printed as
      // milliseconds, which holds only while BM_FullRedraw is registered with that unit.
      auto it = times_.find("BM_FullRedraw/" + std::to_string(lvl) + "/0");
      if (it != times_.end()) std::printf("  full 1024x768 redraw, %s: %.2f ms\n", levels[lvl], it->second);
    }
  }

 private:
  void Print(const char* what, const char* ours, const char* ref, std::vector<const char*> args) {
    std::printf("  %s\n", what);
    for (const char* a : args) {
      auto o = times_.find(std::string(ours) + "/" + a), r = times_.find(std::string(ref) + "/" + a);
      // A filter on the command line can leave out either half; such a pair is skipped.
      if (o == times_.end() || r == times_.end()) continue;
      // Below 1 means ours is faster: 2 against 4 prints 0.500. Both halves must be registered in
      // the same unit.
      std::printf("    %-12s %8.3f\n", std::string(a) == "0" ? "1024x768" : (std::string(a) + "x" + a).c_str(),
                  o->second / r->second);
    }
  }
  std::map<std::string, double> times_;
};

}  // namespace

// Both halves of a pair need the same arguments, and these must match the lists in Finalize, or
// the ratio is missing from the output.
BENCHMARK(BM_Blend_Ours)->Arg(16)->Arg(64)->Arg(256)->Arg(0);
BENCHMARK(BM_Blend_Pixman)->Arg(16)->Arg(64)->Arg(256)->Arg(0);
BENCHMARK(BM_BlendAlpha128_Ours)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_BlendAlpha128_Pixman)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_Opaque_Ours)->Arg(16)->Arg(64)->Arg(256)->Arg(0);
BENCHMARK(BM_Opaque_Memcpy)->Arg(16)->Arg(64)->Arg(256)->Arg(0);
// The arguments are blend level and parts: first the whole scene at each of the three levels, then
// each part alone at level 2.
BENCHMARK(BM_FullRedraw)
    ->Args({0, 0})->Args({1, 0})->Args({2, 0})
    ->Args({2, 1})->Args({2, 2})->Args({2, 4})->Args({2, 8})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Must come before the benchmarks run, since Scene registers its textures as handles.
  InitHandlePools();
  benchmark::Initialize(&argc, argv);
  // Initialize has already removed the flags it knows; anything left over ends the program before
  // a benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
