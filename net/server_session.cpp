/*
 * Runs one link to the server from connect to close and reports its events to the notify window.
 * Bytes that arrive gather in receive_, are cut into packets there, deciphered in place by Deliver
 * and handed over synchronously. Outgoing records are built in sendBuffer_ and sent at once, and
 * what the kernel leaves over waits in pending_ for OnSend. The senders need linked_, which turns
 * true in OnConnect, so a send between Connect and that event returns false. The locked queue_
 * stands apart from the link: Connect and Close leave its entries in place.
 */
#include "net/server_session.h"

#include "platform/base/terminal.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// GBK bytes of "缓冲区溢出" (buffer overflow), independent of the compiler's charset.
const char kOverflowText[] = "\xBB\xBA\xB3\xE5\xC7\xF8\xD2\xE7\xB3\xF6";

}  // namespace

ServerSession::ServerSession() = default;

ServerSession::~ServerSession() {
  FlushBeforeClose();
  if (socket_) {
    socket_->Release();
    socket_ = nullptr;
  }
  // DropPacket moves entries to spare_ instead of freeing them, so both lists own memory and both
  // are deleted.
  for (QueuedPacket* p : queue_) delete p;
  for (QueuedPacket* p : spare_) delete p;
}

void ServerSession::Init() {}

// Leaves receiving_ alone, because this can run inside a delivery and the walk around it clears
// that flag itself. The new generation_ is what tells such a walk to stop cutting packets, after
// Close as well as after Connect.
void ServerSession::ResetLink() {
  linked_ = false;
  pending_.clear();
  receive_.Reset();
  ++generation_;
}

bool ServerSession::Connect(plat::HWND notify, const char* host, const char* portText) {
  if (socket_) {
    socket_->Release();
    socket_ = nullptr;
  }
  // A new link starts a new byte stream: nothing of the old one is kept.
  ResetLink();
  socket_ = CreateSocket();
  if (!socket_) {
    net::Log(0, "Can't create socket!");
    return false;
  }
  // The sink is set before the connect starts, so the outcome has somewhere to go.
  socket_->SetSink(this);
  notify_ = notify;
  uint16_t port = 0;
  if (!ParsePortText(portText, &port)) {
    net::Log(0, "Connect refused: the port is not a number from 1 to 65535");
    // Posted like a real connect failure, so the caller handles both in the same place, after
    // Connect has returned true.
    plat::PostMessage(notify_, WM_SESSION_CONNECTED, 0, 0);
    return true;
  }
  char hostText[260] = {};
  // Copies at most 259 bytes; the last byte stays zero, since strncpy adds no terminator to a text
  // it cuts. A null host becomes an empty one.
  if (host) std::strncpy(hostText, host, sizeof hostText - 1);
  host_ = hostText;
  port_ = port;
  socket_->Connect(port, hostText);
  return true;
}

void ServerSession::Close() {
  // Must come before the release and ResetLink: it needs the socket, linked_ and the bytes in
  // pending_.
  FlushBeforeClose();
  if (socket_) {
    socket_->Release();
    socket_ = nullptr;
  }
  ResetLink();
}

bool ServerSession::SetSessionKey(const uint8_t* key, uint8_t length) { return cipher_.SetKey(key, length); }

void ServerSession::OnConnect(AsyncSocket*, int error) {
  if (error == 0) {
    linked_ = true;
    plat::PostMessage(notify_, WM_SESSION_CONNECTED, 1, 0);
    // Replaces a key given to SetSessionKey before the link was up, so a session key has to be set
    // after this event.
    cipher_.SetDefaultKey();
  } else {
    linked_ = false;
    net::Log(0, "Connect to %s port %u failed: %s (error %d)", host_.c_str(), unsigned(port_),
             plat::SocketErrorText(error), error);
    plat::PostMessage(notify_, WM_SESSION_CONNECTED, 0, 0);
  }
}

void ServerSession::OnClose(AsyncSocket*, int error) {
  if (error == 0)
    net::Log(0, "The link to %s port %u was closed by the server", host_.c_str(), unsigned(port_));
  else
    net::Log(0, "The link to %s port %u was lost: %s (error %d)", host_.c_str(), unsigned(port_),
             plat::SocketErrorText(error), error);
  // The socket object stays until Close, Connect or the destructor, but senders now fail.
  // generation_ is unchanged, so a walk in progress still delivers the packets it has already
  // received.
  linked_ = false;
  pending_.clear();
  plat::PostMessage(notify_, WM_SESSION_CLOSED, error == 0 ? 1 : 0, 0);
}

void ServerSession::OnSend(AsyncSocket*, int error) {
  if (error == 0) Flush();
}

