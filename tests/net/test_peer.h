// Test fixtures for the network tests: a loopback server that speaks the
// packet framing and the cipher (its socket is non-blocking and pumped by the
// test, no thread), a pump that runs the headless message loop until a
// condition holds, and a recording window for the session's messages.
#pragma once

#include "net/packet_frame.h"
#include "net/server_session.h"
#include "net/session_cipher.h"
#include "platform/net.h"
#include "platform/plat.h"
#include "tests/support/channel_capture.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace nettest {

void EnsurePlatform();  // headless backend, once per process

// Runs the message loop (and the peers' pumps) until done() or a 5-second
// wall-clock guard; returns done().
bool PumpUntil(const std::function<bool()>& done, const std::function<void()>& extra = {});
void PumpFor(int rounds, const std::function<void()>& extra = {});

struct Packet {
  uint16_t code = 0;
  std::vector<uint8_t> body;  // deciphered
};

class TestPeer {
 public:
  TestPeer();                                   // listens on 127.0.0.1, ephemeral port
  ~TestPeer();
  uint16_t port() const { return port_; }
  bool connected() const { return client_ != plat::INVALID_SOCKET; }
  bool clientClosed() const { return clientClosed_; }

  void Pump();                                  // accept, then read what has arrived
  bool WaitAccept();                            // pumps until a client is accepted
  // Next packet from the client, deciphered with the current receive key.
  bool Next(Packet* out);
  bool WaitPacket(Packet* out);                 // pumps the loop until one is there
  void StopReading(bool stop) { stopReading_ = stop; }

  // Sending: the bytes are written in full before returning.
  void SendRaw(const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> Frame(uint16_t code, const std::vector<uint8_t>& body) const;  // with the send key
  void Send(uint16_t code, const std::vector<uint8_t>& body) { SendRaw(Frame(code, body)); }
  void CloseClient();
  plat::SOCKET client() const { return client_; }

  SessionCipher sendCipher;                     // what the peer enciphers with
  SessionCipher recvCipher;                     // what it deciphers with
  std::vector<uint8_t> rawReceived;             // every byte from the client

 private:
  plat::SOCKET listener_ = plat::INVALID_SOCKET;
  plat::SOCKET client_ = plat::INVALID_SOCKET;
  uint16_t port_ = 0;
  bool clientClosed_ = false;
  bool stopReading_ = false;
  PacketAssembler assembler_;
};

// A message-only window that records what the session sends and posts it.
struct Recorded {
  plat::UINT message;
  plat::WPARAM wParam;
  uint16_t code;
  std::vector<uint8_t> body;
  bool terminated;  // body[length] was 0 during the call
};

class RecordingWindow {
 public:
  RecordingWindow();
  ~RecordingWindow();
  plat::HWND hwnd() const { return hwnd_; }
  std::vector<Recorded> messages;
  // Called inside WM_SESSION_PACKET with the body (may throw, like a reader).
  std::function<void(uint16_t code, const uint8_t* body, uint16_t length)> onPacket;
  DroppedPacketLines dropped;   // the barrier's lines
  size_t Count(plat::UINT message) const;

 private:
  static plat::LRESULT Proc(plat::HWND w, plat::UINT msg, plat::WPARAM wp, plat::LPARAM lp);
  plat::HWND hwnd_ = nullptr;
};

// Captures the network library's log lines while alive.
class LogCapture : public ChannelCapture {
 public:
  LogCapture();
  bool Contains(const std::string& text) const;
  static std::vector<std::string> lines;

 protected:
  void Take(int, const std::string& text) override { lines.push_back(text); }
};

}  // namespace nettest
