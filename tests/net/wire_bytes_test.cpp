// Every lobby and room record against bytes written out by hand from the
// records' field tables: what the writer makes of a filled example, and what
// the reader makes of those bytes. The test server speaks through the same
// codecs, so a layout both read the same wrong way shows only here.
#include "net/lobby_records.h"
#include "tests/support/byte_strings.h"
#include "net/room_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A zeroed body of `size` bytes with hand-placed bytes at their offsets.
struct Body {
  explicit Body(size_t size) : bytes(size, 0) {}
  // Overwrites bytes in place, so the offset plus the length of v must stay within the size given
  // at construction; std::copy does not check this. Returning *this lets a layout be written as a
  // chain of fields.
  Body& At(size_t offset, const Bytes& v) {
    std::copy(v.begin(), v.end(), bytes.begin() + long(offset));
    return *this;
  }
  // Copies no terminator. The zeroes already in the body end the text, provided that its field is
  // longer than the string.
  Body& Text(size_t offset, const char* s) { return At(offset, Bytes(s, s + std::strlen(s))); }
  Bytes bytes;
};

using testsupport::Cat;
// Leaves the terminator out, because the strings built with it follow a length on the wire.
Bytes Str(const char* s) { return Bytes(s, s + std::strlen(s)); }

// A lobby record through its stream writer and reader.
template <class Fn>
Bytes Written(Fn&& write) {
  // The record must fit in 4096 bytes. Tell then gives the number actually written, and the buffer
  // is cut to it so that a comparison also checks the length.
  Bytes b(4096);
  ByteStream s = ByteStream::InitWriter();
  s.Attach(b.data(), uint32_t(b.size()));
  write(s);
  b.resize(s.Tell());
  return b;
}
template <class Fn>
void ReadAll(Bytes b, Fn&& read) {
  ByteStream s = ByteStream::InitReader();
  s.Attach(b.data(), uint32_t(b.size()));
  read(s);
  // Catches a reader that stops early, even when every field the case looks at came out right.
  EXPECT_EQ(s.Remaining(), 0) << "the reader takes every byte of the example";
}

// One row of the tables below. Rows with both functions check both directions separately against
// the same bytes.
struct WireCase {
  const char* record;
  Bytes bytes;                                     // as the field table lays them out
  std::function<Bytes()> write;                    // null: the client only reads it
  std::function<void(const Bytes&)> read;          // null: the client only writes it
};

