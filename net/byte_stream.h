// ByteStream: a bounded little-endian cursor over a caller's buffer. It owns
// no memory; every read or write that would leave [begin, end] throws by value
// before copying anything. Lobby record readers and writers run on it, one
// stream per packet.
#pragma once

#include <cstdint>

// Thrown by the stream itself: 1 read or input seek out of range, 2 write or
// output seek out of range, 3 a key record longer than its 32-byte field.
struct biosexception {
  int code;
};

// Thrown by record readers: 2 a length prefix larger than the field it fills,
// or a count larger than its array.
struct agproexception {
  int code;
};

class ByteStream {
 public:
  enum Mode : uint32_t { kNone = 0, kReading = 1, kWriting = 2 };

  static ByteStream InitReader();                 // all fields zero, mode 1
  static ByteStream InitWriter();                 // all fields zero, mode 2
  ByteStream() = default;                         // all fields zero, no mode

  // ---- buffer ---------------------------------------------------------------
  void Reset();                                   // begin, cur, end and mode to 0
  void Attach(void* buffer, uint32_t size);       // begin = cur = buffer; the mode stays
  uint32_t Tell() const;                          // bytes read or written so far
  int32_t Remaining() const;                      // end - cur
  uint32_t mode() const { return mode_; }

  // ---- positioning: whence 0 begin, 1 cur, 2 end; any other leaves the cursor
  ByteStream& SeekIn(int32_t offset, int32_t whence);   // out of range: biosexception 1
  ByteStream& SeekOut(int32_t offset, int32_t whence);  // out of range: biosexception 2

  // ---- reading (biosexception 1 when the bytes are not there) -----------------
  ByteStream& Read(void* dst, uint32_t n);
  ByteStream& ReadU8(uint8_t* v);
  ByteStream& ReadU16(uint16_t* v);
  ByteStream& ReadU32(uint32_t* v);
  // A length-prefixed run into dst: u8 n < 255; else u16 m < 65534; else u32 L.
  // Unbounded: the caller checks the prefix first (see PeekBlobLength).
  ByteStream& ReadBlob(uint8_t* dst);

  // ---- writing (biosexception 2 when the room is not there) -------------------
  ByteStream& Write(const void* src, uint32_t n);
  ByteStream& WriteU8(uint8_t v);
  ByteStream& WriteU16(uint16_t v);
  ByteStream& WriteU32(uint32_t v);
  // The writer's side of ReadBlob: the shortest prefix form, then the bytes.
  ByteStream& WriteBlob(const void* src, uint32_t n);

 private:
  ByteStream& Seek(int32_t offset, int32_t whence, int error);

  uint8_t* begin_ = nullptr;
  uint8_t* cur_ = nullptr;
  uint8_t* end_ = nullptr;
  uint32_t mode_ = kNone;
};

// Peeks at the length prefix under the cursor without moving it and checks it
// against a field of `limit` bytes: agproexception 2 when the run is longer,
// biosexception 1 when the prefix itself is cut off. For limits below 255 only
// the first prefix byte is compared, so the long forms are refused; the u32
// form is always refused. Returns the run's length.
uint32_t PeekBlobLength(ByteStream& s, uint32_t limit);

// Little-endian helpers for fixed offsets in byte arrays (no alignment needed).
inline uint16_t read_u16_le(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t read_u32_le(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void write_u16_le(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
inline void write_u32_le(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}
