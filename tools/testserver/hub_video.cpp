// The hub's side of the video relay: an account for each user who enters
// (name, a random password, a video id and the table's room), announced in
// room message 15, and dropped when the user leaves for good.
#include <sys/random.h>

#include <cstdio>

#include "tools/testserver/hub.h"
#include "tools/testserver/video_relay.h"

namespace ts {

namespace {
constexpr u32 kVideoAccountIdBase = 90001;

std::string RandomPassword(const std::function<void(u8*, size_t)>& source) {
  u8 raw[12] = {};
  if (source) {
    source(raw, sizeof raw);
  } else {
    size_t got = 0;
    while (got < sizeof raw) {
      ssize_t r = getrandom(raw + got, sizeof raw - got, 0);
      if (r <= 0) break;
      got += size_t(r);
    }
  }
  std::string out;
  char hex[3];
  for (u8 b : raw) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    out += hex;
  }
  return out;
}
}  // namespace

void Hub::SendVideoLogin(Conn& c) {
  if (!config_.videoAccounts || config_.videoPort == 0 || c.user < 0) return;
  User& u = users_[c.user];
  if (u.videoUser.empty()) {
    u.videoId = kVideoAccountIdBase + u32(c.user);
    u.videoUser = "video" + std::to_string(u.videoId);
  }
  // A fresh password for every link; an older one stops working.
  VideoAccounts::Account a;
  a.password = RandomPassword(config_.keySource);
  a.id = u.videoId;
  a.room = config_.tableNumber;
  config_.videoAccounts->Add(u.videoUser, a);
  if (u.seat >= 0) videoIds_[u.seat] = u.videoId;
  VideoLoginRecord r;
  r.server = "127.0.0.1";
  r.port = config_.videoPort;
  r.user = u.videoUser;
  r.password = a.password;
  r.room = a.room;
  SendTunnel(c, VideoLoginRecord::kCode, Encode(r));
  log_.Line("room: conn %d has video account %s, id %u", c.id, u.videoUser.c_str(), u.videoId);
}

void Hub::DropVideoAccount(User& u) {
  if (config_.videoAccounts && !u.videoUser.empty()) config_.videoAccounts->Remove(u.videoUser);
  u.videoUser.clear();
}

}  // namespace ts
