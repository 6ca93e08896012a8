/*
 * Turns values into relay packets and back. The builders size a body, fill it at fixed offsets and
 * let Packet put the header in front. On the way in, Reader cuts the byte stream into types and
 * bodies, and the matching Read function checks a body's length before it takes values from it.
 * Only a Reader keeps state between calls, so each stream needs its own, fed in the order of
 * arrival.
 */
#include "video/relay_protocol.h"

#include <algorithm>
#include <cstring>

namespace relay {

// Put together byte by byte, so neither the host's byte order nor the pointer's alignment matters:
// 2C 01 00 00 reads as 300.
uint32_t GetU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void PutU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}

namespace {

void PutText(uint8_t* p, const std::string& s) {
  // Zeroing the whole field first supplies the terminator and the padding; at most 63 bytes of
  // text follow, so the last byte stays zero.
  std::memset(p, 0, kTextSize);
  std::memcpy(p, s.data(), std::min(s.size(), kTextSize - 1));
}
// A fixed text field: up to the first zero, never past the field.
std::string GetText(const uint8_t* p) {
  size_t n = 0;
  while (n < kTextSize && p[n]) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}
void PutEntry(uint8_t* p, const UserEntry& u) {
  PutU32(p, u.id);
  p[4] = u.camera;
  PutText(p + 5, u.name);
}
bool GetEntry(const uint8_t* p, UserEntry* u) {
  u->id = GetU32(p);
  u->camera = p[4];
  u->name = GetText(p + 5);
  // The entry is already filled in when a camera state above 2 is refused, so callers must go by
  // the result.
  return u->camera <= 2;
}

}  // namespace

Bytes Packet(uint16_t type, const Bytes& body) {
  Bytes out(kHeaderSize + body.size());
  // The length counts the two type bytes but not itself: a 4-byte body writes 6 here and makes a
  // packet of 10 bytes.
  PutU32(out.data(), uint32_t(body.size() + 2));
  out[4] = uint8_t(type);
  out[5] = uint8_t(type >> 8);
  if (!body.empty()) std::memcpy(out.data() + kHeaderSize, body.data(), body.size());
  return out;
}

Bytes LoginPacket(const std::string& user, const std::string& password) {
  Bytes b(2 + 2 * kTextSize);
  b[0] = uint8_t(kVersion);
  b[1] = uint8_t(kVersion >> 8);
  PutText(b.data() + 2, user);
  PutText(b.data() + 2 + kTextSize, password);
  return Packet(kLogin, b);
}
Bytes U32Packet(uint16_t type, uint32_t value) {
  Bytes b(4);
  PutU32(b.data(), value);
  return Packet(type, b);
}
Bytes PairPacket(uint16_t type, uint32_t a, uint32_t c) {
  Bytes b(8);
  PutU32(b.data(), a);
  PutU32(b.data() + 4, c);
  return Packet(type, b);
}
Bytes CameraPacket(uint8_t state) { return Packet(kCamera, Bytes{state}); }
Bytes UserCameraPacket(uint32_t id, uint8_t state) {
  Bytes b(5);
  PutU32(b.data(), id);
  b[4] = state;
  return Packet(kUserCamera, b);
}
Bytes SubscribePacket(uint32_t id, bool on) {
  Bytes b(5);
  PutU32(b.data(), id);
  b[4] = on ? 1 : 0;
  return Packet(kSubscribe, b);
}
Bytes RoomUsersPacket(uint32_t room, const std::vector<UserEntry>& users) {
  // The count field and the body size both come from the cut number, so they agree: 70 users are
  // sent as 64.
  size_t n = std::min(users.size(), kMaxUsers);
  Bytes b(8 + n * kUserEntrySize);
  PutU32(b.data(), room);
  PutU32(b.data() + 4, uint32_t(n));
  for (size_t i = 0; i < n; ++i) PutEntry(b.data() + 8 + i * kUserEntrySize, users[i]);
  return Packet(kRoomUsers, b);
}
Bytes UserAtRoomPacket(bool entered, const UserEntry& user) {
  Bytes b(1 + kUserEntrySize);
  b[0] = entered ? 1 : 0;
  PutEntry(b.data() + 1, user);
  return Packet(kUserAtRoom, b);
}
Bytes FramePacket(uint32_t from, bool relayed, uint32_t width, uint32_t height, const uint8_t* pixels) {
  size_t head = relayed ? 12 : 8;
  // Widened before multiplying, so the product is not computed in 32 bits. The sides are not
  // checked here; ReadFrame refuses 0 and anything above kMaxSide.
  size_t bytes = size_t(width) * height * 4;
  Bytes b(head + bytes);
  uint8_t* p = b.data();
  if (relayed) { PutU32(p, from); p += 4; }
  PutU32(p, width);
  PutU32(p + 4, height);
  if (bytes) std::memcpy(b.data() + head, pixels, bytes);
  return Packet(relayed ? kFrameIn : kFrameOut, b);
}

