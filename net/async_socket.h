// AsyncSocket: a non-blocking TCP socket whose readiness events arrive as
// window messages. Every socket of the process is registered with one hidden
// message-only window of class "R5NET"; the socket layer posts message 2024
// (SocketNotifyMessage) to it, and the window procedure hands each event to
// the socket it names, which forwards it to its SocketSink. UI thread only.
//
// Sockets are made by CreateSocket and destroyed by Release. The window lives
// while at least one socket does; releasing the last one destroys it without
// ending the message loop, so a reconnect (release, then create) is safe.
#pragma once

#include "platform/net.h"

#include <cstdint>

class AsyncSocket;

constexpr plat::UINT SocketNotifyMessage = 2024;
constexpr long kSocketEventsNew = 59;          // READ | WRITE | ACCEPT | CONNECT | CLOSE
constexpr long kSocketEventsConnected = 35;    // READ | WRITE | CLOSE

// Receiver of a socket's events; error 0 = none. Default bodies do nothing.
class SocketSink {
 public:
  virtual void OnReceive(AsyncSocket* socket, int error) {}  // data to read, or a receive failed
  virtual void OnSend(AsyncSocket* socket, int error) {}     // room to send again, or a send failed
  virtual void OnAccept(AsyncSocket* socket, int error) {}   // a connection waits on a listener
  virtual void OnConnect(AsyncSocket* socket, int error) {}  // the connect finished; 0 = connected
  virtual void OnClose(AsyncSocket* socket, int error) {}    // the connection ended
  virtual ~SocketSink() = default;
};

class AsyncSocket {
 public:
  // ---- life ------------------------------------------------------------------
  virtual void Release();                                  // close and free; the object is gone
  virtual void SetSink(SocketSink* sink);

  // ---- addresses (IPv4, network order; ports in host order) ---------------------
  virtual void GetPeerIP(uint32_t* ip);                    // 0 on failure
  virtual void GetLocalIP(uint32_t* ip);
  virtual bool GetPeerAddress(char* ipText, uint16_t* port);   // ipText of at least 16 bytes
  virtual bool GetLocalAddress(char* ipText, uint16_t* port);

  // ---- state ---------------------------------------------------------------------
  virtual bool IsAlive();                                  // a handle and no error pending
  virtual bool IsConnected();                              // set already while a connect is pending

  // ---- connecting ----------------------------------------------------------------
  // false when refused, failed (the sink hears it at once) or pending (the sink
  // hears OnConnect later); true only for a connect made at once.
  virtual bool Connect(uint16_t port, const char* host);
  virtual bool Bind(uint16_t port, const char* address);   // null address = any
  virtual bool Listen(int backlog);
  virtual void Accept(AsyncSocket** out);                  // only when *out is null

  // ---- data ------------------------------------------------------------------------
  virtual int Send(const void* buf, int len, int flags);     // one send: count (maybe short) or -1
  virtual int SendAll(const void* buf, int len, int flags);  // until all went: len, or -1
  virtual int Receive(void* buf, int len, int flags);        // count, 0 peer closed, or -1
  virtual int Read(void* buf, int len, int flags);           // = Receive

  // ---- getters and stored values ---------------------------------------------------------
  virtual plat::SOCKET GetHandle();
  virtual int GetLastError();
  virtual void* GetUserData();
  virtual SocketSink* GetSink();
  virtual void SetAddressEx(void* user, uint16_t port, const char* host, const char* text2, const char* text3);
  virtual void SetAddress(void* user, uint16_t port, const char* host);
  virtual void SetUserData(void* user);
  virtual bool Unsupported(void* a, void* b);              // always false

  // Entry of the notification window: one event for handle s.
  void OnSocketEvent(plat::SOCKET s, plat::LPARAM lParam);

 protected:
  AsyncSocket() = default;
  virtual ~AsyncSocket() = default;
  friend AsyncSocket* CreateSocket();

 private:
  bool Register(plat::SOCKET s, long events);
  void Close();
  void ClearFlags();
  void NotifyReceive(int error);
  void NotifySend(int error);
  void OnConnectEvent(int error);
  void OnAcceptEvent(int error);
  void OnCloseEvent(int error);
  bool AddressOf(bool peer, char* ipText, uint16_t* port);

  SocketSink* sink_ = nullptr;
  plat::SOCKET handle_ = plat::INVALID_SOCKET;
  bool connected_ = false;
  bool errorPending_ = false;
  int lastError_ = 0;
  void* userData_ = nullptr;
  uint16_t port_ = 0;
  char host_[260] = {};
  bool extended_ = false;
  char text2_[260] = {};
  char text3_[260] = {};
};

// ---- process-wide ----------------------------------------------------------------
int NetStartup();                                // 0
void NetCleanup();
AsyncSocket* CreateSocket();                     // null when the notification window cannot be made
int LiveSocketCount();
plat::HWND SocketNotifyWindow();                 // null while no socket lives
plat::LRESULT SocketWindowProc(plat::HWND w, plat::UINT msg, plat::WPARAM wp, plat::LPARAM lp);
