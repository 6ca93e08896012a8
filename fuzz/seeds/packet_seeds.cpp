// packet_seeds SEED_DIR
// Writes the starting inputs of the network fuzz targets into
// SEED_DIR/<target>/: a framed stream of every lobby packet, each lobby
// record body and each room and game record behind its reader's selector
// byte, operation streams for the test server's hub, message streams for the
// room frame and rounds of game messages for the table (each target's input
// format is described in its source).
#include "fuzz/net/room_record_list.h"
#include "net/lobby_records.h"
#include "net/packet_frame.h"
#include "net/room_records.h"
#include "net/session_cipher.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

std::string g_root;
bool g_ok = true;

void Put(const std::string& target, const std::string& name, const Bytes& bytes) {
  std::error_code ec;
  fs::create_directories(g_root + target, ec);
  std::ofstream f(g_root + target + "/" + name, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!f.good()) {
    std::fprintf(stderr, "packet_seeds: cannot write %s/%s\n", target.c_str(), name.c_str());
    g_ok = false;
  }
}

// The stateful targets take inputs of at most so many bytes (their -max_len,
// fuzz/frame and fuzz/testserver): a stream longer than that is written as
// several seeds, each the same head and as many whole operations as fit.
constexpr size_t kHubInputLimit = 1024;
constexpr size_t kFrameInputLimit = 512;

void PutStream(const std::string& target, const std::string& name, const Bytes& head,
               const std::vector<Bytes>& ops, size_t limit) {
  std::vector<Bytes> seeds{head};
  for (const Bytes& op : ops) {
    if (seeds.back().size() > head.size() && seeds.back().size() + op.size() > limit) seeds.push_back(head);
    seeds.back().insert(seeds.back().end(), op.begin(), op.end());
  }
  for (size_t i = 0; i < seeds.size(); ++i)
    Put(target, seeds.size() == 1 ? name : name + "_" + std::to_string(i + 1), seeds[i]);
}

// One record through its writer.
Bytes Body(const std::function<void(ByteStream&)>& write) {
  Bytes buf(8192, 0);
  ByteStream s = ByteStream::InitWriter();
  s.Attach(buf.data(), uint32_t(buf.size()));
  write(s);
  buf.resize(s.Tell());
  return buf;
}

NoticeRecord Notice() {
  NoticeRecord n;
  n.flag = 1;
  std::strcpy(n.title, "title");
  std::strcpy(n.text, "the text of a notice");
  n.value1 = 7;
  std::strcpy(n.extra, "extra");
  return n;
}

struct Record {
  const char* name;
  uint8_t selector;   // the records target's reader (fuzz_net_records.cpp)
  uint16_t code;      // the packet code it travels under
  Bytes body;
};

std::vector<Record> Records() {
  std::vector<Record> r;
  r.push_back({"empty", 0, kLobbyLoginError, Bytes{5}});
  r.push_back({"u16", 1, kLobbyHeartbeat, Body([](ByteStream& s) { WriteU16Record(s, U16Record{1}); })});
  r.push_back({"u32", 2, kLobbyHello, Body([](ByteStream& s) { WriteU32Record(s, U32Record{1}); })});
  r.push_back({"key", 3, kLobbyKey, Body([](ByteStream& s) {
                 KeyRecord k;
                 k.length = 32;
                 for (int i = 0; i < 32; ++i) k.key[i] = uint8_t(i * 7);
                 WriteKeyRecord(s, k);
               })});
  r.push_back({"text", 4, kLobbyText, Body([](ByteStream& s) {
                 TextRecord t;
                 t.flag = 1;
                 t.value1 = 2;
                 std::strcpy(t.text, "a lobby text");
                 WriteTextRecord(s, t);
               })});
  r.push_back({"notice", 5, kLobbyNotice, Body([](ByteStream& s) { WriteNoticeRecord(s, Notice()); })});
  r.push_back({"notice_message", 6, kLobbyNotice, Body([](ByteStream& s) {
                 NoticeRecord n = Notice();
                 n.title[0] = 0;
                 WriteNoticeRecord(s, n);
               })});
  for (uint8_t result = 0; result < 4; ++result)
    r.push_back({result == 0 ? "login_ok" : result == 1 ? "login_notice" : result == 2 ? "login_refused" : "login_refused3",
                 7, kLobbyLoginReply, Body([result](ByteStream& s) {
                   LoginReply l;
                   l.result = result;
                   l.serverVersion = 120090702;
                   l.notice = Notice();
                   WriteLoginReply(s, l);
                 })});
  r.push_back({"counted_lists", 8, kLobbyCountedLists, Body([](ByteStream& s) {
                 CountedListsRecord c;
                 c.count1 = 2;
                 c.list1[0] = 1;
                 c.count2 = 3;
                 c.list2a[2] = 9;
                 c.count3 = 1;
                 WriteCountedListsRecord(s, c);
               })});
  r.push_back({"enter_room", 9, kLobbyEnterRoom, Body([](ByteStream& s) {
                 EnterRoomRecord e;
                 e.value = 1;
                 e.idLow = 4242;
                 std::strcpy(e.enterText, "ticket");
                 WriteEnterRoomRecord(s, e);
               })});
  r.push_back({"tunnel", 10, kLobbyTunnelIn, Body([](ByteStream& s) {
                 TunnelRecord t;
                 t.code = proto::ReadyRecord::kCode;
                 proto::Bytes ready = proto::Encode(proto::ReadyRecord{});
                 t.length = int16_t(ready.size());
                 std::memcpy(t.data, ready.data(), ready.size());
                 WriteTunnelRecord(s, t);
               })});
  return r;
}

