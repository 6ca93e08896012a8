// The video relay: our own small video service for the client's network
// video (video/relay_protocol.h), on 127.0.0.1 beside the game server. The
// hub hands each client an account (user, password, video id, room) in room
// message 15; the relay lets in only those accounts, keeps who is in which
// room and whose camera is open, and passes each user's frames to the others
// in the room who asked for them.
//
// Bounded: each receiver holds at most one waiting frame per sender (a newer
// one replaces it, so a slow receiver loses frames, never memory), asks for
// the frames of at most kMaxLinks senders, and a client that leaves more than
// kMaxControlBytes of other packets unread is closed.
// Malformed packets are logged and dropped; a stream that cannot be split
// any more closes that one link. Everybody else goes on being served.
#pragma once

#include "tools/testserver/support.h"
#include "video/relay_protocol.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace ts {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

class VideoAccounts {
 public:
  struct Account {
    std::string password;
    u32 id = 0;
    u32 room = 0;
  };
  void Add(const std::string& user, const Account& account);   // replaces an older one
  void Remove(const std::string& user);
  // The account when user and password match (compared without an early exit).
  bool Check(const std::string& user, const std::string& password, Account* out) const;

 private:
  mutable std::mutex m_;
  std::map<std::string, Account> accounts_;
};

class VideoRelay {
 public:
  static constexpr size_t kMaxControlBytes = 256 * 1024;
  static constexpr size_t kMaxLinks = 64;

  VideoRelay(VideoAccounts& accounts, Log& log);
  ~VideoRelay();
  VideoRelay(const VideoRelay&) = delete;
  VideoRelay& operator=(const VideoRelay&) = delete;

  bool Listen(u16 port);                  // 127.0.0.1; 0 picks a free port
  u16 port() const { return port_; }
  // One pass: waits up to timeoutMs, accepts, reads, relays, writes.
  void RunOnce(int timeoutMs);
  void Start();                           // RunOnce on a thread of its own until Stop
  void Stop();                            // ends the thread and closes every link and the port
  static void StopFromSignal();           // async-signal-safe: the running relay closes everything

  // For tests (from the relay's thread, or while it is not running).
  size_t Links() const { return links_.size(); }
  u64 FramesRelayed() const { return relayed_; }
  u64 FramesDropped() const { return dropped_; }
  u64 PacketsRefused() const { return refused_; }

 private:
  struct Link {
    int fd = -1;
    relay::Reader in;
    relay::Bytes control;                 // whole packets other than frames, in order
    std::shared_ptr<const relay::Bytes> sending;  // the frame being written
    size_t sendingPos = 0;
    std::map<u32, std::shared_ptr<const relay::Bytes>> waiting;   // the newest frame per sender
    bool loggedIn = false, inRoom = false, closing = false;
    std::string user;
    u32 id = 0, room = 0;
    u8 camera = 0;
    std::set<u32> wants;                  // senders whose frames it asked for
  };

  void Accept();
  void Read(Link& l);
  void Write(Link& l);
  void OnPacket(Link& l, u16 type, const relay::Bytes& body);
  void Refuse(Link& l, u16 type, size_t size, const char* why);
  void Send(Link& l, relay::Bytes packet);
  void Leave(Link& l);
  void Close(int fd);
  void CloseAll();
  relay::UserEntry Entry(const Link& l) const;

  VideoAccounts& accounts_;
  Log& log_;
  std::mutex logLock_;
  int listenFd_ = -1;
  u16 port_ = 0;
  std::map<int, Link> links_;             // by socket
  u64 relayed_ = 0, dropped_ = 0, refused_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace ts
