// The room side of the hub: users, seats and onlookers, the room script, the
// echoes of ready, chat and emotes, the see-cards requests, and the routing of
// game messages to the table.
#include <algorithm>
#include <cstdio>

#include "tools/testserver/hub.h"

namespace ts {

// Gives -1 for an unknown connection and for one that has not entered the room. An onlooker's own
// seat is negative too, so callers need only test for a value below 0.
int Hub::SeatOf(int id) const {
  const Conn* c = Find(id);
  if (!c || c->user < 0) return -1;
  return users_[c->user].seat;
}

// Departed users stay in users_ with present cleared, because connections refer to users by index;
// hence the test. Bots and dropped players still hold their seats and are found here. -1 means the
// seat is free.
int Hub::UserAtSeat(int seat) const {
  for (size_t i = 0; i < users_.size(); ++i)
    if (users_[i].present && users_[i].seat == seat) return int(i);
  return -1;
}

// --video-id-base is at most 4000000000, so adding a seat from 0 to 3 stays within 32 bits.
u32 Hub::DefaultVideoId(int seat) const { return config_.videoIdBase + u32(seat); }

std::string Hub::SeatName(int seat) const {
  int u = UserAtSeat(seat);
  return u < 0 ? std::string() : users_[u].name;
}

// Builds the record others see of a user; self is true only for the copy sent to that user. A
// seated player has status 2 when ready and 1 when not. It also works for a user just removed,
// whose fields are still in place.
PlayerRecord Hub::RecordOf(const User& u, u8 action, bool self) const {
  PlayerRecord r;
  r.action = action;
  r.kind = u.seat < 0 ? PlayerRecord::kOnlooker : 1;
  r.sex = u.sex;
  r.name = u.name;
  r.seat = i16(u.seat);
  r.idHigh = u.idHigh;
  r.idLow = u.idLow;
  r.ready = u.ready;
  // The table tells onlookers apart by status 5.
  r.status = u.seat < 0 ? PlayerRecord::kOnlooker : (u.ready ? 2 : 1);
  r.isSelf = self;
  return r;
}

// Reaches players and onlookers alike, but not connections still in an earlier lobby state.
// Connection ids are not negative, so -1 as exceptConn leaves nobody out.
void Hub::ToRoom(u16 code, const Bytes& body, int exceptConn) {
  for (auto& [id, c] : conns_)
    if (id != exceptConn && c.state == Lobby::kRoom) SendTunnel(c, code, body);
}

void Hub::ToAll(u16 code, const Bytes& body) { ToRoom(code, body); }

// Does nothing for a free seat, a bot or a dropped player, so callers need not check who sits
// there.
void Hub::ToSeat(int seat, u16 code, const Bytes& body) {
  int u = UserAtSeat(seat);
  if (u < 0 || users_[u].conn < 0) return;
  if (Conn* c = Find(users_[u].conn)) SendTunnel(*c, code, body);
}

void Hub::ToAllBut(int seat, u16 code, const Bytes& body) {
  // If the seat is free, or its user has no connection, nobody is left out and the whole room gets
  // the message.
  int u = UserAtSeat(seat);
  ToRoom(code, body, u < 0 ? -1 : users_[u].conn);
}

// ---- entering and leaving ------------------------------------------------------------

void Hub::EnterRoom(Conn& c, u32 idHigh, u32 idLow, u32 value) {
  // Set before the checks below, so an enter that is refused counts as well.
  everEntered_ = true;
  // A player coming back to the seat it dropped from.
  for (size_t i = 0; i < users_.size(); ++i) {
    User& u = users_[i];
    // A dropped player is still present but has no connection, and is recognised by both halves of
    // its id. It gets back its old entry with seat and name. The others are told nothing, because
    // LeaveRoom sent them no leave record when it dropped.
    if (u.present && !u.bot && u.conn < 0 && u.idHigh == idHigh && u.idLow == idLow) {
      u.conn = c.id;
      u.droppedAtMs = 0;
      c.user = int(i);
      c.state = Lobby::kRoom;
      log_.Line("room: conn %d returns to seat %d", c.id, u.seat);
      engine_->SetConnected(u.seat, true);
      SendRoomScript(c);
      return;
    }
  }
  for (const User& u : users_)
    if (u.present && u.conn >= 0 && u.idHigh == idHigh && u.idLow == idLow) {
      // Returns with c.user and c.state untouched, so the first connection keeps the place.
      log_.Line("conn %d: user %u:%u is already in the room; enter refused", c.id, idHigh, idLow);
      return;
    }

  User u;
  u.conn = c.id;
  u.idHigh = idHigh;
  u.idLow = idLow;
  u.value = value;
  // The wanted seat is tried first, then the lowest free one: with --seat 2 already taken and 1
  // and 3 free, the newcomer gets 1. If no seat is free, u.seat stays negative, which is what
  // marks an onlooker from here on.
  int want = config_.humanSeat >= 0 && config_.humanSeat < kSeats ? config_.humanSeat : 0;
  if (UserAtSeat(want) < 0) u.seat = want;
  for (int s = 0; s < kSeats && u.seat < 0; ++s)
    if (UserAtSeat(s) < 0) u.seat = s;
  if (u.seat < 0) {
    // The table is full: the newcomer watches the first player's seat.
    u.watch = 0;
    for (const User& o : users_)
      if (o.present && !o.bot && o.seat >= 0) { u.watch = o.seat; break; }
  }
  if (!config_.playerName.empty()) u.name = config_.playerName;
  else u.name = std::string("玩家") + std::to_string(u.seat >= 0 ? u.seat + 1 : int(users_.size()) + 1);
  // The entry is a copy, so later changes must go through users_[c.user], not u. Growing the
  // vector can also move its elements, which is why the connection stores an index and not a
  // pointer.
  users_.push_back(u);
  c.user = int(users_.size()) - 1;
  c.state = Lobby::kRoom;
  log_.Line("room: conn %d enters as user %u:%u, %s %d", c.id, idHigh, idLow, u.seat >= 0 ? "seat" : "onlooker of seat",
            u.seat >= 0 ? u.seat : u.watch);
  if (u.seat >= 0) engine_->SetBot(u.seat, false);
  SendRoomScript(c);
  // The newcomer is left out because its script has already brought its own record, marked as
  // self.
  ToRoom(PlayerRecord::kCode, Encode(RecordOf(users_[c.user], PlayerRecord::kEnter, false)), c.id);
  if (u.seat >= 0)
    ToRoom(SeatVideoIdMsg::kCode, Encode(SeatVideoIdMsg{1, videoIds_[u.seat], u8(u.seat)}), c.id);
  // During a running round the flag is not set, so such a player has to press start for the next
  // one. The echo includes the newcomer, whose client did not ask for it.
  if (config_.autoReady && u.seat >= 0 && engine_->phase() == Phase::kIdle) {
    users_[c.user].ready = true;
    ToRoom(ReadyRecord::kCode, Encode(ReadyRecord{u8(u.seat)}));
    MaybeStartRound();
  }
}

// Brings one client up to date, whether it is new, returning or an onlooker. The order is fixed:
// version and reset come first, the user's own record before those of the others, and the state of
// a running round after the seats are filled. Only c receives anything. c.user must already point
// to its entry.
void Hub::SendRoomScript(Conn& c) {
  const User& me = users_[c.user];
  const bool idle = engine_->phase() == Phase::kIdle;
  SendTunnel(c, RoomVersion::kCode, Encode(RoomVersion{}));
  // An onlooker is given the seat it watches, so its table is laid out from there.
  SendTunnel(c, RoomReset::kCode, Encode(RoomReset{u8(me.seat >= 0 ? me.seat : me.watch)}));
  TableRecord t; t.running = !idle; t.tableNumber = config_.tableNumber;
  SendTunnel(c, TableRecord::kCode, Encode(t));
  SendVideoLogin(c);
  SendTunnel(c, PlayerRecord::kCode, Encode(RecordOf(me, PlayerRecord::kEnter, true)));
  // Both references point into users_, so comparing addresses leaves out exactly the user itself,
  // even when names are equal.
  for (const User& u : users_)
    if (u.present && &u != &me) SendTunnel(c, PlayerRecord::kCode, Encode(RecordOf(u, PlayerRecord::kEnter, false)));
  SendTunnel(c, FloodLimitsRecord::kCode, Encode(FloodLimitsRecord{config_.chatSeconds, config_.emoteSeconds}));
  for (u32 kind = 0; kind < 5; ++kind) {
    // Kinds 0 to 3 are sent even with an empty address; kind 4 only when --web-media gave one.
    if (kind == 4 && config_.webPages[kind].empty()) continue;
    WebPageRecord w; w.kind = kind; w.url = config_.webPages[kind];
    SendTunnel(c, WebPageRecord::kCode, Encode(w));
  }
  // Starting makes sense only for a seated player between rounds. A countdown of 0 sends no
  // countdown record.
  if (idle && me.seat >= 0) {
    SendTunnel(c, StartPermissionRecord::kCode, Encode(StartPermissionRecord{}));
    if (config_.startCountdown)
      SendTunnel(c, CountdownRecord::kCode, Encode(CountdownRecord{u8(me.seat), config_.startCountdown}));
  }
  for (const std::string& line : config_.roomTexts) {
    RoomTextRecord r; r.kind = 1; r.text = line;
    SendTunnel(c, RoomTextRecord::kCode, r.Encode());
  }
  SeatVideoIdsMsg video; video.ids = videoIds_;
  SendTunnel(c, SeatVideoIdsMsg::kCode, Encode(video));
  // me.seat is negative for an onlooker, so the engine can tell whose view to restore.
  for (auto& [code, body] : engine_->RestoreMessages(me.seat)) SendTunnel(c, code, body);
  for (const std::string& line : config_.textLines) {
    TextRecord r;
    // The precision cuts a long line to 500 bytes, and snprintf adds the terminating zero.
    std::snprintf(r.text, sizeof r.text, "%.500s", line.c_str());
    SendRecord(c, kLobbyText, 520, [&](ByteStream& w) { WriteTextRecord(w, r); });
  }
  if (!config_.endNotice.empty()) {
    NoticeRecord n;
    std::snprintf(n.text, sizeof n.text, "%.250s", config_.endNotice.c_str());
    SendRecord(c, kLobbyNotice, 512, [&](ByteStream& w) { WriteNoticeRecord(w, n); });
  }
}

// Three outcomes: a connection without a user is ignored; a seated player lost in mid-round keeps
// the seat; anyone else is removed at once. That last group covers onlookers, players between
// rounds and players who leave on purpose.
void Hub::LeaveRoom(Conn& c, bool deliberate) {
  if (c.user < 0) return;
  int index = c.user;
  c.user = -1;
  User& u = users_[index];
  u.conn = -1;
  // Withdraws what this onlooker had asked for. Otherwise the watched seat would go on answering
  // "busy" to the next one.
  for (SeeRequest& r : see_) if (r.conn == c.id) r = SeeRequest{};
  if (u.seat >= 0 && engine_->phase() != Phase::kIdle && !deliberate) {
    // The round goes on and the table plays for the seat until its player comes back.
    engine_->SetConnected(u.seat, false);
    // 0 in droppedAtMs means not dropped, so a clock reading of 0 is stored as 1.
    u.droppedAtMs = std::max<std::uint64_t>(1, clock_.NowMs());
    log_.Line("room: seat %d dropped; kept for %u seconds", u.seat, config_.reconnectSeconds);
    return;
  }
  RemoveUser(index, c.id);
}

// Also works for a user who is still connected, whose connection is then detached here. Clearing
// present first makes a second call harmless and frees the seat for UserAtSeat. The entry stays in
// users_ so that other indices keep their meaning.
void Hub::RemoveUser(int index, int leavingConn) {
  User& u = users_[index];
  if (!u.present) return;
  u.present = false;
  DropVideoAccount(u);
  if (u.conn >= 0) if (Conn* c = Find(u.conn)) c->user = -1;
  u.conn = -1;
  ToRoom(PlayerRecord::kCode, Encode(RecordOf(u, PlayerRecord::kLeave, false)), leavingConn);
  if (u.seat >= 0) {
    engine_->SetConnected(u.seat, false);
    // The request was addressed to the player now gone, so the next one in the seat must not
    // inherit it. The same goes for the video id, which returns to its default.
    if (see_[u.seat].conn >= 0) see_[u.seat] = SeeRequest{};
    videoIds_[u.seat] = DefaultVideoId(u.seat);
  }
}

// ---- room messages ------------------------------------------------------------------

void Hub::OnTunnel(Conn& c, u16 code, const u8* data, size_t len) {
  if (log_.enabled()) log_.Line("conn %d <- %s", c.id, DescribeMessage(code, data, len).c_str());
  if (c.user < 0) return;
  User& u = users_[c.user];
  // A positive value is the fixed length of that message, and any other size is refused here. For
  // other codes the length is left to the handler's Read.
  int expect = ExpectedLength(code);
  if (expect > 0 && size_t(expect) != len) {
    log_.Line("conn %d: message %u refused: %zu bytes, expected %d", c.id, code, len, expect);
    return;
  }
  const bool seated = u.seat >= 0;
  switch (code) {
    case ReadyRecord::kCode: OnReady(c, u, data, len); return;
    case ChatRecord::kCode: OnChat(c, u, data, len); return;
    case EmoteMessage::kCode: OnEmote(c, u, data, len); return;
    case SeeCardsMsg::kCode: OnSeeCards(c, u, data, len); return;
    case SeatVideoIdMsg::kCode: OnVideoId(c, u, data, len); return;
    // Game messages go to the engine under the sender's own seat as the server knows it, not one
    // named in the message. These cases end with break and not return, so that the check for a
    // finished round below the switch is reached.
    case RoarMsg::kCode: {
      RoarMsg m;
      if (seated && RoarMsg::Read(data, len, m)) engine_->OnRoar(u.seat, m);
      else log_.Line("conn %d: roar from an onlooker ignored", c.id);
      break;
    }
    case PlayMsg::kCode: {
      PlayMsg m;
      if (seated && PlayMsg::Read(data, len, m)) engine_->OnPlay(u.seat, m);
      else log_.Line("conn %d: play from an onlooker ignored", c.id);
      break;
    }
    case TrusteeMsg::kCode: {
      TrusteeMsg m;
      if (seated && TrusteeMsg::Read(data, len, m)) engine_->OnTrustee(u.seat, m);
      else log_.Line("conn %d: trustee message from an onlooker ignored", c.id);
      break;
    }
    default:
      log_.Line("conn %d: message %u is not one a client sends; ignored", c.id, code);
      return;
  }
  // Handled once the engine call has returned, so OnRoundOver does not run in the middle of a
  // move.
  if (roundOver_) OnRoundOver();
}

void Hub::OnReady(Conn& c, User& u, const u8* data, size_t len) {
  ReadyRecord r;
  if (!ReadyRecord::Read(data, len, r)) return;
  // Refuses onlookers, a ready for someone else's seat, one during a round and a repeated one. The
  // last keeps a double press from being echoed twice.
  if (u.seat < 0 || r.seat != u.seat || engine_->phase() != Phase::kIdle || u.ready) {
    log_.Line("conn %d: ready for seat %d refused", c.id, r.seat);
    return;
  }
  u.ready = true;
  ToRoom(ReadyRecord::kCode, Encode(ReadyRecord{u8(u.seat)}));
  MaybeStartRound();
}

void Hub::MaybeStartRound() {
  // All four seats must be taken and ready, and a player must also be connected: a seat kept for a
  // dropped player holds up the next round.
  for (int s = 0; s < kSeats; ++s) {
    int u = UserAtSeat(s);
    if (u < 0 || !users_[u].ready || (!users_[u].bot && users_[u].conn < 0)) return;
  }
  // Cleared before the round starts, so each round needs new ready messages. OnRoundOver sets the
  // flags of the bots again.
  for (User& u : users_) if (u.present) u.ready = false;
  engine_->StartRound();
  // Catches a round that is already over when StartRound returns. OnRoundOver never starts a round
  // itself, so the two cannot call each other in a loop.
  if (roundOver_) OnRoundOver();
}

void Hub::OnRoundOver() {
  roundOver_ = false;
  // Bots get ready at once for the next round; players press start again.
  for (int s = 0; s < kSeats; ++s) {
    int u = UserAtSeat(s);
    if (u >= 0 && users_[u].bot) {
      users_[u].ready = true;
      ToRoom(ReadyRecord::kCode, Encode(ReadyRecord{u8(s)}));
    }
  }
  ToRoom(StartPermissionRecord::kCode, Encode(StartPermissionRecord{}));
}

void Hub::OnChat(Conn& c, User& u, const u8* data, size_t len) {
  ChatRecord r;
  if (!ChatRecord::Read(data, len, r)) return;
  // There is no seat check: onlookers may chat too. The name in the message is replaced by the one
  // the server holds.
  if (r.text.empty()) { log_.Line("conn %d: empty chat line ignored", c.id); return; }
  // The clients print name and text with nothing between them.
  r.name = u.name + "说：";
  ToRoom(ChatRecord::kCode, Encode(r));
}

void Hub::OnEmote(Conn& c, User& u, const u8* data, size_t len) {
  EmoteMessage e;
  if (!EmoteMessage::Read(data, len, e)) return;
  // The message counts seats from 1, so the player in seat 2 must send 3. Onlookers cannot send
  // emotes.
  if (u.seat < 0 || e.seatPlus1 != u.seat + 1 || e.style > 3 || e.index > 99 || (e.kind != 1 && e.kind != 3)) {
    log_.Line("conn %d: emote refused (seat %d, style %d, index %d)", c.id, e.seatPlus1 - 1, e.style, e.index);
    return;
  }
  e.zero = 0;
  ToRoom(EmoteMessage::kCode, Encode(e));
}

void Hub::OnVideoId(Conn& c, User& u, const u8* data, size_t len) {
  SeatVideoIdMsg m;
  if (!SeatVideoIdMsg::Read(data, len, m) || u.seat < 0 || m.seat != u.seat) {
    log_.Line("conn %d: video id refused", c.id);
    return;
  }
  // Kind 1 follows the client's video login and names its id; the camera
  // kinds 2 and 3 are the client's own business.
  if (m.kind != 1 || m.videoId == 0) return;
  // Kept as well as passed on, so that whoever enters later gets it in the room script.
  videoIds_[u.seat] = m.videoId;
  ToRoom(SeatVideoIdMsg::kCode, Encode(SeatVideoIdMsg{1, m.videoId, u8(u.seat)}), c.id);
}

// An onlooker's request and the seated player's answer both arrive here, told apart by the
// sender's seat. see_ holds at most one open request for each seat, from the moment it is passed
// on until it is answered or one side leaves.
void Hub::OnSeeCards(Conn& c, User& u, const u8* data, size_t len) {
  SeeCardsMsg m;
  if (!SeeCardsMsg::Read(data, len, m)) return;
  if (u.seat < 0) {
    // An onlooker asks to see the cards of the seat it watches.
    if (m.kind != SeeCardsMsg::kRequest || engine_->phase() == Phase::kIdle) {
      log_.Line("conn %d: see-cards message %d refused", c.id, m.kind);
      return;
    }
    int w = u.watch;
    // An onlooker who asks twice before the answer also gets "busy".
    if (see_[w].conn >= 0) {
      SendTunnel(c, SeeCardsMsg::kCode, Encode(SeeCardsMsg{SeeCardsMsg::kBusy, u.idLow, u.idHigh, ""}));
      return;
    }
    int holder = UserAtSeat(w);
    if (holder < 0) return;
    const User& h = users_[holder];
    if (h.bot || h.conn < 0) {
      // Bots, and seats played for, agree at once.
      SendTunnel(c, SeeCardsMsg::kCode, Encode(SeeCardsMsg{SeeCardsMsg::kConsent, u.idLow, u.idHigh, h.name}));
      WatchedHandMsg hand; hand.count = u8(engine_->hand(w).size()); hand.cards = ToRow(engine_->hand(w));
      SendTunnel(c, WatchedHandMsg::kCode, Encode(hand));
      return;
    }
    // The request names its sender by the id the server knows, whatever it carried.
    see_[w] = SeeRequest{c.id, u.idLow, u.idHigh};
    if (Conn* hc = Find(h.conn))
      SendTunnel(*hc, SeeCardsMsg::kCode, Encode(SeeCardsMsg{SeeCardsMsg::kRequest, u.idLow, u.idHigh, u.name}));
    return;
  }
  // A seated player answers a request for its own cards.
  SeeRequest req = see_[u.seat];
  // The answer must carry the id of the open request, so a late answer meant for an earlier
  // onlooker cannot show the cards to the present one.
  if ((m.kind != SeeCardsMsg::kConsent && m.kind != SeeCardsMsg::kRefusal) || req.conn < 0 ||
      m.idLow != req.idLow || m.idHigh != req.idHigh) {
    log_.Line("conn %d: see-cards answer refused (no such request)", c.id);
    return;
  }
  // Cleared for a refusal as well as a consent, so the seat can be asked again. req is a copy and
  // stays valid.
  see_[u.seat] = SeeRequest{};
  Conn* oc = Find(req.conn);
  if (!oc) return;
  // The consent goes out before the cards, in the same order as for a bot's seat.
  SendTunnel(*oc, SeeCardsMsg::kCode, Encode(SeeCardsMsg{m.kind, req.idLow, req.idHigh, u.name}));
  if (m.kind == SeeCardsMsg::kConsent) {
    WatchedHandMsg hand; hand.count = u8(engine_->hand(u.seat).size()); hand.cards = ToRow(engine_->hand(u.seat));
    SendTunnel(*oc, WatchedHandMsg::kCode, Encode(hand));
  }
}

// ---- log descriptions ------------------------------------------------------------------

std::string DescribeMessage(u16 code, const u8* d, size_t len) {
  // A line too long for the buffer is cut, not refused. snprintf returns the length it wanted, so
  // n can pass the size of buf; add then writes nothing more.
  char buf[160];
  int n = std::snprintf(buf, sizeof buf, "%s %u %s (%zu bytes)", code < 20 ? "room" : "game", code,
                        MessageName(code), len);
  auto add = [&](const char* fmt, auto... a) {
    if (n >= 0 && size_t(n) < sizeof buf) n += std::snprintf(buf + n, sizeof buf - size_t(n), fmt, a...);
  };
  // The bytes below are read at fixed offsets, so they are touched only when the message has its
  // exact length. Otherwise the line ends after the byte count.
  if (int(len) == ExpectedLength(code)) {
    switch (code) {
      // Read as a signed 16-bit value, so an onlooker shows as seat -1.
      case 4: add(": action %d seat %d", d[0], i16(get_u16(d, 117))); break;
      case 9: add(": seat %d", d[0]); break;
      case 22: add(": op %d seat %d count %d", d[0], d[1], d[2]); break;
      case 23: add(": kind %d card %d seat %d", d[0], d[1], d[2]); break;
      case 24: add(": seat %d %s", d[0], d[1] ? "roars" : "declines"); break;
      // These fields count seats from 1: a byte of 3 prints as seat 2, and 0 prints as -1.
      case 25: add(": roarer %d banker %d", d[0] - 1, d[1] - 1); break;
      case 26:
        if (d[1]) add(": seat %d plays %d cards, type %d", d[0], d[1], int(get_u32(d, 3)));
        else add(": seat %d passes", d[0]);
        break;
      case 27: add(": leader %d", d[0] - 1); break;
      case 29: add(": kind %d", d[0]); break;
      case 32: add(": kind %d seat %d", d[0], d[1]); break;
      case 33: add(": %d %d %d %d", d[0], d[1], d[2], d[3]); break;
      case 36: add(": seat %d state %d", d[0], d[1]); break;
      case 38: add(": seat %d phase %u", d[0] - 1, get_u32(d, 5)); break;
      case 39: add(": won %d %d %d %d", d[114], d[115], d[116], d[117]); break;
      default: break;
    }
  }
  return buf;
}

}  // namespace ts