const Record& Named(const std::vector<Record>& records, const char* name) {
  for (const Record& r : records)
    if (std::strcmp(r.name, name) == 0) return r;
  std::fprintf(stderr, "packet_seeds: no record %s\n", name);
  std::exit(1);
}

void RecordSeeds(const std::vector<Record>& records) {
  for (const Record& r : records) {
    Bytes b{r.selector};
    b.insert(b.end(), r.body.begin(), r.body.end());
    Put("fuzz_net_records", r.name, b);
  }
}

// Streams of whole packets (enciphered under the default key, as on the
// wire), behind the framing target's cut pattern byte.
void FramingSeeds(const std::vector<Record>& records) {
  SessionCipher cipher;
  Bytes all;
  for (const Record& r : records) {
    Bytes p = BuildPacket(r.code, r.body.data(), uint16_t(r.body.size()), cipher);
    all.insert(all.end(), p.begin(), p.end());
  }
  for (uint8_t pattern : {0, 1, 77}) {
    Bytes b{pattern};
    b.insert(b.end(), all.begin(), all.end());
    Put("fuzz_net_framing", "stream_" + std::to_string(pattern), b);
  }
  // A packet too large for the receive buffer between two small ones.
  Bytes big{3};
  const Bytes& u32 = Named(records, "u32").body;
  Bytes hello = BuildPacket(kLobbyHello, u32.data(), uint16_t(u32.size()), cipher);
  big.insert(big.end(), hello.begin(), hello.end());
  Bytes huge(kMaxReceivePacket + 16, 0x5A);
  WritePacketHeader(huge.data(), PacketHeader{uint16_t(huge.size() - kPacketHeaderSize), kLobbyText});
  big.insert(big.end(), huge.begin(), huge.end());
  big.insert(big.end(), hello.begin(), hello.end());
  Put("fuzz_net_framing", "oversized", big);
}

// Each room and game record behind its selector byte: a default record, and
// the room text with every field filled.
template <size_t I = 0>
void RoomRecordSeeds() {
  if constexpr (I < fuzz_net::kFixedRoomRecords) {
    using R = std::tuple_element_t<I, fuzz_net::FixedRoomRecords>;
    Bytes b{uint8_t(I)};
    proto::Bytes body = proto::Encode(R{});
    b.insert(b.end(), body.begin(), body.end());
    Put("fuzz_net_room_records", "record_" + std::to_string(I), b);
    RoomRecordSeeds<I + 1>();
  } else {
    proto::RoomTextRecord t;
    t.name = "player";
    t.text2 = "second";
    t.text = "a line of room text";
    t.highlight = 1;
    Bytes b{uint8_t(I)};
    proto::Bytes body = t.Encode();
    b.insert(b.end(), body.begin(), body.end());
    Put("fuzz_net_room_records", "room_text", b);
  }
}

// Operation streams for the hub (see its target for the encoding).
enum Op : uint8_t { kRaw = 0, kLobby = 1, kTunnel = 2, kClock = 3, kReconnect = 4, kReady = 5, kPlay = 6, kPass = 7 };
uint8_t OpByte(Op op, uint8_t piece) { return uint8_t(op | (piece - 1) << 3); }

