/*
 * Checks the lobby record readers and writers on plain byte buffers, with no socket involved. The
 * first test sends hand-built bodies through Decode, which picks the reader by packet code and
 * turns a thrown exception into a number, so a table row can state either the fields or the
 * refusal it expects. The later tests run a writer into a local buffer and then read the same
 * bytes back, or compare them with literal bytes to pin the wire order. Two more cover the port
 * text parser and the default notice title.
 */
#include "net/lobby_records.h"
#include "tests/support/byte_strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

using testsupport::Cat;
Bytes Fill(size_t n, uint8_t v) { return Bytes(n, v); }
// Low byte first, as the records carry their numbers: 0x01020304 becomes 04 03 02 01.
Bytes U32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
// One length byte and then the text. It suits texts of up to 254 bytes: 255 announces a longer
// length form, and a size of 256 would be cut to 0.
Bytes Short(const std::string& s) { return Cat({{uint8_t(s.size())}, Bytes(s.begin(), s.end())}); }

// What the frame's reader for each lobby code makes of a body.
struct Decoded {
  int error = 0;  // 0 read; 1..3 biosexception; 102 agproexception 2
  EmptyRecord empty;
  KeyRecord key;
  TextRecord text;
  LoginReply login;
  NoticeRecord notice;
  CountedListsRecord lists;
  TunnelRecord tunnel;
};

// Only the record that belongs to the code is filled; the others keep their initial values. After
// a refusal that record may be half filled, so look at error before any field. The body is a copy
// because Attach takes writable bytes.
Decoded Decode(uint16_t code, Bytes body) {
  Decoded d;
  ByteStream s = ByteStream::InitReader();
  s.Attach(body.data(), uint32_t(body.size()));
  try {
    switch (code) {
      case kLobbyKey: ReadKeyRecord(s, &d.key); break;
      case kLobbyText: ReadTextRecord(s, &d.text); break;
      case kLobbyLoginReply: ReadLoginReply(s, &d.login); break;
      case kLobbyLoginError: ReadEmptyRecord(s, &d.empty); break;
      case kLobbyCountedLists: ReadCountedListsRecord(s, &d.lists); break;
      case kLobbyNotice: ReadNoticeMessage(s, &d.notice); break;
      case kLobbyTunnelIn: ReadTunnelRecord(s, &d.tunnel); break;
      // This fails the test but leaves error at 0, so the row's check still runs, on untouched
      // records.
      default: ADD_FAILURE() << "no reader for " << code;
    }
  } catch (const biosexception& e) {
    d.error = e.code;
  } catch (const agproexception& e) {
    // Adding 100 keeps the two exception types apart: agproexception 2 becomes 102 and cannot pass
    // for biosexception 2.
    d.error = 100 + e.code;
  }
  return d;
}

// The three texts come with their length prefix already on, so a row can pass a malformed one. The
// closing 6 lands in value4, which is right only if the reader consumed everything before it
// exactly.
Bytes Notice(const Bytes& title, const Bytes& text, const Bytes& extra) {
  return Cat({{7}, title, text, U32(0x01020304), {5}, U32(9), extra, {6}});
}

// Written as escapes, so the expected bytes do not depend on the character set this source is
// compiled in.
const std::string kDefaultTitleBytes = "\xCF\xB5\xCD\xB3\xCC\xE1\xCA\xBE";

struct Case {
  const char* name;
  uint16_t code;
  Bytes body;
  int error;
  // May be null, as in the rows that expect a refusal.
  std::function<void(const Decoded&)> check;
};

