/*
 * Relays camera frames between logged-in users of a room, with one thread polling all the links.
 * Bytes read from a link are split into packets, and OnPacket changes that link's state and queues
 * answers or frames on other links, which the write step then sends. A link moves from login to
 * room to subscriptions, and packets that come too early are answered with an error or refused.
 * Handlers merely mark a link as closing; the end of the pass removes it. The account table has
 * its own lock, because it can be changed while the relay thread checks a login.
 */
#include "tools/testserver/video_relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

namespace ts {

// ---- accounts ----------------------------------------------------------------------------

void VideoAccounts::Add(const std::string& user, const Account& account) {
  std::lock_guard<std::mutex> hold(m_);
  accounts_[user] = account;
}

void VideoAccounts::Remove(const std::string& user) {
  std::lock_guard<std::mutex> hold(m_);
  accounts_.erase(user);
}

bool VideoAccounts::Check(const std::string& user, const std::string& password, Account* out) const {
  std::lock_guard<std::mutex> hold(m_);
  auto it = accounts_.find(user);
  if (it == accounts_.end() || user.empty()) return false;
  const std::string& want = it->second.password;
  // Differences are gathered over the whole stored password, so the time taken does not show where
  // the first mismatch is. Lengths count too: a stored "abc" against "ab" starts with 3 ^ 2 = 1
  // and can't get back to 0. An account with an empty password never matches.
  unsigned diff = unsigned(want.size() ^ password.size());
  for (size_t i = 0; i < want.size(); ++i) diff |= unsigned(uint8_t(want[i]) ^ uint8_t(i < password.size() ? password[i] : 0));
  if (diff != 0 || want.empty()) return false;
  *out = it->second;
  return true;
}

// ---- the relay -----------------------------------------------------------------------------

#define RLOG(...)                                   \
  do {                                              \
    std::lock_guard<std::mutex> logHold(logLock_);  \
    log_.Line(__VA_ARGS__);                         \
  } while (0)

VideoRelay::VideoRelay(VideoAccounts& accounts, Log& log) : accounts_(accounts), log_(log) {}

VideoRelay::~VideoRelay() { Stop(); }

bool VideoRelay::Listen(u16 port) {
  listenFd_ = ListenLoopback(port, 16, &port_);
  if (listenFd_ < 0) {
    RLOG("relay: cannot listen on 127.0.0.1:%u: %s", port, strerror(errno));
    return false;
  }
  RLOG("relay: listening on 127.0.0.1:%u", port_);
  return true;
}

namespace {
volatile sig_atomic_t g_relaySignalled = 0;
}

void VideoRelay::StopFromSignal() { g_relaySignalled = 1; }

void VideoRelay::Start() {
  // A thread that has ended by itself after a signal is still joinable, so Stop must come before
  // another Start. CloseAll has also given up the port by then, so Listen is needed again.
  if (thread_.joinable() || listenFd_ < 0) return;
  stop_ = false;
  thread_ = std::thread([this] {
    while (!stop_ && !g_relaySignalled) RunOnce(50);
    CloseAll();
  });
}

// The thread is joined before CloseAll, so links_ is not torn down while a pass is using it.
// Calling this twice is harmless: the second call finds no thread, links or port.
void VideoRelay::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  CloseAll();
}

// Links are closed without Leave, since everybody goes at once and nobody is left to be told.
void VideoRelay::CloseAll() {
  std::vector<int> fds;
  for (auto& [fd, l] : links_) fds.push_back(fd);
  for (int fd : fds) close(fd);
  links_.clear();
  if (listenFd_ >= 0) {
    close(listenFd_);
    listenFd_ = -1;
    RLOG("relay: stopped");
  }
}

void VideoRelay::RunOnce(int timeoutMs) {
  if (listenFd_ < 0) return;
  std::vector<pollfd> fds;
  fds.push_back(pollfd{listenFd_, POLLIN, 0});
  for (auto& [fd, l] : links_) {
    short ev = POLLIN;
    if (!l.control.empty() || l.sending || !l.waiting.empty()) ev |= POLLOUT;
    fds.push_back(pollfd{fd, ev, 0});
  }
  // A failed or interrupted poll leaves revents without meaning, so the pass ends here and the
  // next one polls again.
  if (poll(fds.data(), fds.size(), timeoutMs) < 0) return;
  if (fds[0].revents & POLLIN) Accept();
  for (size_t i = 1; i < fds.size(); ++i) {
    auto it = links_.find(fds[i].fd);
    if (it == links_.end()) continue;
    if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) Read(it->second);
  }
  // Removal waits until the walks over links_ are done, because OnPacket holds a reference to one
  // link while it loops over the others. It also keeps a socket number from being reused while fds
  // still refers to the old link. Close may queue a notice on other links; those go out in the
  // next pass.
  std::vector<int> gone;
  for (auto& [fd, l] : links_) {
    if (!l.closing) Write(l);
    if (l.closing) gone.push_back(fd);
  }
  for (int fd : gone) Close(fd);
}

