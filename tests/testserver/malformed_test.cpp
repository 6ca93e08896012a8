// A client the server did not write: malformed packets, wrong lengths, plays
// that are not in the hand or out of turn. Each is refused with a log line and
// the table stays consistent.
#include <gtest/gtest.h>

#include "tests/testserver/hub_fixture.h"

namespace ts::test {
namespace {

// Raw lobby packet under the default key (what a fresh connection expects).
Bytes Packet(u16 code, const Bytes& body) {
  SessionCipher cipher;
  return BuildPacket(code, body.data(), u16(body.size()), cipher);
}

TEST(Malformed, LobbyGarbageIsDroppedAndTheLoginStillWorks) {
  HubFixture f;
  ScriptedClient& c = f.AddClient(2001, false);
  int id = f.IdOf(c);
  Bytes junk;
  for (const Bytes& p : {Packet(kLobbyHello, {}),               // hello without its u32
                         Packet(4321, {1, 2, 3}),               // unknown code
                         Packet(kLobbyTunnelOut, {9, 0, 9, 0}), // a tunnel before the login
                         Packet(kLobbyEnterRoom, Bytes(44, 0)), // enter before the login
                         Packet(kLobbyVersion, {1})})           // version out of sequence, short
    junk.insert(junk.end(), p.begin(), p.end());
  f.hub->Receive(id, junk.data(), junk.size());
  EXPECT_TRUE(f.LogHas("lobby 1 refused: body too short"));
  EXPECT_TRUE(f.LogHas("unknown lobby code 4321"));
  EXPECT_TRUE(f.LogHas("out of sequence"));
  EXPECT_FALSE(f.hub->WantsClose(id));
  f.Pump();
  EXPECT_TRUE(c.entered) << "the real login goes through after the garbage";
  EXPECT_EQ(c.MessageCodes().front(), 1);
}

TEST(Malformed, PacketLargerThanAnyClientSendsClosesTheLink) {
  HubFixture f;
  int id = f.hub->Open();
  Bytes p = {0xFF, 0xFF, 0x01, 0x00};
  p.resize(4 + 3000, 0xAB);
  f.hub->Receive(id, p.data(), p.size());
  EXPECT_TRUE(f.hub->WantsClose(id));
  EXPECT_TRUE(f.LogHas("refused a packet larger than"));
}

TEST(Malformed, RandomBytesOnFreshLinksNeverReachTheRoom) {
  HubFixture f;
  ScriptedClient& player = f.AddClient(2301, false);
  f.Pump();
  Rng rng(4711);
  for (int link = 0; link < 40; ++link) {
    int id = f.hub->Open();
    for (int chunk = 0; chunk < 20 && !f.hub->WantsClose(id); ++chunk) {
      Bytes b(rng.Below(300));
      for (u8& x : b) x = u8(rng.Below(256));
      // Now and then a plausible header, so that bodies get parsed too.
      if (b.size() >= 4 && rng.Below(2)) {
        static const u16 codes[] = {1, 2, 11, 113, 11100, 11101, 11201};
        put_u16(b.data(), 0, u16(rng.Below(u32(b.size() - 3))));
        put_u16(b.data(), 2, codes[rng.Below(7)]);
      }
      f.hub->Receive(id, b.data(), b.size());
      f.hub->TakeOutput(id);
    }
    f.hub->Closed(id);
  }
  // Nobody got into the room (no one is announced to the player), and the
  // player keeps its seat.
  size_t heard = player.messages.size();
  f.Pump();
  EXPECT_EQ(player.messages.size(), heard);
  EXPECT_EQ(f.hub->SeatOf(f.IdOf(player)), 0);
  EXPECT_FALSE(f.hub->Finished());
}

TEST(Malformed, BadGameMessagesLeaveTheTableAsItWas) {
  HubFixture f;
  ScriptedClient& c = f.AddClient(2101, false);
  f.Pump();
  c.SendTunnel(ReadyRecord::kCode, Encode(ReadyRecord{0}));
  f.Pump();
  // The bots have played up to our first turn (roar phase from the banker, seat 1).
  GameEngine& e = f.hub->engine();
  ASSERT_EQ(e.phase(), Phase::kRoar);
  ASSERT_EQ(e.turn(), 0);
  c.SendTunnel(RoarMsg::kCode, Encode(RoarMsg{0, 0}));
  f.Pump();
  ASSERT_EQ(e.phase(), Phase::kPlay);
  // Wait for the turn to come to seat 0 (the bots play until it does).
  ASSERT_EQ(e.turn(), 0);
  Cards hand = e.hand(0);

  u8 missing = 0;
  for (u8 id = 1; id <= 54 && !missing; ++id)
    if (std::count(hand.begin(), hand.end(), id) == 0) missing = id;
  PlayMsg notHeld; notHeld.seat = 0; notHeld.count = 1; notHeld.cards[0] = missing;
  PlayMsg foreign; foreign.seat = 2; foreign.count = 1; foreign.cards[0] = hand[0];
  PlayMsg tooMany; tooMany.seat = 0; tooMany.count = 200; tooMany.cards[0] = hand[0];
  PlayMsg back; back.seat = 0; back.count = 1; back.cards[0] = kCardBack;
  Bytes shortPlay = Encode(notHeld); shortPlay.pop_back();
  Bytes hugeTunnel(4 + 8, 0);
  put_u16(hugeTunnel.data(), 0, PlayMsg::kCode);
  put_u16(hugeTunnel.data(), 2, 3073);                         // inner length beyond the tunnel's field
  struct { const char* what; u16 code; Bytes body; const char* log; } cases[] = {
      {"card not in hand", PlayMsg::kCode, Encode(notHeld), "cards not in hand"},
      {"foreign seat", PlayMsg::kCode, Encode(foreign), "refused (turn"},
      {"count beyond 27", PlayMsg::kCode, Encode(tooMany), "count 200"},
      {"card back", PlayMsg::kCode, Encode(back), "card id 55"},
      {"41-byte play", PlayMsg::kCode, shortPlay, "41 bytes, expected 42"},
      {"roar in the play phase", RoarMsg::kCode, Encode(RoarMsg{0, 1}), "roar from seat 0 refused"},
      {"a server-only code", RoundStartMsg::kCode, Encode(RoundStartMsg{}), "not one a client sends"},
      {"trustee state 7", TrusteeMsg::kCode, Encode(TrusteeMsg{0, 7}), "trustee message from seat 0 refused"},
      {"ready during a round", ReadyRecord::kCode, Encode(ReadyRecord{0}), "ready for seat 0 refused"},
  };
  for (auto& k : cases) {
    f.logLines.clear();
    size_t heard = c.messages.size();
    c.SendTunnel(k.code, k.body);
    f.Pump();
    EXPECT_TRUE(f.LogHas(k.log)) << k.what;
    EXPECT_EQ(c.messages.size(), heard) << k.what << ": nothing is sent for a refused message";
    EXPECT_EQ(e.hand(0), hand) << k.what;
    EXPECT_EQ(e.turn(), 0) << k.what;
  }
  f.logLines.clear();
  c.SendLobby(kLobbyTunnelOut, hugeTunnel);
  f.Pump();
  EXPECT_TRUE(f.LogHas("a length beyond its field"));

  // The client then plays on normally and the round ends consistently.
  c.play = true;
  c.roundsWanted = 1;
  c.Act(2);
  f.Pump();
  ASSERT_EQ(f.rounds.size(), 1u);
  ExpectRoundInvariants(f.rounds[0], *f.judge);
  EXPECT_TRUE(c.lengthFaults.empty());
}

TEST(Malformed, RandomTrafficNeverBreaksTheTable) {
  HubFixture f;
  ScriptedClient& c = f.AddClient(2201, false);
  f.Pump();
  c.SendTunnel(ReadyRecord::kCode, Encode(ReadyRecord{0}));
  f.Pump();
  Rng rng(31337);
  const u16 codes[] = {9, 13, 17, 24, 26, 29, 34, 36, 21, 0, 19, 40, 65535};
  for (int i = 0; i < 3000; ++i) {
    u16 code = codes[rng.Below(sizeof codes / sizeof codes[0])];
    int len = ExpectedLength(code) > 0 && rng.Below(4) ? ExpectedLength(code) : int(rng.Below(400));
    Bytes body = Bytes(size_t(len));
    for (u8& b : body) b = u8(rng.Below(rng.Below(2) ? 60 : 256));
    if (code == PlayMsg::kCode && len == 42 && rng.Below(2)) { body[0] = 0; body[1] = u8(rng.Below(4)); }
    c.SendTunnel(code, body);
    if (i % 7 == 0) {
      // Whole lobby packets of random codes and bodies, under the right key.
      Bytes junk(rng.Below(64));
      for (u8& b : junk) b = u8(rng.Below(256));
      u16 lobby = u16(rng.Below(12000));
      c.SendLobby(lobby == kLobbyLeave ? u16(kLobbyHello) : lobby, junk);
    }
    f.Pump();
  }
  // Still alive and consistent: the client plays the round to its end.
  c.play = true;
  c.roundsWanted = f.rounds.size() + 1;
  GameEngine& e = f.hub->engine();
  if (e.phase() == Phase::kIdle) c.SendTunnel(ReadyRecord::kCode, Encode(ReadyRecord{0}));
  else if (e.turn() == 0) c.Act(e.phase() == Phase::kRoar ? 1 : 2);
  size_t before = f.rounds.size();
  f.Pump();
  EXPECT_GT(f.rounds.size(), before);
  for (const RoundResult& r : f.rounds) ExpectRoundInvariants(r, *f.judge);
  EXPECT_TRUE(c.lengthFaults.empty());
}

}  // namespace
}  // namespace ts::test
