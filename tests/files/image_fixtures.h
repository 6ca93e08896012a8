// Small image files made in the tests: BMPs and TGAs laid out by hand, PNGs
// and JPEGs encoded with libpng and libjpeg into memory.
#pragma once

#include "engine/graphics/texture.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace files_test {

using Bytes = std::vector<uint8_t>;
using PixelFn = std::function<uint32_t(uint32_t x, uint32_t y)>;   // ARGB of the picture's row y (top = 0)

uint32_t test_pixel(uint32_t x, uint32_t y);                        // distinct colours with varied alpha

// A BMP of the picture: height < 0 top-down, > 0 bottom-up; 24 or 32 bits.
Bytes make_bmp(int32_t width, int32_t height, int bits, const PixelFn& px);
// A TGA (type 2, 32 bits) of the picture, rows stored from the top when topFirst.
Bytes make_tga(uint32_t width, uint32_t height, bool topFirst, const PixelFn& px);

// PNG of given colour type / depth with the picture's values (grey takes the
// green channel, palettes index the first pixels); optional tRNS and interlace.
struct PngSpec {
  uint32_t width = 4, height = 3;
  int colourType = 6;                 // PNG_COLOR_TYPE_*
  int depth = 8;
  bool interlaced = false;
  bool trns = false;                  // palette: entry 0 transparent
};
Bytes make_png(const PngSpec& spec, const PixelFn& px);

// JPEG with 1 (grey), 3 (RGB) or 4 (CMYK) components at quality 95.
Bytes make_jpeg(uint32_t width, uint32_t height, int components, const PixelFn& px);

}  // namespace files_test
