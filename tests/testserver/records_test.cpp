// The wire records: exact lengths, field offsets, refusal of wrong lengths.
#include <gtest/gtest.h>

#include "tools/testserver/judge.h"
#include "net/room_records.h"

namespace ts { using namespace proto; }

namespace ts {
namespace {

// Three things have to agree here: what Encode writes, what ExpectedLength lists for the code, and
// what Read accepts. A default-constructed record is enough, since the length must not depend on
// the contents. Only records of fixed length fit; ScriptedClient::OnMessage checks no size when
// the expected length is 0.
template <class R> void ExpectLength() {
  R r;
  Bytes b = Encode(r);
  EXPECT_EQ(int(b.size()), ExpectedLength(R::kCode)) << MessageName(R::kCode);
  R back;
  EXPECT_TRUE(R::Read(b.data(), b.size(), back));
  Bytes longer = b; longer.push_back(0);
  EXPECT_FALSE(R::Read(longer.data(), longer.size(), back)) << "one byte too many";
  EXPECT_FALSE(R::Read(b.data(), b.size() - 1, back)) << "one byte short";
}

// The list is kept by hand, so a new fixed record is checked only once it is added here.
TEST(Records, EveryFixedRecordHasItsExactLength) {
  ExpectLength<RoomVersion>(); ExpectLength<RoomReset>(); ExpectLength<CountdownRecord>();
  ExpectLength<PlayerRecord>(); ExpectLength<TableRecord>(); ExpectLength<ReadyRecord>();
  ExpectLength<EmoteMessage>(); ExpectLength<FloodLimitsRecord>(); ExpectLength<VideoLoginRecord>();
  ExpectLength<StartPermissionRecord>(); ExpectLength<ChatRecord>(); ExpectLength<WebPageRecord>();
  ExpectLength<TableSettings>(); ExpectLength<RoundStartMsg>(); ExpectLength<SeatCardsMsg>();
  ExpectLength<PartnerCardMsg>(); ExpectLength<RoarMsg>(); ExpectLength<BankerMsg>(); ExpectLength<PlayMsg>();
  ExpectLength<NewTrickMsg>(); ExpectLength<SeatNumbersMsg>(); ExpectLength<SeeCardsMsg>();
  ExpectLength<WatchedHandMsg>(); ExpectLength<ShowSeatCardsMsg>(); ExpectLength<NoticeMsg>();
  ExpectLength<FinishOrderMsg>(); ExpectLength<SeatVideoIdMsg>(); ExpectLength<SeatVideoIdsMsg>();
  ExpectLength<TrusteeMsg>(); ExpectLength<FullStateMsg>(); ExpectLength<TurnMsg>(); ExpectLength<SettlementMsg>();
}

TEST(Records, UnalignedFieldsSitAtTheirOffsets) {
  PlayerRecord p;
  // The id halves consist of different bytes, so a shifted or swapped field shows up in the checks
  // below.
  p.kind = 5; p.name = "abc"; p.seat = 3; p.idHigh = 0x01020304; p.idLow = 0x0A0B0C0D; p.status = 5;
  p.isSelf = 1; p.wealth = -2;
  Bytes b = Encode(p);
  EXPECT_EQ(get_u32(b.data(), 1), 5u);
  // "abc" fills bytes 58 to 60, so byte 61 must be the terminator.
  EXPECT_EQ(b[58], 'a'); EXPECT_EQ(b[61], 0);
  EXPECT_EQ(get_u16(b.data(), 117), 3);
  EXPECT_EQ(get_u32(b.data(), 119), 0x01020304u);
  EXPECT_EQ(get_u32(b.data(), 123), 0x0A0B0C0Du);
  EXPECT_EQ(get_u16(b.data(), 132), 5);
  EXPECT_EQ(b[134], 1);
  EXPECT_EQ(get_u64(b.data(), 38), u64(-2));

  PlayMsg m; m.seat = 2; m.count = 2; m.type = kPair; m.cards[0] = 3; m.cards[1] = 16; m.jokerMap[0] = 53;
  Bytes pb = Encode(m);
  // The type is read at odd offset 3, which a padded struct would not give. The card row starts at
  // 7 and has 27 slots, so the joker map begins at 7 + 27 = 34.
  EXPECT_EQ(get_u32(pb.data(), 3), u32(kPair));
  EXPECT_EQ(pb[7], 3); EXPECT_EQ(pb[8], 16); EXPECT_EQ(pb[34], 53);

  SettlementMsg s; s.points[3] = -30; s.silver[0] = 1ll << 40; s.won[2] = 1; s.cardsLeft[1][0] = 9;
  Bytes sb = Encode(s);
  // Points take eight bytes per seat: seat 3 is at 126 + 24 = 150, and the row ends at 158, where
  // silver starts. The value 1 << 40 would be lost if silver were cut to 32 bits.
  EXPECT_EQ(i64(get_u64(sb.data(), 126 + 24)), -30);
  EXPECT_EQ(get_u64(sb.data(), 158), 1ull << 40);
  EXPECT_EQ(sb[116], 1);
  EXPECT_EQ(sb[6 + 27], 9);

  FullStateMsg f; f.turnPlus1 = 3; f.lastPlayType = kBomb; f.totals[1] = -7; f.currentTrick[3][26] = 54;
  Bytes fb = Encode(f);
  EXPECT_EQ(fb[6], 3);
  EXPECT_EQ(get_u32(fb.data(), 36), u32(kBomb));
  EXPECT_EQ(i32(get_u32(fb.data(), 60)), -7);
  // Row 3 starts 3 * 27 = 81 bytes into the trick, so this is the last slot of the last row.
  EXPECT_EQ(fb[180 + 81 + 26], 54);
}

TEST(Records, TextsAreBoundedAndReadWithoutTerminator) {
  ChatRecord c; c.text = std::string(300, 'x'); c.name = std::string(80, 'n');
  Bytes b = Encode(c);
  // The 300 characters are cut to 254, which leaves byte 329, the last of the field, for the
  // terminator.
  EXPECT_EQ(b[75 + 254], 0);
  ChatRecord back;
  ASSERT_TRUE(ChatRecord::Read(b.data(), b.size(), back));
  EXPECT_EQ(back.text.size(), 254u);
  EXPECT_EQ(back.name.size(), 63u);
  // A sender that fills the whole text field without a terminator.
  std::fill(b.begin() + 75, b.end(), 'y');
  // The text field runs to the end of the record, so a reader that searched for a terminator would
  // leave the buffer.
  ASSERT_TRUE(ChatRecord::Read(b.data(), b.size(), back));
  EXPECT_EQ(back.text.size(), 255u) << "read stops at the end of the field";
}

TEST(Records, RoomTextRoundTripsAndRefusesBadLengths) {
  RoomTextRecord t; t.kind = 2; t.name = "srv"; t.text = "hello";
  Bytes b = t.Encode();
  RoomTextRecord back;
  ASSERT_TRUE(RoomTextRecord::Read(b.data(), b.size(), back));
  EXPECT_EQ(back.name, "srv"); EXPECT_EQ(back.text, "hello"); EXPECT_EQ(back.kind, 2);
  Bytes cut(b.begin(), b.end() - 1);
  EXPECT_FALSE(RoomTextRecord::Read(cut.data(), cut.size(), back));
  // After the three letters of "srv" the text length lies in bytes 6 and 7. A check against an
  // upper limit alone would let -1 through.
  Bytes negative = b; negative[2 + 3 + 1] = 0xFF; negative[2 + 3 + 2] = 0xFF;   // text length -1
  EXPECT_FALSE(RoomTextRecord::Read(negative.data(), negative.size(), back));
}

}  // namespace
}  // namespace ts
