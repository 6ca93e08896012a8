// The socket layer: non-blocking IPv4 TCP sockets with Winsock-shaped
// results and error codes, and window-message notifications in the manner of
// WSAAsyncSelect. A registered socket is watched by the blocking message wait
// (WaitMessage) and polled (poll(2), no wait) when the message queue is
// examined other than right after such a wait; its events are posted to the window:
// wParam = the socket, lParam = event in the low word, error in the high word
// (WSAGETSELECTEVENT / WSAGETSELECTERROR), plus a registration tag in bits
// 32..63 that SocketEventIsCurrent checks, so an event that waited in the
// queue while its descriptor was closed and reused is recognised as stale.
//
// Events follow Winsock's re-enabling rules: FD_READ once until the next
// SocketRecv, FD_ACCEPT once until the next SocketAccept, FD_WRITE after a
// connect, after registration of a connected socket, and after a send that
// would block or was short; FD_CONNECT once per connect, also when the kernel
// completed it at once; FD_CLOSE once on an error or hang-up (a graceful close
// shows as a receive of 0 bytes). Sends never raise SIGPIPE.
// Everything is for the UI thread, except that a test peer may use unregistered
// sockets (blocking or not) on a thread of its own.
#pragma once

#include "platform/plat.h"

#include <cstddef>
#include <cstdint>

namespace plat {

using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

// ---- Winsock-valued error codes (WSAGetLastError, event errors) -----------------
enum : int {
  WSAEINTR = 10004, WSAEBADF = 10009, WSAEACCES = 10013, WSAEFAULT = 10014, WSAEINVAL = 10022,
  WSAEMFILE = 10024, WSAEWOULDBLOCK = 10035, WSAEINPROGRESS = 10036, WSAEALREADY = 10037,
  WSAENOTSOCK = 10038, WSAEMSGSIZE = 10040, WSAEADDRINUSE = 10048, WSAEADDRNOTAVAIL = 10049,
  WSAENETDOWN = 10050, WSAENETUNREACH = 10051, WSAECONNABORTED = 10053, WSAECONNRESET = 10054,
  WSAENOBUFS = 10055, WSAEISCONN = 10056, WSAENOTCONN = 10057, WSAETIMEDOUT = 10060,
  WSAECONNREFUSED = 10061, WSAEHOSTUNREACH = 10065, WSAHOST_NOT_FOUND = 11001, WSATRY_AGAIN = 11002,
  WSANO_RECOVERY = 11003, WSANO_DATA = 11004,
};

// ---- notification events ----------------------------------------------------------
enum : long { FD_READ = 1, FD_WRITE = 2, FD_OOB = 4, FD_ACCEPT = 8, FD_CONNECT = 16, FD_CLOSE = 32 };
constexpr WORD WSAGETSELECTEVENT(LPARAM l) { return WORD(uintptr_t(l) & 0xFFFF); }
constexpr WORD WSAGETSELECTERROR(LPARAM l) { return WORD((uintptr_t(l) >> 16) & 0xFFFF); }

// ---- start-up ----------------------------------------------------------------------
int WSAStartup();                          // 0; ignores SIGPIPE
void WSACleanup();                         // nothing to do
int WSAGetLastError();                     // the calling thread's last socket error
int ErrnoToWinsock(int err);               // errno value -> Winsock code
const char* SocketErrorText(int error);    // the system's text for a Winsock code (static)

// ---- sockets (all IPv4; addresses in network order, ports in host order) -------------
SOCKET SocketCreate();                     // TCP, non-blocking, close-on-exec
int SocketClose(SOCKET s);                 // also drops its registration and stale events
bool SocketSetBlocking(SOCKET s, bool blocking);     // for test peers only
bool SocketSetBufferSizes(SOCKET s, int sendBytes, int receiveBytes);  // 0 keeps a size (tests)
int SocketConnect(SOCKET s, uint32_t addr, uint16_t port);   // pending: SOCKET_ERROR + WSAEWOULDBLOCK
int SocketBind(SOCKET s, uint32_t addr, uint16_t port);
int SocketListen(SOCKET s, int backlog);
SOCKET SocketAccept(SOCKET s, uint32_t* addr, uint16_t* port);   // non-blocking result
int SocketSend(SOCKET s, const void* buf, int len, int flags);   // count or SOCKET_ERROR
int SocketRecv(SOCKET s, void* buf, int len, int flags);         // count, 0 closed, or SOCKET_ERROR
int SocketPeerName(SOCKET s, uint32_t* addr, uint16_t* port);
int SocketLocalName(SOCKET s, uint32_t* addr, uint16_t* port);
// Waits up to timeoutMs for readability or writability (test peers); 1 ready, 0 not, -1 error.
int SocketWait(SOCKET s, bool forRead, bool forWrite, int timeoutMs);

// ---- a thread of its own waiting on one socket --------------------------------------
// A wake-up for such a thread: Signal, from any thread, ends the thread's
// current or next SocketWaitOrWake at once (signals before the wait add up to
// one wake). Without a descriptor (none left) Valid is false and the wait
// polls every 20 ms instead.
class SocketWakeup {
 public:
  SocketWakeup();
  ~SocketWakeup();
  SocketWakeup(const SocketWakeup&) = delete;
  SocketWakeup& operator=(const SocketWakeup&) = delete;
  bool Valid() const { return fd_ >= 0; }
  void Signal();

 private:
  friend int SocketWaitOrWake(SOCKET, bool, bool, SocketWakeup&, int);
  int fd_ = -1;
};
enum : int { kSocketReadable = 1, kSocketWritable = 2, kSocketWoken = 4 };
// Waits up to timeoutMs (< 0: without limit) until s is readable (a close or
// an error counts: the next receive tells), writable, as asked, or wake is
// signalled (the wait takes the signal). The kSocket* bits that hold, 0 on a
// timeout, -1 on an error of the wait.
int SocketWaitOrWake(SOCKET s, bool forRead, bool forWrite, SocketWakeup& wake, int timeoutMs);

// ---- addresses ---------------------------------------------------------------------
bool ParseIPv4(const char* dotted, uint32_t* addr);   // "a.b.c.d" only
// 0, WSAHOST_NOT_FOUND, WSATRY_AGAIN, WSANO_RECOVERY or WSANO_DATA (blocks)
int ResolveIPv4(const char* host, uint32_t* addr);
bool FormatIPv4(uint32_t addr, char* text, size_t size);
uint32_t LoopbackIPv4();                   // 127.0.0.1 in network order

// ---- notifications -------------------------------------------------------------------
// Registers s to post `message` to w for the events in `events` (0 cancels).
// Replaces an earlier registration of s. 0 or SOCKET_ERROR.
int WSAAsyncSelect(SOCKET s, HWND w, UINT message, long events);
// True when the event in lParam belongs to s's current registration.
bool SocketEventIsCurrent(SOCKET s, LPARAM lParam);
// Polls the registered sockets once and posts their events. The message queue
// runs it through a poll hook; tests may call it directly.
void PollSockets();

}  // namespace plat
