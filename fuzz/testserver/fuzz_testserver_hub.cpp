// The test server's receive path under arbitrary input: one connection, in one
// of three states (fresh, logged in and seated, seated in the middle of a
// round), gets a stream of raw bytes, well-framed lobby packets and tunnelled
// room or game messages, cut into pieces of any size, with clock steps and
// reconnects in between. Whatever arrives, the hub must neither crash nor
// read or write outside its buffers. Each state is built once; every input
// runs on a copy of it (Hub::Clone), and CARD_FUZZ_CHECK_RESET also runs it on
// a state built anew and compares every byte the hub sent.
//
// Input: byte 0 picks the state; then operations, each one op byte (low three
// bits the kind, the rest the piece size of its delivery) and its operands:
//   0 raw bytes          u8 n, n bytes, delivered as they are
//   1 lobby packet       u8 code selector (7 and above: u16 code follows), u8 n, n bytes
//   2 tunnel message     u8 code (taken mod 42), u8 n, n bytes
//   3 clock step         u8 quarter seconds, then Tick (a bot makes one move a Tick)
//   4 reconnect          the link drops, a new one logs in with the same user
//   5 ready              the room's ready record for the own seat
//   6, 7 play            a well-formed play or pass of u8 n cards from the own hand
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "tests/testserver/scripted_client.h"
#include "tools/testserver/hub.h"

namespace {

using namespace ts;

// One judge, clock and log for the whole process: what the judge keeps
// between calls (the groups of the last hands it was asked about) is read only
// for the same hand again and is let go of after each input (EndInput), the
// log has no sink, and the clock is set back to the snapshot's time before
// each input.
PlayJudge& Judge() {
  static std::unique_ptr<PlayJudge> judge = MakeRulesJudge();
  return *judge;
}
FakeClock g_clock;
Log g_log;
constexpr std::uint32_t kThinkMs = 250;

struct Rig {
  // A new hub with the client's connection open.
  static Rig Fresh() {
    Rig r;
    ServerConfig cfg;
    cfg.engine.seed = 7;
    // The bots act one move per clock step, so the work of an input grows with
    // its clock steps; with no delay one ready or time-out would play out a
    // whole round inside one call.
    cfg.engine.thinkMs = kThinkMs;
    cfg.engine.firstBanker = 1;
    cfg.reconnectSeconds = 5;
    // A fixed key keeps every run of one input the same.
    cfg.keySource = [](u8* key, size_t n) { for (size_t i = 0; i < n; ++i) key[i] = u8(i * 37 + 11); };
    r.hub = std::make_unique<Hub>(cfg, Judge(), g_clock, g_log);
    r.NewClient();
    return r;
  }

  // A whole copy: the hub with every connection and the table, the client
  // with its cipher and hand; the clock goes back to the snapshot's time.
  Rig Copy() const {
    Rig r;
    r.hub = hub->Clone();
    r.client = std::make_unique<test::ScriptedClient>(*client);
    r.id = id;
    r.time = time;
    g_clock = time;
    return r;
  }

  void NewClient() {
    client = std::make_unique<test::ScriptedClient>(Judge(), 0, 4242);
    client->play = false;
    client->keepHistory = false;                     // nothing reads it, and every copy would carry it
    id = hub->Open();
  }

  // Carries both directions until nothing moves (the client sees the hub's replies).
  void Pump() {
    for (int pass = 0; pass < 64 && id >= 0; ++pass) {
      Bytes up = client->TakeOutput();
      if (!up.empty()) hub->Receive(id, up.data(), up.size());
      Bytes down = Take();
      if (!down.empty()) client->Receive(down.data(), down.size());
      CloseIfWanted();
      if (up.empty() && down.empty()) break;
    }
  }

  // The hub's pending bytes for the client, noted in the transcript.
  Bytes Take() {
    Bytes b = hub->TakeOutput(id);
    if (sent) sent->insert(sent->end(), b.begin(), b.end());
    return b;
  }

  // The same where the client does not read them: without a transcript they
  // are let go of in the hub, not copied out first.
  void Discard() {
    if (sent) Take();
    else hub->DropOutput(id);
  }

  void CloseIfWanted() {
    if (id >= 0 && hub->WantsClose(id) && !hub->HasOutput(id)) { hub->Closed(id); id = -1; }
  }

