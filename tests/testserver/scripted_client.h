// A scripted client: the protocol library plus the card rules, no window. It
// logs in, takes its seat, gets ready and plays whole rounds as a bot would,
// checking every room and game message against its exact length. Bytes in and
// out; the tests carry them over a real socket or straight into a Hub.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "net/lobby_records.h"
#include "net/packet_frame.h"
#include "net/session_cipher.h"
#include "tools/testserver/engine.h"

namespace ts::test {

struct Inbound { u16 code; Bytes body; };

class ScriptedClient {
 public:
  ScriptedClient(PlayJudge& judge, u32 idHigh, u32 idLow);

  // ---- transport ----
  Bytes TakeOutput();
  void Receive(const u8* data, size_t n);

  // ---- behaviour ----
  int roundsWanted = 1;                 // gets ready until this many rounds are settled
  bool play = true;                     // answers its turns
  bool lobbyOnly = false;               // stops after the login reply
  u32 gameVersion = 120090702;          // sent with code 113
  bool keepHistory = true;              // false: lobby and messages stay empty (a fuzz run reads neither)
  std::function<void(ScriptedClient&, const Inbound&)> onMessage;   // after the built-in handling

  // ---- sending by hand ----
  void SendLobby(u16 code, const Bytes& body);
  void SendTunnel(u16 code, const Bytes& body);
  void SendLeave() { SendLobby(kLobbyLeave, {}); }
  void Act(u32 phase) { TakeTurn(phase); }   // answers the own turn now

  // ---- what it saw ----
  std::vector<Inbound> lobby;           // every lobby packet received (deciphered), in order
  std::vector<Inbound> messages;        // every room and game message, in order
  std::vector<std::string> lengthFaults;  // messages whose length was wrong
  std::vector<SettlementMsg> settlements;
  LoginReply loginReply;
  int seat = -1;
  bool entered = false;
  Cards hand;
  std::string enterText = "ticket-7f3a9c";
  Bytes sessionKey;                     // the key code 12 brought
  std::vector<u16> LobbyCodes() const { std::vector<u16> c; for (auto& p : lobby) c.push_back(p.code); return c; }
  std::vector<u16> MessageCodes() const { std::vector<u16> c; for (auto& m : messages) c.push_back(m.code); return c; }

 private:
  void OnPacket(u16 code, Bytes& body);
  void OnMessage(u16 code, const u8* data, size_t size);
  void TakeTurn(u32 phase);

  PlayJudge& judge_;
  u32 idHigh_, idLow_;
  SessionCipher send_, recv_;
  PacketAssembler in_;
  Bytes out_;
  Cards last_;
  i32 lastType_ = kEmpty;
  int lastSeat_ = -1;
  bool ready_ = false;
};

}  // namespace ts::test
