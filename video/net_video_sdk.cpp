/*
 * Implements the client's side of the video relay behind calls that return at once with an error
 * code and report results later through notifications. Callers append packets to out_ under m_ and
 * wake the link's thread, which connects, sends, receives and takes pictures from the camera.
 * Answers from the relay update the login, room and peer state under the same lock. Notifications
 * and frames are handed over with m_ released, so their receivers can call back in for state. The
 * usual order is InitSdk, Connect, Login, EnterRoom, with the matching notification awaited
 * between steps.
 */
#include "video/net_video_sdk.h"

#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/crash.h"
#include "platform/net.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

// Copies a text into a caller's buffer of size bytes, cut to fit, always terminated.
void CopyText(const std::string& s, char* text, uint32_t size) {
  if (!text || !size) return;
  // One byte is kept for the terminator: "relay" into a buffer of 4 becomes "rel".
  size_t n = std::min<size_t>(s.size(), size - 1);
  std::memcpy(text, s.data(), n);
  text[n] = 0;
}

// A bounded C text: at most max bytes before the terminator are looked at.
std::string Bounded(const char* s, size_t max) {
  if (!s) return std::string();
  size_t n = 0;
  while (n < max && s[n]) ++n;
  return std::string(s, n);
}

}  // namespace

NetVideoSdk::NetVideoSdk(std::unique_ptr<VideoSource> camera)
    : camera_(camera ? std::move(camera) : MakeCameraSource()) {}

// The thread uses this object's members, so it has to end before they are destroyed.
NetVideoSdk::~NetVideoSdk() { StopWorker(); }

int NetVideoSdk::GetSdkVersion(uint32_t* major, uint32_t* minor, char* text, uint32_t size) {
  if (major) *major = 1;
  if (minor) *minor = relay::kVersion;
  CopyText("relay", text, size);
  return 0;
}

int NetVideoSdk::InitSdk(VideoNotifyTarget* target, uint32_t) {
  std::lock_guard<std::mutex> hold(m_);
  if (released_) return kErrReleased;
  target_ = target;
  return 0;
}

int NetVideoSdk::SetVideoDataCallback(uint32_t format, VideoDataCallback cb, void* userData) {
  // A null callback is accepted with whatever format, which is how delivery is switched off.
  if (cb && format != kVideoFormatRgb32) return kErrBadArgument;
  // Waits for a callback in progress: once this returns, the old one is never called again.
  std::lock_guard<std::mutex> hold(callbackLock_);
  videoCallback_ = cb;
  videoUserData_ = userData;
  return 0;
}

int NetVideoSdk::Connect(const char* server, uint32_t port) {
  std::string host = Bounded(server, 255);
  if (host.empty() || port == 0 || port > 65535) return kErrBadArgument;
  std::thread previous;
  {
    std::lock_guard<std::mutex> hold(m_);
    if (released_) return kErrReleased;
    if (link_ == Link::kConnecting || link_ == Link::kUp) return kErrBusy;
    previous = std::move(worker_);
  }
  // The last link's thread has ended its work (kDown) but may still be
  // handing over its last notification, which takes the lock: joined unlocked.
  if (previous.joinable()) previous.join();
  std::lock_guard<std::mutex> hold(m_);
  // The state is set before the thread starts, so a Login made right after Connect is queued and
  // goes out once the link is up. Clearing out_ keeps leftovers of the last link off this one.
  link_ = Link::kConnecting;
  out_.clear();
  stop_ = false;
  worker_ = plat::StartThread([this, host, port] { Run(host, uint16_t(port)); });
  return 0;
}

// The caller must hold m_, which guards both link_ and out_. False means that there is no link to
// carry the bytes.
bool NetVideoSdk::Queue(relay::Bytes bytes) {
  if (link_ != Link::kConnecting && link_ != Link::kUp) return false;
  // The link's thread takes out_ as a whole before it waits: bytes added to
  // an empty out_ are news to it; to a full one, it has been woken already.
  const bool wake = out_.empty();
  out_.insert(out_.end(), bytes.begin(), bytes.end());
  if (wake) wake_.Signal();
  return true;
}

