// Stream forms of the image writers and the limits the readers share. The
// readers and the by-name writers are declared in image_io.h.
//
// Every reader stays inside the bytes it is given: a header or payload shorter
// than it claims, a size that does not add up, or dimensions above the limits
// below give null, never a read past the end or a giant allocation.
#pragma once

#include "engine/graphics/byte_order.h"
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

namespace image_detail {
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
