/*
 * Moves a cursor through a caller's buffer, with all copying funnelled through Read and Write,
 * which check the room left before they touch memory or move the cursor. The integer and blob
 * calls are built on those two, so a multi-step call that throws midway leaves the cursor after
 * the parts already done. Attach has to come before any transfer of one byte or more.
 */
#include "net/byte_stream.h"

#include <cstddef>
#include <cstring>

ByteStream ByteStream::InitReader() {
  ByteStream s;
  s.mode_ = kReading;
  return s;
}

ByteStream ByteStream::InitWriter() {
  ByteStream s;
  s.mode_ = kWriting;
  return s;
}

void ByteStream::Reset() {
  begin_ = cur_ = end_ = nullptr;
  mode_ = kNone;
}

void ByteStream::Attach(void* buffer, uint32_t size) {
  begin_ = cur_ = static_cast<uint8_t*>(buffer);
  end_ = begin_ ? begin_ + size : nullptr;
}

uint32_t ByteStream::Tell() const { return uint32_t(cur_ - begin_); }

int32_t ByteStream::Remaining() const { return int32_t(end_ - cur_); }

ByteStream& ByteStream::Seek(int32_t offset, int32_t whence, int error) {
  const uint8_t* base;
  switch (whence) {
    case 0: base = begin_; break;
    case 1: base = cur_; break;
    case 2: base = end_; break;
    default: return *this;
  }
  // Compare as offsets from begin, so no out-of-range pointer is ever formed.
  int64_t target = int64_t(base - begin_) + offset;
  // Landing exactly on end is allowed. With 10 bytes and the cursor at 4, whence 1 and offset -5
  // give -1, which throws and leaves the cursor at 4.
  if (target < 0 || target > int64_t(end_ - begin_)) throw biosexception{error};
  cur_ = begin_ + target;
  return *this;
}

ByteStream& ByteStream::SeekIn(int32_t offset, int32_t whence) { return Seek(offset, whence, 1); }

ByteStream& ByteStream::SeekOut(int32_t offset, int32_t whence) { return Seek(offset, whence, 2); }

ByteStream& ByteStream::Read(void* dst, uint32_t n) {
  if (uint64_t(n) > uint64_t(size_t(end_ - cur_))) throw biosexception{1};
  // A stream with no buffer has null pointers, which memcpy must not get even for zero bytes.
  if (n) std::memcpy(dst, cur_, n);
  cur_ += n;
  return *this;
}

ByteStream& ByteStream::ReadU8(uint8_t* v) { return Read(v, 1); }

ByteStream& ByteStream::ReadU16(uint16_t* v) {
  uint8_t b[2];
  Read(b, 2);
  *v = read_u16_le(b);
  return *this;
}

ByteStream& ByteStream::ReadU32(uint32_t* v) {
  uint8_t b[4];
  Read(b, 4);
  *v = read_u32_le(b);
  return *this;
}

// A first byte of 255 hands over to the u16, and 65534 or 65535 there hands over to the u32. The
// bytes FF 2C 01 announce a run of 300.
ByteStream& ByteStream::ReadBlob(uint8_t* dst) {
  uint8_t n = 0;
  ReadU8(&n);
  if (n < 255) return Read(dst, n);
  uint16_t m = 0;
  ReadU16(&m);
  if (m < 65534) return Read(dst, m);
  uint32_t len = 0;
  ReadU32(&len);
  return Read(dst, len);
}

ByteStream& ByteStream::Write(const void* src, uint32_t n) {
  if (uint64_t(n) > uint64_t(size_t(end_ - cur_))) throw biosexception{2};
  if (n) std::memcpy(cur_, src, n);
  cur_ += n;
  return *this;
}

ByteStream& ByteStream::WriteU8(uint8_t v) { return Write(&v, 1); }

ByteStream& ByteStream::WriteU16(uint16_t v) {
  uint8_t b[2];
  write_u16_le(b, v);
  return Write(b, 2);
}

ByteStream& ByteStream::WriteU32(uint32_t v) {
  uint8_t b[4];
  write_u32_le(b, v);
  return Write(b, 4);
}

// A run of 254 takes one prefix byte, 255 takes three and 65534 takes seven.
ByteStream& ByteStream::WriteBlob(const void* src, uint32_t n) {
  if (n < 255) {
    WriteU8(uint8_t(n));
  } else if (n < 65534) {
    WriteU8(255).WriteU16(uint16_t(n));
  } else {
    WriteU8(255).WriteU16(65535).WriteU32(n);
  }
  return Write(src, n);
}

uint32_t PeekBlobLength(ByteStream& s, uint32_t limit) {
  uint8_t n = 0;
  s.ReadU8(&n);
  // With a limit below 255, a first byte of 255 already exceeds it, so the u16 is not needed to
  // refuse the run.
  if (n < 255 || limit < 255) {
    s.SeekIn(-1, 1);
    if (n > limit) throw agproexception{2};
    return n;
  }
  uint16_t m = 0;
  s.ReadU16(&m);
  // Steps back over the 255 and the u16 so that ReadBlob can parse the same prefix again.
  s.SeekIn(-3, 1);
  if (m >= 65534 || m > limit) throw agproexception{2};
  return m;
}