TEST(WireBytes, EveryLobbyAndRoomRecordMatchesItsFieldTable) {
  // ---- lobby records -------------------------------------------------------------
  const Bytes notice = Cat({{9}, {2}, Str("T1"), {3}, Str("abc"), {0x04, 0x03, 0x02, 0x01}, {7},
                            {0x0D, 0x0C, 0x0B, 0x0A}, {1}, Str("x"), {8}});
  // Each text in the notice follows one length byte, and the numbers have their low byte first, so
  // 04 03 02 01 reads as 0x01020304. Its length is 1 + 3 + 4 + 4 + 1 + 4 + 2 + 1 = 20 bytes.
  auto checkNotice = [](const NoticeRecord& n) {
    EXPECT_EQ(n.flag, 9);
    EXPECT_STREQ(n.title, "T1");
    EXPECT_STREQ(n.text, "abc");
    EXPECT_EQ(n.value1, 0x01020304u);
    EXPECT_EQ(n.value2, 7);
    EXPECT_EQ(n.value3, 0x0A0B0C0Du);
    EXPECT_STREQ(n.extra, "x");
    EXPECT_EQ(n.value4, 8);
  };
  // Shared by the plain notice and the login reply that carries one, so both write the same 20
  // bytes.
  auto filledNotice = [] {
    NoticeRecord n;
    n.flag = 9;
    std::strcpy(n.title, "T1");
    std::strcpy(n.text, "abc");
    n.value1 = 0x01020304;
    n.value2 = 7;
    n.value3 = 0x0A0B0C0D;
    std::strcpy(n.extra, "x");
    n.value4 = 8;
    return n;
  };
  // The text is exactly 32 characters and fills its field with no terminator. The high half of the
  // id comes first, at 32, then the low half at 36, each with its low byte first.
  Bytes enterBytes = Body(44)
                         .Text(0, "ticket-0123456789-abcdefghijklmn")
                         .At(32, {0x44, 0x33, 0x22, 0x11})
                         .At(36, {0x88, 0x77, 0x66, 0x55})
                         .At(40, {0x07, 0, 0, 0})
                         .bytes;
  // The text of a row begins with its message numbers. Two messages with the same layout share a
  // row, and a null function marks a direction the client does not use. In the version row,
  // 120090702 is 0x0728704E, hence the bytes 4E 70 28 07.
  const WireCase lobby[] = {
      {"1 hello", {0x01, 0, 0, 0}, [] { return Written([](ByteStream& s) { WriteU32Record(s, U32Record{1}); }); },
       nullptr},
      {"2 heartbeat", {0x01, 0}, [] { return Written([](ByteStream& s) { WriteU16Record(s, U16Record{1}); }); },
       nullptr},
      {"113 version 120090702", {0x4E, 0x70, 0x28, 0x07},
       [] { return Written([](ByteStream& s) { WriteU32Record(s, U32Record{120090702}); }); }, nullptr},
      {"11 answer and 11101 leave: empty", {}, [] { return Written([](ByteStream& s) { WriteEmptyRecord(s, {}); }); },
       nullptr},
      {"12 key of 16", Cat({{16}, Bytes(15, 0xA5), {0x5A}}), nullptr,
       [](const Bytes& b) {
         ReadAll(b, [](ByteStream& s) {
           KeyRecord k;
           ReadKeyRecord(s, &k);
           EXPECT_EQ(k.length, 16);
           // The first and last key bytes differ, so a key that is shifted or one byte short shows
           // up. The byte after the 16 must still be zero.
           EXPECT_EQ(k.key[0], 0xA5);
           EXPECT_EQ(k.key[15], 0x5A);
           EXPECT_EQ(k.key[16], 0);
         });
       }},
      {"107 text", Cat({{1}, {2, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 0}, {5}, Str("hello")}),
       [] {
         // On the wire this is the flag, three numbers of four bytes, a length byte and the text:
         // 1 + 12 + 1 + 5 = 19 bytes.
         TextRecord t;
         t.flag = 1;
         t.value1 = 2;
         t.value2 = 3;
         t.value3 = 4;
         std::strcpy(t.text, "hello");
         return Written([&](ByteStream& s) { WriteTextRecord(s, t); });
       },
       [](const Bytes& b) {
         ReadAll(b, [](ByteStream& s) {
           TextRecord t;
           ReadTextRecord(s, &t);
           EXPECT_EQ(t.flag, 1);
           EXPECT_EQ(t.value1, 2u);
           EXPECT_EQ(t.value3, 4u);
           EXPECT_STREQ(t.text, "hello");
         });
       }},
      {"114 login result 0", {0, 0x4F, 0x70, 0x28, 0x07},
       [] {
         LoginReply r;
         // 120090703 is 0x0728704F. The result is left at its default, which has to come out as
         // the leading 0, and with result 0 no notice follows: the record ends after five bytes.
         r.serverVersion = 120090703;
         return Written([&](ByteStream& s) { WriteLoginReply(s, r); });
       },
       [](const Bytes& b) {
         ReadAll(b, [](ByteStream& s) {
           LoginReply r;
           ReadLoginReply(s, &r);
           EXPECT_EQ(r.result, 0);
           EXPECT_EQ(r.serverVersion, 120090703u);
         });
       }},
      {"114 login result 1 with its notice", Cat({{1, 0x4F, 0x70, 0x28, 0x07}, notice}),
       [&] {
         LoginReply r;
         // Result 1 makes the notice part of the record. It starts right after the version, giving
         // 5 + 20 = 25 bytes, and a reader that passed over it would fail the check on remaining
         // bytes.
         r.result = 1;
         r.serverVersion = 120090703;
         r.notice = filledNotice();
         return Written([&](ByteStream& s) { WriteLoginReply(s, r); });
       },
       [&](const Bytes& b) {
         ReadAll(b, [&](ByteStream& s) {
           LoginReply r;
           ReadLoginReply(s, &r);
           EXPECT_EQ(r.result, 1);
           checkNotice(r.notice);
         });
       }},
      {"11104 notice", notice,
       [&] {
         NoticeRecord n = filledNotice();
         return Written([&](ByteStream& s) { WriteNoticeRecord(s, n); });
       },
       [&](const Bytes& b) {
         ReadAll(b, [&](ByteStream& s) {
           NoticeRecord n;
           // The standalone message has a reading function of its own, yet it must accept what
           // WriteNoticeRecord produces.
           ReadNoticeMessage(s, &n);
           checkNotice(n);
         });
       }},
      {"11051 counted lists",
       Cat({{1}, {2, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 0}, {1}, {0x10, 0, 0, 0}, {1}, {0x20, 0, 0, 0}, {0x21, 0, 0, 0},
            {1}, {0x30, 0, 0, 0}, {0x31, 0, 0, 0}}),
       nullptr,
       [](const Bytes& b) {
         // After three plain numbers each list begins with its own count byte. One count covers
         // both arrays of list 2, and likewise of list 3, so the record takes 13 + 5 + 9 + 9 = 36
         // bytes.
         ReadAll(b, [](ByteStream& s) {
           CountedListsRecord l;
           ReadCountedListsRecord(s, &l);
           EXPECT_EQ(l.value3, 4u);
           EXPECT_EQ(l.list1[0], 0x10u);
           EXPECT_EQ(l.list2a[0], 0x20u);
           EXPECT_EQ(l.list2b[0], 0x21u);
           EXPECT_EQ(l.list3a[0], 0x30u);
           EXPECT_EQ(l.list3b[0], 0x31u);
         });
       }},
      {"11100 enter room: text, id high, id low, value", enterBytes,
       [] {
         EnterRoomRecord e;
         // memcpy, not strcpy, since the 32 characters fill the field and a terminator would be a
         // 33rd byte.
         std::memcpy(e.enterText, "ticket-0123456789-abcdefghijklmn", 32);
         e.idHigh = 0x11223344;
         e.idLow = 0x55667788;
         e.value = 7;
         return Written([&](ByteStream& s) { WriteEnterRoomRecord(s, e); });
       },
       nullptr},
      {"11103 login error", {5}, nullptr,
       [](const Bytes& b) {
         ReadAll(b, [](ByteStream& s) {
           // Reading takes one byte into value, whereas WriteEmptyRecord in the row for 11 and
           // 11101 writes nothing. The two directions are not mirror images.
           EmptyRecord e;
           ReadEmptyRecord(s, &e);
           EXPECT_EQ(e.value, 5);
         });
       }},
      {"11200 and 11201 tunnel", {0x1A, 0, 3, 0, 7, 8, 9},
       [] {
         TunnelRecord t;
         // The code and the length take two bytes each, so 26 becomes 1A 00 and 3 becomes 03 00.
         // Just length bytes of data follow, which makes 2 + 2 + 3 = 7 in all.
         t.code = 26;
         t.length = 3;
         t.data[0] = 7;
         t.data[1] = 8;
         t.data[2] = 9;
         return Written([&](ByteStream& s) { WriteTunnelRecord(s, t); });
       },
       [](const Bytes& b) {
         ReadAll(b, [](ByteStream& s) {
           TunnelRecord t;
           ReadTunnelRecord(s, &t);
           EXPECT_EQ(t.code, 26);
           EXPECT_EQ(t.length, 3);
           EXPECT_EQ(t.data[2], 9);
         });
       }},
  };

  // ---- room records ----------------------------------------------------------------
  Bytes player = Body(135)
                     .At(0, {2})
                     .At(1, {5, 0, 0, 0})
                     .At(5, {0x0B, 0, 0, 0})
                     .At(9, {0x0C, 0, 0, 0})
                     .At(13, {0x0D, 0, 0, 0})
                     .At(17, {0x11, 0, 0, 0})
                     .At(21, {0x15, 0, 0, 0})
                     .At(25, {0x19, 0, 0, 0})
                     .At(29, {1, 0, 0, 0})
                     .At(33, {0x21, 0, 0, 0})
                     .At(37, {1})
                     .At(38, {0x00, 0x01, 0, 0, 0, 0, 0, 0})
                     .At(46, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})
                     .At(54, {0x36, 0, 0, 0})
                     .Text(58, "player")
                     .At(117, {3, 0})
                     .At(119, {0x02, 0, 0, 0})
                     .At(123, {0x01, 0, 0, 0})
                     .At(127, {1})
                     .At(132, {0x06, 0})
                     .At(134, {1})
                     .bytes;
  // The name has the 64 bytes from 11 up to 75, and the text has the 256 after that, up to 331.
  // The colour 0xFF123456 is stored low byte first as 56 34 12 FF at offset 7, which is not a
  // multiple of four.
  Bytes chat = Body(331).At(0, {4}).At(7, {0x56, 0x34, 0x12, 0xFF}).Text(11, "name:").Text(75, "hi there").bytes;
  // The port 8906 is 0x22CA, so CA comes before 22. User and password start 64 bytes apart, at 34
  // and 98, and the room number takes the last four bytes, 162 to 165.
  Bytes video = Body(166)
                    .Text(0, "10.0.0.1")
                    .At(32, {0xCA, 0x22})
                    .Text(34, "user")
                    .Text(98, "secret")
                    .At(162, {0x2A, 0, 0, 0})
                    .bytes;
  // Four bytes of kind and 256 for the address make 260. The zeroes after the text are part of the
  // record and must be written too.
  Bytes web = Body(260).At(0, {2, 0, 0, 0}).Text(4, "http://pay.example/").bytes;
  // Two fields are set and the rest stays zero, so the writer must also give zeroes for everything
  // the example leaves at its default.
  Bytes table = Body(221).At(0, {1}).At(13, {0x07, 0, 0, 0}).bytes;
  using namespace proto;
  // Most room records have a fixed size and go through the free Encode function. Their Read
  // functions take a size and return whether they succeeded, so no check on remaining bytes is
  // made here.
  const WireCase room[] = {
      {"1 room version", {0x55, 0x9B, 0xED, 0x77}, [] { return Encode(RoomVersion{}); },
       [](const Bytes& b) {
         // Starts from 0 in place of the default, so a Read that stored nothing would be noticed.
         // The writer does use the default: 2012060501 is 0x77ED9B55, written as 55 9B ED 77.
         RoomVersion r{0};
         // A failed ASSERT returns from this lambda alone, so the remaining rows still run.
         ASSERT_TRUE(RoomVersion::Read(b.data(), b.size(), r));
         EXPECT_EQ(r.version, 2012060501u);
       }},
      {"2 reset", {2, 0},
       [] {
         RoomReset r;
         r.seat = 2;
         return Encode(r);
       },
       [](const Bytes& b) {
         RoomReset r;
         ASSERT_TRUE(RoomReset::Read(b.data(), b.size(), r));
         EXPECT_EQ(r.seat, 2);
       }},
      {"3 countdown", {1, 0x1E, 0, 0, 0, 0, 0, 0, 0},
       [] {
         CountdownRecord r;
         r.seat = 1;
         // The number starts at offset 1, directly behind the one-byte seat, with no padding to
         // align it. 30 is 0x1E, and the rest of the nine bytes are zero.
         r.seconds = 30;
         return Encode(r);
       },
       [](const Bytes& b) {
         CountdownRecord r;
         ASSERT_TRUE(CountdownRecord::Read(b.data(), b.size(), r));
         EXPECT_EQ(r.seat, 1);
         EXPECT_EQ(r.seconds, 30u);
       }},
      {"4 player", player,
       [] {
         PlayerRecord r;
         r.action = 2;
         r.kind = 5;
         r.wins = 0x0B;
         r.losses = 0x0C;
         r.draws = 0x0D;
         // Several values repeat their own offset, which makes a misplaced field easy to trace:
         // 0x11 is 17, and 0x15, 0x19, 0x21 and 0x36 stand for 21, 25, 33 and 54 in the same way.
         r.value17 = 0x11;
         r.escapes = 0x15;
         r.value25 = 0x19;
         r.sex = 1;
         r.value33 = 0x21;
         r.member = 1;
         // 256 needs the second byte, 00 01 and then zeroes, so a reader that took just the lowest
         // byte would return 0.
         r.wealth = 256;
         // Minus one fills all eight bytes with FF. It must come back negative, which checks that
         // the full width is read as a signed number.
         r.score = -1;
         r.value54 = 0x36;
         r.name = "player";
         r.seat = 3;
         // The two halves have different values, so swapping them would show. The high half is at
         // 119, the low half at 123.
         r.idHigh = 2;
         r.idLow = 1;
         r.ready = 1;
         r.status = 6;
         // Lands on offset 134, the last byte of the 135, so it also pins the end of the layout.
         r.isSelf = 1;
         return Encode(r);
       },
       [](const Bytes& b) {
         PlayerRecord r;
         ASSERT_TRUE(PlayerRecord::Read(b.data(), b.size(), r));
         EXPECT_EQ(r.action, 2);
         EXPECT_EQ(r.kind, 5u);
         EXPECT_EQ(r.wins, 0x0Bu);
         EXPECT_EQ(r.losses, 0x0Cu);
         EXPECT_EQ(r.draws, 0x0Du);
         EXPECT_EQ(r.value17, 0x11u);
         EXPECT_EQ(r.escapes, 0x15u);
         EXPECT_EQ(r.value25, 0x19u);
         EXPECT_EQ(r.sex, 1u);
         EXPECT_EQ(r.value33, 0x21u);
         EXPECT_EQ(r.member, 1);
         EXPECT_EQ(r.wealth, 256);
         EXPECT_EQ(r.score, -1);
         EXPECT_EQ(r.value54, 0x36u);
         EXPECT_EQ(r.name, "player");
         EXPECT_EQ(r.seat, 3);
         EXPECT_EQ(r.idHigh, 2u);
         EXPECT_EQ(r.idLow, 1u);
         EXPECT_EQ(r.ready, 1);
         EXPECT_EQ(r.status, 6);
         EXPECT_EQ(r.isSelf, 1);
       }},
      {"5 table", table,
       [] {
         TableRecord r;
         r.running = 1;
         // Stored at offset 13, well away from running at 0; the bytes between them are zero in
         // the example.
         r.tableNumber = 7;
         return Encode(r);
       },
       [](const Bytes& b) {
         TableRecord r;
         ASSERT_TRUE(TableRecord::Read(b.data(), b.size(), r));
         EXPECT_EQ(r.running, 1);
         EXPECT_EQ(r.tableNumber, 7u);
       }},
      {"9 ready", {2, 0, 0, 0, 0, 0, 0, 0, 0},
       [] {
         ReadyRecord r;
         // Only the seat is set. The other eight bytes are zero, but they belong to the record and
         // count in the comparison.
         r.seat = 2;
         return Encode(r);
       },
       [](const Bytes& b) {
         ReadyRecord r;
         ASSERT_TRUE(ReadyRecord::Read(b.data(), b.size(), r));
         EXPECT_EQ(r.seat, 2);
       }},
      {"10 and 11 flag", {1},
       [] {
         FlagRecord r;
         r.flag = 1;
         return Encode(r);
       },
       [](const Bytes& b) {
         FlagRecord r;
         ASSERT_TRUE(FlagRecord::Read(b.data(), b.size(), r));
         EXPECT_EQ(r.flag, 1);
       }},
      {"12 room text", Cat({{2}, {4}, Str("name"), {2}, Str("zz"), {3, 0}, Str("hey"), {1}}),
       [] {
         // This record varies in length and encodes itself through a member function. The first
         // two strings have a one-byte length, the third a two-byte one, 03 00. The example takes
         // 1 + 5 + 3 + 5 + 1 = 15 bytes.
         RoomTextRecord r;
         r.kind = 2;
         r.name = "name";
         r.text2 = "zz";
         r.text = "hey";
         // Follows the last string directly, so it reads correctly only if all three lengths were
         // used properly.
         r.highlight = 1;
         return r.Encode();
       },
       [](const Bytes& b) {
         RoomTextRecord r;
         ASSERT_TRUE(RoomTextRecord::Read(b.data(), b.size(), r));
         EXPECT_EQ(r.kind, 2);
         EXPECT_EQ(r.name, "name");
         EXPECT_EQ(r.text2, "zz");
         EXPECT_EQ(r.text, "hey");
         EXPECT_EQ(r.highlight, 1);
       }},
      {"13 emote", {3, 2, 0, 1, 5},
       [] {
         EmoteMessage r;
         // The four values differ, so a swap would show. seatPlus1 starts at offset 1, style is at
         // 3 and index at 4.
         r.kind = 3;
         r.seatPlus1 = 2;
         r.style = 1;
         r.index = 5;
         return Encode(r);
       },
       [](const Bytes& b) {
         EmoteMessage r;
         ASSERT_TRUE(EmoteMessage::Read(b.data(), b.size(), r));
         EXPECT_EQ(r.kind, 3);
         EXPECT_EQ(r.seatPlus1, 2);
         EXPECT_EQ(r.style, 1);
         EXPECT_EQ(r.index, 5);
       }},
      {"14 flood limits", {3, 0, 0, 0, 5, 0, 0, 0},
       [] {
         FloodLimitsRecord r;
         // Two four-byte numbers in a row with different values, 3 and 5, so reading them in the
         // wrong order fails.
         r.chatSeconds = 3;
         r.emoteSeconds = 5;
         return Encode(r);
       },
       [](const Bytes& b) {
         FloodLimitsRecord r;
         ASSERT_TRUE(FloodLimitsRecord::Read(b.data(), b.size(), r));
         EXPECT_EQ(r.chatSeconds, 3);
         EXPECT_EQ(r.emoteSeconds, 5);
       }},
      {"15 video login", video,
       [] {
         VideoLoginRecord r;
         r.server = "10.0.0.1";
         r.port = 8906;
         r.user = "user";
         r.password = "secret";
         r.room = 42;
         return Encode(r);
       },
       [](const Bytes& b) {
         VideoLoginRecord r;
         ASSERT_TRUE(VideoLoginRecord::Read(b.data(), b.size(), r));
         EXPECT_EQ(r.server, "10.0.0.1");
         EXPECT_EQ(r.port, 8906);
         EXPECT_EQ(r.user, "user");
         EXPECT_EQ(r.password, "secret");
         EXPECT_EQ(r.room, 42u);
       }},
      {"16 start permission", Body(16).At(8, {1, 0, 0, 0}).At(12, {3, 0, 0, 0}).bytes,
       [] {
         StartPermissionRecord r;
         // The flags sit at offsets 8 and 12, behind eight bytes that are zero in this example. A
         // layout that began with the flags would fail in both directions.
         r.flagA = 1;
         r.flagB = 3;
         return Encode(r);
       },
       [](const Bytes& b) {
         StartPermissionRecord r;
         ASSERT_TRUE(StartPermissionRecord::Read(b.data(), b.size(), r));
         EXPECT_EQ(r.flagA, 1u);
         EXPECT_EQ(r.flagB, 3u);
       }},
      {"17 chat", chat,
       [] {
         ChatRecord r;
         // The flags byte is at 0 and the colour at 7. The six bytes between them are not set here
         // and must be written as zero.
         r.flags = 4;
         r.colour = 0xFF123456;
         r.name = "name:";
         r.text = "hi there";
         return Encode(r);
       },
       [](const Bytes& b) {
         ChatRecord r;
         ASSERT_TRUE(ChatRecord::Read(b.data(), b.size(), r));
         EXPECT_EQ(r.flags, 4);
         EXPECT_EQ(r.colour, 0xFF123456u);
         EXPECT_EQ(r.name, "name:");
         EXPECT_EQ(r.text, "hi there");
       }},
      {"18 web page", web,
       [] {
         WebPageRecord r;
         // The kind takes four bytes, 02 00 00 00, which puts the address at offset 4.
         r.kind = 2;
         r.url = "http://pay.example/";
         return Encode(r);
       },
       [](const Bytes& b) {
         WebPageRecord r;
         ASSERT_TRUE(WebPageRecord::Read(b.data(), b.size(), r));
         EXPECT_EQ(r.kind, 2u);
         EXPECT_EQ(r.url, "http://pay.example/");
       }},
  };
  // The reader gets the bytes laid out by hand, not the writer's output, so equal mistakes in both
  // cannot cancel out. EXPECT_EQ lets the read check go ahead when the write check has failed, and
  // the trace adds the row's text to each failure.
  auto run = [](const WireCase& c) {
    SCOPED_TRACE(c.record);
    if (c.write) {
      EXPECT_EQ(c.write(), c.bytes);
    }
    if (c.read) c.read(c.bytes);
  };
  // The rows hold lambdas that refer to locals such as checkNotice and filledNotice, so they have
  // to run before this test returns.
  for (const WireCase& c : lobby) run(c);
  for (const WireCase& c : room) run(c);
}

}  // namespace
