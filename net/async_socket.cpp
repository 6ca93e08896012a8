/*
 * Wraps non-blocking sockets whose events arrive as window messages. All sockets share one hidden
 * window, created with the first socket and destroyed with the last; its procedure finds the owner
 * by descriptor in a process-wide map and hands the event to that object, which updates its flags
 * and calls its sink. Register ties a descriptor to an object and Close undoes it. Errors met
 * directly in Send or Receive reach the sink through the same callbacks as posted events.
 */
#include "net/async_socket.h"

#include "net/net_log.h"

#include <cstring>
#include <map>

namespace {

constexpr const char* kWindowClass = "R5NET";

// Process-wide socket state; UI thread only.
struct SocketMap {
  plat::HWND window = nullptr;
  // Counts AsyncSocket objects, not open descriptors, so an object that is closed but not released
  // still keeps the window.
  int live = 0;
  std::map<plat::SOCKET, AsyncSocket*> sockets;
};

SocketMap& socketMap() {
  static SocketMap m;
  return m;
}

// The field must hold 260 bytes. A null text leaves the old content, and a longer text is cut to
// 259 characters; strncpy writes no terminator then, hence the explicit one.
void CopyText(char* field, const char* text) {
  if (!text) return;
  std::strncpy(field, text, 259);
  field[259] = 0;
}

}  // namespace

int NetStartup() { return plat::WSAStartup(); }

void NetCleanup() { plat::WSACleanup(); }

int LiveSocketCount() { return socketMap().live; }

plat::HWND SocketNotifyWindow() { return socketMap().window; }

plat::LRESULT SocketWindowProc(plat::HWND w, plat::UINT msg, plat::WPARAM wp, plat::LPARAM lp) {
  if (msg == SocketNotifyMessage) {
    // Descriptor 0 is a valid socket here, so the handle is looked up as it is;
    // the tag check drops events of a closed descriptor whose number was reused.
    plat::SOCKET s = plat::SOCKET(wp);
    auto& sockets = socketMap().sockets;
    auto it = sockets.find(s);
    // The handler may close the socket and erase this entry, so the iterator is not used after the
    // call.
    if (it != sockets.end() && plat::SocketEventIsCurrent(s, lp)) it->second->OnSocketEvent(s, lp);
    return 0;
  }
  // WM_DESTROY ends nothing: the window goes away with the last socket, and a
  // reconnect makes the next one.
  return plat::DefWindowProc(w, msg, wp, lp);
}

AsyncSocket* CreateSocket() {
  SocketMap& m = socketMap();
  if (m.live == 0 || !m.window || !plat::IsWindow(m.window)) {
    plat::RegisterClass(kWindowClass, &SocketWindowProc, 0);  // exists already: fine
    m.window = plat::CreateWindowEx(0, kWindowClass, kWindowClass, plat::WS_POPUP | plat::WS_CHILD, 0, 0, 0, 0,
                                    plat::HWND_MESSAGE, nullptr);
    if (!m.window) return nullptr;
  }
  // Counted only once the window exists, so a failed creation leaves the count unchanged.
  ++m.live;
  return new AsyncSocket();
}

// Ends the object's life, so the pointer is dead afterwards; the code after the delete touches
// only the shared map.
void AsyncSocket::Release() {
  sink_ = nullptr;
  Close();
  ClearFlags();
  delete this;
  SocketMap& m = socketMap();
  if (--m.live == 0 && m.window) {
    plat::HWND w = m.window;
    // Cleared before the destruction, so messages handled meanwhile no longer find the window in
    // the shared state.
    m.window = nullptr;
    plat::DestroyWindow(w);
  }
}

void AsyncSocket::SetSink(SocketSink* sink) { sink_ = sink; }

bool AsyncSocket::AddressOf(bool peer, char* ipText, uint16_t* port) {
  uint32_t addr = 0;
  uint16_t p = 0;
  int rc = peer ? plat::SocketPeerName(handle_, &addr, &p) : plat::SocketLocalName(handle_, &addr, &p);
  if (rc != 0) {
    lastError_ = plat::WSAGetLastError();
    if (ipText) ipText[0] = 0;
    return false;
  }
  if (port) *port = p;
  if (!plat::FormatIPv4(addr, ipText, 16)) {
    ipText[0] = 0;
    return false;
  }
  return true;
}

