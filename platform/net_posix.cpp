// POSIX implementation of the socket layer (see net.h).
#include "platform/net.h"

#include "platform/backend.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace plat {
namespace {

thread_local int t_lastError = 0;

struct Registration {
  HWND window = nullptr;
  UINT message = 0;
  long events = 0;
  bool connectPending = false;   // a connect is under way: report FD_CONNECT when it ends
  bool readEnabled = true;       // FD_READ may be posted (until the next recv)
  bool acceptEnabled = true;     // FD_ACCEPT may be posted (until the next accept)
  bool writeArmed = true;        // FD_WRITE may be posted (connect, registration, blocked send)
  bool closeReported = false;    // FD_CLOSE posted once
  bool listening = false;
};

struct State {
  std::mutex lock;
  std::map<SOCKET, uint32_t> tags;            // every open socket of this layer
  std::map<SOCKET, Registration> registered;  // sockets with notifications
  uint32_t nextTag = 1;
  int hookId = -1;
  int waitSourceId = -1;
  // When a blocking wait last looked at the sockets (performance counter; 0
  // never). Right after one, the queue's own look would only repeat it.
  int64_t waitLookedAt = 0;
};

State& state() {
  static State s;
  return s;
}

int Fail(int winsockError) {
  t_lastError = winsockError;
  return SOCKET_ERROR;
}

int FailErrno() { return Fail(ErrnoToWinsock(errno)); }

sockaddr_in MakeAddr(uint32_t addr, uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = addr;
  sa.sin_port = htons(port);
  return sa;
}

// Runs f on s's registration, if any, under the lock.
template <class F>
void WithRegistration(SOCKET s, F&& f) {
  State& st = state();
  std::lock_guard<std::mutex> guard(st.lock);
  auto it = st.registered.find(s);
  if (it != st.registered.end()) f(it->second);
}

void CollectWaitSet(std::vector<pollfd>* fds);
void WaitSetReady(const pollfd* fds, size_t count);
void PollSocketsUnlessJustWaited();

// The poll hook and the wait source exist while at least one socket is
// registered. Called with the lock held.
void UpdateHookLocked(State& st) {
  if (!st.registered.empty() && st.hookId < 0) {
    st.hookId = AddPollHook(PollSocketsUnlessJustWaited);
    st.waitSourceId = detail::AddWaitSource({CollectWaitSet, WaitSetReady});
  } else if (st.registered.empty() && st.hookId >= 0) {
    RemovePollHook(st.hookId);
    detail::RemoveWaitSource(st.waitSourceId);
    st.hookId = st.waitSourceId = -1;
    st.waitLookedAt = 0;
  }
}

int SocketError(SOCKET s) {
  int err = 0;
  socklen_t len = sizeof err;
  if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
  return err;
}

}  // namespace

namespace {
// Each Winsock code with the errno values it stands for; the first one of a
// code is the one whose text describes it.
struct ErrnoCode {
  int err, code;
};
constexpr ErrnoCode kErrnoCodes[] = {
    {EAGAIN, WSAEWOULDBLOCK},    {EWOULDBLOCK, WSAEWOULDBLOCK},   {EINPROGRESS, WSAEWOULDBLOCK},
    {EALREADY, WSAEALREADY},     {EINTR, WSAEINTR},               {ENOTSOCK, WSAENOTSOCK},
    {EBADF, WSAENOTSOCK},        {EINVAL, WSAEINVAL},             {EACCES, WSAEACCES},
    {EPERM, WSAEACCES},          {EFAULT, WSAEFAULT},             {EMFILE, WSAEMFILE},
    {ENFILE, WSAEMFILE},         {EMSGSIZE, WSAEMSGSIZE},         {ENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS},        {ECONNREFUSED, WSAECONNREFUSED}, {ETIMEDOUT, WSAETIMEDOUT},
    {ENETUNREACH, WSAENETUNREACH}, {ENETDOWN, WSAENETDOWN},       {EHOSTUNREACH, WSAEHOSTUNREACH},
    {ECONNRESET, WSAECONNRESET}, {ECONNABORTED, WSAECONNABORTED}, {EPIPE, WSAECONNABORTED},
    {EADDRINUSE, WSAEADDRINUSE}, {EADDRNOTAVAIL, WSAEADDRNOTAVAIL}, {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},
};
}  // namespace

int ErrnoToWinsock(int err) {
  if (err == 0) return 0;
  for (const ErrnoCode& e : kErrnoCodes)
    if (e.err == err) return e.code;
  return WSAEINVAL;
}

