/*
 * Checks a cursor over a caller's buffer that reads or writes little-endian values, and blobs that
 * carry their own length. Each test makes a reader or a writer and attaches a buffer before moving
 * the cursor. A refused access arrives as a biosexception, code 1 from a reader and 2 from a
 * writer, which BiosCode turns into a number to compare. The length peek can also throw
 * agproexception, when a blob breaks the caller's limit.
 */
#include "net/byte_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Gives 0 when f does not throw. Exceptions of other types pass through and fail the test.
int BiosCode(auto&& f) {
  try {
    f();
  } catch (const biosexception& e) {
    return e.code;
  }
  return 0;
}

TEST(ByteStream, ReadsLittleEndianAndThrowsPastTheEnd) {
  uint8_t buf[4] = {0x78, 0x56, 0x34, 0x12};
  ByteStream s = ByteStream::InitReader();
  EXPECT_EQ(s.mode(), ByteStream::kReading);
  s.Attach(buf, 4);
  uint32_t v = 0;
  s.ReadU32(&v);
  EXPECT_EQ(v, 0x12345678u);
  EXPECT_EQ(s.Tell(), 4u);
  EXPECT_EQ(s.Remaining(), 0);
  uint8_t b = 0xAA;
  EXPECT_EQ(BiosCode([&] { s.ReadU8(&b); }), 1);
  EXPECT_EQ(b, 0xAA);  // nothing copied
  // A zero count succeeds even at the end.
  s.SeekIn(0, 2);
  EXPECT_NO_THROW(s.Read(&b, 0));
}

TEST(ByteStream, WriterRefusesWhatDoesNotFitAndSeeksBackToOverwrite) {
  uint8_t buf[5] = {};
  ByteStream s = ByteStream::InitWriter();
  s.Attach(buf, 5);
  s.WriteU16(0x0201).WriteU16(0x0403);
  EXPECT_EQ(s.Tell(), 4u);
  // One of the five bytes is left, so a 4-byte write has to be refused whole and not written in
  // part.
  EXPECT_EQ(BiosCode([&] { s.WriteU32(0xFFFFFFFF); }), 2);
  EXPECT_EQ(buf[4], 0);  // nothing written by the refused write
  s.SeekOut(0, 0).WriteU16(0xBEEF);
  const uint8_t expected[5] = {0xEF, 0xBE, 0x03, 0x04, 0x00};
  EXPECT_EQ(0, std::memcmp(buf, expected, 5));
  EXPECT_EQ(s.mode(), ByteStream::kWriting);
}

TEST(ByteStream, SeeksAcceptTheWholeRangeInclusive) {
  uint8_t buf[8] = {};
  // whence 0 counts from the start, 1 from the cursor and 2 from the end. With the cursor at 3 in
  // 8 bytes, {5, 1} lands on 8, just past the last byte, and is allowed; {6, 1} would land on 9
  // and is refused.
  struct Case { int32_t offset, whence; int readError, writeError; uint32_t tellAfter; };
  // Each case starts with the cursor at 3.
  const Case cases[] = {
      {0, 0, 0, 0, 0},   {8, 0, 0, 0, 8},   {9, 0, 1, 2, 3},  {-1, 0, 1, 2, 3},
      {-3, 1, 0, 0, 0},  {-4, 1, 1, 2, 3},  {5, 1, 0, 0, 8},  {6, 1, 1, 2, 3},
      {0, 2, 0, 0, 8},   {-8, 2, 0, 0, 0},  {1, 2, 1, 2, 3},  {-9, 2, 1, 2, 3},
      {100, 7, 0, 0, 3},  // unknown whence leaves the cursor
  };
  for (const Case& c : cases) {
    for (bool in : {true, false}) {
      ByteStream s = in ? ByteStream::InitReader() : ByteStream::InitWriter();
      s.Attach(buf, 8);
      // SeekIn places the cursor of a writer too, and SeekOut then counts from that same position.
      s.SeekIn(3, 0);
      int code = BiosCode([&] { in ? s.SeekIn(c.offset, c.whence) : s.SeekOut(c.offset, c.whence); });
      EXPECT_EQ(code, in ? c.readError : c.writeError) << c.offset << "/" << c.whence;
      if (code == 0) {
        EXPECT_EQ(s.Tell(), c.tellAfter) << c.offset << "/" << c.whence;
      }
    }
  }
  ByteStream s = ByteStream::InitReader();
  s.Attach(buf, 8);
  EXPECT_EQ(BiosCode([&] { s.SeekIn(-1, 1); }), 1);
}