void VideoRelay::Accept() {
  for (;;) {
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    // A surplus link is accepted and then closed; left in the queue it would keep waking poll.
    if (links_.size() >= kMaxLinks || !SetNonBlocking(fd)) {
      RLOG("relay: link refused (%zu open)", links_.size());
      close(fd);
      continue;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    links_[fd].fd = fd;
  }
}

void VideoRelay::Close(int fd) {
  auto it = links_.find(fd);
  if (it == links_.end()) return;
  // Leave comes before the erase because it needs the link's id and room to tell the others.
  Leave(it->second);
  if (it->second.loggedIn) RLOG("relay: user %u gone", it->second.id);
  close(fd);
  links_.erase(it);
}

void VideoRelay::Read(Link& l) {
  uint8_t buf[64 * 1024];
  // At most 64 reads of 64 KiB, 4 MiB in all, are taken from one link per pass, so a fast sender
  // can't keep the others waiting. Poll reports what is left in the next pass.
  for (int rounds = 0; rounds < 64; ++rounds) {
    ssize_t n = recv(l.fd, buf, sizeof buf, 0);
    if (n > 0) {
      l.in.Feed(buf, size_t(n));
      uint16_t type = 0;
      relay::Bytes body;
      while (!l.closing && l.in.Next(&type, &body)) OnPacket(l, type, body);
      if (l.in.Broken()) {
        RLOG("relay: link %d sent a stream that cannot be split; closed", l.fd);
        ++refused_;
        l.closing = true;
      }
      // A link can become closing inside OnPacket too, when its own answers exceed the unread
      // limit.
      if (l.closing) return;
      continue;
    }
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) l.closing = true;
    return;
  }
}

// All packets share one byte stream, so a frame that has been started is finished before anything
// else goes out. After that control packets come first, and a partly sent one stays at the front
// of control, so no frame can cut into it. Waiting frames come last.
void VideoRelay::Write(Link& l) {
  for (;;) {
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (l.sending) {
      data = l.sending->data() + l.sendingPos;
      size = l.sending->size() - l.sendingPos;
    } else if (!l.control.empty()) {
      data = l.control.data();
      size = l.control.size();
    } else if (!l.waiting.empty()) {
      // Moving the frame out of waiting frees its slot, so a newer frame from that sender can wait
      // while this one is written.
      l.sending = l.waiting.begin()->second;
      l.waiting.erase(l.waiting.begin());
      l.sendingPos = 0;
      continue;
    } else {
      return;
    }
    ssize_t n = send(l.fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) {
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) l.closing = true;
      return;
    }
    if (l.sending) {
      l.sendingPos += size_t(n);
      // Counts frames per receiver: one picture sent in full to three users adds 3.
      if (l.sendingPos == l.sending->size()) { l.sending.reset(); ++relayed_; }
    } else {
      l.control.erase(l.control.begin(), l.control.begin() + n);
    }
  }
}

void VideoRelay::Send(Link& l, relay::Bytes packet) {
  if (l.closing) return;
  if (l.control.size() + packet.size() > kMaxControlBytes) {
    RLOG("relay: link %d leaves too much unread; closed", l.fd);
    l.closing = true;
    return;
  }
  l.control.insert(l.control.end(), packet.begin(), packet.end());
}

relay::UserEntry VideoRelay::Entry(const Link& l) const {
  relay::UserEntry e;
  e.id = l.id;
  e.camera = l.camera;
  e.name = l.user;
  return e;
}

void VideoRelay::Refuse(Link& l, u16 type, size_t size, const char* why) {
  ++refused_;
  RLOG("relay: link %d packet %u (%zu bytes) refused: %s", l.fd, type, size, why);
}

// Forgets the user in both directions, so a user who comes back has to be subscribed to again. A
// frame already in sending is left alone, because stopping it halfway would break the receiver's
// stream.
void VideoRelay::Leave(Link& l) {
  if (!l.inRoom) return;
  l.inRoom = false;
  for (auto& [fd, o] : links_) {
    if (&o == &l || !o.inRoom || o.room != l.room) continue;
    o.wants.erase(l.id);
    o.waiting.erase(l.id);
    Send(o, relay::UserAtRoomPacket(false, Entry(l)));
  }
  l.wants.clear();
  l.waiting.clear();
}

