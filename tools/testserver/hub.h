// The server without its sockets: every connection's lobby protocol (framing,
// cipher, login), the room (users, seats, onlookers, chat, emotes, readiness)
// and the table, driven by bytes in and bytes out. Server (server.h) runs it
// on real sockets; tests may also feed it directly. Single-threaded.
//
// Lobby sequence of one connection, as the server answers it:
//   client 1 {u32 1}        -> server 1 (empty body)
//   client 11 (empty)       -> server 12 {length, key}; from here on both
//                              directions use that key
//   client 113 {version}    -> server 114 {result, version[, notice]}
//                              (then 11103 and 11051 when configured)
//   client 11100 {enter}    -> the room script in tunnel messages 11200
//   client 11201 {tunnel}   -> room codes 9, 13, 17; game codes 24, 26, 29, 34, 36
//   client 2 (heartbeat), 11101 (leave)
// Malformed packets are logged and dropped; a packet larger than any the
// client sends closes the link.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/lobby_records.h"
#include "net/packet_frame.h"
#include "net/session_cipher.h"
#include "tools/testserver/engine.h"

namespace ts {

constexpr u32 kGameVersion = 120090702;

class VideoAccounts;

struct ServerConfig {
  EngineConfig engine;
  int bots = 3;                          // seats taken by bots (0 to 3)
  int humanSeat = -1;                    // seat of the first player; -1 the first free one
  u32 expectedGameVersion = kGameVersion;  // 0 accepts any version
  u32 serverVersion = kGameVersion;
  u16 keyLength = 32;                    // session key: 16, 24 or 32 bytes
  // Lobby answers for tests.
  u8 loginResult = 0;                    // 0 accepted, 1 with a notice, 2/3 refused with a notice
  std::string noticeTitle, noticeText;   // the notice of results 1 to 3
  u8 loginError = 0;                     // non-zero: 11103 with it after the login reply
  bool countedLists = false;             // 11051 after the login reply
  std::vector<std::string> textLines;    // 107 lines after the room script
  std::vector<std::string> roomTexts;    // room code 12 lines after the room script
  std::string endNotice;                 // non-empty: 11104 after the room script (the client quits)
  // Room.
  u32 tableNumber = 1;
  i32 chatSeconds = 0, emoteSeconds = 0;
  std::array<std::string, 5> webPages;   // room code 18, kinds 0 ad, 1 shop, 2 pay, 3 help, 4 media (sent when set)
  u32 startCountdown = 0;                // room code 3 seconds; 0 none
  bool autoReady = false;                // a seated player counts as ready on entering (no start press)
  std::string playerName;                // name of players; empty: "玩家" and the seat
  // Life.
  bool stopWhenEmpty = true;             // Finished() once the last client has left
  u32 reconnectSeconds = 60;             // how long a dropped player's seat is kept
  // Video: the seats' video user ids (messages 35 and 34) until a client
  // reports its own; made up, stable and non-zero: base + seat.
  u32 videoIdBase = 80001;
  // The video relay (video_relay.h): with accounts and a port, each client
  // gets an account in room message 15 and its seat's video id is that
  // account's; without them no message 15 is sent.
  std::shared_ptr<VideoAccounts> videoAccounts;
  u16 videoPort = 0;
  // Test hook: fills the session key instead of the kernel's randomness, so
  // that a fuzz run can be repeated byte for byte. Empty: getrandom.
  std::function<void(u8* key, size_t n)> keySource;
};

// What one client sent, for tests of the client: lobby codes in order, the
// times of its heartbeats, its version and user id, and every room or game
// message it tunnelled. The enter text is not kept.
struct ClientTrace {
  std::vector<u16> lobbyCodes;
  std::vector<std::uint64_t> heartbeatMs;
  u32 gameVersion = 0, idHigh = 0, idLow = 0, enterValue = 0;
  std::vector<std::pair<u16, Bytes>> messages;
};

class Hub : public TableOutput {
 public:
  Hub(const ServerConfig& config, PlayJudge& judge, Clock& clock, Log& log);
  ~Hub() override;

  // A copy of the whole state (every connection with its cipher and buffers,
  // the traces, the room and the table in play) over the same judge, clock
  // and log; the video accounts of the configuration are shared, not copied.
  // A fuzz target builds a state once and starts each input from a copy.
  std::unique_ptr<Hub> Clone() const;

  // ---- connections (ids are never reused) ----
  int Open();                                     // a new client connection
  void Receive(int id, const u8* data, size_t n); // bytes from the client
  Bytes TakeOutput(int id);                       // bytes for the client, in order
  void DropOutput(int id);                        // the same bytes let go of unread
  bool HasOutput(int id) const;
  bool WantsClose(int id) const;                  // close once its output is written
  void Closed(int id);                            // the link is gone
  std::vector<int> Connections() const;
  const ClientTrace* Trace(int id) const;         // kept after the link closes; null for unknown ids

  // ---- test hooks: anything at all, to a client in the room ----
  void InjectMessage(int id, u16 code, const Bytes& body);    // a tunnel message, any length
  void InjectLobby(int id, u16 code, const Bytes& body);      // a lobby packet under the session key
  void InjectRaw(int id, const Bytes& bytes);                 // bytes as they are (split or bad packets)

