/*
 * Checks packets made of a clear 4-byte header, length then code, and an enciphered body. One
 * builder takes a finished body, the other a callback that writes the body into a stream.
 * PeekFrame tells how much of a packet is present, and PacketAssembler cuts a byte stream back
 * into packets. It hands bodies out still enciphered, so they are deciphered here before they are
 * compared.
 */
#include "net/packet_frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Packet {
  uint16_t code;
  std::vector<uint8_t> body;
  bool operator==(const Packet&) const = default;
};

std::vector<uint8_t> Stream(const std::vector<Packet>& packets, const SessionCipher& cipher) {
  std::vector<uint8_t> out;
  for (const Packet& p : packets) {
    std::vector<uint8_t> bytes = BuildPacket(p.code, p.body.data(), uint16_t(p.body.size()), cipher);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

TEST(PacketFrame, HeaderIsClearAndTheBodyEnciphered) {
  SessionCipher cipher;
  const uint8_t body[4] = {1, 0, 0, 0};
  std::vector<uint8_t> p = BuildPacket(1, body, 4, cipher);
  const std::vector<uint8_t> expected = {0x04, 0x00, 0x01, 0x00, 0x03, 0x92, 0xd4, 0x17};
  EXPECT_EQ(p, expected);
  PacketView v;
  EXPECT_EQ(PeekFrame(p.data(), 3, &v), FrameStatus::kNeedHeader);
  // The header alone gives the total, 4 + 4 = 8, so the size is already set while the body is one
  // byte short.
  EXPECT_EQ(PeekFrame(p.data(), 7, &v), FrameStatus::kIncomplete);
  EXPECT_EQ(v.size, 8u);
  EXPECT_EQ(PeekFrame(p.data(), 8, &v), FrameStatus::kComplete);
  EXPECT_EQ(v.header.code, 1);
  EXPECT_EQ(v.header.length, 4);
}

TEST(PacketFrame, TemplateBuilderRewritesTheLengthAndRefusesWhatDoesNotFit) {
  SessionCipher cipher;
  uint8_t buf[16];
  // The body length is known only once the callback has run: three u16 make 6, and 10 with the
  // header.
  uint32_t n = BuildPacket(buf, 16, 11201, [](ByteStream& s) { s.WriteU16(7).WriteU16(2).WriteU16(0x0102); }, cipher);
  ASSERT_EQ(n, 10u);
  EXPECT_EQ(ReadPacketHeader(buf).length, 6);
  EXPECT_EQ(ReadPacketHeader(buf).code, 11201);
  cipher.DecryptBody(buf + 4, 6);
  const uint8_t body[6] = {7, 0, 2, 0, 2, 1};
  EXPECT_EQ(0, memcmp(buf + 4, body, 6));
  // The header and the u32 fill all 8 bytes, so the last byte does not fit and the result is 0.
  EXPECT_EQ(BuildPacket(buf, 8, 1, [](ByteStream& s) { s.WriteU32(1).WriteU8(0); }, cipher), 0u);
  EXPECT_EQ(BuildPacket(buf, 3, 1, [](ByteStream&) {}, cipher), 0u);
  EXPECT_EQ(BuildPacket(buf, 4, 11101, [](ByteStream&) {}, cipher), 4u);  // an empty body
}

// The assembler yields the same packets however the stream is cut.
TEST(PacketFrame, AssemblerYieldsTheSamePacketsForEveryCut) {
  SessionCipher cipher;
  const std::vector<Packet> packets = {
      {1, {}}, {12, {16, 1, 2, 3}}, {107, std::vector<uint8_t>(300, 'a')}, {11200, {1, 0, 0, 0}}, {2, {1, 0}}};
  const std::vector<uint8_t> stream = Stream(packets, cipher);
  // The stream is 330 bytes long, and the first piece ends at each position in turn, inside
  // headers and bodies too. A cut at 0 begins with an empty append; a cut at 330 delivers
  // everything at once and skips the feeding loop.
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    for (size_t step : {size_t(1), size_t(7), stream.size()}) {
      PacketAssembler a;
      std::vector<Packet> got;
      a.Append(stream.data(), cut);
      for (size_t pos = cut; pos < stream.size(); pos += step) {
        size_t n = std::min(step, stream.size() - pos);
        Packet p;
        while (a.Next(&p.code, &p.body)) got.push_back(p);
        a.Append(stream.data() + pos, n);
      }
      Packet p;
      while (a.Next(&p.code, &p.body)) got.push_back(p);
      // This has to stop the test on a mismatch, because the loop below indexes packets by the
      // count received.
      ASSERT_EQ(got.size(), packets.size()) << cut << "/" << step;
      for (size_t i = 0; i < got.size(); ++i) {
        cipher.DecryptBody(got[i].body.data(), uint32_t(got[i].body.size()));
        EXPECT_EQ(got[i], packets[i]) << cut << "/" << step << " #" << i;
      }
      EXPECT_EQ(a.Buffered(), 0u);
    }
  }
}

}  // namespace
