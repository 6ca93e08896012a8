// The test server on real sockets: a single-threaded poll(2) loop over
// non-blocking TCP sockets on 127.0.0.1 around a Hub.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "tools/testserver/hub.h"

namespace ts {

class Server {
 public:
  Server(Hub& hub, Clock& clock, Log& log);
  ~Server();

  bool Listen(std::uint16_t port);                // 127.0.0.1; port 0 picks a free one
  std::uint16_t port() const { return port_; }
  // One pass: wait up to timeoutMs for sockets (less when the hub has a timer
  // due), accept, read, let the hub tick, write. False once the server stops.
  bool RunOnce(int timeoutMs);
  // Runs until the hub is finished, Stop() is called, or the time limit passes.
  void Run(std::uint64_t timeLimitMs);            // 0: no limit
  void Stop() { stopping_ = true; }
  static void StopFromSignal();                   // async-signal-safe; every Server stops
  bool stopping() const { return stopping_; }

 private:
  void Accept();
  void ReadFrom(int id, int fd);
  void WriteTo(int id, int fd);
  void Drop(int id);

  Hub& hub_;
  Clock& clock_;
  Log& log_;
  int listenFd_ = -1;
  std::uint16_t port_ = 0;
  std::map<int, int> fds_;                       // hub connection id -> socket
  std::map<int, Bytes> pending_;                 // bytes the socket has not taken yet
  bool stopping_ = false;
};

}  // namespace ts