void Reader::Feed(const uint8_t* data, size_t n) {
  if (broken_ || !n) return;
  if (pos_ > 0 && pos_ == buf_.size()) { buf_.clear(); pos_ = 0; }
  // Consumed bytes are moved out only once they pass 1 MiB, which spares a move of the remainder
  // after each small packet.
  if (pos_ > (1u << 20)) { buf_.erase(buf_.begin(), buf_.begin() + long(pos_)); pos_ = 0; }
  buf_.insert(buf_.end(), data, data + n);
}

// Nothing is consumed until a packet is whole, so a false leaves the partial bytes for the next
// Feed. One Feed may complete several packets: call this until it answers false.
bool Reader::Next(uint16_t* type, Bytes* body) {
  if (broken_ || buf_.size() - pos_ < kHeaderSize) return false;
  const uint8_t* p = buf_.data() + pos_;
  uint32_t length = GetU32(p);
  // Tested before waiting for the body, so an impossible length ends the stream at once instead of
  // being buffered for.
  if (length < 2 || length > 2 + kMaxBody) { broken_ = true; return false; }
  if (buf_.size() - pos_ < 4 + size_t(length)) return false;
  *type = uint16_t(p[4] | p[5] << 8);
  body->assign(p + kHeaderSize, p + 4 + length);
  pos_ += 4 + length;
  return true;
}

bool ReadLogin(const Bytes& b, uint16_t* version, std::string* user, std::string* password) {
  if (b.size() != 2 + 2 * kTextSize) return false;
  *version = uint16_t(b[0] | b[1] << 8);
  *user = GetText(b.data() + 2);
  *password = GetText(b.data() + 2 + kTextSize);
  return true;
}
bool ReadU32(const Bytes& b, uint32_t* v) {
  if (b.size() != 4) return false;
  *v = GetU32(b.data());
  return true;
}
bool ReadPair(const Bytes& b, uint32_t* a, uint32_t* c) {
  if (b.size() != 8) return false;
  *a = GetU32(b.data());
  *c = GetU32(b.data() + 4);
  return true;
}
bool ReadCamera(const Bytes& b, uint8_t* state) {
  if (b.size() != 1 || b[0] > 2) return false;
  *state = b[0];
  return true;
}
bool ReadUserCamera(const Bytes& b, uint32_t* id, uint8_t* state) {
  if (b.size() != 5 || b[4] > 2) return false;
  *id = GetU32(b.data());
  *state = b[4];
  return true;
}
bool ReadSubscribe(const Bytes& b, uint32_t* id, bool* on) {
  if (b.size() != 5 || b[4] > 1) return false;
  *id = GetU32(b.data());
  *on = b[4] != 0;
  return true;
}
bool ReadRoomUsers(const Bytes& b, uint32_t* room, std::vector<UserEntry>* users) {
  if (b.size() < 8) return false;
  uint32_t n = GetU32(b.data() + 4);
  // The count is bounded before it sizes anything, and the body must match it exactly: 2 users
  // need 8 + 2 * 69 = 146 bytes.
  if (n > kMaxUsers || b.size() != 8 + size_t(n) * kUserEntrySize) return false;
  *room = GetU32(b.data());
  users->assign(n, UserEntry{});
  for (uint32_t i = 0; i < n; ++i)
    if (!GetEntry(b.data() + 8 + size_t(i) * kUserEntrySize, &(*users)[i])) return false;
  return true;
}
bool ReadUserAtRoom(const Bytes& b, bool* entered, UserEntry* user) {
  if (b.size() != 1 + kUserEntrySize || b[0] > 1) return false;
  *entered = b[0] != 0;
  return GetEntry(b.data() + 1, user);
}
bool ReadFrame(const Bytes& b, bool relayed, uint32_t* from, uint32_t* width, uint32_t* height, size_t* pixelOffset) {
  size_t head = relayed ? 12 : 8;
  if (b.size() < head) return false;
  const uint8_t* p = b.data();
  *from = 0;
  if (relayed) { *from = GetU32(p); p += 4; }
  *width = GetU32(p);
  *height = GetU32(p + 4);
  // With both sides at most 1024 the product below cannot exceed 4194304 bytes.
  if (*width == 0 || *height == 0 || *width > kMaxSide || *height > kMaxSide) return false;
  // An exact match lets the caller read width * height * 4 bytes from pixelOffset without another
  // check: a relayed 2x2 frame has 12 + 16 = 28 bytes.
  if (b.size() != head + size_t(*width) * *height * 4) return false;
  *pixelOffset = head;
  return true;
}

}  // namespace relay
