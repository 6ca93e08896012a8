// The engine's own image format, little-endian:
//
//   off size  field
//    0   4    0x89 'Q' 'T' 'X'
//    4   4    version 0x020004B8
//    8   4    1
//   12   4    0
//   16   4    header size, 48
//   20   4    width
//   24   4    height
//   28   4    pitch in bytes: ((width + 3) / 4 * 4 + 4) * 4
//   32   1    bytes per pixel, 4
//   33   1    bits per pixel, 32
//   34   1    compression: 1 zlib compress(), 2 blank (no pixel data), else raw
//   35   1    0
//   36   4    payload size
//   40   8    0
//   48        height rows of pitch bytes, BGRA, top-down, padding included
//
// The rows are laid out by the pitch rule of the width, so the writer repacks
// a texture whose rows are farther apart (a view of a larger buffer).
#include "engine/graphics/image_codecs.h"

#include <zlib.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace image_detail;

namespace {
constexpr uint32_t kVersion = 0x020004B8u;
constexpr size_t kHeader = 48;
}  // namespace

Texture* LoadTextureFile(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!p || size <= kHeader) return nullptr;
  if (p[0] != 0x89 || p[1] != 'Q' || p[2] != 'T' || p[3] != 'X') return nullptr;
  if (u32_at(p + 4) != kVersion || u32_at(p + 8) != 1 || u32_at(p + 16) != kHeader) return nullptr;
  uint32_t w = u32_at(p + 20), h = u32_at(p + 24), pitch_field = u32_at(p + 28), payload = u32_at(p + 36);
  if (w == 0 || h == 0 || w > pitch_field || payload > size - kHeader) return nullptr;
  if (!ImageSizeAllowed(w, h)) return nullptr;
  std::unique_ptr<Texture> tex(Texture::Create(w, h, 0));
  if (!tex) return nullptr;
  uint8_t* pixels = reinterpret_cast<uint8_t*>(tex->Pixels());
  const size_t capacity = size_t(tex->PitchBytes()) * h;
  const uint8_t compression = p[34];
  if (compression == 1) {
    uLongf out = uLongf(capacity);
    if (uncompress(pixels, &out, p + kHeader, uLong(payload)) != Z_OK) return nullptr;
  } else if (compression != 2) {
    std::memcpy(pixels, p + kHeader, std::min<size_t>(payload, capacity));
  }
  return tex.release();
}

bool SaveTextureFile(const Texture* tex, FILE* out, uint8_t compression) {
  if (!tex || !out || !tex->Pixels()) return false;
  const uint32_t w = tex->Width(), h = tex->Height();
  const size_t pitch_bytes = size_t(TexturePitchFor(w)) * 4;
  // The rows in the file's layout; padding comes from the texture when its rows match.
  std::vector<uint8_t> rows(pitch_bytes * h, 0);
  const size_t n = tex->Pitch() == TexturePitchFor(w) ? pitch_bytes : size_t(w) * 4;
  for (uint32_t y = 0; y < h; ++y) std::memcpy(rows.data() + y * pitch_bytes, tex->Row(y), n);
  std::vector<uint8_t> packed;
  const uint8_t* payload = rows.data();
  size_t payload_size = rows.size();
  if (compression == 1) {
    uLongf bound = compressBound(uLong(rows.size()));
    packed.resize(bound);
    if (compress(packed.data(), &bound, rows.data(), uLong(rows.size())) != Z_OK) return false;
    payload = packed.data();
    payload_size = bound;
  }
  uint8_t hdr[kHeader] = {};
  hdr[0] = 0x89; hdr[1] = 'Q'; hdr[2] = 'T'; hdr[3] = 'X';
  put32(hdr + 4, kVersion);
  put32(hdr + 8, 1);
  put32(hdr + 16, kHeader);
  put32(hdr + 20, w);
  put32(hdr + 24, h);
  put32(hdr + 28, uint32_t(pitch_bytes));
  hdr[32] = 4;
  hdr[33] = 32;
  hdr[34] = compression == 1 ? 1 : compression == 2 ? 2 : 0;
  put32(hdr + 36, uint32_t(payload_size));
  if (std::fwrite(hdr, 1, kHeader, out) != kHeader || std::fflush(out) != 0) return false;
  return std::fwrite(payload, 1, payload_size, out) == payload_size && std::fflush(out) == 0;
}

bool SaveTextureFileByName(const Texture* tex, const char* path, uint8_t compression) {
  if (!tex) return false;
  return write_file(path, [&](FILE* f) { return SaveTextureFile(tex, f, compression); });
}
