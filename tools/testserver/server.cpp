/*
 * Runs a poll loop that carries bytes between TCP sockets and a hub that knows clients by id
 * alone. A pass checks for a stop, shortens its wait to the hub's next timer, polls, accepts and
 * reads, ticks the hub, then sends what the hub has queued. Listen has to succeed before clients
 * can arrive, and Run repeats passes until one of them reports a stop or the time limit passes.
 * Output a socket does not take at once stays in pending_, keyed by the same connection id as
 * fds_.
 */
#include "tools/testserver/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <climits>
#include <cstring>
#include <vector>

namespace ts {

namespace {
volatile sig_atomic_t g_signalled = 0;
constexpr size_t kMaxPendingBytes = 4u << 20;    // output a client may leave unread
}  // namespace

void Server::StopFromSignal() { g_signalled = 1; }

Server::Server(Hub& hub, Clock& clock, Log& log) : hub_(hub), clock_(clock), log_(log) {}

Server::~Server() {
  for (auto& [id, fd] : fds_) close(fd);
  if (listenFd_ >= 0) close(listenFd_);
}

bool Server::Listen(std::uint16_t port) {
  listenFd_ = ListenLoopback(port, 8, &port_);
  if (listenFd_ < 0) {
    log_.Line("server: cannot listen on 127.0.0.1:%u: %s", port, strerror(errno));
    return false;
  }
  log_.Line("server: listening on 127.0.0.1:%u", port_);
  return true;
}

void Server::Accept() {
  for (;;) {
    int fd = accept(listenFd_, nullptr, nullptr);
    // The listening socket is non-blocking, so an empty queue ends the loop with an error instead
    // of hanging the server.
    if (fd < 0) return;
    if (!SetNonBlocking(fd)) { close(fd); continue; }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // RunOnce marks the listening socket with id 0, so this relies on the hub giving other ids.
    fds_[hub_.Open()] = fd;
  }
}

void Server::Drop(int id) {
  auto it = fds_.find(id);
  if (it != fds_.end()) { close(it->second); fds_.erase(it); }
  pending_.erase(id);
  hub_.Closed(id);
}

void Server::ReadFrom(int id, int fd) {
  u8 buf[4096];
  for (;;) {
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n > 0) { hub_.Receive(id, buf, size_t(n)); continue; }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    Drop(id);                                    // the peer closed, or the link failed
    return;
  }
}

// Whatever send leaves over is kept in order: of 10,000 bytes with 6,000 taken, the last 4,000
// stay in pending_ for a later pass. Drop erases the entry behind p, so p must not be touched
// after it.
void Server::WriteTo(int id, int fd) {
  Bytes& p = pending_[id];
  Bytes more = hub_.TakeOutput(id);
  p.insert(p.end(), more.begin(), more.end());
  size_t sent = 0;
  while (sent < p.size()) {
    ssize_t n = send(fd, p.data() + sent, p.size() - sent, MSG_NOSIGNAL);
    if (n > 0) { sent += size_t(n); continue; }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
    p.clear();
    Drop(id);
    return;
  }
  p.erase(p.begin(), p.begin() + ptrdiff_t(sent));
  if (p.size() > kMaxPendingBytes) {
    // A client that stops reading would otherwise make the server hold
    // everything the table says from then on.
    log_.Line("conn %d: %zu bytes unread by the client; closing", id, p.size());
    Drop(id);
    return;
  }
  // A close the hub asks for waits until its last bytes have been handed to the socket.
  if (p.empty() && hub_.WantsClose(id)) Drop(id);
}

bool Server::RunOnce(int timeoutMs) {
  if (g_signalled) { log_.Line("server: told to stop"); stopping_ = true; }
  if (stopping_) return false;
  std::uint64_t due = hub_.NextDueMs();
  std::uint64_t now = clock_.NowMs();
  if (due != UINT64_MAX) {
    std::uint64_t wait = due > now ? due - now : 0;
    // With a timer due at 1200, the clock at 1000 and a timeout of 500, poll waits 200 ms; an
    // overdue timer gives 0.
    if (wait < std::uint64_t(timeoutMs) || timeoutMs < 0) timeoutMs = int(std::min<std::uint64_t>(wait, INT_MAX));
  }
  std::vector<pollfd> pfds;
  std::vector<int> ids;
  if (listenFd_ >= 0) { pfds.push_back({listenFd_, POLLIN, 0}); ids.push_back(0); }
  for (auto& [id, fd] : fds_) {
    short ev = POLLIN;
    // An idle socket is nearly always writable, so asking for POLLOUT without output would make
    // poll return at once and spin.
    if (hub_.HasOutput(id) || !pending_[id].empty()) ev |= POLLOUT;
    pfds.push_back({fd, ev, 0});
    ids.push_back(id);
  }
  int r = poll(pfds.data(), pfds.size(), timeoutMs);
  if (r < 0 && errno != EINTR) { log_.Line("server: poll failed: %s", strerror(errno)); stopping_ = true; return false; }
  for (size_t i = 0; r > 0 && i < pfds.size(); ++i) {
    if (!pfds[i].revents) continue;
    if (ids[i] == 0) { Accept(); continue; }
    auto it = fds_.find(ids[i]);
    if (it == fds_.end()) continue;
    if (pfds[i].revents & (POLLIN | POLLHUP | POLLERR)) ReadFrom(ids[i], it->second);
  }
  hub_.Tick();
  // Answers go out in the same pass as the messages that caused them.
  for (int id : hub_.Connections()) {
    auto it = fds_.find(id);
    if (it != fds_.end()) WriteTo(id, it->second);
  }
  if (hub_.Finished()) {
    log_.Line("server: the last client has left; stopping");
    stopping_ = true;
  }
  return !stopping_;
}

void Server::Run(std::uint64_t timeLimitMs) {
  std::uint64_t end = timeLimitMs ? clock_.NowMs() + timeLimitMs : UINT64_MAX;
  while (!stopping_) {
    std::uint64_t now = clock_.NowMs();
    if (now >= end) { log_.Line("server: time limit reached; stopping"); break; }
    // Waits of at most a second let a signal that lands just before poll be noticed soon.
    int wait = int(std::min<std::uint64_t>(end - now, 1000));
    if (!RunOnce(wait)) break;
  }
  stopping_ = true;
}

}  // namespace ts
