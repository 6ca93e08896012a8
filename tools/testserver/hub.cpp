// The lobby side of the hub: connections, framing, the key exchange and the
// login. The room and the table are in room.cpp.
#include "tools/testserver/hub.h"

#include <sys/random.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "net/lobby_records.h"

namespace ts {

namespace {

const char* LobbyName(u16 code) {
  switch (code) {
    case kLobbyHello: return "hello";
    case kLobbyHeartbeat: return "heartbeat";
    case kLobbyAnswer: return "answer";
    case kLobbyKey: return "key";
    case kLobbyText: return "text";
    case kLobbyVersion: return "version";
    case kLobbyLoginReply: return "login reply";
    case kLobbyCountedLists: return "counted lists";
    case kLobbyEnterRoom: return "enter";
    case kLobbyLeave: return "leave";
    case kLobbyLoginError: return "login error";
    case kLobbyNotice: return "notice";
    case kLobbyTunnelIn: return "tunnel";
    case kLobbyTunnelOut: return "tunnel";
    default: return "unknown";
  }
}

void FillKey(u8* key, size_t n) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = getrandom(key + got, n - got, 0);
    if (r <= 0) break;
    got += size_t(r);
  }
  if (got < n) {
    // No kernel randomness: a key from the clock still keeps the protocol going.
    Rng rng(std::uint64_t(time(nullptr)) ^ 0x5eed);
    for (size_t i = got; i < n; ++i) key[i] = u8(rng.Next());
  }
}

void CopyText(char* dst, size_t size, const std::string& s) {
  std::memset(dst, 0, size);
  std::memcpy(dst, s.data(), std::min(s.size(), size - 1));
}

// Every tunnel message of the thread passes through this one record (3 KiB):
// making and zeroing one per message cost more than the message itself. Only
// its first `length` bytes are ever written out or read.
TunnelRecord& ScratchTunnel() {
  static thread_local TunnelRecord record;
  return record;
}

// The scratch record holding `message`; null when the message is longer than
// a tunnel record carries.
const TunnelRecord* TunnelOf(u16 code, const Bytes& message) {
  if (message.size() > size_t(TunnelRecord::kMaxData)) return nullptr;
  TunnelRecord& t = ScratchTunnel();
  t.code = code;
  t.length = i16(message.size());
  std::copy(message.begin(), message.end(), t.data);
  return &t;
}

constexpr u32 kTunnelHeaderSize = 4;                 // code and length

// The packet is built in place at the end of the output: no body or packet
// of its own is made on the way. `write` fills at most capacity body bytes.
template <class W>
void AppendPacket(Bytes& out, u16 code, u32 capacity, W&& write, const SessionCipher& cipher) {
  const size_t at = out.size();
  out.resize(at + kPacketHeaderSize + capacity);
  u32 n = BuildPacket(out.data() + at, u32(kPacketHeaderSize + capacity), code, write, cipher);
  out.resize(at + n);
}

}  // namespace

void AppendLobbyPacket(Bytes& out, u16 code, const u8* body, u32 n, const SessionCipher& cipher) {
  AppendPacket(out, code, n, [&](ByteStream& s) { s.Write(body, n); }, cipher);
}

void AppendTunnelPacket(Bytes& out, u16 lobbyCode, u16 code, const Bytes& message, const SessionCipher& cipher) {
  // A message longer than a tunnel record goes out as an empty tunnel packet.
  if (const TunnelRecord* t = TunnelOf(code, message))
    AppendPacket(out, lobbyCode, kTunnelHeaderSize + u32(message.size()),
                 [&](ByteStream& s) { WriteTunnelRecord(s, *t); }, cipher);
  else
    AppendPacket(out, lobbyCode, 0, [](ByteStream&) {}, cipher);
}

Bytes TunnelBody(u16 code, const Bytes& message) {
  const TunnelRecord* t = TunnelOf(code, message);
  if (!t) return {};
  Bytes body(kTunnelHeaderSize + message.size());
  ByteStream s = ByteStream::InitWriter();
  s.Attach(body.data(), u32(body.size()));
  WriteTunnelRecord(s, *t);
  return body;
}