int NetVideoSdk::Login(const char* user, const char* password, uint32_t) {
  std::string name = Bounded(user, relay::kTextSize - 1), pw = Bounded(password, relay::kTextSize - 1);
  if (name.empty()) return kErrBadArgument;
  std::lock_guard<std::mutex> hold(m_);
  if (released_) return kErrReleased;
  // Kept aside until the relay accepts the login; ownName_ is what GetUserName reports.
  pendingName_ = name;
  return Queue(relay::LoginPacket(name, pw)) ? 0 : kErrNotReady;
}

int NetVideoSdk::EnterRoom(uint32_t roomId, const char*, uint32_t) {
  std::lock_guard<std::mutex> hold(m_);
  if (released_) return kErrReleased;
  // Login has to have been accepted, not just queued, since ownId_ is set by the relay's answer.
  if (ownId_ == kVideoOwnUser) return kErrNotReady;
  return Queue(relay::U32Packet(relay::kEnterRoom, roomId)) ? 0 : kErrNotReady;
}

int NetVideoSdk::LeaveRoom(uint32_t) {
  std::lock_guard<std::mutex> hold(m_);
  if (released_) return kErrReleased;
  if (!inRoom_) return kErrNotReady;
  // The room is left locally without waiting for the relay. Packets about it that are still on
  // their way then find inRoom_ false or no such peer, and are dropped.
  inRoom_ = false;
  peers_.clear();
  camera_->Close();
  return Queue(relay::Packet(relay::kLeaveRoom, {})) ? 0 : kErrNotReady;
}

int NetVideoSdk::Logout() {
  std::lock_guard<std::mutex> hold(m_);
  if (released_) return kErrReleased;
  if (ownId_ == kVideoOwnUser) return kErrNotReady;
  ownId_ = kVideoOwnUser;
  return Queue(relay::Packet(relay::kLogout, {})) ? 0 : kErrNotReady;
}

void NetVideoSdk::StopWorker() {
  // The flag is set before the signal, or the thread could wake, see nothing to do and wait again.
  // Call this without m_, which the thread needs in order to finish, and not from the link's
  // thread, which can't join itself.
  stop_ = true;
  wake_.Signal();
  if (worker_.joinable()) worker_.join();
}

int NetVideoSdk::Release() {
  // The thread is stopped before the lock is taken; the other way round, the join would wait for a
  // thread that is waiting for m_.
  StopWorker();
  std::lock_guard<std::mutex> hold(m_);
  released_ = true;
  target_ = nullptr;
  link_ = Link::kIdle;
  peers_.clear();
  inRoom_ = false;
  ownId_ = kVideoOwnUser;
  camera_->Close();
  return 0;
}

int NetVideoSdk::UserCameraControl(uint32_t userId, uint32_t open) {
  std::unique_lock<std::mutex> hold(m_);
  if (released_) return kErrReleased;
  if (ownId_ == kVideoOwnUser || link_ != Link::kUp) return kErrNotReady;
  if (userId == ownId_ || userId == kVideoOwnUser) {
    // Without a camera nothing opens: the own camera reports closed.
    if (open && camera_->Present()) camera_->Open(); else camera_->Close();
    const uint8_t state = OwnCameraState();
    // Makes the first picture due at once. The packet queued next also gets the link's thread out
    // of a wait that may have no time limit, so that it works out a new timeout.
    nextFrameTick_ = plat::GetTickCount();
    Queue(relay::CameraPacket(state));
    const uint32_t own = ownId_;
    // Post takes m_ itself, and a std::mutex can't be locked twice by one thread, hence the unlock
    // and the copied id.
    hold.unlock();
    Post(kVideoNotifyCameraState, own, state);
    return 0;
  }
  // For a peer this merely asks the relay to start or stop sending frames; the peer's own camera
  // is not touched.
  if (!peers_.count(userId)) return kErrUnknownUser;
  return Queue(relay::SubscribePacket(userId, open != 0)) ? 0 : kErrNotReady;
}

int NetVideoSdk::GetCameraState(uint32_t userId, uint32_t* state) {
  if (!state) return kErrBadArgument;
  std::lock_guard<std::mutex> hold(m_);
  if (released_) return kErrReleased;
  if (userId == kVideoOwnUser || (ownId_ != kVideoOwnUser && userId == ownId_)) {
    *state = OwnCameraState();
    return 0;
  }
  auto it = peers_.find(userId);
  if (it == peers_.end()) return kErrUnknownUser;
  *state = it->second.camera;
  return 0;
}