const char* SocketErrorText(int error) {
  switch (error) {
    case 0: return "no error";
    case WSAHOST_NOT_FOUND: return gai_strerror(EAI_NONAME);
    case WSATRY_AGAIN: return gai_strerror(EAI_AGAIN);
    case WSANO_RECOVERY: return gai_strerror(EAI_FAIL);
    case WSANO_DATA: return gai_strerror(EAI_NODATA);
    default: break;
  }
  for (const ErrnoCode& e : kErrnoCodes)
    if (e.code == error) {
      const char* text = strerrordesc_np(e.err);   // the C library's text, whatever the locale
      return text ? text : "unknown socket error";
    }
  return "unknown socket error";
}

// Sends already pass MSG_NOSIGNAL; ignoring SIGPIPE as well keeps any other
// write to a closed peer an error instead of the end of the program.
int WSAStartup() {
  std::signal(SIGPIPE, SIG_IGN);
  return 0;
}

void WSACleanup() {}

int WSAGetLastError() { return t_lastError; }

SOCKET SocketCreate() {
  SOCKET s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (s < 0) return FailErrno();
  int one = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // Give up an unanswered connect after about 15 s (three SYN retries) rather
  // than after the kernel default of about two minutes.
  int synRetries = 3;
  setsockopt(s, IPPROTO_TCP, TCP_SYNCNT, &synRetries, sizeof synRetries);
  State& st = state();
  std::lock_guard<std::mutex> guard(st.lock);
  st.tags[s] = st.nextTag++;
  return s;
}

int SocketClose(SOCKET s) {
  {
    // Forget the descriptor before closing it: the number may be reused at once.
    State& st = state();
    std::lock_guard<std::mutex> guard(st.lock);
    st.registered.erase(s);
    st.tags.erase(s);
    UpdateHookLocked(st);
  }
  detail::ForgetWaitDescriptor(s);
  if (::close(s) != 0) return FailErrno();
  return 0;
}

bool SocketSetBlocking(SOCKET s, bool blocking) {
  int flags = fcntl(s, F_GETFL, 0);
  if (flags < 0) return false;
  flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  return fcntl(s, F_SETFL, flags) == 0;
}

bool SocketSetBufferSizes(SOCKET s, int sendBytes, int receiveBytes) {
  bool ok = true;
  if (sendBytes > 0) ok &= setsockopt(s, SOL_SOCKET, SO_SNDBUF, &sendBytes, sizeof sendBytes) == 0;
  if (receiveBytes > 0) ok &= setsockopt(s, SOL_SOCKET, SO_RCVBUF, &receiveBytes, sizeof receiveBytes) == 0;
  return ok;
}

int SocketConnect(SOCKET s, uint32_t addr, uint16_t port) {
  sockaddr_in sa = MakeAddr(addr, port);
  int rc = ::connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  int err = rc == 0 ? 0 : errno;
  if (rc != 0 && err != EINPROGRESS) return Fail(ErrnoToWinsock(err));
  // Pending, or (on loopback) already made: either way a registered socket
  // hears of the result as FD_CONNECT on the next poll.
  bool registeredForConnect = false;
  WithRegistration(s, [&](Registration& r) {
    if (r.events & FD_CONNECT) {
      r.connectPending = true;
      r.closeReported = false;
      registeredForConnect = true;
    }
  });
  if (rc == 0 && !registeredForConnect) return 0;
  return Fail(WSAEWOULDBLOCK);
}

int SocketBind(SOCKET s, uint32_t addr, uint16_t port) {
  int one = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa = MakeAddr(addr, port);
  if (::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) return FailErrno();
  return 0;
}

int SocketListen(SOCKET s, int backlog) {
  if (::listen(s, backlog) != 0) return FailErrno();
  WithRegistration(s, [](Registration& r) { r.listening = true; });
  return 0;
}