void HubSeeds(const std::vector<Record>& records) {
  // Fresh: the login as raw packets, in pieces.
  {
    SessionCipher cipher;
    Bytes b{0};
    for (const char* name : {"u32", "u16"}) {
      const Record& r = Named(records, name);
      Bytes p = BuildPacket(r.code, r.body.data(), uint16_t(r.body.size()), cipher);
      b.push_back(OpByte(kRaw, 3));
      b.push_back(uint8_t(p.size()));
      b.insert(b.end(), p.begin(), p.end());
    }
    Put("fuzz_testserver_hub", "fresh_raw", b);
  }
  // Fresh: each lobby code through the client, with its own record body.
  {
    Bytes b{0};
    // By selector: hello, heartbeat, answer, version, enter, leave, tunnel.
    const Bytes version = Body([](ByteStream& s) { WriteU32Record(s, U32Record{120090702}); });
    const Bytes* bodies[] = {&Named(records, "u32").body, &Named(records, "u16").body, nullptr, &version,
                             &Named(records, "enter_room").body, nullptr, &Named(records, "tunnel").body};
    const uint8_t selectors[] = {0, 2, 3, 1, 4, 6, 5};   // in the order of a real session
    for (int i = 0; i < 7; ++i) {
      b.push_back(OpByte(kLobby, 64));
      b.push_back(selectors[i]);
      const Bytes* body = bodies[selectors[i]];
      b.push_back(uint8_t(body ? body->size() : 0));
      if (body) b.insert(b.end(), body->begin(), body->end());
    }
    Put("fuzz_testserver_hub", "fresh_lobby", b);
  }
  // Seated: every room and game message the server may be sent, at its exact length.
  {
    std::vector<Bytes> ops;
    for (uint16_t code = 1; code < 42; ++code) {
      int len = proto::ExpectedLength(code);
      if (len < 0) continue;
      if (len == 0) len = 12;
      if (len > 255) len = 255;
      Bytes op{OpByte(kTunnel, 32), uint8_t(code), uint8_t(len)};
      for (int i = 0; i < len; ++i) op.push_back(uint8_t(i == 0 ? 0 : i * 3));
      ops.push_back(op);
    }
    PutStream("fuzz_testserver_hub", "seated_messages", Bytes{1}, ops, kHubInputLimit);
  }
  // Seated: ready, time, reconnect, ready again.
  Put("fuzz_testserver_hub", "seated_ready",
      Bytes{1, OpByte(kReady, 1), OpByte(kClock, 8), 20, OpByte(kReconnect, 1), OpByte(kReady, 5), OpByte(kClock, 1), 40});
  // In a round: plays of one to five cards, passes, time steps.
  Put("fuzz_testserver_hub", "round_play",
      Bytes{2, OpByte(kPlay, 64), 1, OpByte(kClock, 1), 4, OpByte(kPass, 64), 0, OpByte(kPlay, 2), 2,
            OpByte(kPlay, 64), 5, OpByte(kClock, 1), 200, OpByte(kPlay, 64), 3});
}

// The room frame (fuzz/frame): [u8 state] then records of
// [u8 kind][u16 code][u16 length][body]; kind 0 a lobby packet, 1 a room or
// game message, 2 a second of timers.
void FrameRecord(Bytes& b, uint8_t kind, uint16_t code, const Bytes& body) {
  b.insert(b.end(), {kind, uint8_t(code), uint8_t(code >> 8), uint8_t(body.size()), uint8_t(body.size() >> 8)});
  b.insert(b.end(), body.begin(), body.end());
}

// The same as one operation of a stream that PutStream may cut.
void FrameRecord(std::vector<Bytes>& ops, uint8_t kind, uint16_t code, const Bytes& body) {
  ops.emplace_back();
  FrameRecord(ops.back(), kind, code, body);
}

template <size_t I = 0>
void FrameRoomRecords(std::vector<Bytes>& b) {
  if constexpr (I < fuzz_net::kFixedRoomRecords) {
    using R = std::tuple_element_t<I, fuzz_net::FixedRoomRecords>;
    if constexpr (requires { R::kCode; }) {
      FrameRecord(b, 1, R::kCode, proto::Encode(R{}));
    } else {   // the flag record travels under the round start and running codes
      FrameRecord(b, 1, proto::kRoomRoundStartCode, proto::Encode(R{}));
      FrameRecord(b, 1, proto::kRoomRunningCode, proto::Encode(R{}));
    }
    FrameRoomRecords<I + 1>(b);
  }
}

