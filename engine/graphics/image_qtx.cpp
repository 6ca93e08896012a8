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
constexpr uint32_t kMagic = 0x58545189u;   // 0x89 'Q' 'T' 'X' read little-endian
constexpr uint32_t kVersion = 0x020004B8u;
constexpr size_t kHeader = 48;

// The 48-byte header, field by field as laid out above.
struct TextureFileHeader {
  uint32_t magic = kMagic, version = kVersion, one = 1, zero = 0, headerSize = kHeader;
  uint32_t width = 0, height = 0, pitchBytes = 0;
  uint8_t bytesPerPixel = 4, bitsPerPixel = 32, compression = 0, reserved = 0;
  uint32_t payloadSize = 0, tail[2] = {0, 0};

  static TextureFileHeader Read(const uint8_t* p) {
    TextureFileHeader h;
    h.magic = read_u32_le(p);
    h.version = read_u32_le(p + 4);
    h.one = read_u32_le(p + 8);
    h.zero = read_u32_le(p + 12);
    h.headerSize = read_u32_le(p + 16);
    h.width = read_u32_le(p + 20);
    h.height = read_u32_le(p + 24);
    h.pitchBytes = read_u32_le(p + 28);
    h.bytesPerPixel = p[32];
    h.bitsPerPixel = p[33];
    h.compression = p[34];
    h.reserved = p[35];
    h.payloadSize = read_u32_le(p + 36);
    h.tail[0] = read_u32_le(p + 40);
    h.tail[1] = read_u32_le(p + 44);
    return h;
  }
  void Write(uint8_t* p) const {
    write_u32_le(p, magic);
    write_u32_le(p + 4, version);
    write_u32_le(p + 8, one);
    write_u32_le(p + 12, zero);
    write_u32_le(p + 16, headerSize);
    write_u32_le(p + 20, width);
    write_u32_le(p + 24, height);
    write_u32_le(p + 28, pitchBytes);
    p[32] = bytesPerPixel;
    p[33] = bitsPerPixel;
    p[34] = compression;
    p[35] = reserved;
    write_u32_le(p + 36, payloadSize);
    write_u32_le(p + 40, tail[0]);
    write_u32_le(p + 44, tail[1]);
  }
};
}  // namespace

Texture* LoadTextureFile(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!p || size <= kHeader) return nullptr;
  const TextureFileHeader hdr = TextureFileHeader::Read(p);
  if (hdr.magic != kMagic || hdr.version != kVersion || hdr.one != 1 || hdr.headerSize != kHeader) return nullptr;
  const uint32_t w = hdr.width, h = hdr.height, pitch_field = hdr.pitchBytes, payload = hdr.payloadSize;
  if (w == 0 || h == 0 || w > pitch_field || payload > size - kHeader) return nullptr;
  if (!ImageSizeAllowed(w, h)) return nullptr;
  std::unique_ptr<Texture> tex(Texture::Create(w, h, 0));
  if (!tex) return nullptr;
  uint8_t* pixels = reinterpret_cast<uint8_t*>(tex->Pixels());
  const size_t capacity = size_t(tex->PitchBytes()) * h;
  const uint8_t compression = hdr.compression;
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
  TextureFileHeader fields;
  fields.width = w;
  fields.height = h;
  fields.pitchBytes = uint32_t(pitch_bytes);
  fields.compression = compression == 1 ? 1 : compression == 2 ? 2 : 0;
  fields.payloadSize = uint32_t(payload_size);
  uint8_t hdr[kHeader];
  fields.Write(hdr);
  if (std::fwrite(hdr, 1, kHeader, out) != kHeader || std::fflush(out) != 0) return false;
  return std::fwrite(payload, 1, payload_size, out) == payload_size && std::fflush(out) == 0;
}

bool SaveTextureFileByName(const Texture* tex, const char* path, uint8_t compression) {
  if (!tex) return false;
  return write_file(path, [&](FILE* f) { return SaveTextureFile(tex, f, compression); });
}
