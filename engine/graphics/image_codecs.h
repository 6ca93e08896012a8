// Stream forms of the image writers and the limits the readers share. The
// readers and the by-name writers are declared in image_io.h.
//
// Every reader stays inside the bytes it is given: a header or payload shorter
// than it claims, a size that does not add up, or dimensions above the limits
// below give null, never a read past the end or a giant allocation.
#pragma once

#include "engine/graphics/image_io.h"

#include <cstdint>
#include <cstdio>

constexpr uint32_t kMaxImageSide = 8192;              // wider or taller images are refused
constexpr uint64_t kMaxImagePixels = 16u << 20;       // and so are images of more pixels

// True when w x h is a picture the readers accept.
inline bool ImageSizeAllowed(uint64_t w, uint64_t h) {
  return w >= 1 && h >= 1 && w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels;
}

// ---- writers to an open stream (the caller closes it) -------------------------
bool SaveTextureFile(const Texture* tex, FILE* out, uint8_t compression);  // 1 zlib, 2 blank, else raw
bool SaveBmp(const Texture* tex, FILE* out);
bool SavePng(const Texture* tex, FILE* out, bool withAlpha);
bool SaveJpeg(const Texture* tex, FILE* out);                              // quality 80, baseline
bool SaveTga(const Texture* tex, FILE* out);

// Little-endian field helpers of the codecs.
namespace image_detail {
inline uint32_t u16_at(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t u32_at(const uint8_t* p) { return u16_at(p) | u16_at(p + 2) << 16; }
inline void put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
inline void put32(uint8_t* p, uint32_t v) { put16(p, v & 0xFFFF); put16(p + 2, v >> 16); }
// Opens path for writing, runs write, closes; false when any step fails.
template <class F>
bool write_file(const char* path, F write) {
  if (!path) return false;
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = write(f);
  ok = (std::fflush(f) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}
}  // namespace image_detail