Hub::Hub(const ServerConfig& config, PlayJudge& judge, Clock& clock, Log& log)
    : config_(config), clock_(clock), log_(log) {
  config_.bots = std::clamp(config_.bots, 0, kSeats - 1);
  for (int s = 0; s < kSeats; ++s) videoIds_[s] = DefaultVideoId(s);
  engine_ = std::make_unique<GameEngine>(config_.engine, judge, clock, *this, log);
  WatchRounds();

  // Bots take the seats that the first player does not want.
  int human = config_.humanSeat >= 0 && config_.humanSeat < kSeats ? config_.humanSeat : -1;
  int placed = 0;
  for (int s = 0; s < kSeats && placed < config_.bots; ++s) {
    if (s == human || (human < 0 && s == 0)) continue;
    User b;
    b.bot = true;
    b.seat = s;
    b.ready = true;
    b.idHigh = 0;
    b.idLow = 9000 + u32(s);
    b.sex = u32(s % 2);
    b.name = std::string("机器人") + char('1' + s);
    users_.push_back(b);
    engine_->SetBot(s, true);
    ++placed;
  }
}

Hub::~Hub() = default;

// Member by member: every field of the hub is state a copy must carry.
Hub::Hub(const Hub& other)
    : TableOutput(other),
      roundObserver(other.roundObserver),
      config_(other.config_),
      clock_(other.clock_),
      log_(other.log_),
      engine_(std::make_unique<GameEngine>(*other.engine_, *this)),
      conns_(other.conns_),
      traces_(other.traces_),
      users_(other.users_),
      see_(other.see_),
      videoIds_(other.videoIds_),
      nextId_(other.nextId_),
      everEntered_(other.everEntered_),
      roundOver_(other.roundOver_) {
  WatchRounds();
}

void Hub::WatchRounds() {
  engine_->SetRoundOverHandler([this](const RoundResult& r) {
    roundOver_ = true;
    if (roundObserver) roundObserver(r);
  });
}

std::unique_ptr<Hub> Hub::Clone() const { return std::unique_ptr<Hub>(new Hub(*this)); }

Hub::Conn* Hub::Find(int id) {
  auto it = conns_.find(id);
  return it == conns_.end() ? nullptr : &it->second;
}

const Hub::Conn* Hub::Find(int id) const {
  auto it = conns_.find(id);
  return it == conns_.end() ? nullptr : &it->second;
}

int Hub::Open() {
  int id = nextId_++;
  Conn& c = conns_[id];
  c.id = id;
  traces_[id];
  log_.Line("conn %d: open", id);
  return id;
}

const ClientTrace* Hub::Trace(int id) const {
  auto it = traces_.find(id);
  return it == traces_.end() ? nullptr : &it->second;
}

void Hub::InjectMessage(int id, u16 code, const Bytes& body) {
  Conn* c = Find(id);
  if (!c || body.size() > size_t(TunnelRecord::kMaxData)) return;
  SendLobby(*c, kLobbyTunnelIn, TunnelBody(code, body));
  log_.Line("conn %d -> injected message %u (%zu bytes)", id, code, body.size());
}

void Hub::InjectLobby(int id, u16 code, const Bytes& body) {
  if (Conn* c = Find(id)) SendLobby(*c, code, body);
}

void Hub::InjectRaw(int id, const Bytes& bytes) {
  if (Conn* c = Find(id)) c->out.insert(c->out.end(), bytes.begin(), bytes.end());
  log_.Line("conn %d -> injected %zu raw bytes", id, bytes.size());
}

std::vector<int> Hub::Connections() const {
  std::vector<int> ids;
  for (const auto& [id, c] : conns_) ids.push_back(id);
  return ids;
}

void Hub::Receive(int id, const u8* data, size_t n) {
  Conn* c = Find(id);
  if (!c || c->state == Lobby::kGone) return;
  c->in.Append(data, n);
  u16 code = 0;
  Bytes body;
  while (c->state != Lobby::kGone && c->in.Next(&code, &body)) {
    c->recvCipher.DecryptBody(body.data(), u32(body.size()));
    OnPacket(*c, code, body);
    c = Find(id);
    if (!c) return;
  }
  // Every complete packet has been taken out, so what is left is one packet
  // that announces more than the client ever sends.
  if (c->state != Lobby::kGone && c->in.Buffered() > kMaxSendPacket) {
    log_.Line("conn %d: refused a packet larger than %u bytes; closing", id, kMaxSendPacket);
    c->state = Lobby::kGone;
    c->closing = true;
    LeaveRoom(*c, false);
  }
}

