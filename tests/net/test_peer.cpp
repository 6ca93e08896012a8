/*
 * Supplies a polled loopback peer, message loop pumps, a recording window and a log capture.
 * PumpUntil alternates between dispatching queued window messages and calling extra, usually
 * TestPeer::Pump, so both ends of a connection advance on one thread. Bytes from the client go
 * unchanged into rawReceived and also into the assembler, from which Next takes whole packets and
 * deciphers them. RecordingWindow files session messages under its window handle.
 */
#include "tests/net/test_peer.h"

#include "net/net_log.h"
#include "net/server_session.h"
#include "platform/headless.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace nettest {

namespace {
// Shuts the platform down after the last test, so its window records go too.
class PlatformEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { plat::Shutdown(); }
};
// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// object.
[[maybe_unused]] const auto* g_environment = ::testing::AddGlobalTestEnvironment(new PlatformEnvironment);
}  // namespace

void EnsurePlatform() {
  // The static runs the initialiser once, so a failed Init is reported once and not tried again.
  static bool done = [] {
    bool ok = plat::Init("headless");
    EXPECT_TRUE(ok);
    return ok;
  }();
  (void)done;
}

bool PumpUntil(const std::function<bool()>& done, const std::function<void()>& extra) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The condition is tested before pumping, so one that already holds dispatches nothing. The
  // deadline is checked between rounds and does not interrupt one.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    plat::MSG m;
    while (plat::PeekMessage(&m, nullptr, 0, 0, plat::PM_REMOVE)) plat::DispatchMessage(&m);
    if (extra) extra();
  }
  return true;
}

void PumpFor(int rounds, const std::function<void()>& extra) {
  // A round drains the queue and does not wait, so the count is no measure of time.
  for (int i = 0; i < rounds; ++i) {
    plat::MSG m;
    while (plat::PeekMessage(&m, nullptr, 0, 0, plat::PM_REMOVE)) plat::DispatchMessage(&m);
    if (extra) extra();
  }
}

TestPeer::TestPeer() {
  EnsurePlatform();
  listener_ = plat::SocketCreate();
  EXPECT_NE(listener_, plat::INVALID_SOCKET);
  EXPECT_EQ(plat::SocketBind(listener_, plat::LoopbackIPv4(), 0), 0);
  EXPECT_EQ(plat::SocketListen(listener_, 4), 0);
  plat::SocketLocalName(listener_, nullptr, &port_);
}

TestPeer::~TestPeer() {
  if (client_ != plat::INVALID_SOCKET) plat::SocketClose(client_);
  if (listener_ != plat::INVALID_SOCKET) plat::SocketClose(listener_);
}

void TestPeer::Pump() {
  // One client per peer: once it has closed, a later connection stays unaccepted.
  if (client_ == plat::INVALID_SOCKET && !clientClosed_) {
    plat::SOCKET c = plat::SocketAccept(listener_, nullptr, nullptr);
    if (c != plat::INVALID_SOCKET) client_ = c;
  }
  // Unread bytes stay in the kernel's buffers, so a client that keeps sending eventually finds no
  // room.
  if (client_ == plat::INVALID_SOCKET || stopReading_) return;
  uint8_t buf[16384];
  for (;;) {
    int n = plat::SocketRecv(client_, buf, sizeof buf, 0);
    if (n > 0) {
      rawReceived.insert(rawReceived.end(), buf, buf + n);
      assembler_.Append(buf, size_t(n));
      continue;
    }
    // Zero means the client closed. A negative result, such as no data yet, just ends this pass.
    // client_ stays open in both cases, so connected() remains true.
    if (n == 0) clientClosed_ = true;
    break;
  }
}

bool TestPeer::WaitAccept() {
  return PumpUntil([&] { return connected(); }, [&] { Pump(); });
}

bool TestPeer::Next(Packet* out) {
  if (!assembler_.Next(&out->code, &out->body)) return false;
  // Bodies stay enciphered until taken, so a key change also affects packets that arrived earlier
  // but are still waiting.
  recvCipher.DecryptBody(out->body.data(), uint32_t(out->body.size()));
  return true;
}

