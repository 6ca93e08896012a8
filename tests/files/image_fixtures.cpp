/*
 * Builds small BMP, TGA, PNG and JPEG files in memory for tests that decode images. Each of the
 * four builders asks a PixelFn for the colour at x and y, with y counted from the top, as
 * 0xAARRGGBB, and returns the finished file as Bytes. BMP and TGA are written byte by byte in
 * little-endian order, while PNG and JPEG go through libpng and libjpeg. test_pixel supplies a
 * pattern that a test can recompute to know what the decoder should return.
 */
#include "tests/files/image_fixtures.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace files_test {
namespace {

// Low byte first: 0x1234 is stored as 34 12. Higher bits are dropped.
void put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// libpng delivers the file in pieces; each is appended to the Bytes given to png_set_write_fn.
void png_to_vector(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
// Must exist although it does nothing: given a null flush function, libpng uses its own, which
// expects a FILE.
void png_no_flush(png_structp) {}

}  // namespace

// At (0,0) this gives 0xFF1EC800 and at (1,0) 0x5A5AC811. Every third diagonal is opaque. Channels
// wrap at 256, so at y = 6 green is 200 - 240, which becomes 216.
uint32_t test_pixel(uint32_t x, uint32_t y) {
  uint32_t a = (x + y) % 3 == 0 ? 0xFF : uint32_t(40 + 50 * x + 7 * y) & 0xFF;
  uint32_t r = (30 + 60 * x) & 0xFF, g = (200 - 40 * y) & 0xFF, b = (x * 17 + y * 90) & 0xFF;
  return a << 24 | r << 16 | g << 8 | b;
}

// A negative height means the rows are stored top first, as BMP defines it.
Bytes make_bmp(int32_t width, int32_t height, int bits, const PixelFn& px) {
  const uint32_t rows = uint32_t(height < 0 ? -height : height);
  // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes and give (72 + 31)
  // / 32 * 4 = 12.
  const uint32_t stride = (uint32_t(bits) * uint32_t(width) + 31) / 32 * 4;
  const uint32_t image = stride * rows;
  Bytes b;
  b.push_back('B');
  b.push_back('M');
  // 54 is the 14-byte file header plus the 40-byte info header.
  put32(b, 54 + image);
  put32(b, 0);
  put32(b, 54);
  put32(b, 40);
  put32(b, uint32_t(width));
  put32(b, uint32_t(height));
  put16(b, 1);
  put16(b, uint32_t(bits));
  put32(b, 0);
  put32(b, image);
  put32(b, 2835);
  put32(b, 2835);
  put32(b, 0);
  put32(b, 0);
  for (uint32_t r = 0; r < rows; ++r) {
    uint32_t y = height > 0 ? rows - 1 - r : r;   // bottom-up stores the last row first
    // Padding is measured from the start of the row, because the 54 header bytes would shift a
    // count taken from the start of the file.
    size_t start = b.size();
    for (int32_t x = 0; x < width; ++x) {
      uint32_t p = px(uint32_t(x), y);
      b.push_back(uint8_t(p));
      b.push_back(uint8_t(p >> 8));
      b.push_back(uint8_t(p >> 16));
      if (bits == 32) b.push_back(uint8_t(p >> 24));
    }
    while (b.size() - start < stride) b.push_back(0xEE);   // padding
  }
  return b;
}

Bytes make_tga(uint32_t width, uint32_t height, bool topFirst, const PixelFn& px) {
  // The fields left at zero mean no image ID and no colour map.
  Bytes b(18, 0);
  b[2] = 2;
  b[12] = uint8_t(width);
  b[13] = uint8_t(width >> 8);
  b[14] = uint8_t(height);
  b[15] = uint8_t(height >> 8);
  b[16] = 32;
  // The low bits declare 8 alpha bits; 0x20 marks the top row as stored first.
  b[17] = topFirst ? 0x28 : 0x08;
  for (uint32_t r = 0; r < height; ++r) {
    uint32_t y = topFirst ? r : height - 1 - r;
    for (uint32_t x = 0; x < width; ++x) put32(b, px(x, y));
  }
  return b;
}

Bytes make_png(const PngSpec& s, const PixelFn& px) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, and the caller then gets empty Bytes.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, png_to_vector, png_no_flush);
  png_set_IHDR(png, info, s.width, s.height, s.depth, s.colourType,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (s.colourType == PNG_COLOR_TYPE_PALETTE) {
    png_color pal[4];
    for (int i = 0; i < 4; ++i) {
      // The four colours come from the top row, and pixels below use index x % 4, so a palette
      // image repeats every four columns and ignores y.
      uint32_t p = px(uint32_t(i), 0);
      pal[i] = {png_byte(p >> 16), png_byte(p >> 8), png_byte(p)};
    }
    png_set_PLTE(png, info, pal, 4);
    if (s.trns) {
      // One entry makes index 0 fully transparent; indexes without an entry stay opaque.
      png_byte alpha[1] = {0};
      png_set_tRNS(png, info, alpha, 1, nullptr);
    }
  }
  png_write_info(png, info);
  const int channels = s.colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : s.colourType == PNG_COLOR_TYPE_RGB ? 3
                       : s.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
  const int bytes_per_sample = s.depth == 16 ? 2 : 1;
  std::vector<std::vector<png_byte>> rows(s.height);
  for (uint32_t y = 0; y < s.height; ++y) {
    std::vector<png_byte>& row = rows[y];
    row.assign(size_t(s.width) * channels * bytes_per_sample + 8, 0);
    for (uint32_t x = 0; x < s.width; ++x) {
      uint32_t p = px(x, y);
      uint8_t v[4] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)};
      if (s.depth < 8) {
        // Palette index or grey level packed MSB first.
        uint32_t value = s.colourType == PNG_COLOR_TYPE_PALETTE ? x % 4 : (v[1] >> (8 - s.depth));
        uint32_t bit = x * uint32_t(s.depth);
        // With depth 2 and x = 5, bit is 10, so index 1 is shifted left by 4 and lands in byte 1
        // as 0x10.
        row[bit / 8] |= png_byte(value << (8 - s.depth - bit % 8));
        continue;
      }
      png_byte* d = row.data() + size_t(x) * channels * bytes_per_sample;
      uint8_t samples[4];
      if (s.colourType == PNG_COLOR_TYPE_PALETTE) samples[0] = uint8_t(x % 4);
      else if (channels == 1) samples[0] = v[1];
      else if (channels == 2) { samples[0] = v[1]; samples[1] = v[3]; }
      else for (int c = 0; c < channels; ++c) samples[c] = v[c];
      for (int c = 0; c < channels; ++c) {
        d[c * bytes_per_sample] = samples[c];
        // Repeating the byte scales 8 bits to 16 exactly: 0xFF becomes 0xFFFF, and the high byte
        // gives the old value back.
        if (bytes_per_sample == 2) d[c * 2 + 1] = samples[c];
      }
    }
  }
  std::vector<png_bytep> ptrs;
  for (auto& r : rows) ptrs.push_back(r.data());
  png_write_image(png, ptrs.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes make_jpeg(uint32_t width, uint32_t height, int components, const PixelFn& px) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* mem = nullptr;
  unsigned long mem_size = 0;
  jpeg_mem_dest(&cinfo, &mem, &mem_size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = components;
  // Has to be set before jpeg_set_defaults, which chooses its settings from it.
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&cinfo);
  // JPEG loses detail even at 95, so decoded pixels only come close to px.
  jpeg_set_quality(&cinfo, 95, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(size_t(width) * components);
  while (cinfo.next_scanline < height) {
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t p = px(x, cinfo.next_scanline);
      // With four components, red, green and blue are stored unchanged as C, M and Y, with K at 0.
      uint8_t v[4] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 0};
      if (components == 1) row[x] = v[1];
      else for (int c = 0; c < components; ++c) row[size_t(x) * components + c] = v[c];
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  // The buffer and its size are final only after jpeg_finish_compress. Destroying the compressor
  // doesn't release the buffer, hence the free below.
  Bytes out(mem, mem + mem_size);
  jpeg_destroy_compress(&cinfo);
  free(mem);
  return out;
}

}  // namespace files_test