// An address of 0 signals failure, with the reason in GetLastError.
void AsyncSocket::GetPeerIP(uint32_t* ip) {
  if (plat::SocketPeerName(handle_, ip, nullptr) != 0) {
    *ip = 0;
    lastError_ = plat::WSAGetLastError();
  }
}

void AsyncSocket::GetLocalIP(uint32_t* ip) {
  if (plat::SocketLocalName(handle_, ip, nullptr) != 0) {
    *ip = 0;
    lastError_ = plat::WSAGetLastError();
  }
}

bool AsyncSocket::GetPeerAddress(char* ipText, uint16_t* port) { return ipText && AddressOf(true, ipText, port); }

bool AsyncSocket::GetLocalAddress(char* ipText, uint16_t* port) { return ipText && AddressOf(false, ipText, port); }

// Says only that a descriptor is held and no error is pending; a socket still waiting for its
// connection is alive too.
bool AsyncSocket::IsAlive() { return handle_ != plat::INVALID_SOCKET && !errorPending_; }

bool AsyncSocket::IsConnected() { return connected_; }

void AsyncSocket::ClearFlags() {
  lastError_ = 0;
  errorPending_ = false;
  connected_ = false;
}

// Takes over the descriptor in either outcome: on success this object owns it, on failure it is
// already closed and the caller must not close it again. Calling it again with the current handle
// only changes the event set.
bool AsyncSocket::Register(plat::SOCKET s, long events) {
  if (plat::WSAAsyncSelect(s, socketMap().window, SocketNotifyMessage, events) != 0) {
    lastError_ = plat::WSAGetLastError();
    // The descriptor is closed exactly once: through Close when it is already
    // this socket's (a re-registration), so the handle is cleared with it.
    if (s == handle_) Close();
    else plat::SocketClose(s);
    return false;
  }
  if (handle_ != s) Close();
  // Set at registration, so it also holds while a connect is pending and for a bound or listening
  // socket; OnConnectEvent clears it if the connect fails.
  connected_ = true;
  handle_ = s;
  socketMap().sockets[s] = this;
  return true;
}

// Makes no sink call and does nothing the second time. The flags are left alone: Connect and Bind
// refuse while connected_ is set, so reuse needs ClearFlags as well.
void AsyncSocket::Close() {
  if (handle_ == plat::INVALID_SOCKET) return;
  socketMap().sockets.erase(handle_);
  // Events are switched off while the descriptor is still ours; once closed, its number may belong
  // to another socket.
  plat::WSAAsyncSelect(handle_, socketMap().window, SocketNotifyMessage, 0);
  plat::SocketClose(handle_);
  handle_ = plat::INVALID_SOCKET;
}

// True means connected at once, and no OnConnect call is made here for that. False with
// WSAEWOULDBLOCK in GetLastError means the attempt is still running.
bool AsyncSocket::Connect(uint16_t port, const char* host) {
  if (IsConnected() || IsAlive()) return false;
  Close();
  ClearFlags();
  plat::SOCKET s = plat::SocketCreate();
  if (s == plat::INVALID_SOCKET) {
    lastError_ = plat::WSAGetLastError();
    return false;
  }
  // Registered before connecting, so that the outcome of a pending attempt can be reported to the
  // window.
  if (!Register(s, kSocketEventsNew)) {
    Close();
    return false;
  }
  uint32_t addr = 0;
  int error = plat::ResolveIPv4(host, &addr);
  // Starts as a failure, so a host that does not resolve takes the same path as a refused connect.
  int rc = plat::SOCKET_ERROR;
  if (error == 0) {
    rc = plat::SocketConnect(handle_, addr, port);
    if (rc != 0) error = plat::WSAGetLastError();
  }
  if (rc != 0) {
    lastError_ = error;
    if (error == plat::WSAEWOULDBLOCK) return false;  // FD_CONNECT follows
    // The sink hears of the failure before Connect returns. The error is cleared afterwards, so
    // the callback's argument is where to read it.
    OnConnectEvent(error);
    return false;
  }
  connected_ = true;
  if (!Register(handle_, kSocketEventsConnected)) {
    Close();
    return false;
  }
  return true;
}

