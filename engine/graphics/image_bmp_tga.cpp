// Windows bitmaps (24 and 32 bits, uncompressed) and Targa (type 2, 32 bits).
//
// BMP: a 14-byte file header ("BM", file size, reserved, pixel offset) and a
// 40-byte info header (size, width, height, planes, bits, compression, image
// size, resolution, colours), little-endian, read field by field. Rows are
// padded to 4 bytes; a positive height stores them bottom-up. An image size of
// 0 (valid without compression, and what the writer puts) means the rows that
// follow; any other value must be the bytes after the pixel offset.
//
// TGA: an 18-byte header (id length, colour-map type, image type, colour-map
// spec, origin, width at 12, height at 14, depth at 16, descriptor at 17); the
// pixels follow it, BGRA; descriptor bit 0x20 means the first row is the top.
#include "engine/graphics/image_codecs.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace image_detail;

namespace {
constexpr size_t kBmpHeaders = 54;
constexpr size_t kTgaHeader = 18;
constexpr uint32_t kBiRgb = 0;   // no compression

// Writes each row's width * 4 bytes, top row first.
bool write_rows(const Texture* tex, FILE* out) {
  const size_t n = size_t(tex->Width()) * 4;
  for (uint32_t y = 0; y < tex->Height(); ++y)
    if (std::fwrite(tex->Row(y), 1, n, out) != n) return false;
  return true;
}
}  // namespace

Texture* LoadBmp(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!p || size < kBmpHeaders || read_u16_le(p) != 0x4D42) return nullptr;
  const uint32_t off = read_u32_le(p + 10);
  const int32_t width = int32_t(read_u32_le(p + 18));
  const int32_t height = int32_t(read_u32_le(p + 22));
  const uint32_t bits = read_u16_le(p + 28);
  const uint32_t compression = read_u32_le(p + 30);
  const uint32_t image_size = read_u32_le(p + 34);
  if (off < kBmpHeaders || off > size) return nullptr;
  // An uncompressed bitmap may give its image size as 0: the rows that follow the offset.
  if (image_size == 0 ? compression != kBiRgb : size - off != image_size) return nullptr;
  if (bits != 24 && bits != 32) return nullptr;
  const int64_t rows = height < 0 ? -int64_t(height) : int64_t(height);
  if (width <= 0 || !ImageSizeAllowed(uint64_t(width), uint64_t(rows))) return nullptr;
  const uint64_t stride = (uint64_t(bits) * uint64_t(width) + 31) / 32 * 4;
  if (stride * uint64_t(rows) > size - off) return nullptr;
  std::unique_ptr<Texture> tex(Texture::Create(uint32_t(width), uint32_t(rows), 0));
  if (!tex) return nullptr;
  // Rows are copied by the file's stride; the caller's bytes are never written.
  if (!tex->LoadPixels(p + off, size - off, uint32_t(stride), width, int32_t(rows), bits, height > 0)) return nullptr;
  return tex.release();
}

Texture* LoadTga(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!p || size < kTgaHeader) return nullptr;
  if (read_u16_le(p + 2) != 2 || p[16] != 32) return nullptr;
  const uint32_t w = read_u16_le(p + 12), h = read_u16_le(p + 14);
  if (!ImageSizeAllowed(w, h)) return nullptr;
  if (uint64_t(w) * h * 4 > size - kTgaHeader) return nullptr;
  std::unique_ptr<Texture> tex(Texture::Create(w, h, 0));
  if (!tex) return nullptr;
  const bool top_first = (p[17] & 0x20) != 0;
  if (!tex->LoadPixels(p + kTgaHeader, size - kTgaHeader, w * 4, int32_t(w), int32_t(h), 32, !top_first)) return nullptr;
  return tex.release();
}

bool SaveBmp(const Texture* tex, FILE* out) {
  if (!tex || !out || !tex->Pixels()) return false;
  const uint32_t w = tex->Width(), h = tex->Height();
  const uint32_t image = w * h * 4;
  uint8_t hdr[kBmpHeaders] = {};
  hdr[0] = 'B';
  hdr[1] = 'M';
  write_u32_le(hdr + 2, image + uint32_t(kBmpHeaders));
  write_u32_le(hdr + 10, uint32_t(kBmpHeaders));
  write_u32_le(hdr + 14, 40);
  write_u32_le(hdr + 18, w);
  write_u32_le(hdr + 22, uint32_t(-int32_t(h)));  // top-down
  write_u16_le(hdr + 26, 1);
  write_u16_le(hdr + 28, 32);
  // The image size stays 0, as an uncompressed bitmap may give it.
  write_u32_le(hdr + 38, 3780);
  write_u32_le(hdr + 42, 3780);
  return std::fwrite(hdr, 1, sizeof hdr, out) == sizeof hdr && write_rows(tex, out);
}

bool SaveTga(const Texture* tex, FILE* out) {
  if (!tex || !out || !tex->Pixels()) return false;
  if (tex->Width() > 0xFFFF || tex->Height() > 0xFFFF) return false;
  uint8_t hdr[kTgaHeader] = {};
  hdr[2] = 2;
  write_u16_le(hdr + 12, tex->Width());
  write_u16_le(hdr + 14, tex->Height());
  hdr[16] = 32;
  hdr[17] = 0x28;  // top-left origin, 8 alpha bits
  return std::fwrite(hdr, 1, sizeof hdr, out) == sizeof hdr && write_rows(tex, out);
}

bool SaveBmpFile(const Texture* tex, const char* path) {
  if (!tex) return false;
  return write_file(path, [&](FILE* f) { return SaveBmp(tex, f); });
}

bool SaveTgaFile(const Texture* tex, const char* path) {
  if (!tex) return false;
  return write_file(path, [&](FILE* f) { return SaveTga(tex, f); });
}