Bytes Hub::TakeOutput(int id) {
  Conn* c = Find(id);
  if (!c || c->out.empty()) return {};
  // A copy, so that the buffer keeps its room for the next packets.
  Bytes b(c->out.begin(), c->out.end());
  c->out.clear();
  return b;
}

void Hub::DropOutput(int id) {
  if (Conn* c = Find(id)) c->out.clear();
}

bool Hub::HasOutput(int id) const {
  const Conn* c = Find(id);
  return c && !c->out.empty();
}

bool Hub::WantsClose(int id) const {
  const Conn* c = Find(id);
  return !c || c->closing;
}

void Hub::Closed(int id) {
  Conn* c = Find(id);
  if (!c) return;
  log_.Line("conn %d: closed", id);
  if (c->state != Lobby::kGone) LeaveRoom(*c, false);
  conns_.erase(id);
}

// ---- packets ---------------------------------------------------------------------

void Hub::SendLobby(Conn& c, u16 code, const Bytes& body) {
  if (c.state == Lobby::kGone && !c.closing) return;
  AppendLobbyPacket(c.out, code, body.data(), u32(body.size()), c.sendCipher);
  if (code != kLobbyTunnelIn) log_.Line("conn %d -> lobby %u %s (%zu bytes)", c.id, code, LobbyName(code), body.size());
}

void Hub::SendTunnel(Conn& c, u16 code, const Bytes& body) {
  if (c.state != Lobby::kRoom) return;
  AppendTunnelPacket(c.out, kLobbyTunnelIn, code, body, c.sendCipher);
  if (log_.enabled()) log_.Line("conn %d -> %s", c.id, DescribeMessage(code, body.data(), body.size()).c_str());
}

