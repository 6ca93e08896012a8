// The test server's receive path under arbitrary input: one connection, in one
// of three states (fresh, logged in and seated, seated in the middle of a
// round), gets a stream of raw bytes, well-framed lobby packets and tunnelled
// room or game messages, cut into pieces of any size, with clock steps and
// reconnects in between. Whatever arrives, the hub must neither crash nor
// read or write outside its buffers.
//
// Input: byte 0 picks the state; then operations, each one op byte (low three
// bits the kind, the rest the piece size of its delivery) and its operands:
//   0 raw bytes          u8 n, n bytes, delivered as they are
//   1 lobby packet       u8 code selector (7 and above: u16 code follows), u8 n, n bytes
//   2 tunnel message     u8 code (taken mod 42), u8 n, n bytes
//   3 clock step         u8 quarter seconds, then Tick
//   4 reconnect          the link drops, a new one logs in with the same user
//   5 ready              the room's ready record for the own seat
//   6, 7 play            a well-formed play or pass of u8 n cards from the own hand
#include <cstdint>
#include <cstring>
#include <memory>

#include "tests/testserver/scripted_client.h"
#include "tools/testserver/hub.h"

namespace {

using namespace ts;

struct Rig {
  Rig() : judge(MakeRulesJudge()) {
    ServerConfig cfg;
    cfg.engine.seed = 7;
    cfg.engine.thinkMs = 0;
    cfg.engine.firstBanker = 1;
    cfg.reconnectSeconds = 5;
    // A fixed key keeps every run of one input the same.
    cfg.keySource = [](u8* key, size_t n) { for (size_t i = 0; i < n; ++i) key[i] = u8(i * 37 + 11); };
    hub = std::make_unique<Hub>(cfg, *judge, clock, log);
    NewClient();
  }

  void NewClient() {
    client = std::make_unique<test::ScriptedClient>(*judge, 0, 4242);
    client->play = false;
    id = hub->Open();
  }

  // Carries both directions until nothing moves (the client sees the hub's replies).
  void Pump() {
    for (int pass = 0; pass < 64 && id >= 0; ++pass) {
      Bytes up = client->TakeOutput();
      if (!up.empty()) hub->Receive(id, up.data(), up.size());
      Bytes down = hub->TakeOutput(id);
      if (!down.empty()) client->Receive(down.data(), down.size());
      CloseIfWanted();
      if (up.empty() && down.empty()) break;
    }
  }

  void CloseIfWanted() {
    if (id >= 0 && hub->WantsClose(id) && !hub->HasOutput(id)) { hub->Closed(id); id = -1; }
  }

  // The client's pending bytes to the hub in pieces of `piece` bytes.
  void Deliver(size_t piece) {
    Bytes up = client->TakeOutput();
    for (size_t at = 0; at < up.size() && id >= 0; at += piece) {
      hub->Receive(id, up.data() + at, std::min(piece, up.size() - at));
      hub->TakeOutput(id);
      CloseIfWanted();
    }
  }

  FakeClock clock;
  Log log;
  std::unique_ptr<PlayJudge> judge;
  std::unique_ptr<Hub> hub;
  std::unique_ptr<test::ScriptedClient> client;
  int id = -1;
};

class Reader {
 public:
  Reader(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  bool more() const { return at_ < n_; }
  uint8_t u8() { return at_ < n_ ? d_[at_++] : 0; }
  Bytes bytes(size_t n) {
    n = std::min(n, n_ - at_);
    Bytes b(d_ + at_, d_ + at_ + n);
    at_ += n;
    return b;
  }
 private:
  const uint8_t* d_;
  size_t n_, at_ = 0;
};

const u16 kLobbyCodes[] = {kLobbyHello, kLobbyHeartbeat, kLobbyAnswer, kLobbyVersion,
                           kLobbyEnterRoom, kLobbyLeave, kLobbyTunnelOut};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Reader in(data, size);
  const int state = in.u8() % 3;
  Rig rig;
  if (state >= 1) rig.Pump();                        // logged in: the room script has arrived
  if (state == 2 && rig.client->seat >= 0) {
    rig.client->SendTunnel(ReadyRecord::kCode, Encode(ReadyRecord{u8(rig.client->seat)}));
    rig.Pump();
    // Past the roar phase: the own seat declines, and the bots play up to its turn.
    GameEngine& table = rig.hub->engine();
    if (table.phase() == Phase::kRoar && table.turn() == rig.client->seat) {
      rig.client->SendTunnel(RoarMsg::kCode, Encode(RoarMsg{u8(rig.client->seat), 0}));
      rig.Pump();
    }
  }
  if (state == 0) rig.client->TakeOutput();          // fresh: nothing sent yet but what the input holds

  int reconnects = 0;
  while (in.more() && rig.id >= 0) {
    const uint8_t op = in.u8();
    const size_t piece = 1 + (op >> 3);
    switch (op & 7) {
      case 0: {
        Bytes b = in.bytes(in.u8());
        rig.hub->Receive(rig.id, b.data(), 0);
        for (size_t at = 0; at < b.size() && rig.id >= 0; at += piece) {
          rig.hub->Receive(rig.id, b.data() + at, std::min(piece, b.size() - at));
          rig.CloseIfWanted();
        }
        continue;
      }
      case 1: {
        uint8_t sel = in.u8();
        u16 code = sel < 7 ? kLobbyCodes[sel] : u16(in.u8() | in.u8() << 8);
        rig.client->SendLobby(code, in.bytes(in.u8()));
        break;
      }
      case 2: {
        u16 code = u16(in.u8() % 42);
        rig.client->SendTunnel(code, in.bytes(in.u8()));
        break;
      }
      case 3:
        rig.clock.Advance(std::uint64_t(in.u8()) * 250);
        rig.hub->Tick();
        break;
      case 4:
        if (++reconnects > 3) return 0;
        rig.hub->Closed(rig.id);
        rig.NewClient();
        rig.Pump();
        continue;
      case 5:
        rig.client->SendTunnel(ReadyRecord::kCode, Encode(ReadyRecord{u8(rig.client->seat)}));
        break;
      default: {
        PlayMsg m;
        m.seat = u8(rig.client->seat);
        size_t n = std::min<size_t>(in.u8() % 28, rig.client->hand.size());
        for (size_t i = 0; i < n; ++i) m.cards[i] = rig.client->hand[i];
        m.count = u8(n);
        rig.client->SendTunnel(PlayMsg::kCode, Encode(m));
        break;
      }
    }
    rig.Deliver(piece);
  }
  if (rig.id >= 0) rig.hub->Closed(rig.id);
  return 0;
}