TEST(ByteStream, HugeCountsThrowAndCopyNothing) {
  std::vector<uint8_t> buf(16, 0x11);
  uint8_t dst[16] = {};
  // 17 is one too many. From 0x80000000 up a count is negative when taken as signed, and position
  // plus count can wrap, so a bounds check done either way would let it through.
  for (uint32_t n : {17u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    ByteStream r = ByteStream::InitReader();
    r.Attach(buf.data(), 16);
    EXPECT_EQ(BiosCode([&] { r.Read(dst, n); }), 1) << n;
    EXPECT_EQ(r.Tell(), 0u);
    ByteStream w = ByteStream::InitWriter();
    w.Attach(buf.data(), 16);
    EXPECT_EQ(BiosCode([&] { w.Write(dst, n); }), 2) << n;
  }
  EXPECT_EQ(dst[0], 0);
  EXPECT_EQ(buf[0], 0x11);
}

TEST(ByteStream, ReadBlobTakesAllThreePrefixForms) {
  // A first byte below 0xFF is the length itself. 0xFF leads to a u16, so 0xFF, 4, 0 gives 4, and
  // a u16 of 0xFFFE or 0xFFFF leads on to a u32.
  struct Case { std::vector<uint8_t> bytes; std::vector<uint8_t> expected; int error; };
  const Case cases[] = {
      {{3, 'a', 'b', 'c'}, {'a', 'b', 'c'}, 0},
      {{0}, {}, 0},
      {{0xFF, 4, 0, 'w', 'x', 'y', 'z'}, {'w', 'x', 'y', 'z'}, 0},
      {{0xFF, 0xFE, 0xFF, 2, 0, 0, 0, 'p', 'q'}, {'p', 'q'}, 0},
      {{0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 'r'}, {'r'}, 0},
      {{4, 'a', 'b'}, {}, 1},                     // run longer than the body
      {{0xFF, 4}, {}, 1},                         // cut inside the u16
      {{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, {}, 1},  // a u32 of 2^31-1
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> body = c.bytes;
    uint8_t dst[16] = {};
    ByteStream s = ByteStream::InitReader();
    s.Attach(body.data(), uint32_t(body.size()));
    int code = BiosCode([&] { s.ReadBlob(dst); });
    EXPECT_EQ(code, c.error);
    if (!code) {
      EXPECT_EQ(std::vector<uint8_t>(dst, dst + c.expected.size()), c.expected);
      EXPECT_EQ(dst[c.expected.size()], 0);  // no terminator is added, nothing past the run
      EXPECT_EQ(s.Remaining(), 0);
    }
  }
}

TEST(ByteStream, WriteBlobUsesTheShortestFormAndReadsBack) {
  std::vector<uint8_t> text(70000, 'x');
  for (uint32_t n : {0u, 254u, 255u, 65533u, 65534u, 70000u}) {
    std::vector<uint8_t> buf(n + 7);
    ByteStream w = ByteStream::InitWriter();
    w.Attach(buf.data(), uint32_t(buf.size()));
    w.WriteBlob(text.data(), n);
    // 0xFFFE marks the u32 form, so 65533 is the largest length a u16 can state: it takes a prefix
    // of 3 bytes, and 65534 takes 7.
    uint32_t prefix = n < 255 ? 1 : n < 65534 ? 3 : 7;
    EXPECT_EQ(w.Tell(), n + prefix) << n;
    std::vector<uint8_t> back(n + 1, 0);
    ByteStream r = ByteStream::InitReader();
    // Only the written bytes are attached, so nothing remaining means that the reader took exactly
    // what the writer made.
    r.Attach(buf.data(), w.Tell());
    r.ReadBlob(back.data());
    EXPECT_EQ(r.Remaining(), 0) << n;
  }
}

TEST(ByteStream, PeekBlobLengthChecksTheLimitWithoutMoving) {
  // A length equal to the limit passes: 0xF4, 0x01 is 0x01F4 = 500, while 0xF5, 0x01 is 501 and is
  // refused.
  struct Case { std::vector<uint8_t> bytes; uint32_t limit; int result; };  // -2 agpro 2, -1 bios 1
  const Case cases[] = {
      {{100}, 100, 100},  {{101}, 100, -2}, {{0xFF, 1, 0}, 100, -2},  // long form refused below 255
      {{0xFF, 0xF4, 0x01}, 500, 500},  {{0xFF, 0xF5, 0x01}, 500, -2},
      {{0xFF, 0xFE, 0xFF, 1, 0, 0, 0}, 500, -2},                    // u32 form refused
      {{0xFF, 0x01}, 500, -1},  {{}, 500, -1},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> body = c.bytes;
    ByteStream s = ByteStream::InitReader();
    s.Attach(body.data(), uint32_t(body.size()));
    int result;
    try {
      result = int(PeekBlobLength(s, c.limit));
      EXPECT_EQ(s.Tell(), 0u);
    } catch (const agproexception& e) {
      result = -e.code;
    } catch (const biosexception&) {
      result = -1;
    }
    EXPECT_EQ(result, c.result);
  }
}

}  // namespace