int NetVideoSdk::GetUserName(uint32_t userId, char* text, uint32_t size) {
  std::lock_guard<std::mutex> hold(m_);
  if (released_) return kErrReleased;
  if (userId == kVideoOwnUser || (ownId_ != kVideoOwnUser && userId == ownId_)) {
    if (ownId_ == kVideoOwnUser) return kErrNotReady;
    CopyText(ownName_, text, size);
    return 0;
  }
  auto it = peers_.find(userId);
  if (it == peers_.end()) return kErrUnknownUser;
  CopyText(it->second.name, text, size);
  return 0;
}

int NetVideoSdk::GetOnlineUser(uint32_t* ids, uint32_t* count) {
  if (!count) return kErrBadArgument;
  std::lock_guard<std::mutex> hold(m_);
  if (released_) return kErrReleased;
  if (!inRoom_) return kErrNotReady;
  // Null ids asks for the number of peers alone. Otherwise *count is the room in ids on entry and
  // the number written on return: with 3 peers and room for 2, two ids are written and *count
  // stays 2.
  if (!ids) {
    *count = uint32_t(peers_.size());
    return 0;
  }
  uint32_t n = 0;
  for (auto it = peers_.begin(); it != peers_.end() && n < *count; ++it) ids[n++] = it->first;
  *count = n;
  return 0;
}

void NetVideoSdk::Post(uint32_t code, uintptr_t a, intptr_t b) {
  VideoNotifyTarget* target;
  {
    std::lock_guard<std::mutex> hold(m_);
    target = target_;
  }
  // Called outside the lock, so Notify may use methods that take m_.
  if (target) target->Notify(code, a, b);
}

void NetVideoSdk::DeliverFrame(uint32_t userId, const uint8_t* pixels, uint32_t width, uint32_t height) {
  // Held during the callback, which therefore must not call SetVideoDataCallback.
  std::lock_guard<std::mutex> hold(callbackLock_);
  if (!videoCallback_) return;
  VideoFrameInfo info;
  info.width = int32_t(width);
  info.height = int32_t(height);
  // Four bytes per pixel: 320 by 240 gives 307,200.
  info.bytes = width * height * 4;
  videoCallback_(userId, pixels, info.bytes, info, videoUserData_);
}

// ---- the link's thread -----------------------------------------------------------------------------