// Most limits are tried on both sides, such as text of 500 and 501 or a tunnel of 3072 and 3073. A
// text prefix of 255 is followed by a two-byte length, low byte first: F4 01 is 0x01F4 = 500. A
// notice title refuses that form even when it announces a single byte.
TEST(LobbyRecords, ReadersAcceptAndRefuseByFieldLimits) {
  // The 16-byte row's lambda holds this by reference, so it has to outlive the table.
  const Bytes key16 = Fill(16, 0xAB);
  // Rows with a count too high still carry all the data they announce (11 * 4 = 44 bytes, 100 * 8
  // = 800), so 102 comes from the limit and not from a short body. The tunnel of 65535 has no data
  // at all and still gives 102, not 1: its length is checked before the data is read.
  const Case cases[] = {
      {"empty key is read", kLobbyKey, {0}, 0, [](const Decoded& d) { EXPECT_EQ(d.key.length, 0); }},
      {"16-byte key", kLobbyKey, Cat({{16}, key16, {0xEE}}), 0,
       [&](const Decoded& d) {
         EXPECT_EQ(d.key.length, 16);
         EXPECT_EQ(Bytes(d.key.key, d.key.key + 16), key16);
         EXPECT_EQ(d.key.key[16], 0);  // the trailing byte is ignored
       }},
      {"key longer than 32", kLobbyKey, Cat({{33}, Fill(33, 1)}), 3, nullptr},
      {"key cut short", kLobbyKey, Cat({{16}, Fill(3, 1)}), 1, nullptr},
      {"text of 254 in the short form", kLobbyText, Cat({{1}, U32(2), U32(3), U32(4), {254}, Fill(254, 'x')}), 0,
       [](const Decoded& d) {
         // The strlen also shows that a zero follows the text; without one it would run on past
         // byte 254.
         EXPECT_EQ(std::strlen(d.text.text), 254u);
         EXPECT_EQ(d.text.value3, 4u);
       }},
      {"text of 500 in the long form", kLobbyText, Cat({{1}, U32(2), U32(3), U32(4), {255, 0xF4, 0x01}, Fill(500, 'y')}),
       0, [](const Decoded& d) { EXPECT_EQ(std::strlen(d.text.text), 500u); }},
      {"text of 501 refused", kLobbyText, Cat({{1}, U32(2), U32(3), U32(4), {255, 245, 1}, Fill(501, 'z')}), 102,
       nullptr},
      {"text in the u32 form refused", kLobbyText, Cat({{1}, U32(2), U32(3), U32(4), {255, 0xFE, 0xFF}, U32(3), Fill(3, 'z')}),
       102, nullptr},
      {"text header cut short", kLobbyText, Cat({{1}, U32(2), {3}}), 1, nullptr},
      {"login result 0, five bytes", kLobbyLoginReply, Cat({{0}, U32(120090702)}), 0,
       [](const Decoded& d) {
         EXPECT_EQ(d.login.serverVersion, 120090702u);
         // Result 0 ends after the version, while results 1 and 2 go on to a notice. The default
         // title is not filled in here either.
         EXPECT_EQ(d.login.notice.flag, 0);
         EXPECT_EQ(d.login.notice.title[0], 0);
       }},
      {"login result 4 reads no notice", kLobbyLoginReply, Cat({{4}, U32(1)}), 0,
       [](const Decoded& d) { EXPECT_EQ(d.login.result, 4); }},
      {"login result 2 with notice", kLobbyLoginReply, Cat({{2}, U32(7), Notice(Short("T"), Short("body"), Short("e"))}),
       0,
       [](const Decoded& d) {
         EXPECT_STREQ(d.login.notice.title, "T");
         EXPECT_STREQ(d.login.notice.text, "body");
         EXPECT_STREQ(d.login.notice.extra, "e");
         EXPECT_EQ(d.login.notice.value1, 0x01020304u);
         EXPECT_EQ(d.login.notice.value4, 6);
       }},
      {"login result 1, notice missing", kLobbyLoginReply, Cat({{1}, U32(7)}), 1, nullptr},
      {"notice with empty title keeps the default", kLobbyNotice, Notice({0}, Short("hi"), {0}), 0,
       [](const Decoded& d) {
         // The default is eight bytes long. If "ab" were laid over it without a terminator, six
         // old bytes would still follow, which the next row rules out.
         EXPECT_EQ(std::string(d.notice.title), kDefaultTitleBytes);
         EXPECT_STREQ(d.notice.text, "hi");
       }},
      {"notice title ab replaces the default whole", kLobbyNotice, Notice(Short("ab"), Short("t"), {0}), 0,
       [](const Decoded& d) { EXPECT_EQ(std::string(d.notice.title), "ab"); }},
      {"notice title of 100", kLobbyNotice, Notice(Cat({{100}, Fill(100, 'q')}), {0}, {0}), 0,
       [](const Decoded& d) { EXPECT_EQ(std::strlen(d.notice.title), 100u); }},
      {"notice title prefix 255", kLobbyNotice, Notice({255, 1, 0, 'a'}, {0}, {0}), 102, nullptr},
      {"notice title of 101", kLobbyNotice, Notice(Cat({{101}, Fill(101, 'q')}), {0}, {0}), 102, nullptr},
      {"notice text of 251", kLobbyNotice, Notice({0}, Cat({{251}, Fill(251, 'q')}), {0}), 102, nullptr},
      {"notice extra of 101", kLobbyNotice, Notice({0}, {0}, Cat({{101}, Fill(101, 'q')})), 102, nullptr},
      {"login error code", kLobbyLoginError, {5, 9}, 0, [](const Decoded& d) { EXPECT_EQ(d.empty.value, 5); }},
      {"login error with an empty body", kLobbyLoginError, {}, 1, nullptr},
      {"tunnel of length 0", kLobbyTunnelIn, {4, 0, 0, 0}, 0,
       [](const Decoded& d) {
         EXPECT_EQ(d.tunnel.code, 4);
         EXPECT_EQ(d.tunnel.length, 0);
       }},
      {"tunnel of 3072", kLobbyTunnelIn, Cat({{26, 0, 0x00, 0x0C}, Fill(3072, 0x5A)}), 0,
       [](const Decoded& d) {
         EXPECT_EQ(d.tunnel.length, 3072);
         // Length bytes 00 0C are 0x0C00 = 3072, so index 3071 is the last byte copied.
         EXPECT_EQ(d.tunnel.data[3071], 0x5A);
       }},
      {"tunnel of 3073", kLobbyTunnelIn, Cat({{26, 0, 0x01, 0x0C}, Fill(3073, 0x5A)}), 102, nullptr},
      {"tunnel of 65535", kLobbyTunnelIn, {26, 0, 0xFF, 0xFF}, 102, nullptr},
      {"tunnel body shorter than its length", kLobbyTunnelIn, {26, 0, 10, 0, 1, 2}, 1, nullptr},
      {"counted lists in range", kLobbyCountedLists,
       Cat({{1}, U32(1), U32(2), U32(3), {2}, U32(10), U32(11), {1}, U32(20), U32(21), {1}, U32(30), U32(31)}), 0,
       [](const Decoded& d) {
         EXPECT_EQ(d.lists.count1, 2);
         EXPECT_EQ(d.lists.list1[1], 11u);
         // One count serves both halves of a double list: the count of 1 is followed by 20 for
         // list2a and 21 for list2b.
         EXPECT_EQ(d.lists.list2a[0], 20u);
         EXPECT_EQ(d.lists.list2b[0], 21u);
         EXPECT_EQ(d.lists.list3b[0], 31u);
       }},
      {"counted lists count1 of 11", kLobbyCountedLists, Cat({{1}, U32(1), U32(2), U32(3), {11}, Fill(44, 0), {0}, {0}}),
       102, nullptr},
      {"counted lists count2 of 100", kLobbyCountedLists, Cat({{1}, U32(1), U32(2), U32(3), {0}, {100}, Fill(800, 0), {0}}),
       102, nullptr},
      {"counted lists count3 of 255", kLobbyCountedLists, Cat({{1}, U32(1), U32(2), U32(3), {0}, {0}, {255}, Fill(2040, 0)}),
       102, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = Decode(c.code, c.body);
    EXPECT_EQ(d.error, c.error);
    // Fields of a body that was not read in full are not compared; the error mismatch above
    // already fails the row.
    if (d.error == 0 && c.check) c.check(d);
  }
}

// Every writer's bytes are read back by its reader (the test server writes
// what the client reads, and the reverse).
TEST(LobbyRecords, WritersRoundTripThroughTheReaders) {
  // Shared by all the pairs below. Each writer starts again at the front, so a record must be read
  // back before the next one is written.
  uint8_t buf[4096];
  auto writer = [&] {
    ByteStream s = ByteStream::InitWriter();
    s.Attach(buf, sizeof buf);
    return s;
  };
  auto reader = [&](const ByteStream& w) {
    ByteStream s = ByteStream::InitReader();
    // The reader gets only the bytes just written. A writer that leaves out a field then makes it
    // run short instead of picking up bytes of an earlier record.
    s.Attach(buf, w.Tell());
    return s;
  };

  NoticeRecord notice;
  std::strcpy(notice.title, "title");
  std::strcpy(notice.text, "text");
  std::strcpy(notice.extra, "x");
  notice.value3 = 77;
  LoginReply login;
  // A result that carries a notice; with 0 the notice would not travel.
  login.result = 1;
  login.serverVersion = 5;
  login.notice = notice;
  ByteStream w = writer();
  WriteLoginReply(w, login);
  ByteStream r = reader(w);
  LoginReply loginBack;
  ReadLoginReply(r, &loginBack);
  // Nothing left over means both sides agree on the record's whole length.
  EXPECT_EQ(r.Remaining(), 0);
  EXPECT_STREQ(loginBack.notice.title, "title");
  EXPECT_EQ(loginBack.notice.value3, 77u);

  TextRecord text;
  // 300 does not fit in one length byte, so this takes the long form. No terminator is set here:
  // the text ends at the zeros the record starts with.
  std::memset(text.text, 'k', 300);
  w = writer();
  WriteTextRecord(w, text);
  r = reader(w);
  TextRecord textBack;
  ReadTextRecord(r, &textBack);
  EXPECT_EQ(std::strlen(textBack.text), 300u);

  CountedListsRecord lists;
  // The largest count2 the reader takes, since 100 is refused above. Index 98 is the last entry,
  // so both loops must reach the end.
  lists.count2 = 99;
  lists.list2b[98] = 0xCAFE;
  w = writer();
  WriteCountedListsRecord(w, lists);
  r = reader(w);
  CountedListsRecord listsBack;
  ReadCountedListsRecord(r, &listsBack);
  EXPECT_EQ(listsBack.list2b[98], 0xCAFEu);

  KeyRecord key;
  key.length = 24;
  key.key[23] = 0x42;
  w = writer();
  WriteKeyRecord(w, key);
  r = reader(w);
  KeyRecord keyBack;
  ReadKeyRecord(r, &keyBack);
  EXPECT_EQ(keyBack.length, 24);
  EXPECT_EQ(keyBack.key[23], 0x42);
}

TEST(LobbyRecords, EnterRoomWireOrderIsTextHighLowValue) {
  EnterRoomRecord rec;
  rec.value = 0x44332211;
  // The high half goes out before the low one, yet each is low byte first: 0x0A0B0C0D becomes 0D
  // 0C 0B 0A. The pair is therefore not one little-endian 64-bit number.
  rec.idHigh = 0x0A0B0C0D;
  rec.idLow = 0x01020304;
  // All 32 bytes are used with no terminator, so the field has to be handled by its fixed size and
  // not as a C string.
  for (int i = 0; i < 32; ++i) rec.enterText[i] = char('A' + i % 26);
  uint8_t buf[48] = {};
  ByteStream w = ByteStream::InitWriter();
  w.Attach(buf, sizeof buf);
  WriteEnterRoomRecord(w, rec);
  // Stops the test on a mismatch, because the offsets below assume 32 bytes of text and three
  // 4-byte numbers, 44 in all.
  ASSERT_EQ(w.Tell(), EnterRoomRecord::kWireSize);
  EXPECT_EQ(0, std::memcmp(buf, rec.enterText, 32));
  const uint8_t tail[12] = {0x0D, 0x0C, 0x0B, 0x0A, 0x04, 0x03, 0x02, 0x01, 0x11, 0x22, 0x33, 0x44};
  EXPECT_EQ(0, std::memcmp(buf + 32, tail, 12));
  ByteStream r = ByteStream::InitReader();
  r.Attach(buf, 44);
  EnterRoomRecord back;
  ReadEnterRoomRecord(r, &back);
  EXPECT_EQ(back.value, rec.value);
  EXPECT_EQ(back.idLow, rec.idLow);
}

TEST(LobbyRecords, TunnelWriterRefusesLengthsOutsideItsRange) {
  TunnelRecord rec;
  rec.code = 26;
  // The marker bytes reveal a stray write: a header for code 26 would turn the first one into 26.
  uint8_t buf[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  for (int16_t length : {int16_t(-1), int16_t(3073), int16_t(32767)}) {
    rec.length = length;
    ByteStream w = ByteStream::InitWriter();
    w.Attach(buf, sizeof buf);
    EXPECT_FALSE(WriteTunnelRecord(w, rec)) << length;
    EXPECT_EQ(w.Tell(), 0u);  // no header with a length that its data does not follow
  }
  EXPECT_EQ(buf[0], 0xEE);
  rec.length = 3;
  rec.data[2] = 9;
  ByteStream w = ByteStream::InitWriter();
  w.Attach(buf, sizeof buf);
  EXPECT_TRUE(WriteTunnelRecord(w, rec));
  // Four header bytes and three of data, which fit the 8-byte buffer. The two zeros are data bytes
  // that were never set.
  const uint8_t expected[7] = {26, 0, 3, 0, 0, 0, 9};
  EXPECT_EQ(0, std::memcmp(buf, expected, 7));
}

// The one rule for the lobby's port text, which the session and the launcher share.
TEST(LobbyRecords, PortTextsAreOneToFiveDigitsFrom1To65535) {
  // A want of -1 means refused. The digit count matters apart from the value: "00080" is 80, but
  // "000080" is refused. 4294967376 is 2^32 + 80 and would pass as 80 if the sum wrapped at 32
  // bits.
  const std::pair<const char*, int> cases[] = {
      {"1", 1}, {"4000", 4000}, {"65535", 65535}, {"00080", 80},
      {"0", -1}, {"65536", -1}, {"99999", -1}, {"", -1}, {"-1", -1}, {"+80", -1}, {" 80", -1},
      {"80 ", -1}, {"8o", -1}, {"000080", -1}, {"4294967376", -1},
  };
  for (auto [text, want] : cases) {
    // The 7 is a marker: a refused text must leave the output as it was.
    uint16_t port = 7;
    EXPECT_EQ(ParsePortText(text, &port), want >= 0) << text;
    EXPECT_EQ(int(port), want >= 0 ? want : 7) << text;
  }
  uint16_t port = 7;
  EXPECT_FALSE(ParsePortText(nullptr, &port));
}

// Raw bytes are compared. The four characters take eight bytes in GBK but twelve in UTF-8, so a
// build with another character set for literals fails here.
TEST(LobbyRecords, DefaultNoticeTitleIsGbk) {
  EXPECT_EQ(std::string(kDefaultNoticeTitle), kDefaultTitleBytes);
  // The compiled literal agrees: sources become GBK bytes in this build.
  EXPECT_EQ(std::string("系统提示"), kDefaultTitleBytes);
}

}  // namespace
