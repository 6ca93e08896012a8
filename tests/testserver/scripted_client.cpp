/*
 * Turns received bytes into protocol answers without touching a socket. Receive gathers bytes into
 * packets and deciphers them, OnPacket walks through the login and unwraps tunnels, and OnMessage
 * tracks the seat, the hand and the play to beat. Replies collect in out_ until TakeOutput fetches
 * them. TakeTurn relies on the state left by earlier messages, so messages must be handled in the
 * order they arrive.
 */
#include "tests/testserver/scripted_client.h"

#include <cstring>

#include "tools/testserver/hub.h"

namespace ts::test {

// The hello is queued at once, under the cipher's default key, so the first TakeOutput already has
// something to send. The judge is kept by reference and must outlive the client.
ScriptedClient::ScriptedClient(PlayJudge& judge, u32 idHigh, u32 idLow)
    : judge_(judge), idHigh_(idHigh), idLow_(idLow) {
  Bytes hello(4);
  put_u32(hello.data(), 0, 1);
  SendLobby(kLobbyHello, hello);
}

// The swap empties out_, so bytes are handed out once and the caller has to deliver them all.
Bytes ScriptedClient::TakeOutput() {
  Bytes b;
  b.swap(out_);
  return b;
}

// The packets are built in place at the end of the output; a body longer
// than a packet's length field holds is cut to what the field says.
void ScriptedClient::SendLobby(u16 code, const Bytes& body) {
  AppendLobbyPacket(out_, code, body.data(), u16(body.size()), send_);
}

void ScriptedClient::SendTunnel(u16 code, const Bytes& body) {
  AppendTunnelPacket(out_, kLobbyTunnelOut, code, body, send_);
}

void ScriptedClient::Receive(const u8* data, size_t n) {
  in_.Append(data, n);
  u16 code = 0;
  Bytes body;
  while (in_.Next(&code, &body)) {
    // Deciphering happens packet by packet inside the loop, because a key packet changes recv_ for
    // packets that came in the same chunk.
    recv_.DecryptBody(body.data(), u32(body.size()));
    OnPacket(code, body);
  }
}

void ScriptedClient::OnPacket(u16 code, Bytes& body) {
  if (keepHistory) lobby.push_back({code, body});
  ByteStream s = ByteStream::InitReader();
  s.Attach(body.data(), u32(body.size()));
  switch (code) {
    case kLobbyHello: SendLobby(kLobbyAnswer, {}); break;
    case kLobbyKey: {
      KeyRecord k;
      ReadKeyRecord(s, &k);
      // Every packet after this one, in both directions, uses the new key.
      sessionKey.assign(k.key, k.key + k.length);
      send_.SetKey(k.key, k.length);
      recv_.SetKey(k.key, k.length);
      Bytes v(4);
      put_u32(v.data(), 0, gameVersion);
      // This must follow SetKey, as a packet is enciphered when it is appended; the earlier hello
      // and answer keep the old key.
      SendLobby(kLobbyVersion, v);
      break;
    }
    case kLobbyLoginReply: {
      ReadLoginReply(s, &loginReply);
      // Results 0 and 1 go on to enter the room. With a higher one the login stops, and loginReply
      // keeps the reason for the test.
      if (lobbyOnly || loginReply.result > 1) break;
      EnterRoomRecord e;
      e.idHigh = idHigh_; e.idLow = idLow_; e.value = 77;
      // A longer text is cut to the size of the field.
      std::memcpy(e.enterText, enterText.data(), std::min(enterText.size(), sizeof e.enterText));
      Bytes b(EnterRoomRecord::kWireSize);
      ByteStream w = ByteStream::InitWriter();
      w.Attach(b.data(), u32(b.size()));
      WriteEnterRoomRecord(w, e);
      SendLobby(kLobbyEnterRoom, b);
      break;
    }
    case kLobbyTunnelIn: {
      // One record for every message of the thread (3 KiB), read in place;
      // it is free again once OnMessage returns.
      static thread_local TunnelRecord t;
      ReadTunnelRecord(s, &t);
      OnMessage(t.code, t.data, size_t(t.length));
      break;
    }
    default: break;
  }
}

// The message is read where it arrived; it is copied only into the history
// and for onMessage.
void ScriptedClient::OnMessage(u16 code, const u8* d, size_t size) {
  if (keepHistory) messages.push_back({code, Bytes(d, d + size)});
  int expect = ExpectedLength(code);
  // A negative expectation marks a code without a known length and counts as a fault, 0 accepts
  // every size, and a positive one must match exactly.
  if (expect < 0 || (expect > 0 && size_t(expect) != size))
    lengthFaults.push_back(std::string(MessageName(code)) + " " + std::to_string(code) + ": " +
                           std::to_string(size) + " bytes");
  // A message of the wrong size changes no state and does not reach onMessage, so the cases below
  // can read fixed offsets.
  if (expect > 0 && size_t(expect) != size) return;
  switch (code) {
    case PlayerRecord::kCode: {
      PlayerRecord r;
      PlayerRecord::Read(d, size, r);
      // Records of other players are ignored. An onlooker gets seat -1, which also keeps it from
      // getting ready or taking turns.
      if (r.isSelf && r.action == PlayerRecord::kEnter) { entered = true; seat = r.kind == PlayerRecord::kOnlooker ? -1 : r.seat; }
      break;
    }
    case StartPermissionRecord::kCode:
      // With roundsWanted at 2, the permission after the first settlement is answered and the one
      // after the second is not.
      if (play && seat >= 0 && int(settlements.size()) < roundsWanted) {
        ready_ = true;
        SendTunnel(ReadyRecord::kCode, Encode(ReadyRecord{u8(seat)}));
      }
      break;
    case SeatCardsMsg::kCode: {
      SeatCardsMsg m;
      SeatCardsMsg::Read(d, size, m);
      if (m.op == SeatCardsMsg::kSet && m.seat == seat) hand = FromRow(m.cards, m.count);
      break;
    }
    case PlayMsg::kCode: {
      PlayMsg m;
      PlayMsg::Read(d, size, m);
      // A pass has no cards and leaves the previous play standing as the one to beat.
      if (m.count == 0) break;
      Cards cards = FromRow(m.cards, m.count);
      // Only the server's echo takes the cards out of the own hand.
      if (m.seat == seat) RemoveCards(hand, cards);
      last_ = cards; lastType_ = m.type; lastSeat_ = m.seat;
      break;
    }
    case NewTrickMsg::kCode: last_.clear(); lastType_ = kEmpty; lastSeat_ = -1; break;
    case FullStateMsg::kCode: {
      FullStateMsg f;
      FullStateMsg::Read(d, size, f);
      // Seats are sent plus one: 3 means seat 2, while 0 or anything above 4 means that no play
      // stands.
      lastSeat_ = f.lastPlayPlus1 >= 1 && f.lastPlayPlus1 <= 4 ? f.lastPlayPlus1 - 1 : -1;
      lastType_ = f.lastPlayType;
      last_.clear();
      if (lastSeat_ >= 0)
        for (u8 c : f.currentTrick[lastSeat_]) if (c) last_.push_back(c);
      break;
    }
    case TurnMsg::kCode:
      // The turn is sent plus one as well, so seat 0 answers to the value 1.
      if (play && seat >= 0 && d[0] == seat + 1) TakeTurn(get_u32(d, 5));
      break;
    case SettlementMsg::kCode: {
      SettlementMsg st;
      SettlementMsg::Read(d, size, st);
      settlements.push_back(st);
      last_.clear(); lastType_ = kEmpty; lastSeat_ = -1; ready_ = false;
      break;
    }
    default: break;
  }
  // The callback runs last and sees the updated state, with any automatic reply already queued.
  if (onMessage) onMessage(*this, {code, Bytes(d, d + size)});
}

void ScriptedClient::TakeTurn(u32 phase) {
  if (phase == 1) {
    SendTunnel(RoarMsg::kCode, Encode(RoarMsg{u8(seat), 0}));
    return;
  }
  if (phase != 2) return;
  // Without a standing play the client leads and may open with its own choice.
  const bool leading = lastSeat_ < 0;
  Cards cards = ChooseBotPlay(judge_, hand, last_, lastType_, leading);
  PlayMsg m;
  m.seat = u8(seat);
  if (!cards.empty()) {
    // The bot's choice is only cards; the check supplies the type and joker map that go with them.
    // If there are no cards, the message keeps count 0 and is a pass.
    PlayCheck c = judge_.Check(last_, lastType_, cards, leading);
    m.count = u8(cards.size()); m.cards = ToRow(cards); m.type = c.type; m.jokerMap = c.jokerMap;
  }
  SendTunnel(PlayMsg::kCode, Encode(m));
}

}  // namespace ts::test