void ServerSession::OnReceive(AsyncSocket*, int) {
  // A nested message loop inside a delivery must not re-enter the walk: the
  // event is remembered and served once the running walk is done.
  if (receiving_) {
    receiveDeferred_ = true;
    return;
  }
  receiving_ = true;
  do {
    receiveDeferred_ = false;
    // Several events during one walk fold into a single further round. The socket is tested again
    // after it because a handler may have closed the link.
    ReceiveOnce();
  } while (receiveDeferred_ && socket_);
  receiving_ = false;
}

void ServerSession::ReceiveOnce() {
  if (!socket_) return;
  int n = socket_->Receive(receive_.Tail(), int(receive_.Room()), 0);
  if (n <= 0) return;
  // Taken before the walk, as any delivery may call Close or Connect and reset the buffer being
  // walked.
  const uint32_t generation = generation_;
  receive_.Commit(
      uint32_t(n),
      [&](uint16_t code, uint8_t* body, uint16_t length) {
        Deliver(code, body, length);
        return generation == generation_;  // false: the handler started a new link
      },
      [&](uint16_t code, uint32_t size) {
        if (overflowLine_.Log("packet %u dropped: %u bytes exceed the %u-byte receive buffer", unsigned(code),
                              unsigned(size), unsigned(kReceiveBufferSize)))
          plat::WriteTerminalText(stdout, kOverflowText);
      });
}

// The window must copy whatever it wants to keep: the body lies in the receive buffer and is good
// only until SendMessage returns.
void ServerSession::Deliver(uint16_t code, uint8_t* body, uint16_t length) {
  if (!cipher_.DecryptBody(body, length)) {
    net::Log(0, "packet %u dropped: its body cannot be deciphered", unsigned(code));
    return;
  }
  uint8_t saved = body[length];  // the next packet's first byte, or the spare byte
  body[length] = 0;
  // The window handles the packet behind its own barrier (HandlePacketGuarded).
  plat::SendMessage(notify_, WM_SESSION_PACKET, plat::MAKELONG(code, length), plat::LPARAM(body));
  // Without this, a following packet in the buffer would start with a zero byte and be cut
  // wrongly.
  body[length] = saved;
}

bool ServerSession::QueuePacket(uint16_t code, const void* data, uint16_t length) {
  if (length == 0) return true;
  // The refusals are logged with the queue's lock free: the log takes locks
  // of its own and may set a timer.
  if (length > QueuedPacket::kMaxData) {
    oversizeLine_.Log("message %u dropped: %u bytes exceed the %u-byte queue entry", unsigned(code), unsigned(length),
                      unsigned(QueuedPacket::kMaxData));
    return false;
  }
  {
    std::lock_guard<std::mutex> guard(queueLock_);
    if (queue_.size() < kMaxQueuedPackets) {
      QueuedPacket* entry = TakeSpareEntry(spare_);
      entry->code = code;
      entry->length = length;
      std::memcpy(entry->data, data, length);
      queue_.push_back(entry);
      return true;
    }
  }
  queueFullLine_.Log("message %u dropped: the queue holds %u messages already", unsigned(code),
                     unsigned(kMaxQueuedPackets));
  return false;
}

// The entry stays at the front, so repeated calls return the same one. The pointer holds until
// DropPacket, after which QueuePacket may reuse the entry for another message.
const uint8_t* ServerSession::PeekPacket(uint16_t* code, uint16_t* length) {
  std::lock_guard<std::mutex> guard(queueLock_);
  if (queue_.empty()) return nullptr;
  QueuedPacket* entry = queue_.front();
  *code = entry->code;
  *length = entry->length;
  return entry->data;
}

void ServerSession::DropPacket() {
  std::lock_guard<std::mutex> guard(queueLock_);
  if (queue_.empty()) return;
  spare_.push_back(queue_.front());
  queue_.pop_front();
}

size_t ServerSession::QueuedCount() const {
  std::lock_guard<std::mutex> guard(queueLock_);
  return queue_.size();
}

// ---- sending ------------------------------------------------------------------------

template <class Writer>
bool ServerSession::SendRecord(uint16_t code, uint32_t capacity, Writer&& write) {
  if (!socket_ || !linked_) return false;
  // All senders share sendBuffer_. It is free again when SendBytes returns, because unsent bytes
  // are copied to pending_.
  uint32_t size = BuildPacket(sendBuffer_, capacity < kSendBufferSize ? capacity : kSendBufferSize, code,
                              std::forward<Writer>(write), cipher_);
  if (size == 0) {
    net::Log(0, "packet %u not sent: the record does not fit the send buffer", unsigned(code));
    return false;
  }
  return SendBytes(sendBuffer_, size);
}