SOCKET SocketAccept(SOCKET s, uint32_t* addr, uint16_t* port) {
  WithRegistration(s, [](Registration& r) { r.acceptEnabled = true; });
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  SOCKET c = ::accept4(s, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (c < 0) return FailErrno();
  int one = 1;
  setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (addr) *addr = sa.sin_addr.s_addr;
  if (port) *port = ntohs(sa.sin_port);
  State& st = state();
  std::lock_guard<std::mutex> guard(st.lock);
  st.tags[c] = st.nextTag++;
  return c;
}

int SocketSend(SOCKET s, const void* buf, int len, int flags) {
  if (len < 0) return Fail(WSAEINVAL);
  ssize_t n = ::send(s, buf, size_t(len), flags | MSG_NOSIGNAL);
  int err = n < 0 ? errno : 0;
  // A blocked or short send arms FD_WRITE for when the kernel takes more.
  if (n < len) WithRegistration(s, [](Registration& r) { r.writeArmed = true; });
  if (n < 0) return Fail(ErrnoToWinsock(err));
  return int(n);
}

int SocketRecv(SOCKET s, void* buf, int len, int flags) {
  if (len < 0) return Fail(WSAEINVAL);
  WithRegistration(s, [](Registration& r) { r.readEnabled = true; });
  ssize_t n = ::recv(s, buf, size_t(len), flags);
  if (n < 0) return FailErrno();
  if (n == 0) t_lastError = 0;
  return int(n);
}

int SocketPeerName(SOCKET s, uint32_t* addr, uint16_t* port) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (::getpeername(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return FailErrno();
  if (addr) *addr = sa.sin_addr.s_addr;
  if (port) *port = ntohs(sa.sin_port);
  return 0;
}

int SocketLocalName(SOCKET s, uint32_t* addr, uint16_t* port) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (::getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return FailErrno();
  if (addr) *addr = sa.sin_addr.s_addr;
  if (port) *port = ntohs(sa.sin_port);
  return 0;
}

int SocketWait(SOCKET s, bool forRead, bool forWrite, int timeoutMs) {
  pollfd p{s, short((forRead ? POLLIN : 0) | (forWrite ? POLLOUT : 0)), 0};
  int rc = ::poll(&p, 1, timeoutMs);
  if (rc < 0) return FailErrno();
  return rc > 0 ? 1 : 0;
}

SocketWakeup::SocketWakeup() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

SocketWakeup::~SocketWakeup() {
  if (fd_ >= 0) ::close(fd_);
}

void SocketWakeup::Signal() {
  if (fd_ < 0) return;
  const uint64_t one = 1;
  ssize_t n;
  do n = ::write(fd_, &one, sizeof one); while (n < 0 && errno == EINTR);
}

int SocketWaitOrWake(SOCKET s, bool forRead, bool forWrite, SocketWakeup& wake, int timeoutMs) {
  pollfd p[2] = {{s, short((forRead ? POLLIN : 0) | (forWrite ? POLLOUT : 0)), 0}, {wake.fd_, POLLIN, 0}};
  const nfds_t count = wake.Valid() ? 2 : 1;
  if (!wake.Valid() && (timeoutMs < 0 || timeoutMs > 20)) timeoutMs = 20;
  int rc;
  do rc = ::poll(p, count, timeoutMs); while (rc < 0 && errno == EINTR);
  if (rc < 0) return FailErrno();
  int ready = 0;
  if (p[0].revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)) ready |= forRead ? kSocketReadable : 0;
  if (p[0].revents & (POLLOUT | POLLERR | POLLHUP)) ready |= forWrite ? kSocketWritable : 0;
  if (count == 2 && (p[1].revents & POLLIN)) {
    uint64_t taken;
    while (::read(wake.fd_, &taken, sizeof taken) < 0 && errno == EINTR) {}
    ready |= kSocketWoken;
  }
  return ready;
}

bool ParseIPv4(const char* dotted, uint32_t* addr) {
  if (!dotted) return false;
  in_addr a{};
  if (inet_pton(AF_INET, dotted, &a) != 1) return false;
  *addr = a.s_addr;
  return true;
}

int ResolveIPv4(const char* host, uint32_t* addr) {
  if (!host || !*host) return WSAHOST_NOT_FOUND;
  if (ParseIPv4(host, addr)) return 0;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  int rc = getaddrinfo(host, nullptr, &hints, &list);
  if (rc != 0 || !list) {
    if (list) freeaddrinfo(list);
    switch (rc) {
      case EAI_AGAIN: return WSATRY_AGAIN;
      case EAI_FAIL: return WSANO_RECOVERY;
      case EAI_NODATA: return WSANO_DATA;
      default: return WSAHOST_NOT_FOUND;
    }
  }
  *addr = reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(list);
  return 0;
}

bool FormatIPv4(uint32_t addr, char* text, size_t size) {
  in_addr a{};
  a.s_addr = addr;
  return text && inet_ntop(AF_INET, &a, text, socklen_t(size)) != nullptr;
}

uint32_t LoopbackIPv4() { return htonl(INADDR_LOOPBACK); }

int WSAAsyncSelect(SOCKET s, HWND w, UINT message, long events) {
  State& st = state();
  std::lock_guard<std::mutex> guard(st.lock);
  if (!st.tags.count(s)) return Fail(WSAENOTSOCK);
  if (events == 0) {
    st.registered.erase(s);
  } else {
    Registration& r = st.registered[s];
    bool pending = r.connectPending, listening = r.listening;
    r = Registration{};
    r.window = w;
    r.message = message;
    r.events = events;
    r.connectPending = pending;
    r.listening = listening;
  }
  UpdateHookLocked(st);
  return 0;
}

bool SocketEventIsCurrent(SOCKET s, LPARAM lParam) {
  State& st = state();
  std::lock_guard<std::mutex> guard(st.lock);
  auto it = st.tags.find(s);
  return it != st.tags.end() && uint32_t(uint64_t(lParam) >> 32) == it->second;
}

namespace {

struct Post { HWND w; UINT msg; SOCKET s; LPARAM lp; };

// Turns one registered socket's poll result into its events, by the
// re-enabling rules. Called with the lock held.
void TakeEventsLocked(State& st, const pollfd& p, std::vector<Post>* posts) {
  if (!p.revents) return;
  auto found = st.registered.find(p.fd);
  if (found == st.registered.end()) return;
  Registration& r = found->second;
  uint64_t tag = uint64_t(st.tags[p.fd]) << 32;
  auto post = [&](long event, int error) {
    if (r.events & event) posts->push_back({r.window, r.message, p.fd, LPARAM(tag | MAKELONG(int(event), error))});
  };
  bool hangup = p.revents & (POLLERR | POLLHUP | POLLNVAL);
  if (r.connectPending) {
    if (!(p.revents & (POLLOUT | POLLERR | POLLHUP))) return;
    r.connectPending = false;
    int err = ErrnoToWinsock(SocketError(p.fd));
    post(FD_CONNECT, err);
    r.writeArmed = err == 0;
    return;  // FD_WRITE follows on the next poll
  }
  if (p.revents & POLLIN) {
    if (r.listening && r.acceptEnabled) {
      r.acceptEnabled = false;
      post(FD_ACCEPT, 0);
    } else if (!r.listening && r.readEnabled) {
      r.readEnabled = false;
      post(FD_READ, 0);
    }
  }
  if ((p.revents & POLLOUT) && r.writeArmed && !r.listening && !hangup) {
    r.writeArmed = false;
    post(FD_WRITE, 0);
  }
  if (hangup && !r.closeReported && !r.listening) {
    r.closeReported = true;
    int err = ErrnoToWinsock(SocketError(p.fd));
    if (err == 0 && (p.revents & POLLERR)) err = WSAECONNRESET;
    post(FD_CLOSE, err);
  }
}

void PostAll(const std::vector<Post>& posts) {
  for (const Post& p : posts) PostMessage(p.w, p.msg, WPARAM(p.s), p.lp);
}

// What the blocking wait watches of each socket: only the readiness that would
// post an event now. A socket whose FD_READ waits for its recv, or that is
// writable with nothing armed, would otherwise end every wait at once.
void CollectWaitSet(std::vector<pollfd>* fds) {
  State& st = state();
  std::lock_guard<std::mutex> guard(st.lock);
  for (auto& [s, r] : st.registered) {
    short events = 0;
    if (r.connectPending) {
      events = POLLOUT;
    } else {
      if (r.listening ? r.acceptEnabled : r.readEnabled) events |= POLLIN;
      if (r.writeArmed && !r.listening) events |= POLLOUT;
    }
    // Errors and hang-ups are always reported: once FD_CLOSE went, a socket
    // with nothing else to tell is left out.
    if (events == 0 && (r.closeReported || r.listening)) continue;
    fds->push_back({s, events, 0});
  }
}

void WaitSetReady(const pollfd* fds, size_t count) {
  std::vector<Post> posts;
  {
    State& st = state();
    std::lock_guard<std::mutex> guard(st.lock);
    st.waitLookedAt = QueryPerformanceCounter();
    for (size_t i = 0; i < count; ++i) TakeEventsLocked(st, fds[i], &posts);
  }
  PostAll(posts);
}

// The queue's look at the sockets (its poll hook), skipped within a few
// milliseconds of a blocking wait's: the frame loop looks at the queue right
// after each wait and once more before the next, and what arrives meanwhile
// ends that next wait at once. Without waits (a busy loop, the injected
// clock) every look polls.
void PollSocketsUnlessJustWaited() {
  constexpr int64_t kRecentMs = 5;
  int64_t lookedAt;
  {
    State& st = state();
    std::lock_guard<std::mutex> guard(st.lock);
    lookedAt = st.waitLookedAt;
  }
  const int64_t since = QueryPerformanceCounter() - lookedAt;
  // (A clock that went back, as a test's injected one after a real one, polls.)
  if (lookedAt != 0 && since >= 0 && since < kRecentMs * QueryPerformanceFrequency() / 1000) return;
  PollSockets();
}

}  // namespace

void PollSockets() {
  std::vector<Post> posts;
  {
    State& st = state();
    std::lock_guard<std::mutex> guard(st.lock);
    if (st.registered.empty()) return;
    std::vector<pollfd> fds;
    fds.reserve(st.registered.size());
    for (auto& [s, r] : st.registered) fds.push_back({s, short(POLLIN | POLLOUT), 0});
    if (::poll(fds.data(), fds.size(), 0) <= 0) return;
    for (const pollfd& p : fds) TakeEventsLocked(st, p, &posts);
  }
  PostAll(posts);
}

}  // namespace plat
