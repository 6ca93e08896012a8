/*
 * Finds packet boundaries in a byte stream and builds outgoing packets. PeekFrame reads only the
 * clear header, so Next can cut a packet without the cipher, while BuildPacket enciphers the body
 * alone.
 */
#include "net/packet_frame.h"

FrameStatus PeekFrame(const uint8_t* data, size_t avail, PacketView* out) {
  if (avail < kPacketHeaderSize) return FrameStatus::kNeedHeader;
  out->header = ReadPacketHeader(data);
  // Set for an incomplete packet too: a length of 10 gives 14, which lets ReceiveBuffer spot a
  // packet it can never hold.
  out->size = kPacketHeaderSize + out->header.length;
  return avail >= out->size ? FrameStatus::kComplete : FrameStatus::kIncomplete;
}

void PacketAssembler::Append(const void* data, size_t n) {
  // Drop what was consumed before growing, so the buffer stays small.
  if (start_ > 0 && start_ == bytes_.size()) {
    bytes_.clear();
    start_ = 0;
  } else if (start_ > 4096) {
    // Erasing shifts the unread tail, so it waits until more than 4096 consumed bytes have
    // gathered.
    bytes_.erase(bytes_.begin(), bytes_.begin() + ptrdiff_t(start_));
    start_ = 0;
  }
  const uint8_t* p = static_cast<const uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + n);
}

bool PacketAssembler::Next(uint16_t* code, std::vector<uint8_t>* body) {
  PacketView view;
  if (PeekFrame(bytes_.data() + start_, bytes_.size() - start_, &view) != FrameStatus::kComplete) return false;
  const uint8_t* b = bytes_.data() + start_ + kPacketHeaderSize;
  *code = view.header.code;
  body->assign(b, b + view.header.length);
  start_ += view.size;
  return true;
}

std::vector<uint8_t> BuildPacket(uint16_t code, const void* body, uint16_t length, const SessionCipher& cipher) {
  std::vector<uint8_t> packet(kPacketHeaderSize + length);
  WritePacketHeader(packet.data(), {length, code});
  // An empty body may come with a null pointer.
  if (length) std::memcpy(packet.data() + kPacketHeaderSize, body, length);
  cipher.EncryptBody(packet.data() + kPacketHeaderSize, length);
  return packet;
}
