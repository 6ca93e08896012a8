// ServerSession: the client's one connection to the lobby server. It owns the
// AsyncSocket and is its sink; it cuts the received byte stream into packets
// (see packet_frame.h), deciphers each body and hands it synchronously to the
// notify window; it posts the connect result and the end of the link; it keeps
// the bounded queue of room and game messages that the frame drains one per
// update; and it frames, enciphers and sends the lobby records. UI thread,
// except the queue, which is locked.
//
// Messages to the notify window:
//   WM_SESSION_CONNECTED (WM_USER+200, posted)  wParam 1 connected, 0 failed
//   WM_SESSION_PACKET    (WM_USER+201, sent)    wParam MAKELONG(code, body length),
//                        lParam the deciphered body, NUL-terminated, valid during the call
//   WM_SESSION_CLOSED    (WM_USER+202, posted)  wParam 1 closed without error, else 0
#pragma once

#include "net/async_socket.h"
#include "net/byte_stream.h"
#include "net/lobby_records.h"
#include "net/net_log.h"
#include "net/packet_frame.h"
#include "net/queued_packet.h"
#include "net/session_cipher.h"

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <list>
#include <mutex>
#include <string>
#include <vector>

constexpr plat::UINT WM_SESSION_CONNECTED = plat::WM_USER + 200;
constexpr plat::UINT WM_SESSION_PACKET = plat::WM_USER + 201;
constexpr plat::UINT WM_SESSION_CLOSED = plat::WM_USER + 202;


// The lines of the packets that a barrier drops, one kind for each kind of
// failure: a server that sends malformed packets at will gets one line a
// second of each (net::RepeatedLine). Each stream of packets has its own.
struct DroppedPacketLines {
  net::RepeatedLine body, record, other;
  void Restart() {
    for (net::RepeatedLine* line : {&body, &record, &other}) line->Restart();
  }
};

// Runs the handling of one packet behind a barrier: a record reader's
// exception drops the packet with a log line naming its code, and the caller
// goes on with the next one. Returns false when the packet was dropped. The
// window that takes WM_SESSION_PACKET runs its readers inside it.
template <class Handler>
bool HandlePacketGuarded(DroppedPacketLines& lines, uint16_t code, Handler&& handle) {
  try {
    handle();
    return true;
  } catch (const biosexception& e) {
    lines.body.Log("packet %u dropped: malformed body (stream error %d)", unsigned(code), e.code);
  } catch (const agproexception& e) {
    lines.record.Log("packet %u dropped: malformed record (record error %d)", unsigned(code), e.code);
  } catch (const std::exception& e) {
    lines.other.Log("packet %u dropped: %s", unsigned(code), e.what());
  }
  return false;
}

class ServerSession : public SocketSink {
 public:
  static constexpr uint32_t kReceiveBufferSize = kMaxReceivePacket;  // 10240
  static constexpr uint32_t kSendBufferSize = kMaxSendPacket;         // 2048
  static constexpr size_t kMaxQueuedPackets = 4096;                   // about 8 MB of entries
  static constexpr size_t kMaxPendingOutput = 64 * 1024;              // unsent bytes kept for FD_WRITE
  static constexpr int kCloseFlushMs = 1000;                          // output flushed before a close
  static constexpr int16_t kMaxTunnelSend = int16_t(kSendBufferSize - 8);  // 2040 data bytes

  ServerSession();
  ~ServerSession() override;
  ServerSession(const ServerSession&) = delete;
  ServerSession& operator=(const ServerSession&) = delete;

