// The relay protocol: how NetVideoSdk and the test server's relay talk. One
// TCP stream of packets, each [u32 length][u16 type][body] in little-endian
// order, where length counts the type and the body. No window, no socket:
// the codec only, shared by the client and the relay.
//
//   client -> relay                          relay -> client
//   1 Login {u16 version, user[64], pw[64]}  2 LoginResult {u32 error, u32 id}
//   3 EnterRoom {u32 room}                   4 EnterResult {u32 room, u32 error}
//   7 LeaveRoom {}                           5 RoomUsers {u32 room, u32 n, n x UserEntry}
//   8 Logout {}                              6 UserAtRoom {u8 entered, UserEntry}
//   9 Camera {u8 state}  (the own camera)    10 UserCamera {u32 id, u8 state}
//   11 Subscribe {u32 id, u8 on}             13 Frame {u32 from, u32 w, u32 h, w*h*4 bytes}
//   12 Frame {u32 w, u32 h, w*h*4 bytes}
//
// A UserEntry is {u32 id, u8 camera state, name[64]}. Texts are fixed fields,
// zero-terminated within their size. Frames are 32 bits a pixel, rows
// bottom-up; their sides are 1..kMaxSide. Anything else is malformed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace relay {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t kVersion = 1;
constexpr size_t kHeaderSize = 6;                 // u32 length + u16 type
constexpr size_t kTextSize = 64;
constexpr uint32_t kMaxSide = 1024;
constexpr size_t kMaxUsers = 64;                  // in one RoomUsers
constexpr size_t kUserEntrySize = 4 + 1 + kTextSize;
// The largest packet body: a relayed frame of the largest size.
constexpr size_t kMaxBody = 12 + size_t(kMaxSide) * kMaxSide * 4;

enum Type : uint16_t {
  kLogin = 1, kLoginResult = 2, kEnterRoom = 3, kEnterResult = 4, kRoomUsers = 5, kUserAtRoom = 6,
  kLeaveRoom = 7, kLogout = 8, kCamera = 9, kUserCamera = 10, kSubscribe = 11, kFrameOut = 12, kFrameIn = 13,
};

// Error codes of LoginResult and EnterResult.
enum : uint32_t { kOk = 0, kBadLogin = 1, kNotLoggedIn = 2, kBadRoom = 3, kAlreadyDone = 4 };

struct UserEntry {
  uint32_t id = 0;
  uint8_t camera = 0;
  std::string name;
};

// Whole packets (header included).
Bytes Packet(uint16_t type, const Bytes& body);
Bytes LoginPacket(const std::string& user, const std::string& password);
Bytes U32Packet(uint16_t type, uint32_t value);
Bytes PairPacket(uint16_t type, uint32_t a, uint32_t b);
Bytes CameraPacket(uint8_t state);
Bytes UserCameraPacket(uint32_t id, uint8_t state);
Bytes SubscribePacket(uint32_t id, bool on);
Bytes RoomUsersPacket(uint32_t room, const std::vector<UserEntry>& users);  // at most kMaxUsers
Bytes UserAtRoomPacket(bool entered, const UserEntry& user);
// pixels: width*height*4 bytes, rows bottom-up. from 0: the client's form (12).
Bytes FramePacket(uint32_t from, bool relayed, uint32_t width, uint32_t height, const uint8_t* pixels);

// Splits a stream into packets. Feed bytes; Next hands out whole packets.
// A length below 2 or above 2 + kMaxBody marks the stream broken (no resync).
class Reader {
 public:
  void Feed(const uint8_t* data, size_t n);
  // true with the next packet's type and body; false when none is whole yet.
  bool Next(uint16_t* type, Bytes* body);
  bool Broken() const { return broken_; }
  size_t Buffered() const { return buf_.size() - pos_; }

 private:
  Bytes buf_;
  size_t pos_ = 0;
  bool broken_ = false;
};

// Body readers: false when the body has the wrong length or bad values.
bool ReadLogin(const Bytes& b, uint16_t* version, std::string* user, std::string* password);
bool ReadU32(const Bytes& b, uint32_t* v);
bool ReadPair(const Bytes& b, uint32_t* a, uint32_t* c);
bool ReadCamera(const Bytes& b, uint8_t* state);
bool ReadUserCamera(const Bytes& b, uint32_t* id, uint8_t* state);
bool ReadSubscribe(const Bytes& b, uint32_t* id, bool* on);
bool ReadRoomUsers(const Bytes& b, uint32_t* room, std::vector<UserEntry>* users);
bool ReadUserAtRoom(const Bytes& b, bool* entered, UserEntry* user);
// The frame's sides and the offset of its pixels in b.
bool ReadFrame(const Bytes& b, bool relayed, uint32_t* from, uint32_t* width, uint32_t* height, size_t* pixelOffset);

uint32_t GetU32(const uint8_t* p);
void PutU32(uint8_t* p, uint32_t v);

}  // namespace relay