  // The client's pending bytes to the hub in pieces of `piece` bytes.
  void Deliver(size_t piece) {
    Bytes up = client->TakeOutput();
    for (size_t at = 0; at < up.size() && id >= 0; at += piece) {
      hub->Receive(id, up.data() + at, std::min(piece, up.size() - at));
      Discard();
      CloseIfWanted();
    }
  }

  std::unique_ptr<Hub> hub;
  std::unique_ptr<test::ScriptedClient> client;
  int id = -1;
  FakeClock time;            // the clock when the snapshot was taken
  Bytes* sent = nullptr;     // the transcript of the running input
};

// Builds a starting state the long way, as every input used to.
Rig Build(int state) {
  g_clock = FakeClock();
  Rig rig = Rig::Fresh();
  if (state >= 1) rig.Pump();                        // logged in: the room script has arrived
  if (state == 2 && rig.client->seat >= 0) {
    rig.client->SendTunnel(ReadyRecord::kCode, Encode(ReadyRecord{u8(rig.client->seat)}));
    rig.Pump();
    // Past the roar phase: the own seat declines, and the bots play up to its turn.
    GameEngine& table = rig.hub->engine();
    auto untilOwnTurn = [&] {
      for (int step = 0; step < 64 && table.phase() != Phase::kIdle && table.turn() != rig.client->seat; ++step) {
        g_clock.Advance(kThinkMs);
        rig.hub->Tick();
        rig.Pump();
      }
    };
    untilOwnTurn();
    if (table.phase() == Phase::kRoar && table.turn() == rig.client->seat) {
      rig.client->SendTunnel(RoarMsg::kCode, Encode(RoarMsg{u8(rig.client->seat), 0}));
      rig.Pump();
      untilOwnTurn();
    }
    if (table.phase() != Phase::kPlay || table.turn() != rig.client->seat) {
      std::fprintf(stderr, "fuzz_testserver_hub: the round did not come to the own play turn\n");
      std::abort();                                  // every state-2 input would test less than it says
    }
  }
  if (state == 0) rig.client->TakeOutput();          // fresh: nothing sent yet but what the input holds
  rig.time = g_clock;
  return rig;
}

// The three states are built once; each input starts from a copy, so nothing
// of one input reaches the next.
const Rig& Snapshot(int state) {
  static const Rig snapshots[3] = {Build(0), Build(1), Build(2)};
  return snapshots[state];
}

// What an input leaves outside its rig, given back before the next one: the
// judge's groups of the last hands it was asked about. The rig is a copy and
// goes with the input.
void EndInput() { Judge().Forget(); }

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

// Runs the operations of one input on a rig; returns every byte the hub sent.
// With `transcript` off the hub's bytes are taken as ever but not kept (only
// the check compares them), and the result is empty.
Bytes Run(Rig& rig, Reader in, bool transcript) {
  Bytes sent;
  rig.sent = transcript ? &sent : nullptr;
  int reconnects = 0;
  while (in.more() && rig.id >= 0 && reconnects <= 3) {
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
        g_clock.Advance(std::uint64_t(in.u8()) * 250);
        rig.hub->Tick();
        break;
      case 4:
        if (++reconnects > 3) continue;               // the input ends here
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
  if (rig.id >= 0) rig.Discard();
  rig.sent = nullptr;
  // The link is not closed at the end: the bots would play out the round,
  // the same few hundred plays for nearly every input (reconnects close it).
  return sent;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int state = data[0] % 3;
  // CARD_FUZZ_CHECK_RESET: the same input on a state built the long way must
  // get the same bytes, or the copy is not the state it stands for.
  static const bool check = std::getenv("CARD_FUZZ_CHECK_RESET") != nullptr;
  Rig rig = Snapshot(state).Copy();
  Bytes sent = Run(rig, Reader(data + 1, size - 1), check);
  if (check) {
    Rig fresh = Build(state);
    if (Run(fresh, Reader(data + 1, size - 1), true) != sent) {
      std::fprintf(stderr, "fuzz_testserver_hub: a copied state answered unlike a built one\n");
      std::abort();
    }
  }
  EndInput();
  return 0;
}
