// Writes the seeds of fuzz_video_relay into the folder given: a client's
// stream, a relay's stream and a stream with a length no packet can have.
// The first byte of each is the piece size the target feeds the stream in.
#include "video/relay_protocol.h"

#include <cstdio>
#include <filesystem>
#include <string>

using namespace relay;

namespace {
void Append(Bytes& out, const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); }
bool Write(const std::string& dir, const char* name, const Bytes& b) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::string dir = argv[1];
  std::filesystem::create_directories(dir);
  uint8_t pixels[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  Bytes client{7};
  Append(client, LoginPacket("video90001", "0123456789abcdef"));
  Append(client, U32Packet(kEnterRoom, 1));
  Append(client, CameraPacket(2));
  Append(client, SubscribePacket(90002, true));
  Append(client, FramePacket(0, false, 2, 2, pixels));
  Append(client, Packet(kLeaveRoom, {}));
  Append(client, Packet(kLogout, {}));
  Bytes server{32};
  Append(server, PairPacket(kLoginResult, kOk, 90001));
  Append(server, PairPacket(kEnterResult, 1, kOk));
  Append(server, RoomUsersPacket(1, {UserEntry{90002, 2, "video90002"}, UserEntry{90003, 1, "video90003"}}));
  Append(server, UserAtRoomPacket(true, UserEntry{90004, 0, "video90004"}));
  Append(server, UserCameraPacket(90002, 1));
  Append(server, FramePacket(90002, true, 2, 2, pixels));
  Bytes broken{1};
  Bytes bad = Packet(kFrameOut, Bytes(10, 0));
  PutU32(bad.data(), 0xFFFFFFF0u);
  Append(broken, bad);
  return Write(dir, "client_stream", client) && Write(dir, "relay_stream", server) && Write(dir, "broken_length", broken)
             ? 0 : 1;
}
