/*
 * Draws the test picture as a pure function of tick and position, so equal ticks give equal
 * frames, and picks the camera source from the environment.
 */
#include "video/video_source.h"

#include <cstdlib>
#include <cstring>

uint32_t TestPictureSource::PixelAt(uint32_t ms, uint32_t x, uint32_t y) {
  if (y < kHeight * 3 / 4) return kBars[x * 8 / kWidth];
  const uint32_t block = kWidth / 8;
  // The 14-pixel block has 98 columns to travel: at ms 1000 its left edge is 1000 * 98 / 2000 =
  // 49, so columns 49 to 62 are white.
  uint32_t left = (ms % 2000) * (kWidth - block) / 2000;
  return x >= left && x < left + block ? 0xFFFFFFFF : 0xFF202020;
}

bool TestPictureSource::Frame(uint32_t ms, std::vector<uint32_t>* pixels, uint32_t* width, uint32_t* height) {
  if (!open_) return false;
  pixels->resize(size_t(kWidth) * kHeight);
  for (uint32_t row = 0; row < kHeight; ++row) {
    uint32_t y = kHeight - 1 - row;       // bottom-up
    uint32_t* out = pixels->data() + size_t(row) * kWidth;
    for (uint32_t x = 0; x < kWidth; ++x) out[x] = PixelAt(ms, x, y);
  }
  *width = kWidth;
  *height = kHeight;
  return true;
}

std::unique_ptr<VideoSource> MakeCameraSource() {
  const char* choice = std::getenv("CARD_VIDEO_SOURCE");
  if (choice && std::strcmp(choice, "test") == 0) return std::make_unique<TestPictureSource>();
  return std::make_unique<NoCameraSource>();
}