void VideoRelay::OnPacket(Link& l, u16 type, const relay::Bytes& body) {
  using namespace relay;
  switch (type) {
    case kLogin: {
      uint16_t version = 0;
      std::string user, password;
      if (!ReadLogin(body, &version, &user, &password)) return Refuse(l, type, body.size(), "length");
      if (l.loggedIn) return Send(l, PairPacket(kLoginResult, kAlreadyDone, 0));
      VideoAccounts::Account a;
      // A wrong version and a wrong password get the same answer; just the log line tells that a
      // login failed.
      if (version != kVersion || !accounts_.Check(user, password, &a)) {
        RLOG("relay: link %d login refused", l.fd);   // never the password
        return Send(l, PairPacket(kLoginResult, kBadLogin, 0));
      }
      // A second link of the same account replaces the first.
      for (auto& [fd, o] : links_)
        if (&o != &l && o.loggedIn && o.id == a.id) { Leave(o); o.loggedIn = false; o.closing = true; }
      l.loggedIn = true;
      l.user = user;
      l.id = a.id;
      l.room = a.room;
      RLOG("relay: link %d logged in as user %u", l.fd, l.id);
      return Send(l, PairPacket(kLoginResult, kOk, l.id));
    }
    case kEnterRoom: {
      u32 room = 0;
      if (!ReadU32(body, &room)) return Refuse(l, type, body.size(), "length");
      if (!l.loggedIn) return Send(l, PairPacket(kEnterResult, room, kNotLoggedIn));
      // The room comes from the account, so a client can't choose another one.
      if (room != l.room) return Send(l, PairPacket(kEnterResult, room, kBadRoom));
      if (l.inRoom) return Send(l, PairPacket(kEnterResult, room, kAlreadyDone));
      l.inRoom = true;
      // The result must be queued before the user list: the client empties its peers on the result
      // and then fills them from the list.
      Send(l, PairPacket(kEnterResult, room, kOk));
      std::vector<UserEntry> others;
      for (auto& [fd, o] : links_) {
        if (&o == &l || !o.inRoom || o.room != room || o.closing) continue;
        // The list stops at kMaxUsers entries, yet the users beyond it are still told of the
        // newcomer.
        if (others.size() < kMaxUsers) others.push_back(Entry(o));
        Send(o, UserAtRoomPacket(true, Entry(l)));
      }
      RLOG("relay: user %u enters room %u (%zu there)", l.id, room, others.size());
      return Send(l, RoomUsersPacket(room, others));
    }
    case kLeaveRoom:
      if (!body.empty()) return Refuse(l, type, body.size(), "length");
      return Leave(l);
    case kLogout:
      if (!body.empty()) return Refuse(l, type, body.size(), "length");
      Leave(l);
      l.loggedIn = false;
      return;
    case kCamera: {
      uint8_t state = 0;
      if (!ReadCamera(body, &state)) return Refuse(l, type, body.size(), "length or state");
      if (!l.loggedIn) return Refuse(l, type, body.size(), "not logged in");
      l.camera = state;
      if (!l.inRoom) return;
      for (auto& [fd, o] : links_)
        if (&o != &l && o.inRoom && o.room == l.room) Send(o, UserCameraPacket(l.id, state));
      return;
    }
    case kSubscribe: {
      u32 id = 0;
      bool on = false;
      if (!ReadSubscribe(body, &id, &on)) return Refuse(l, type, body.size(), "length");
      if (!l.inRoom) return Refuse(l, type, body.size(), "not in a room");
      // No more senders than links can be in a room at once: a peer that asks
      // for more ids than that is refused instead of growing the set.
      if (on && !l.wants.count(id) && l.wants.size() >= kMaxLinks)
        return Refuse(l, type, body.size(), "too many subscriptions");
      // The id need not be in the room yet; it matches nothing until that user sends frames there.
      if (on) l.wants.insert(id);
      else { l.wants.erase(id); l.waiting.erase(id); }
      return;
    }
    case kFrameOut: {
      u32 from = 0, w = 0, h = 0;
      size_t offset = 0;
      if (!ReadFrame(body, false, &from, &w, &h, &offset)) return Refuse(l, type, body.size(), "sides or length");
      if (!l.inRoom || l.camera != 2) return Refuse(l, type, body.size(), "no open camera in a room");
      std::shared_ptr<const Bytes> packet;
      for (auto& [fd, o] : links_) {
        if (&o == &l || !o.inRoom || o.room != l.room || !o.wants.count(l.id) || o.closing) continue;
        // The packet is built for the first receiver who wants it and shared by the rest, so three
        // receivers cost one copy. It carries the id from the login, not the one the sender wrote.
        if (!packet) packet = std::make_shared<const Bytes>(FramePacket(l.id, true, w, h, body.data() + offset));
        auto& slot = o.waiting[l.id];
        if (slot) ++dropped_;    // the receiver had not taken the last one yet
        slot = packet;
      }
      return;
    }
    default:
      return Refuse(l, type, body.size(), "unknown type");
  }
}

}  // namespace ts
