// Packet framing, independent of any socket or window, so the client session
// and the test server cut and build packets the same way.
//
//   offset 0  u16 LE  body length (bytes after the 4-byte header)
//   offset 2  u16 LE  code
//   offset 4  body    enciphered with SessionCipher; the header is clear
//
// The client receives packets of at most 10240 bytes and sends packets of at
// most 2048 bytes, headers included.
#pragma once

#include "net/byte_stream.h"
#include "net/session_cipher.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

constexpr uint32_t kPacketHeaderSize = 4;
constexpr uint32_t kMaxReceivePacket = 10240;  // the client's receive buffer
constexpr uint32_t kMaxSendPacket = 2048;      // the client's send buffer

struct PacketHeader {
  uint16_t length = 0;                         // body length
  uint16_t code = 0;
};

inline PacketHeader ReadPacketHeader(const uint8_t* p) { return {read_u16_le(p), read_u16_le(p + 2)}; }
inline void WritePacketHeader(uint8_t* p, PacketHeader h) { write_u16_le(p, h.length); write_u16_le(p + 2, h.code); }

// ---- splitting ---------------------------------------------------------------
enum class FrameStatus { kNeedHeader, kIncomplete, kComplete };
struct PacketView {
  PacketHeader header;
  uint32_t size = 0;                           // header + body
};
// Looks at the packet that starts at data (avail bytes held). The header is
// filled in once its 4 bytes are there; kComplete when the whole body is too.
FrameStatus PeekFrame(const uint8_t* data, size_t avail, PacketView* out);

// The client's fixed receive buffer: received bytes are written at Tail()
// (at most Room() of them) and committed; Commit cuts every complete packet,
// in order, and moves a partial one to the front. A packet that can never fit
// (header and body above 10240 bytes) is reported and its bytes skipped as
// they arrive, so the stream stays framed.
class ReceiveBuffer {
 public:
  static constexpr uint32_t kSize = kMaxReceivePacket;

  uint8_t* Tail() { return bytes_ + fill_; }
  uint32_t Room() const { return kSize - fill_; }
  uint32_t Fill() const { return fill_; }
  void Reset() { fill_ = skip_ = 0; }

  // handle(code, body, length) -> bool: the body is followed by one writable
  // byte (the next packet's first byte, or a spare byte past the buffer);
  // returning false stops the walk and discards what is held (a new link).
  // oversize(code, size) is told of a packet that is skipped.
  template <class Handle, class Oversize>
  void Commit(uint32_t n, Handle&& handle, Oversize&& oversize) {
    fill_ += n <= Room() ? n : Room();
    uint32_t pos = 0;
    while (pos < fill_) {
      if (skip_ > 0) {
        uint32_t take = skip_ < fill_ - pos ? skip_ : fill_ - pos;
        pos += take;
        skip_ -= take;
        continue;
      }
      PacketView view;
      FrameStatus status = PeekFrame(bytes_ + pos, fill_ - pos, &view);
      if (status == FrameStatus::kComplete) {
        if (!handle(view.header.code, bytes_ + pos + kPacketHeaderSize, view.header.length)) {
          Reset();
          return;
        }
        pos += view.size;
        continue;
      }
      if (status == FrameStatus::kIncomplete && view.size > kSize) {
        oversize(view.header.code, view.size);
        skip_ = view.size;
        continue;
      }
      break;
    }
    if (pos > 0) {
      std::memmove(bytes_, bytes_ + pos, fill_ - pos);
      fill_ -= pos;
    }
  }

 private:
  uint8_t bytes_[kSize + 1] = {};  // + the spare byte for the body terminator
  uint32_t fill_ = 0;
  uint32_t skip_ = 0;              // bytes of an oversized packet still to discard
};

// A growing receive buffer for the server side: append what arrives, take
// the complete packets out in order. Bodies are returned as received (still
// enciphered); the caller deciphers them with its own key.
class PacketAssembler {
 public:
  void Append(const void* data, size_t n);
  bool Next(uint16_t* code, std::vector<uint8_t>* body);  // false: no complete packet yet
  size_t Buffered() const { return bytes_.size() - start_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t start_ = 0;
};

// ---- joining -------------------------------------------------------------------
// Builds one packet into buffer: a placeholder header, the record through
// `write` (a callable taking ByteStream&), the real body length, then the body
// enciphered in place. capacity bounds the stream (never past the buffer).
// Returns the packet's size, or 0 when the record did not fit (nothing valid
// is left in the buffer then).
template <class Writer>
uint32_t BuildPacket(uint8_t* buffer, uint32_t capacity, uint16_t code, Writer&& write,
                     const SessionCipher& cipher) {
  if (capacity < kPacketHeaderSize) return 0;
  std::memset(buffer, 0, capacity);
  ByteStream s = ByteStream::InitWriter();
  s.Attach(buffer, capacity);
  uint32_t written = 0;
  try {
    s.WriteU16(0).WriteU16(code);
    write(s);
    written = s.Tell();
    if (written - kPacketHeaderSize > 0xFFFF) return 0;
    s.SeekOut(0, 0).WriteU16(uint16_t(written - kPacketHeaderSize));
  } catch (const biosexception&) {
    return 0;
  }
  if (!cipher.EncryptBody(buffer + kPacketHeaderSize, written - kPacketHeaderSize)) return 0;
  return written;
}

// The same for a body that is already in bytes (the test server's answers).
std::vector<uint8_t> BuildPacket(uint16_t code, const void* body, uint16_t length, const SessionCipher& cipher);
