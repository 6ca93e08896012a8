// Any byte stream through the relay protocol's reader: whole packets come out
// of it in order, every body reader either refuses or yields values that
// encode back to the same packet (the fixed forms) or to a packet that reads
// back the same values (the forms with texts).
#include "video/relay_protocol.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace relay;

namespace {

// Feeds an arbitrary byte string to the packet reader in small pieces and aborts the process as
// soon as a decoded packet breaks a round trip. The entry point drains the reader after each piece
// and hands what comes out to OnPacket, which offers the body to the body readers whatever the
// packet's type says. A refusal is a normal outcome, while a success has to survive being encoded
// again.
void Check(bool ok) {
  if (!ok) std::abort();
}

void OnPacket(uint16_t type, const Bytes& body) {
  const Bytes whole = Packet(type, body);
  uint32_t a = 0, b = 0, w = 0, h = 0, from = 0;
  uint8_t state = 0;
  bool on = false, entered = false;
  size_t offset = 0;
  uint16_t version = 0;
  std::string user, password;
  std::vector<UserEntry> users;
  UserEntry entry;
  if (ReadU32(body, &a)) Check(U32Packet(type, a) == whole);
  if (ReadPair(body, &a, &b)) Check(PairPacket(type, a, b) == whole);
  // CameraPacket takes no type, so the expected packet is built with kCamera; comparing with whole
  // would abort when a body of another type happens to fit.
  if (ReadCamera(body, &state)) Check(CameraPacket(state) == Packet(kCamera, body));
  if (ReadUserCamera(body, &a, &state)) Check(UserCameraPacket(a, state) == Packet(kUserCamera, body));
  if (ReadSubscribe(body, &a, &on)) Check(SubscribePacket(a, on) == Packet(kSubscribe, body));
  for (bool relayed : {false, true}) {
    if (!ReadFrame(body, relayed, &from, &w, &h, &offset)) continue;
    Check(w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide);
    // The pixels, four bytes each, must fill the rest of the body exactly: a 2 by 2 frame leaves
    // 16 bytes after offset.
    Check(offset + size_t(w) * h * 4 == body.size());
    Check(FramePacket(from, relayed, w, h, body.data() + offset) == Packet(relayed ? kFrameIn : kFrameOut, body));
  }
  if (ReadLogin(body, &version, &user, &password)) {
    Check(user.size() < kTextSize + 1 && password.size() < kTextSize + 1);
    Bytes again = LoginPacket(user, password);
    uint16_t t2 = 0;
    Bytes b2;
    Reader r;
    r.Feed(again.data(), again.size());
    Check(r.Next(&t2, &b2));
    std::string u2, p2;
    uint16_t v2 = 0;
    Check(ReadLogin(b2, &v2, &u2, &p2));
    // A text may be read at the full kTextSize but is expected back with at most kTextSize - 1
    // characters, hence the cut before comparing.
    Check(u2 == user.substr(0, kTextSize - 1) && p2 == password.substr(0, kTextSize - 1));
  }
  if (ReadRoomUsers(body, &a, &users)) {
    Check(users.size() <= kMaxUsers);
    Bytes again = RoomUsersPacket(a, users);
    std::vector<UserEntry> u2;
    uint32_t room = 0;
    Check(ReadRoomUsers(Bytes(again.begin() + kHeaderSize, again.end()), &room, &u2));
    // The sizes must agree before the loop below indexes u2 by the positions of users.
    Check(room == a && u2.size() == users.size());
    for (size_t i = 0; i < users.size(); ++i) Check(u2[i].id == users[i].id && u2[i].camera == users[i].camera);
  }
  if (ReadUserAtRoom(body, &entered, &entry)) {
    Bytes again = UserAtRoomPacket(entered, entry);
    UserEntry e2;
    bool en2 = false;
    Check(ReadUserAtRoom(Bytes(again.begin() + kHeaderSize, again.end()), &en2, &e2));
    Check(en2 == entered && e2.id == entry.id && e2.camera == entry.camera);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The stream arrives in pieces whose sizes the first byte chooses.
  Reader reader;
  // Pieces are 1 to 64 bytes: a first byte of 7 gives 8, and 64 wraps round to 1. Empty input
  // never touches data[0].
  size_t step = size ? size_t(data[0] % 64) + 1 : 1;
  size_t consumed = 0;
  for (size_t i = 1; i < size; i += step) {
    size_t n = std::min(step, size - i);
    reader.Feed(data + i, n);
    uint16_t type = 0;
    Bytes body;
    // One piece can complete several packets or none, so the reader is drained before the next
    // Feed.
    while (reader.Next(&type, &body)) {
      consumed += kHeaderSize + body.size();
      Check(body.size() <= kMaxBody);
      OnPacket(type, body);
    }
    if (reader.Broken()) break;
  }
  Check(consumed <= (size ? size - 1 : 0));
  return 0;
}