bool ServerSession::SendBytes(const uint8_t* data, uint32_t size) {
  // The limit refuses whole packets: with 65000 bytes waiting, a 600-byte packet would make 65600,
  // over 65536, and none of it is kept.
  if (pending_.size() + size > kMaxPendingOutput) {
    pendingFullLine_.Log("packet not sent: %u bytes are still waiting to be sent", unsigned(pending_.size()));
    return false;
  }
  uint32_t sent = 0;
  // With older bytes waiting, the new packet goes straight to the end of pending_, or it would
  // overtake them.
  if (pending_.empty()) {
    int n = socket_->Send(data, int(size), 0);
    if (n < 0) {
      // Only "would block" keeps the packet; any other failure ends the link.
      if (socket_->GetLastError() != plat::WSAEWOULDBLOCK || !socket_->IsAlive()) return false;
      n = 0;
    }
    sent = uint32_t(n);
  }
  // Whatever the kernel did not take waits for FD_WRITE, so the server never
  // sees half a packet followed by the next one.
  if (sent < size) pending_.insert(pending_.end(), data + sent, data + size);
  return true;
}

void ServerSession::Flush() {
  // A nested call would send the same bytes twice, since they are erased only after Send returns.
  if (flushing_ || !socket_) return;
  flushing_ = true;
  while (!pending_.empty()) {
    int n = socket_->Send(pending_.data(), int(pending_.size()), 0);
    if (n <= 0) break;
    pending_.erase(pending_.begin(), pending_.begin() + n);
  }
  flushing_ = false;
}

void ServerSession::FlushBeforeClose() {
  if (!socket_ || !linked_ || pending_.empty()) return;
  // The waits are counted rather than clocked: the program's clock may be a
  // test's, which does not move while this waits.
  int budget = kCloseFlushMs;
  const plat::SOCKET handle = socket_->GetHandle();
  while (!pending_.empty() && budget > 0) {
    // With a budget of 1000 this allows twenty fruitless waits of 50 ms. Successful sends cost
    // nothing, so the budget limits waiting, not the total time.
    const int wait = budget < 50 ? budget : 50;
    int ready = plat::SocketWait(handle, false, true, wait);
    if (ready < 0) break;
    if (ready == 0) {
      budget -= wait;
      continue;
    }
    int n = socket_->Send(pending_.data(), int(pending_.size()), 0);
    if (n < 0 && socket_->GetLastError() != plat::WSAEWOULDBLOCK) break;
    if (n <= 0) {
      // A socket that reports ready but takes nothing still uses up the budget, so the loop ends.
      budget -= 1;
      continue;
    }
    pending_.erase(pending_.begin(), pending_.begin() + n);
  }
  if (!pending_.empty())
    net::Log(0, "link closed with %u bytes unsent after %d ms", unsigned(pending_.size()), kCloseFlushMs);
}

// Returns 0 whether or not the hello was sent; SendHelloRecord gives the real result.
int ServerSession::SendHello() {
  if (socket_) SendHelloRecord(U32Record{1});
  return 0;
}

bool ServerSession::SendHelloRecord(U32Record r) {
  return SendRecord(kLobbyHello, 8, [&](ByteStream& s) { WriteU32Record(s, r); });
}

bool ServerSession::SendHeartbeat(U16Record r) {
  return SendRecord(kLobbyHeartbeat, 6, [&](ByteStream& s) { WriteU16Record(s, r); });
}

bool ServerSession::SendAnswer(EmptyRecord r) {
  return SendRecord(kLobbyAnswer, 5, [&](ByteStream& s) { WriteEmptyRecord(s, r); });
}

bool ServerSession::SendVersion(U32Record r) {
  return SendRecord(kLobbyVersion, 8, [&](ByteStream& s) { WriteU32Record(s, r); });
}

bool ServerSession::SendEnterRoom(const EnterRoomRecord& r) {
  return SendRecord(kLobbyEnterRoom, 48, [&](ByteStream& s) { WriteEnterRoomRecord(s, r); });
}

bool ServerSession::SendLeave(EmptyRecord r) {
  return SendRecord(kLobbyLeave, 5, [&](ByteStream& s) { WriteEmptyRecord(s, r); });
}

bool ServerSession::SendTunnel(const TunnelRecord& r) { return SendTunnel(r.code, r.data, r.length); }

bool ServerSession::SendTunnel(uint16_t code, const void* data, int length) {
  // Checked before the stream is opened: no header with a length that its
  // data does not follow, and nothing past the 2048-byte send buffer.
  if (length < 0 || length > kMaxTunnelSend || (length > 0 && !data)) {
    net::Log(0, "tunnel message %u not sent: length %d outside 0..%d", unsigned(code), length, int(kMaxTunnelSend));
    return false;
  }
  TunnelRecord r;
  r.Clear();
  r.code = code;
  r.length = int16_t(length);
  if (length > 0 && data != r.data) std::memcpy(r.data, data, size_t(length));
  // SendRecord cuts the 3080 to the 2048 bytes of sendBuffer_; the limit of 2040 data bytes leaves
  // 8 for the rest of the packet.
  return SendRecord(kLobbyTunnelOut, 3080, [&](ByteStream& s) { WriteTunnelRecord(s, r); });
}