  // ---- time ----
  void Tick();
  std::uint64_t NextDueMs() const;                // UINT64_MAX: nothing pending
  bool Finished() const;                          // the last client has left

  GameEngine& engine() { return *engine_; }
  std::function<void(const RoundResult&)> roundObserver;   // told of every settled round
  int SeatOf(int id) const;                       // seat of a connection's user; -1 none

  // TableOutput: where the table's messages go.
  void ToAll(u16 code, const Bytes& body) override;
  void ToSeat(int seat, u16 code, const Bytes& body) override;
  void ToAllBut(int seat, u16 code, const Bytes& body) override;

 private:
  Hub(const Hub& other);                          // Clone
  void WatchRounds();                             // the engine's round-over handler

  enum class Lobby { kHello, kAnswer, kVersion, kEnter, kRefused, kRoom, kGone };
  struct Conn {
    int id = 0;
    Lobby state = Lobby::kHello;
    SessionCipher sendCipher, recvCipher;
    PacketAssembler in;
    Bytes out;
    bool closing = false;
    int user = -1;                                 // index into users_
  };
  struct User {
    bool present = true;                           // false once gone for good
    int conn = -1;                                 // -1: a bot, or a dropped player
    bool bot = false;
    u32 idHigh = 0, idLow = 0, value = 0;
    std::string name;
    int seat = -1;                                 // -1: an onlooker
    int watch = 0;                                 // the seat an onlooker watches
    bool ready = false;
    u32 sex = 1;
    std::uint64_t droppedAtMs = 0;                 // when a seated player's link broke
    std::string videoUser;                         // its relay account (hub_video.cpp); empty none
    u32 videoId = 0;
  };
  struct SeeRequest { int conn = -1; u32 idLow = 0, idHigh = 0; };

  // lobby (hub.cpp)
  void OnPacket(Conn& c, u16 code, Bytes& body);
  void SendLobby(Conn& c, u16 code, const Bytes& body);
  // A lobby record through its writer; capacity bounds the body.
  template <class W> void SendRecord(Conn& c, u16 code, u32 capacity, W&& write) {
    Bytes body(capacity, 0);
    ByteStream s = ByteStream::InitWriter();
    s.Attach(body.data(), capacity);
    write(s);
    body.resize(s.Tell());
    SendLobby(c, code, body);
  }
  void SendTunnel(Conn& c, u16 code, const Bytes& body);
  Conn* Find(int id);
  const Conn* Find(int id) const;

  // room (room.cpp)
  void EnterRoom(Conn& c, u32 idHigh, u32 idLow, u32 value);
  void SendRoomScript(Conn& c);
  void OnTunnel(Conn& c, u16 code, const u8* data, size_t len);
  void OnReady(Conn& c, User& u, const u8* data, size_t len);
  void OnChat(Conn& c, User& u, const u8* data, size_t len);
  void OnEmote(Conn& c, User& u, const u8* data, size_t len);
  void OnSeeCards(Conn& c, User& u, const u8* data, size_t len);
  void OnVideoId(Conn& c, User& u, const u8* data, size_t len);
  void LeaveRoom(Conn& c, bool deliberate);
  void RemoveUser(int index, int leavingConn = -1);   // tells everybody else
  void MaybeStartRound();
  void OnRoundOver();
  PlayerRecord RecordOf(const User& u, u8 action, bool self) const;
  void ToRoom(u16 code, const Bytes& body, int exceptConn = -1);
  int UserAtSeat(int seat) const;
  std::string SeatName(int seat) const;
  u32 DefaultVideoId(int seat) const;
  // video (hub_video.cpp)
  void SendVideoLogin(Conn& c);                   // makes the user's account on first use
  void DropVideoAccount(User& u);

  ServerConfig config_;
  Clock& clock_;
  Log& log_;
  std::unique_ptr<GameEngine> engine_;
  std::map<int, Conn> conns_;
  std::map<int, ClientTrace> traces_;
  std::vector<User> users_;
  std::array<SeeRequest, kSeats> see_{};
  std::array<u32, kSeats> videoIds_{};             // by seat; see ServerConfig::videoIdBase
  int nextId_ = 1;
  bool everEntered_ = false;
  bool roundOver_ = false;
};

// The body of a tunnel packet (11200 or 11201) carrying one room or game
// message; empty when the message is longer than the tunnel's 3072 bytes.
Bytes TunnelBody(u16 code, const Bytes& message);

// One packet under `cipher` at the end of `out`, built in place: a lobby
// packet with the n bytes of body (nothing when n is past a packet's 65535),
// or a tunnel packet (lobbyCode 11200 or 11201) carrying the message
// TunnelBody would.
void AppendLobbyPacket(Bytes& out, u16 code, const u8* body, u32 n, const SessionCipher& cipher);
void AppendTunnelPacket(Bytes& out, u16 lobbyCode, u16 code, const Bytes& message, const SessionCipher& cipher);

// A short readable description of a room or game message for the log.
std::string DescribeMessage(u16 code, const u8* data, size_t len);

}  // namespace ts
