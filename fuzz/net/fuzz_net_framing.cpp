// The packet framing over a byte stream cut anywhere: the client's fixed
// receive buffer must deliver exactly the packets the unbounded assembler
// finds (those that fit), in order, and never reach outside its buffer.
#include "net/packet_frame.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the cut pattern; the rest is the stream.
  const uint8_t pattern = data[0];
  const uint8_t* stream = data + 1;
  const size_t n = size - 1;

  struct Got {
    uint16_t code;
    std::vector<uint8_t> body;
  };
  std::vector<Got> expected, got;
  {
    PacketAssembler a;
    a.Append(stream, n);
    uint16_t code;
    std::vector<uint8_t> body;
    while (a.Next(&code, &body))
      if (body.size() + kPacketHeaderSize <= kMaxReceivePacket) expected.push_back({code, body});
  }

  ReceiveBuffer buffer;
  size_t pos = 0, chunkIndex = 0;
  bool oversized = false;
  while (pos < n) {
    size_t chunk = pattern == 0 ? n : 1 + (size_t(pattern) * 7 + chunkIndex * 13) % 600;
    if (chunk > buffer.Room()) chunk = buffer.Room();
    if (chunk > n - pos) chunk = n - pos;
    if (chunk == 0) std::abort();  // a full buffer with nothing cut would stall the link
    std::memcpy(buffer.Tail(), stream + pos, chunk);
    buffer.Commit(
        uint32_t(chunk),
        [&](uint16_t code, uint8_t* body, uint16_t length) {
          uint8_t saved = body[length];  // the terminator's byte must be writable
          body[length] = 0;
          got.push_back({code, std::vector<uint8_t>(body, body + length)});
          body[length] = saved;
          return true;
        },
        [&](uint16_t, uint32_t size) {
          if (size <= kMaxReceivePacket) std::abort();
          oversized = true;
        });
    pos += chunk;
    ++chunkIndex;
  }
  // Until the first oversized packet both agree exactly; after it the
  // assembler keeps the whole packet while the buffer skips it.
  if (!oversized) {
    if (got.size() != expected.size()) std::abort();
    for (size_t i = 0; i < got.size(); ++i)
      if (got[i].code != expected[i].code || got[i].body != expected[i].body) std::abort();
  }
  return 0;
}
