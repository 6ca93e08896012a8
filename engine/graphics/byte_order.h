// Little-endian fields in byte buffers: the one reader and writer of the
// engine's file formats (images, the handle API's signature test, packed
// animations). The caller has checked that the bytes exist.
#pragma once

#include <cstdint>

inline uint32_t read_u16_le(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t read_u32_le(const uint8_t* p) { return read_u16_le(p) | read_u16_le(p + 2) << 16; }
inline void write_u16_le(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void write_u32_le(uint8_t* p, uint32_t v) {
  write_u16_le(p, v & 0xFFFF);
  write_u16_le(p + 2, v >> 16);
}
