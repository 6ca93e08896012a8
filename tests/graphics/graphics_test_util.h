// Shared set-up of the graphics tests: the headless platform and the global
// pools, started once per process; small texture helpers.
#pragma once

#include "engine/graphics/handles.h"
#include "engine/graphics/texture.h"
#include "platform/headless.h"
#include "platform/plat.h"
#include "tests/support/channel_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace gfxtest {

// Starts the headless backend, once (the test program sized the pools).
inline void EnsureEngine() {
  static bool started = [] {
    plat::Init("headless");
    std::atexit([] { plat::Shutdown(); });   // window records are freed there
    return true;
  }();
  (void)started;
}

// A headless top-level window of the given client size.
inline plat::HWND MakeWindow(int w, int h) {
  EnsureEngine();
  static bool registered = plat::RegisterClass("GraphicsTestWindow", plat::DefWindowProc, 0);
  (void)registered;
  return plat::CreateWindowEx(0, "GraphicsTestWindow", "test", plat::WS_POPUP, 0, 0, w, h, nullptr, nullptr);
}

inline std::unique_ptr<Texture> Solid(uint32_t w, uint32_t h, uint32_t colour) {
  return std::unique_ptr<Texture>(new Texture(w, h, colour));
}

// Source whose every pixel differs: opaque, with x and y in its channels.
inline std::unique_ptr<Texture> Numbered(uint32_t w, uint32_t h) {
  auto t = Solid(w, h, 0);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) t->Row(y)[x] = 0xFF000000u | (y + 1) << 8 | (x + 1);
  return t;
}

// Records the log lines of the graphics core while alive.
struct LogCapture : ChannelCapture {
  std::vector<std::pair<int, std::string>> lines;
  LogCapture() : ChannelCapture(plat::LogChannel::kGraphics) {}
  void Take(int level, const std::string& text) override { lines.emplace_back(level, text); }
};

}  // namespace gfxtest