bool TestPeer::WaitPacket(Packet* out) {
  bool got = false;
  // Next consumes a packet, so got remembers the success and keeps a second one from being taken.
  PumpUntil([&] { return got || (got = Next(out)); }, [&] { Pump(); });
  return got;
}

std::vector<uint8_t> TestPeer::Frame(uint16_t code, const std::vector<uint8_t>& body) const {
  // The length is cut to 16 bits, so a body must not exceed 65535 bytes.
  return BuildPacket(code, body.data(), uint16_t(body.size()), sendCipher);
}

void TestPeer::SendRaw(const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (done < bytes.size() && std::chrono::steady_clock::now() < deadline) {
    // A send may take part of the bytes; done moves the start forward for the next try.
    int n = plat::SocketSend(client_, bytes.data() + done, int(bytes.size() - done), 0);
    if (n > 0) {
      done += size_t(n);
    } else if (plat::WSAGetLastError() == plat::WSAEWOULDBLOCK) {
      // The client drains its side while we wait for room.
      PumpFor(1);
      plat::SocketWait(client_, false, true, 1);
    } else {
      break;
    }
  }
  EXPECT_EQ(done, bytes.size());
}

void TestPeer::CloseClient() {
  if (client_ != plat::INVALID_SOCKET) plat::SocketClose(client_);
  // Keeps the destructor from closing the handle twice, while clientClosed_ stops Pump from
  // accepting another client.
  client_ = plat::INVALID_SOCKET;
  clientClosed_ = true;
}

// ---- recording window ------------------------------------------------------------------

namespace {
// Proc is static and has no object, so it finds its RecordingWindow through this map.
std::map<plat::HWND, RecordingWindow*>& windows() {
  static std::map<plat::HWND, RecordingWindow*> m;
  return m;
}
}  // namespace

RecordingWindow::RecordingWindow() {
  EnsurePlatform();
  plat::RegisterClass("NetTestFrame", &Proc, 0);
  hwnd_ = plat::CreateWindowEx(0, "NetTestFrame", "frame", 0, 0, 0, 0, 0, plat::HWND_MESSAGE, nullptr);
  EXPECT_NE(hwnd_, nullptr);
  // Messages sent during creation find no entry yet and go to DefWindowProc.
  windows()[hwnd_] = this;
}

RecordingWindow::~RecordingWindow() {
  // Erased first, so messages sent by DestroyWindow no longer reach this object.
  windows().erase(hwnd_);
  plat::DestroyWindow(hwnd_);
}

size_t RecordingWindow::Count(plat::UINT message) const {
  size_t n = 0;
  for (const Recorded& r : messages) n += r.message == message;
  return n;
}

plat::LRESULT RecordingWindow::Proc(plat::HWND w, plat::UINT msg, plat::WPARAM wp, plat::LPARAM lp) {
  auto it = windows().find(w);
  if (it == windows().end() || msg < WM_SESSION_CONNECTED || msg > WM_SESSION_CLOSED)
    return plat::DefWindowProc(w, msg, wp, lp);
  RecordingWindow* self = it->second;
  Recorded r{msg, wp, 0, {}, false};
  if (msg == WM_SESSION_PACKET) {
    r.code = plat::LOWORD(wp);
    uint16_t length = plat::HIWORD(wp);
    const uint8_t* body = reinterpret_cast<const uint8_t*>(lp);
    r.body.assign(body, body + length);
    // Reads one byte past the body, so the sender must keep that byte readable.
    r.terminated = body[length] == 0;
    // Stored before onPacket runs, so a reader that throws still leaves its packet on record.
    self->messages.push_back(r);
    // As the frame does: the readers run behind the packet barrier.
    if (self->onPacket) HandlePacketGuarded(self->dropped, r.code, [&] { self->onPacket(r.code, body, length); });
    return 0;
  }
  self->messages.push_back(r);
  return 0;
}

// ---- log capture ------------------------------------------------------------------------

std::vector<std::string> LogCapture::lines;

// lines is static and outlives each capture, so a new one starts by emptying it.
LogCapture::LogCapture() : ChannelCapture(plat::LogChannel::kNetwork) { lines.clear(); }

bool LogCapture::Contains(const std::string& text) const {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace nettest