  // ---- link ----------------------------------------------------------------------
  void Init();                                   // nothing to do; called before Connect
  // Releases a previous socket, makes a new one and starts the connect; the
  // outcome arrives as WM_SESSION_CONNECTED. false only when no socket can be
  // made. A port text that is not 1..65535 is reported as a failed connect.
  bool Connect(plat::HWND notify, const char* host, const char* portText);
  // Ends the link from this side (no WM_SESSION_CLOSED); the output still
  // waiting for the kernel is sent first, for at most kCloseFlushMs (so a
  // leave behind a burst of output reaches the server). The destructor does
  // the same.
  void Close();
  AsyncSocket* GetSocket() const { return socket_; }
  plat::HWND GetNotifyWindow() const { return notify_; }
  bool SetSessionKey(const uint8_t* key, uint8_t length);   // 16, 24 or 32 bytes
  SessionCipher& Cipher() { return cipher_; }

  // ---- socket events (SocketSink) ------------------------------------------------------
  void OnReceive(AsyncSocket* socket, int error) override;  // receive and cut packets
  void OnSend(AsyncSocket* socket, int error) override;     // flush the pending output
  void OnConnect(AsyncSocket* socket, int error) override;  // post the result; default key on success
  void OnClose(AsyncSocket* socket, int error) override;    // post the end of the link

  // Deciphers one body in place and sends it to the notify window.
  void Deliver(uint16_t code, uint8_t* body, uint16_t length);

  // ---- queue of room and game messages ---------------------------------------------------
  // Length 0 queues nothing (true); a length above 2048 or a full queue is
  // refused with a log line (false).
  bool QueuePacket(uint16_t code, const void* data, uint16_t length);
  const uint8_t* PeekPacket(uint16_t* code, uint16_t* length);  // oldest entry, or null (outputs untouched)
  void DropPacket();                                            // oldest entry back to the spare list
  size_t QueuedCount() const;

  // ---- lobby senders: true when the whole packet was sent or kept for sending -------------
  int SendHello();                               // SendHelloRecord {1} when there is a socket; 0
  bool SendHelloRecord(U32Record r);             // code 1, capacity 8
  bool SendHeartbeat(U16Record r);               // code 2, capacity 6
  bool SendAnswer(EmptyRecord r);                // code 11, capacity 5
  bool SendVersion(U32Record r);                 // code 113, capacity 8
  bool SendEnterRoom(const EnterRoomRecord& r);  // code 11100, capacity 48
  bool SendLeave(EmptyRecord r);                 // code 11101, capacity 5
  bool SendTunnel(const TunnelRecord& r);        // code 11201; data length 0..2040, else false
  bool SendTunnel(uint16_t code, const void* data, int length);   // the same from a code and its data
  size_t PendingOutput() const { return pending_.size(); }  // bytes waiting for FD_WRITE

 private:
  template <class Writer>
  bool SendRecord(uint16_t code, uint32_t capacity, Writer&& write);
  bool SendBytes(const uint8_t* data, uint32_t size);
  void Flush();
  void FlushBeforeClose();
  void ReceiveOnce();
  void ResetLink();

  SessionCipher cipher_;
  uint8_t sendBuffer_[kSendBufferSize] = {};
  AsyncSocket* socket_ = nullptr;
  mutable std::mutex queueLock_;
  ReceiveBuffer receive_;          // the 10240-byte receive buffer and its spare byte
  plat::HWND notify_ = nullptr;
  std::string host_;               // the server as Connect was given it, for the log
  uint16_t port_ = 0;
  std::list<QueuedPacket*> spare_;
  std::list<QueuedPacket*> queue_;

  bool linked_ = false;            // connected and not closed: senders may send
  std::vector<uint8_t> pending_;   // bytes the kernel did not take yet, in order
  bool flushing_ = false;
  bool receiving_ = false;         // the receive walk is running (no re-entry)
  bool receiveDeferred_ = false;   // a read event came in during the walk
  uint32_t generation_ = 0;        // bumped by Connect, so a walk stops on a new link
  net::RepeatedLine overflowLine_;   // a packet over the receive buffer
  net::RepeatedLine oversizeLine_;   // a message over a queue entry
  net::RepeatedLine queueFullLine_;  // a message refused by the full queue
  net::RepeatedLine pendingFullLine_;  // a packet refused while the output waits (a peer that never reads)
};