// A null address binds to 0, which stands for all local interfaces. Only numeric IPv4 text is
// accepted; names are not resolved, and bad text is refused before a socket is created.
bool AsyncSocket::Bind(uint16_t port, const char* address) {
  if (IsConnected() || IsAlive()) return false;
  Close();
  ClearFlags();
  uint32_t addr = 0;
  if (address && !plat::ParseIPv4(address, &addr)) {
    lastError_ = plat::WSAEINVAL;
    return false;
  }
  plat::SOCKET s = plat::SocketCreate();
  if (s == plat::INVALID_SOCKET) {
    lastError_ = plat::WSAGetLastError();
    return false;
  }
  if (!Register(s, kSocketEventsNew)) return false;
  if (plat::SocketBind(handle_, addr, port) != 0) {
    lastError_ = plat::WSAGetLastError();
    Close();
    ClearFlags();
    return false;
  }
  return true;
}

bool AsyncSocket::Listen(int backlog) {
  if (plat::SocketListen(handle_, backlog) != 0) {
    lastError_ = plat::WSAGetLastError();
    return false;
  }
  return true;
}

// The target must hold null on entry, otherwise nothing is accepted; it stays null on failure. The
// caller owns the new socket, gives it a sink and ends it with Release.
void AsyncSocket::Accept(AsyncSocket** out) {
  if (!out || *out) return;
  plat::SOCKET c = plat::SocketAccept(handle_, nullptr, nullptr);
  if (c == plat::INVALID_SOCKET) {
    lastError_ = plat::WSAGetLastError();
    return;
  }
  AsyncSocket* accepted = CreateSocket();
  if (!accepted) {
    plat::SocketClose(c);
    return;
  }
  if (!accepted->Register(c, kSocketEventsConnected)) {
    // Register has already closed the descriptor, so only the object is left to dispose of.
    accepted->Release();
    return;
  }
  *out = accepted;
}

// Makes one attempt and may send fewer bytes than asked; the result is the count taken. A full
// buffer gives -1 with WSAEWOULDBLOCK and leaves the socket usable, while any other error blocks
// further sends and receives.
int AsyncSocket::Send(const void* buf, int len, int flags) {
  if (handle_ == plat::INVALID_SOCKET) {
    lastError_ = plat::WSAENOTSOCK;
    return -1;
  }
  if (errorPending_ || !connected_) return -1;
  int n = plat::SocketSend(handle_, buf, len, flags);
  if (n >= 0) return n;
  lastError_ = plat::WSAGetLastError();
  if (lastError_ != plat::WSAEWOULDBLOCK) {
    errorPending_ = true;
    if (sink_) sink_->OnSend(this, lastError_);
  }
  return -1;
}

int AsyncSocket::SendAll(const void* buf, int len, int flags) {
  if (handle_ == plat::INVALID_SOCKET) {
    lastError_ = plat::WSAENOTSOCK;
    return -1;
  }
  if (errorPending_ || !connected_) return -1;
  if (len < 1) return 0;
  const char* p = static_cast<const char*>(buf);
  int done = 0;
  while (done < len) {
    // Continues after the bytes already taken: for 1000 bytes, a first send of 600 is followed by
    // one for the other 400, and the result is 1000.
    int n = plat::SocketSend(handle_, p + done, len - done, flags);
    if (n < 0) {
      lastError_ = plat::WSAGetLastError();
      if (lastError_ != plat::WSAEWOULDBLOCK) {
        errorPending_ = true;
        if (sink_) sink_->OnSend(this, lastError_);
      }
      return -1;
    }
    done += n;
  }
  return len;
}