void FrameSeeds(const std::vector<Record>& records) {
  // Every lobby packet in each connection state.
  for (uint8_t state = 0; state < 3; ++state) {
    std::vector<Bytes> ops;
    for (const Record& r : records) FrameRecord(ops, 0, r.code, r.body);
    PutStream("fuzz_frame_handlers", "lobby_" + std::to_string(state), Bytes{state}, ops, kFrameInputLimit);
  }
  // In the room: every room and game message at its length, with timers between.
  std::vector<Bytes> room;
  FrameRoomRecords(room);
  FrameRecord(room, 2, 3, Bytes(2));
  proto::RoomTextRecord text;
  text.name = "player";
  text.text2 = "second";
  text.text = "a line of room text";
  FrameRecord(room, 1, proto::RoomTextRecord::kCode, text.Encode());
  proto::ChatRecord chat;
  chat.name = "p0";
  chat.text = "hello";
  FrameRecord(room, 1, proto::ChatRecord::kCode, proto::Encode(chat));
  FrameRecord(room, 2, 7, Bytes(3));
  PutStream("fuzz_frame_handlers", "room_messages", Bytes{2}, room, kFrameInputLimit);
  // Logged in: players enter, sit, get ready and leave; a tunnelled ready.
  std::vector<Bytes> players;
  for (uint8_t action : {proto::PlayerRecord::kEnter, proto::PlayerRecord::kUpdate, proto::PlayerRecord::kLeave}) {
    for (int16_t seat = 0; seat < 4; ++seat) {
      proto::PlayerRecord p;
      p.action = action;
      p.name = "p" + std::to_string(seat);
      p.seat = seat;
      p.idLow = uint32_t(200 + seat);
      FrameRecord(players, 1, proto::PlayerRecord::kCode, proto::Encode(p));
      proto::ReadyRecord ready;
      ready.seat = uint8_t(seat);
      FrameRecord(players, 1, proto::ReadyRecord::kCode, proto::Encode(ready));
    }
  }
  FrameRecord(players, 0, kLobbyTunnelIn, Named(records, "tunnel").body);
  PutStream("fuzz_frame_handlers", "players", Bytes{1}, players, kFrameInputLimit);
}

// The table (fuzz/table): [u8 state + 5 * own seat] then records of
// {u8 code, u16 length, body}; codes 240 and above are the player's actions.
template <class R> void TableRecord(Bytes& b, const R& r) {
  proto::Bytes body = proto::Encode(r);
  b.insert(b.end(), {uint8_t(R::kCode), uint8_t(body.size()), uint8_t(body.size() >> 8)});
  b.insert(b.end(), body.begin(), body.end());
}

void TableSeeds() {
  proto::TableSettings settings;
  settings.prizeUrl = "http://example.org/p";
  settings.prizePhone = "123";
  proto::PartnerCardMsg partner;
  partner.card = 14;
  proto::BankerMsg banker;
  banker.bankerPlus1 = 1;
  proto::TurnMsg turn;
  turn.seatPlus1 = 1;
  turn.seconds = 15;
  turn.phase = 2;
  proto::PlayMsg play;
  play.count = 1;
  play.type = 1;
  play.cards[0] = 5;
  proto::NewTrickMsg trick;
  trick.leaderPlus1 = 2;
  proto::SeatNumbersMsg counts;
  counts.counts = {26, 27, 1, 0};
  proto::FullStateMsg full;
  full.phase = 2;
  full.turnPlus1 = 1;
  full.lastPlayPlus1 = 2;
  full.currentTrick[1][0] = 7;
  proto::SettlementMsg settle;
  settle.cardsLeft[2][0] = 9;
  // Each starting state, the own seat turning with it: a round from the
  // settings to the settlement, then the player's actions.
  for (uint8_t state = 0; state < 5; ++state) {
    Bytes b{uint8_t(state + 5 * (state % 4))};
    TableRecord(b, settings);
    TableRecord(b, partner);
    TableRecord(b, proto::RoarMsg{});
    TableRecord(b, banker);
    TableRecord(b, turn);
    TableRecord(b, play);
    TableRecord(b, trick);
    TableRecord(b, counts);
    TableRecord(b, full);
    TableRecord(b, settle);
    for (uint8_t action = 240; action < 248; ++action) b.insert(b.end(), {action, uint8_t(state + action), 0});
    Put("fuzz_table_messages", "round_" + std::to_string(state), b);
  }
  // Every game message at its length, defaults, in a dealt round.
  Bytes all{1};
  TableRecord(all, proto::RoundStartMsg{});
  TableRecord(all, proto::SeatCardsMsg{});
  TableRecord(all, proto::SeeCardsMsg{});
  TableRecord(all, proto::WatchedHandMsg{});
  TableRecord(all, proto::ShowSeatCardsMsg{});
  TableRecord(all, proto::NoticeMsg{});
  TableRecord(all, proto::FinishOrderMsg{});
  TableRecord(all, proto::SeatVideoIdMsg{});
  TableRecord(all, proto::SeatVideoIdsMsg{});
  TableRecord(all, proto::TrusteeMsg{});
  TableRecord(all, proto::FullStateMsg{});
  Put("fuzz_table_messages", "every_message", all);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: packet_seeds SEED_DIR\n");
    return 2;
  }
  g_root = fs::absolute(argv[1]).string() + "/";
  std::error_code ec;
  for (const char* t : {"fuzz_net_records", "fuzz_net_framing", "fuzz_net_room_records", "fuzz_testserver_hub",
                        "fuzz_frame_handlers", "fuzz_table_messages"})
    fs::remove_all(g_root + t, ec);
  const std::vector<Record> records = Records();
  RecordSeeds(records);
  FramingSeeds(records);
  HubSeeds(records);
  RoomRecordSeeds();
  FrameSeeds(records);
  TableSeeds();
  return g_ok ? 0 : 1;
}
