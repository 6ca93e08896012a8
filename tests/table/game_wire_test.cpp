// Every game message's bytes, written out by hand from the field tables: the
// records the client and the test server share must read these bodies into
// the right fields and write the same bodies back, and the table must send the
// exact bodies of its own messages. A misreading that the client and the
// server shared would pass a round between them; it fails here.
#include "tests/table/table_fixture.h"

#include <functional>

namespace {

using Bytes = std::vector<uint8_t>;

// n zero bytes with hand-placed runs of bytes at their offsets.
Bytes At(size_t n, std::initializer_list<std::pair<size_t, Bytes>> runs) {
  // Bytes no run covers stay zero, and at() throws when a run goes past n, so a wrongly placed run
  // fails the test instead of writing outside the body. At(30, {{0, {1, 2, 3, 53, 54, 7}}}) gives
  // those six bytes and 24 zeros.
  Bytes b(n, 0);
  for (const auto& [off, run] : runs)
    for (size_t i = 0; i < run.size(); ++i) b.at(off + i) = run[i];
  return b;
}

// Reads the bytes with the shared record, checks its fields, and writes the
// record back: the same bytes must come out.
template <class R> void Pin(const Bytes& bytes, const std::function<void(const R&)>& check) {
  R r;
  // ASSERT returns from Pin alone, so a body the record refuses is never handed to check, and the
  // caller's loop still goes on to the next message.
  ASSERT_TRUE(R::Read(bytes.data(), bytes.size(), r));
  check(r);
  // Comparing the whole body covers the bytes that check doesn't look at: a padding byte or array
  // slot that comes back changed fails here, even when every checked field was right.
  EXPECT_EQ(proto::Encode(r), bytes);
}

TEST(GameWire, EveryMessageReadsItsFieldsAtTheirOffsets) {
  // The record type differs per message, so each pin lambda hides its own Pin<R> behind one
  // signature, which lets all messages stand in one array.
  struct Case { uint16_t code; Bytes bytes; std::function<void(const Bytes&)> pin; };
  const Case cases[] = {
      {20, At(108, {{0, {2, 0, 0, 0}}, {5, {45}}, {10, {1, 1}}, {12, {'h', 't', 't', 'p', ':', '/', '/', 'a'}},
                    {76, {'1', '2', '3'}}}),
       [](const Bytes& b) {
         // The two texts start at 12 and 76 and end at their first zero byte: the eight letters of
         // the address are followed by zeros up to 76, and none of these may show in prizeUrl.
         Pin<proto::TableSettings>(b, [](const proto::TableSettings& m) {
           EXPECT_EQ(m.stakeMode, 2u);
           EXPECT_EQ(m.startSeconds, 45);
           EXPECT_EQ(m.namesHidden, 1);
           EXPECT_EQ(m.prizeOn, 1);
           EXPECT_EQ(m.prizeUrl, "http://a");
           EXPECT_EQ(m.prizePhone, "123");
         });
       }},
      {21, {0, 0x10, 0x27, 0, 0, 0x20, 0x4E, 0, 0, 3},
       [](const Bytes& b) {
         // Numbers are little-endian and packed without alignment: points starts at offset 1,
         // where 10 27 00 00 is 0x2710 = 10000, and silver follows at 5, where 20 4E 00 00 is
         // 20000.
         Pin<proto::RoundStartMsg>(b, [](const proto::RoundStartMsg& m) {
           EXPECT_EQ(m.points, 10000u);
           EXPECT_EQ(m.silver, 20000u);
           EXPECT_EQ(m.bankerPlus1, 3);
         });
       }},
      {22, At(30, {{0, {1, 2, 3, 53, 54, 7}}}),
       [](const Bytes& b) {
         // Cards start at offset 3, after op, seat and count. The fourth slot is read too, to show
         // that the slots past count hold zero.
         Pin<proto::SeatCardsMsg>(b, [](const proto::SeatCardsMsg& m) {
           EXPECT_EQ(m.op, proto::SeatCardsMsg::kAdd);
           EXPECT_EQ(m.seat, 2);
           EXPECT_EQ(m.count, 3);
           EXPECT_EQ((Bytes{m.cards[0], m.cards[1], m.cards[2], m.cards[3]}), (Bytes{53, 54, 7, 0}));
         });
       }},
      {23, {2, 14, 3},
       [](const Bytes& b) {
         Pin<proto::PartnerCardMsg>(b, [](const proto::PartnerCardMsg& m) {
           EXPECT_EQ(m.kind, 2);
           EXPECT_EQ(m.card, 14);
           EXPECT_EQ(m.seat, 3);
         });
       }},
      {24, {3, 1},
       [](const Bytes& b) {
         Pin<proto::RoarMsg>(b, [](const proto::RoarMsg& m) {
           EXPECT_EQ(m.seat, 3);
           EXPECT_EQ(m.roar, 1);
         });
       }},
      {25, {4, 2},
       [](const Bytes& b) {
         Pin<proto::BankerMsg>(b, [](const proto::BankerMsg& m) {
           EXPECT_EQ(m.roarerPlus1, 4);
           EXPECT_EQ(m.bankerPlus1, 2);
         });
       }},
      {26, At(42, {{0, {1, 4, 1, 7, 0, 0, 0, 53, 3, 3, 3}}, {34, {53, 3, 0, 0, 0, 0, 0, 9}}}),
       [](const Bytes& b) {
         // The type takes four bytes from offset 3, which puts the first card at 7. The joker map
         // is the last eight bytes, from 34 to 41; its index 7 is the 9 in the body's final byte,
         // so a map that is shifted or too short is noticed.
         Pin<proto::PlayMsg>(b, [](const proto::PlayMsg& m) {
           EXPECT_EQ(m.seat, 1);
           EXPECT_EQ(m.count, 4);
           EXPECT_EQ(m.silent, 1);
           EXPECT_EQ(m.type, 7);
           EXPECT_EQ((Bytes{m.cards[0], m.cards[3], m.cards[4]}), (Bytes{53, 3, 0}));
           EXPECT_EQ(m.jokerMap[0], 53);
           EXPECT_EQ(m.jokerMap[1], 3);
           EXPECT_EQ(m.jokerMap[7], 9);
         });
       }},
      {27, {4},
       [](const Bytes& b) {
         Pin<proto::NewTrickMsg>(b, [](const proto::NewTrickMsg& m) { EXPECT_EQ(m.leaderPlus1, 4); });
       }},
      {28, At(22, {{0, {2, 5, 27, 26, 1, 0}}, {6, {1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0}}, {18, {0, 0, 0, 0x80}}}),
       [](const Bytes& b) {
         // Four one-byte counts from offset 2 are followed by four-byte scores at 6, 10, 14 and
         // 18. The scores are held unsigned, so FE FF FF FF becomes -2 only through the cast, and
         // 00 00 00 80 checks that the top bit survives.
         Pin<proto::SeatNumbersMsg>(b, [](const proto::SeatNumbersMsg& m) {
           EXPECT_EQ(m.kind, 2);
           EXPECT_EQ(m.partnerNumber, 5);
           EXPECT_EQ((Bytes{m.counts[0], m.counts[1], m.counts[2], m.counts[3]}), (Bytes{27, 26, 1, 0}));
           EXPECT_EQ(m.scores[0], 1u);
           EXPECT_EQ(int32_t(m.scores[1]), -2);
           EXPECT_EQ(m.scores[2], 256u);
           EXPECT_EQ(m.scores[3], 0x80000000u);
         });
       }},
      {29, At(41, {{0, {3, 0xE9, 0x03, 0, 0, 2, 0, 0, 0, 'b', 'o', 'b'}}}),
       [](const Bytes& b) {
         // Both id halves are unaligned, at 1 and 5: E9 03 00 00 is 1001. The name starts at 9 and
         // fills the remaining 32 of the 41 bytes.
         Pin<proto::SeeCardsMsg>(b, [](const proto::SeeCardsMsg& m) {
           EXPECT_EQ(m.kind, 3);
           EXPECT_EQ(m.idLow, 1001u);
           EXPECT_EQ(m.idHigh, 2u);
           EXPECT_EQ(m.name, "bob");
         });
       }},
      {30, At(28, {{0, {2, 52, 1}}}),
       [](const Bytes& b) {
         Pin<proto::WatchedHandMsg>(b, [](const proto::WatchedHandMsg& m) {
           EXPECT_EQ(m.count, 2);
           EXPECT_EQ((Bytes{m.cards[0], m.cards[1], m.cards[2]}), (Bytes{52, 1, 0}));
         });
       }},
      {31, At(29, {{0, {3, 2, 40, 41}}}),
       [](const Bytes& b) {
         Pin<proto::ShowSeatCardsMsg>(b, [](const proto::ShowSeatCardsMsg& m) {
           EXPECT_EQ(m.seat, 3);
           EXPECT_EQ(m.count, 2);
           EXPECT_EQ((Bytes{m.cards[0], m.cards[1]}), (Bytes{40, 41}));
         });
       }},
      {32, {4, 2},
       [](const Bytes& b) {
         Pin<proto::NoticeMsg>(b, [](const proto::NoticeMsg& m) {
           EXPECT_EQ(m.kind, proto::NoticeMsg::kJiefeng);
           EXPECT_EQ(m.seat, 2);
         });
       }},
      {33, {0, 2, 1, 0},
       [](const Bytes& b) {
         Pin<proto::FinishOrderMsg>(b, [](const proto::FinishOrderMsg& m) {
           EXPECT_EQ((Bytes{m.order[0], m.order[1], m.order[2], m.order[3]}), (Bytes{0, 2, 1, 0}));
         });
       }},
      {34, {1, 0x78, 0x56, 0x34, 0x12, 3},
       [](const Bytes& b) {
         // Four different bytes make any swap in the byte order visible: 78 56 34 12 must read as
         // 0x12345678.
         Pin<proto::SeatVideoIdMsg>(b, [](const proto::SeatVideoIdMsg& m) {
           EXPECT_EQ(m.kind, 1);
           EXPECT_EQ(m.videoId, 0x12345678u);
           EXPECT_EQ(m.seat, 3);
         });
       }},
      {35, {1, 0, 0, 0, 0xF5, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80},
       [](const Bytes& b) {
         Pin<proto::SeatVideoIdsMsg>(b, [](const proto::SeatVideoIdsMsg& m) {
           EXPECT_EQ(m.ids[0], 1u);
           EXPECT_EQ(m.ids[1], 501u);
           EXPECT_EQ(m.ids[2], 0u);
           EXPECT_EQ(m.ids[3], 0x80000000u);
         });
       }},
      {36, {2, 2},
       [](const Bytes& b) {
         Pin<proto::TrusteeMsg>(b, [](const proto::TrusteeMsg& m) {
           EXPECT_EQ(m.seat, 2);
           EXPECT_EQ(m.state, 2);
         });
       }},
      {37, At(288, {{0, {2, 0, 0, 0, 1, 15, 2, 3, 4, 1, 14, 6}},
                    {12, {1, 0, 0, 1}},
                    {20, {0, 1, 0, 0, 0, 0, 1, 0}},
                    {28, {100, 0, 0, 0, 200, 0, 0, 0, 3, 0, 0, 0}},
                    {40, {0xE2, 0xFF, 0xFF, 0xFF}},
                    {56 + 12, {0x2C, 0x01, 0, 0}},
                    {72 + 27, {5}},
                    {180 + 27 * 3 + 26, {54}}}),
       [](const Bytes& b) {
         // After the four-byte phase come eight single bytes at 4 to 11, each tested at its own
         // place. The flag arrays start at 12, 20 and 24, one byte per seat, and the four-byte
         // numbers at 28.
         Pin<proto::FullStateMsg>(b, [](const proto::FullStateMsg& m) {
           EXPECT_EQ(m.phase, 2u);
           EXPECT_EQ(m.bankerPlus1, 1);
           EXPECT_EQ(m.secondsLeft, 15);
           EXPECT_EQ(m.turnPlus1, 2);
           EXPECT_EQ(m.lastPlayPlus1, 3);
           EXPECT_EQ(m.partnerPlus1, 4);
           EXPECT_EQ(m.roarerPlus1, 1);
           EXPECT_EQ(m.partnerCard, 14);
           EXPECT_EQ(m.partnerNumber, 6);
           EXPECT_EQ((Bytes{m.declined[0], m.declined[3]}), (Bytes{1, 1}));
           EXPECT_EQ(m.disconnected[1], 1);
           EXPECT_EQ(m.trustee[2], 1);
           EXPECT_EQ(m.points, 100u);
           EXPECT_EQ(m.silver, 200u);
           EXPECT_EQ(m.lastPlayType, 3);
           // Results are signed: E2 FF FF FF at offset 40 is -30. Four of them end at 56, where
           // the totals begin, so totals[3] lies at 56 + 12.
           EXPECT_EQ(m.lastResults[0], -30);
           EXPECT_EQ(m.totals[3], 300);
           // Each trick is four rows of 27 cards. Row 1 of the previous trick therefore starts at
           // 72 + 27 = 99, and the last card of the current one at 180 + 81 + 26 = 287, the final
           // byte of the body.
           EXPECT_EQ(m.previousTrick[1][0], 5);
           EXPECT_EQ(m.currentTrick[3][26], 54);
         });
       }},
      {38, {3, 20, 0, 0, 0, 2, 0, 0, 0},
       [](const Bytes& b) {
         Pin<proto::TurnMsg>(b, [](const proto::TurnMsg& m) {
           EXPECT_EQ(m.seatPlus1, 3);
           EXPECT_EQ(m.seconds, 20u);
           EXPECT_EQ(m.phase, 2u);
         });
       }},
      {39, At(190, {{0, {2, 1, 0, 1, 4, 8}},
                    {6, {9}},
                    {6 + 27 * 3 + 26, {54}},
                    {114, {0, 1, 0, 1, 2, 0, 0, 0, 0, 0, 3, 0}},
                    {126, {0xE2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
                    {126 + 24, {0, 0, 0, 0, 2, 0, 0, 0}},
                    {158 + 8, {0xC8, 0, 0, 0, 0, 0, 0, 0}}}),
       [](const Bytes& b) {
         // Six single bytes come first, then four rows of 27 cards from 6 to 113. The per-seat
         // bytes won, sevens and eights start at 114, 118 and 122, and the eight-byte amounts at
         // 126 and 158.
         Pin<proto::SettlementMsg>(b, [](const proto::SettlementMsg& m) {
           EXPECT_EQ(m.resultKind, 2);
           EXPECT_EQ((Bytes{m.flagA, m.flagB, m.flagC}), (Bytes{1, 0, 1}));
           EXPECT_EQ(m.fourJokersPlus1, 4);
           EXPECT_EQ(m.factor, 8);
           EXPECT_EQ(m.cardsLeft[0][0], 9);
           EXPECT_EQ(m.cardsLeft[3][26], 54);
           EXPECT_EQ((Bytes{m.won[0], m.won[1], m.won[2], m.won[3]}), (Bytes{0, 1, 0, 1}));
           EXPECT_EQ(m.sevens[0], 2);
           EXPECT_EQ(m.eights[2], 3);
           EXPECT_EQ(m.points[0], -30);
           // The 2 sits in the fifth byte of the amount at 126 + 24, so it counts 2 * 2^32 = 2^33;
           // a read of only four bytes would give 0.
           EXPECT_EQ(m.points[3], int64_t(1) << 33);
           EXPECT_EQ(m.silver[1], 200);
         });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The hand-written size is held against the length table before the record sees the body, so
    // the table and the record are checked separately.
    ASSERT_EQ(int(c.bytes.size()), proto::ExpectedLength(c.code));
    c.pin(c.bytes);
  }
}

// The table's own messages, byte for byte, for the own seat 2 (name "自己").
class SentWire : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    // With own seat 2 the seat byte differs from the zero filling: a pass from seat 0 would be 42
    // zero bytes, here it starts with 2.
    SeatSelf(2);
    for (uint8_t s : {0, 1, 3}) Sit(s, "机器人");
    proto::RoundStartMsg start;
    start.bankerPlus1 = 1;
    ASSERT_EQ(Send(start), 1);
  }
  // Calls the table's handler directly, with no mouse or window involved, so a click arrives
  // whether or not the button is showing.
  void Click(uiButton* b) { table->OnNotify(b, kNotifyButtonClicked, 0, 0); }
  // Takes the newest message of that code. When none was sent it returns an empty body, which
  // matches no expected one, so the case fails without calling back() on an empty list.
  Bytes Last(uint16_t code) {
    auto s = host.Sent(code);
    return s.empty() ? Bytes{} : s.back().body;
  }
};

TEST_F(SentWire, EachSentMessageHasItsExactBytes) {
  // The own name in GBK: 自 D7 D4, 己 BC BA.
  const Bytes name = {0xD7, 0xD4, 0xBC, 0xBA};
  struct Case { const char* what; uint16_t code; std::function<void()> act; Bytes bytes; };
  // The cases run in this order on one table, so each act sets up the turn, cards or request it
  // needs.
  const Case cases[] = {
      {"roar", 24, [this] { Turn(2, 1); Click(table->m_pRoarButton); }, {2, 1}},
      {"no roar", 24, [this] { Turn(2, 1); Click(table->m_pNoRoarButton); }, {2, 0}},
      {"trustee on", 36, [this] { Turn(1, 1); Click(table->m_pTrusteeButton); }, {2, 1}},
      {"trustee off", 36, [this] { Turn(1, 2); Click(table->m_pUntrusteeButton); }, {2, 2}},
      {"a single", 26,
       [this] {
         Deal({3, 4, 5});
         Turn(2, 2);
         Raise({5});
         Click(table->m_pOutButton);
       },
       At(42, {{0, {2, 1, 0, 1, 0, 0, 0, 5}}})},
      {"a pass", 26,
       [this] {
         Deal({3, 4, 5});
         Turn(1, 2);
         // A pass needs another seat's play on the table, as a lead cannot be passed.
         ASSERT_EQ(Play(1, {13}, PlayType::Single), 1);
         Turn(2, 2);
         Click(table->m_pPassButton);
       },
       At(42, {{0, {2}}})},
      {"a see-cards consent", 29,
       [this] {
         ASSERT_EQ(Raw(29, At(41, {{0, {2, 0x39, 0x30, 0, 0, 7, 0, 0, 0, 'w'}}})), 1);
         // The dialog's result carries a pointer to the two id halves. The temporary array lives
         // until the end of this full expression, long enough for the call but not beyond it. 39
         // 30 00 00 in the request is the same 12345.
         table->OnNotify(table->m_pSeeCardsDialog, kNotifyDialogResult, 1,
                         LPARAM(reinterpret_cast<intptr_t>(std::array<uint32_t, 2>{12345, 7}.data())));
       },
       At(41, {{0, {3, 0x39, 0x30, 0, 0, 7, 0, 0, 0}}, {9, name}})},
      {"a see-cards refusal by the clock", 29,
       [this] {
         ASSERT_EQ(Raw(29, At(41, {{0, {2, 0x39, 0x30, 0, 0, 7, 0, 0, 0, 'w'}}})), 1);
         // The request must be pending when the clock reaches zero; the answer then has kind 4
         // where the consent has 3, with the same id and own name.
         table->OnClock(kClockSeeAnswer, 0);
       },
       At(41, {{0, {4, 0x39, 0x30, 0, 0, 7, 0, 0, 0}}, {9, name}})},
      {"a see-cards request", 29,
       [this] {
         table->SetOwnStatus(kStatusOnlooker);
         // The distinct bytes of 0x01020304 must go out lowest first, as 4, 3, 2, 1, followed by
         // the high half 5.
         table->SetOwnId(0x01020304, 5);
         Click(table->m_pSeeButton);
       },
       At(41, {{0, {2, 4, 3, 2, 1, 5, 0, 0, 0}}, {9, name}})},
  };
  for (const Case& c : cases) {
    // Without this, Last could return the body of an earlier case with the same code and hide an
    // act that sent nothing.
    host.sent.clear();
    c.act();
    EXPECT_EQ(Last(c.code), c.bytes) << c.what;
    // The see-cards request leaves the player an onlooker, so the seat is restored before the new
    // round starts for the next case.
    table->SetOwnStatus(kStatusSeated);
    proto::RoundStartMsg start;
    start.bankerPlus1 = 1;
    ASSERT_EQ(Send(start), 1);
  }
}

}  // namespace