void Hub::OnPacket(Conn& c, u16 code, Bytes& body) {
  // Enter records carry the lobby's credential and key records the session
  // key: neither is ever described beyond its code and length.
  log_.Line("conn %d <- lobby %u %s (%zu bytes)", c.id, code, LobbyName(code), body.size());
  ClientTrace& trace = traces_[c.id];
  trace.lobbyCodes.push_back(code);
  ByteStream s = ByteStream::InitReader();
  s.Attach(body.data(), u32(body.size()));
  try {
    switch (code) {
      case kLobbyHello: {
        if (c.state != Lobby::kHello) break;
        U32Record r;
        ReadU32Record(s, &r);
        SendLobby(c, kLobbyHello, {});
        c.state = Lobby::kAnswer;
        return;
      }
      case kLobbyAnswer: {
        if (c.state != Lobby::kAnswer) break;
        KeyRecord key;
        u16 n = config_.keyLength == 16 || config_.keyLength == 24 ? config_.keyLength : 32;
        key.length = u8(n);
        if (config_.keySource) config_.keySource(key.key, n);
        else FillKey(key.key, n);
        // The key goes out under the old key; every later packet in both
        // directions uses the new one.
        SendRecord(c, kLobbyKey, 33, [&](ByteStream& w) { WriteKeyRecord(w, key); });
        c.sendCipher.SetKey(key.key, n);
        c.recvCipher.SetKey(key.key, n);
        std::memset(key.key, 0, sizeof key.key);
        c.state = Lobby::kVersion;
        return;
      }
      case kLobbyVersion: {
        if (c.state != Lobby::kVersion) break;
        U32Record v;
        ReadU32Record(s, &v);
        trace.gameVersion = v.value;
        LoginReply reply;
        reply.serverVersion = config_.serverVersion;
        reply.result = config_.loginResult;
        CopyText(reply.notice.title, sizeof reply.notice.title, config_.noticeTitle.substr(0, 100));
        CopyText(reply.notice.text, sizeof reply.notice.text, config_.noticeText.substr(0, 250));
        if (config_.expectedGameVersion && v.value != config_.expectedGameVersion) {
          log_.Line("conn %d: game version %u refused (expected %u)", c.id, v.value, config_.expectedGameVersion);
          reply.result = 2;
          CopyText(reply.notice.title, sizeof reply.notice.title, "版本错误");
          CopyText(reply.notice.text, sizeof reply.notice.text, "请更新你的游戏");
        }
        SendRecord(c, kLobbyLoginReply, 512, [&](ByteStream& w) { WriteLoginReply(w, reply); });
        if (config_.loginError) SendLobby(c, kLobbyLoginError, {config_.loginError});
        if (config_.countedLists) {
          CountedListsRecord lists;
          lists.count1 = 1; lists.list1[0] = 7;
          SendRecord(c, kLobbyCountedLists, 2048, [&](ByteStream& w) { WriteCountedListsRecord(w, lists); });
        }
        c.state = reply.result <= 1 ? Lobby::kEnter : Lobby::kRefused;
        return;
      }
      case kLobbyEnterRoom: {
        if (c.state != Lobby::kEnter) break;
        EnterRoomRecord r;
        ReadEnterRoomRecord(s, &r);
        std::memset(r.enterText, 0, sizeof r.enterText);
        trace.idHigh = r.idHigh; trace.idLow = r.idLow; trace.enterValue = r.value;
        EnterRoom(c, r.idHigh, r.idLow, r.value);
        return;
      }
      case kLobbyHeartbeat: {
        if (c.state != Lobby::kRoom) break;
        U16Record r;
        ReadU16Record(s, &r);
        trace.heartbeatMs.push_back(clock_.NowMs());
        return;
      }
      case kLobbyTunnelOut: {
        if (c.state != Lobby::kRoom) break;
        // OnTunnel reads the trace's copy of the message: the scratch record
        // is reused by whatever OnTunnel sends.
        TunnelRecord& t = ScratchTunnel();
        ReadTunnelRecord(s, &t);
        trace.messages.push_back({t.code, Bytes(t.data, t.data + t.length)});
        const auto& [messageCode, message] = trace.messages.back();
        OnTunnel(c, messageCode, message.data(), message.size());
        return;
      }
      case kLobbyLeave: {
        if (c.state != Lobby::kRoom) break;
        LeaveRoom(c, true);
        c.state = Lobby::kGone;
        c.closing = true;
        return;
      }
      default:
        log_.Line("conn %d: unknown lobby code %u ignored", c.id, code);
        return;
    }
    log_.Line("conn %d: lobby %u %s out of sequence, ignored", c.id, code, LobbyName(code));
  } catch (const biosexception& e) {
    log_.Line("conn %d: lobby %u refused: body too short (error %d)", c.id, code, e.code);
  } catch (const agproexception& e) {
    log_.Line("conn %d: lobby %u refused: a length beyond its field (error %d)", c.id, code, e.code);
  }
}

// ---- time ------------------------------------------------------------------------

void Hub::Tick() {
  engine_->Tick();
  if (roundOver_) OnRoundOver();
  // Seats of players who dropped and did not come back in time are given up.
  std::uint64_t now = clock_.NowMs();
  for (size_t i = 0; i < users_.size(); ++i) {
    User& u = users_[i];
    if (!u.present || u.bot || u.conn >= 0 || !u.droppedAtMs) continue;
    if (now >= u.droppedAtMs + std::uint64_t(config_.reconnectSeconds) * 1000u) {
      log_.Line("room: seat %d given up, its player did not come back", u.seat);
      RemoveUser(int(i));
    }
  }
}

std::uint64_t Hub::NextDueMs() const {
  std::uint64_t due = engine_->NextDueMs();
  for (const User& u : users_)
    if (u.present && !u.bot && u.conn < 0 && u.droppedAtMs)
      due = std::min(due, u.droppedAtMs + std::uint64_t(config_.reconnectSeconds) * 1000u);
  return due;
}

bool Hub::Finished() const {
  if (!config_.stopWhenEmpty || !everEntered_) return false;
  for (const User& u : users_)
    if (u.present && !u.bot) return false;          // in the room, or awaited back
  return true;
}

}  // namespace ts