void NetVideoSdk::Run(std::string server, uint16_t port) {
  uint32_t addr = 0;
  bool ok = plat::ParseIPv4(server.c_str(), &addr) || plat::ResolveIPv4(server.c_str(), &addr) == 0;
  plat::SOCKET s = ok ? plat::SocketCreate() : plat::INVALID_SOCKET;
  ok = s != plat::INVALID_SOCKET;
  if (ok) {
    int r = plat::SocketConnect(s, addr, port);
    // Would-block means that the connect is still under way, and the loop below waits for its
    // outcome.
    if (r != 0 && plat::WSAGetLastError() != plat::WSAEWOULDBLOCK) ok = false;
    // Wait for the connect, at most five seconds of real time; Release wakes the wait.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ok && r != 0 && !stop_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
      // Queue signals wake_ as well, so a Login made now ends the wait early. The time left is
      // worked out afresh each turn: woken after 2 seconds, the next wait is about 3000 ms.
      int w = left.count() > 0 ? plat::SocketWaitOrWake(s, false, true, wake_, int(left.count())) : -1;
      if (w < 0) ok = false;
      else if (w & plat::kSocketWritable) break;
    }
    uint32_t peerAddr = 0;
    uint16_t peerPort = 0;
    // A failed connect also makes a socket writable; only a connected one has a peer name.
    if (ok && plat::SocketPeerName(s, &peerAddr, &peerPort) != 0) ok = false;
  }
  {
    std::lock_guard<std::mutex> hold(m_);
    link_ = ok && !stop_ ? Link::kUp : Link::kDown;
    if (link_ != Link::kUp) out_.clear();
  }
  // A stop that was asked for ends the thread without a notification.
  if (stop_) {
    if (s != plat::INVALID_SOCKET) plat::SocketClose(s);
    return;
  }
  Post(kVideoNotifyConnect, ok ? 1 : 0, 0);
  if (!ok) {
    plat::Log(plat::LogChannel::kVideo, 0, "video: no link to the relay at port %u", unsigned(port));
    if (s != plat::INVALID_SOCKET) plat::SocketClose(s);
    return;
  }

  relay::Reader reader;
  std::vector<uint8_t> in(64 * 1024);
  std::vector<uint32_t> picture;
  relay::Bytes sending;
  // Kept across turns of the loop, so a stream of frames reuses one body buffer.
  uint16_t type = 0;
  relay::Bytes body;
  bool alive = true;
  while (alive && !stop_) {
    bool wantWrite;
    int timeout = -1;   // nothing due: the wait ends on the socket, a queued send or Release
    {
      std::lock_guard<std::mutex> hold(m_);
      // Taking out_ whole leaves it empty, so the next Queue signals again. Bytes still unsent
      // stay in front, which keeps packets whole and in order.
      if (sending.empty()) sending.swap(out_);
      else if (!out_.empty()) { sending.insert(sending.end(), out_.begin(), out_.end()); out_.clear(); }
      wantWrite = !sending.empty();
      // Once the relay falls this far behind, the link is given up rather than letting the queue
      // grow.
      if (sending.size() > kMaxQueued) alive = false;
      // Here the wait must also end for the next picture: due in 40 ms gives a timeout of 40, and
      // an overdue one gives 0.
      if (inRoom_ && ownId_ != kVideoOwnUser && camera_->IsOpen())
        timeout = std::max(0, plat::TickDiff(nextFrameTick_, plat::GetTickCount()));
    }
    if (!alive) break;
    int ready = plat::SocketWaitOrWake(s, true, wantWrite, wake_, timeout);
    if (ready < 0) break;
    // Read what is there.
    while (ready & plat::kSocketReadable) {
      int n = plat::SocketRecv(s, in.data(), int(in.size()), 0);
      if (n > 0) { reader.Feed(in.data(), size_t(n)); continue; }
      // Clearing alive doesn't skip the packets already received; they are still handled below
      // before the loop ends.
      if (n == 0 || plat::WSAGetLastError() != plat::WSAEWOULDBLOCK) alive = false;
      break;
    }
    while (reader.Next(&type, &body)) OnPacket(type, body);
    if (reader.Broken()) {
      plat::Log(plat::LogChannel::kVideo, 1, "video: the relay sent a broken stream");
      alive = false;
    }
    // Write what can go.
    while (alive && !sending.empty()) {
      // Sends at most 1 MiB per call, which also keeps the length within an int.
      int n = plat::SocketSend(s, sending.data(), int(std::min<size_t>(sending.size(), 1 << 20)), 0);
      if (n > 0) { sending.erase(sending.begin(), sending.begin() + n); continue; }
      if (plat::WSAGetLastError() != plat::WSAEWOULDBLOCK) alive = false;
      break;
    }
    // The own camera's next picture, when one is due.
    uint32_t own = kVideoOwnUser, w = 0, h = 0;
    bool have = false;
    {
      std::lock_guard<std::mutex> hold(m_);
      uint32_t now = plat::GetTickCount();
      // Checked again because m_ was free during the wait, and the room or the camera may have
      // been closed meanwhile.
      if (inRoom_ && ownId_ != kVideoOwnUser && camera_->IsOpen() && plat::TickDiff(now, nextFrameTick_) >= 0) {
        // Counted from now, not from the missed time, so a delay isn't followed by a burst of late
        // pictures.
        nextFrameTick_ = now + kFrameIntervalMs;
        have = camera_->Frame(now, &picture, &w, &h);
        own = ownId_;
        // With too much unsent, the picture is not queued for the relay, but the user still gets
        // it through DeliverFrame. No signal is needed after adding to out_, as this same thread
        // takes it at the top of the next turn.
        if (have && sending.size() + out_.size() < kMaxQueuedForFrames) {
          relay::Bytes p = relay::FramePacket(0, false, w, h, reinterpret_cast<const uint8_t*>(picture.data()));
          out_.insert(out_.end(), p.begin(), p.end());
        }
      }
    }
    if (have) DeliverFrame(own, reinterpret_cast<const uint8_t*>(picture.data()), w, h);
  }
  plat::SocketClose(s);
  // Tells a link that broke from one that was stopped; a stopped one is not reported.
  bool lost = !stop_;
  {
    std::lock_guard<std::mutex> hold(m_);
    // Set before the notification goes out, so calls made in answer to it already see the link as
    // down.
    link_ = Link::kDown;
    out_.clear();
    inRoom_ = false;
    peers_.clear();
    if (lost) ownId_ = kVideoOwnUser;
    camera_->Close();
  }
  if (lost) {
    plat::Log(plat::LogChannel::kVideo, 0, "video: the link to the relay closed");
    Post(kVideoNotifyLinkClosed, 0, 0);
  }
}