int AsyncSocket::Receive(void* buf, int len, int flags) {
  if (handle_ == plat::INVALID_SOCKET) {
    lastError_ = plat::WSAENOTSOCK;
    return -1;
  }
  if (errorPending_ || !connected_) return -1;
  int n = plat::SocketRecv(handle_, buf, len, flags);
  if (n > 0) return n;
  // Zero bytes mean the peer has closed. The sink gets OnClose from inside this call, and the
  // handle is gone when 0 is returned.
  if (n == 0) {
    connected_ = false;
    lastError_ = plat::WSAGetLastError();
    OnCloseEvent(lastError_);
    return 0;
  }
  lastError_ = plat::WSAGetLastError();
  if (lastError_ == plat::WSAEWOULDBLOCK) return -1;
  // Set before the sink is told, so a Receive made from inside its callback returns -1 at once.
  errorPending_ = true;
  NotifyReceive(lastError_);
  return -1;
}

int AsyncSocket::Read(void* buf, int len, int flags) { return Receive(buf, len, flags); }

plat::SOCKET AsyncSocket::GetHandle() { return handle_; }

int AsyncSocket::GetLastError() { return lastError_; }

void* AsyncSocket::GetUserData() { return userData_; }

SocketSink* AsyncSocket::GetSink() { return sink_; }

// Only stores the values for the owner; Connect uses its own arguments and does not read them.
void AsyncSocket::SetAddressEx(void* user, uint16_t port, const char* host, const char* text2, const char* text3) {
  userData_ = user;
  port_ = port;
  CopyText(host_, host);
  extended_ = true;
  CopyText(text2_, text2);
  CopyText(text3_, text3);
}

void AsyncSocket::SetAddress(void* user, uint16_t port, const char* host) {
  userData_ = user;
  port_ = port;
  CopyText(host_, host);
  // Texts from an earlier SetAddressEx stay in their fields; this flag marks them as not belonging
  // to the current address.
  extended_ = false;
}

void AsyncSocket::SetUserData(void* user) { userData_ = user; }

bool AsyncSocket::Unsupported(void*, void*) { return false; }

void AsyncSocket::OnSocketEvent(plat::SOCKET s, plat::LPARAM lParam) {
  if (s != handle_) return;
  int event = plat::WSAGETSELECTEVENT(lParam);
  int error = plat::WSAGETSELECTERROR(lParam);
  // In Winsock's numbering FD_CLOSE is 32, the highest event handled here, so larger values are
  // dropped.
  if (event == 0 || event >= 33) return;
  switch (event) {
    case plat::FD_READ: NotifyReceive(error); break;
    case plat::FD_WRITE: NotifySend(error); break;
    case plat::FD_ACCEPT: OnAcceptEvent(error); break;
    case plat::FD_CONNECT: OnConnectEvent(error); break;
    case plat::FD_CLOSE: OnCloseEvent(error); break;
    default: break;  // FD_OOB and combinations
  }
}

// Reads no data itself; the sink is expected to call Receive. An error is recorded but the
// descriptor stays open.
void AsyncSocket::NotifyReceive(int error) {
  if (error) {
    errorPending_ = true;
    lastError_ = error;
  }
  if (sink_) sink_->OnReceive(this, error);
}

void AsyncSocket::NotifySend(int error) {
  if (error) {
    errorPending_ = true;
    lastError_ = error;
  }
  if (sink_) sink_->OnSend(this, error);
}

void AsyncSocket::OnConnectEvent(int error) {
  if (error) {
    lastError_ = error;
    connected_ = false;
  } else {
    connected_ = true;
  }
  // Told before the cleanup, so the sink can still query the handle and the last error. The object
  // is used again after the callback and must still exist then.
  if (sink_) sink_->OnConnect(this, error);
  if (error) {
    Close();
    ClearFlags();
  }
}

void AsyncSocket::OnAcceptEvent(int error) {
  if (error) {
    lastError_ = error;
    connected_ = false;
  } else {
    connected_ = true;
  }
  // The new connection is not taken here; the sink fetches it with Accept.
  if (sink_) sink_->OnAccept(this, error);
  if (error) {
    Close();
    ClearFlags();
  }
}

void AsyncSocket::OnCloseEvent(int error) {
  // Receive refuses to work while an error is pending, so clearing it lets the sink read leftover
  // data during OnClose after a posted close event. When Receive itself found the end, connected_
  // is already false and a nested read returns -1.
  errorPending_ = false;
  if (sink_) sink_->OnClose(this, error);
  Close();
  ClearFlags();
}