void NetVideoSdk::OnPacket(uint16_t type, const relay::Bytes& body) {
  using namespace relay;
  uint32_t a = 0, b = 0;
  // In the cases below, break leads to the refusal logged at the end, while return means that the
  // packet was handled or is simply out of date.
  switch (type) {
    case kLoginResult: {
      if (!ReadPair(body, &a, &b)) break;   // error, id
      // Either id would make the user look logged out in the other methods, so such an answer
      // counts as a refused login.
      if (a == 0 && (b == 0 || b == kVideoOwnUser)) a = kBadLogin;  // never a usable id
      {
        std::lock_guard<std::mutex> hold(m_);
        if (a == 0) {
          ownId_ = b;
          ownName_ = pendingName_;
          // The others learn the state of this user's camera.
          Queue(relay::CameraPacket(OwnCameraState()));
        }
      }
      Post(kVideoNotifyLogin, a == 0 ? b : 0, intptr_t(a));
      return;
    }
    case kEnterResult: {
      if (!ReadPair(body, &a, &b)) break;   // room, error
      {
        std::lock_guard<std::mutex> hold(m_);
        // A refused entry changes nothing here. An accepted one starts with no peers, and the
        // relay's user list follows.
        if (b == 0) { inRoom_ = true; room_ = a; peers_.clear(); }
      }
      Post(kVideoNotifyEnterRoom, a, intptr_t(b));
      return;
    }
    case kRoomUsers: {
      std::vector<UserEntry> users;
      if (!ReadRoomUsers(body, &a, &users)) break;
      std::vector<std::pair<uint32_t, uint8_t>> cameras;
      {
        std::lock_guard<std::mutex> hold(m_);
        // A list for a room that has been left since is dropped without a log line.
        if (!inRoom_ || a != room_) return;
        for (const UserEntry& u : users) {
          if (u.id == 0 || u.id == kVideoOwnUser || u.id == ownId_) continue;
          peers_[u.id] = Peer{u.name, u.camera};
          cameras.emplace_back(u.id, u.camera);
        }
      }
      // The states were collected under the lock because Post can't run while it is held. The
      // number of users is reported before their cameras.
      Post(kVideoNotifyOnlineUsers, cameras.size(), intptr_t(a));
      for (auto& [id, state] : cameras) Post(kVideoNotifyCameraState, id, state);
      return;
    }
    case kUserAtRoom: {
      bool entered = false;
      UserEntry u;
      if (!ReadUserAtRoom(body, &entered, &u) || u.id == 0 || u.id == kVideoOwnUser) break;
      {
        std::lock_guard<std::mutex> hold(m_);
        // The relay's notice can cross with our own LeaveRoom, so it may come when no room is
        // open.
        if (!inRoom_ || u.id == ownId_) return;
        if (entered) peers_[u.id] = Peer{u.name, u.camera};
        else if (!peers_.erase(u.id)) return;
      }
      Post(kVideoNotifyUserAtRoom, u.id, entered ? 1 : 0);
      if (entered) Post(kVideoNotifyCameraState, u.id, u.camera);
      return;
    }
    case kUserCamera: {
      uint8_t state = 0;
      if (!ReadUserCamera(body, &a, &state)) break;
      {
        std::lock_guard<std::mutex> hold(m_);
        auto it = peers_.find(a);
        if (it == peers_.end()) return;
        it->second.camera = state;
      }
      Post(kVideoNotifyCameraState, a, state);
      return;
    }
    case kFrameIn: {
      uint32_t from = 0, w = 0, h = 0;
      size_t offset = 0;
      if (!ReadFrame(body, true, &from, &w, &h, &offset)) break;
      {
        std::lock_guard<std::mutex> hold(m_);
        // Frames still on their way from a peer who is no longer listed end here.
        if (!peers_.count(from)) return;
      }
      // The pixels lie inside body, which the next packet reuses, so the callback must copy
      // whatever it wants to keep.
      DeliverFrame(from, body.data() + offset, w, h);
      return;
    }
    default: break;
  }
  plat::Log(plat::LogChannel::kVideo, 1, "video: packet %u of %zu bytes from the relay refused", unsigned(type),
            body.size());
}
