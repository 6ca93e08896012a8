// NetVideoSdk: the video service over the relay protocol (relay_protocol.h).
// Connect starts a thread of its own that holds the link: it sends what the
// UI thread queued, reads the relay's packets, reports them as notifications
// and hands received frames to the video-data callback. While the own camera
// is open and a room is entered, the camera source's pictures go to the relay
// ten times a second (and to the callback as the own user's frames). A slow
// link loses frames rather than queueing them. Release ends the thread.
#pragma once

#include "platform/net.h"
#include "video/relay_protocol.h"
#include "video/video_sdk.h"
#include "video/video_source.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class NetVideoSdk : public VideoSdk {
 public:
  static constexpr uint32_t kFrameIntervalMs = 100;
  static constexpr size_t kMaxQueuedForFrames = 256 * 1024;  // no new frame while more waits to be sent
  static constexpr size_t kMaxQueued = 8 * 1024 * 1024;        // beyond this the link is given up

  explicit NetVideoSdk(std::unique_ptr<VideoSource> camera = nullptr);  // null: MakeCameraSource()
  ~NetVideoSdk() override;

  int GetSdkVersion(uint32_t* major, uint32_t* minor, char* text, uint32_t size) override;
  int InitSdk(VideoNotifyTarget* target, uint32_t flags) override;
  int SetVideoDataCallback(uint32_t format, VideoDataCallback cb, void* userData) override;
  int SetAudioDataCallback(AudioDataCallback, void*) override { return 0; }
  int SetVolumeChangeCallback(VolumeChangeCallback, void*) override { return 0; }
  int Connect(const char* server, uint32_t port) override;
  int Login(const char* user, const char* password, uint32_t flags) override;
  int EnterRoom(uint32_t roomId, const char* password, uint32_t flags) override;
  int LeaveRoom(uint32_t roomId) override;
  int Logout() override;
  int Release() override;
  int UserCameraControl(uint32_t userId, uint32_t open) override;
  int GetCameraState(uint32_t userId, uint32_t* state) override;
  int GetUserName(uint32_t userId, char* text, uint32_t size) override;
  int GetOnlineUser(uint32_t* ids, uint32_t* count) override;

  enum : int { kErrNotReady = 2, kErrBusy = 3, kErrUnknownUser = 4, kErrReleased = 5, kErrBadArgument = 6 };

 private:
  struct Peer {
    std::string name;
    uint8_t camera = 0;
  };
  enum class Link { kIdle, kConnecting, kUp, kDown };

  void Run(std::string server, uint16_t port);
  void OnPacket(uint16_t type, const relay::Bytes& body);
  void Post(uint32_t code, uintptr_t a, intptr_t b);
  bool Queue(relay::Bytes bytes);          // under m_; false when not linked
  void DeliverFrame(uint32_t userId, const uint8_t* pixels, uint32_t width, uint32_t height);
  void StopWorker();

  std::mutex m_;                           // everything below but the callback
  VideoNotifyTarget* target_ = nullptr;
  Link link_ = Link::kIdle;
  relay::Bytes out_;
  uint32_t ownId_ = kVideoOwnUser;
  std::string ownName_, pendingName_;
  bool inRoom_ = false;
  uint32_t room_ = 0;
  std::map<uint32_t, Peer> peers_;
  uint8_t OwnCameraState() const { return camera_->IsOpen() ? kCameraOpen : kCameraClosed; }
  std::unique_ptr<VideoSource> camera_;
  uint32_t nextFrameTick_ = 0;
  bool released_ = false;

  std::mutex callbackLock_;                // held while the video callback runs
  VideoDataCallback videoCallback_ = nullptr;
  void* videoUserData_ = nullptr;

  std::atomic<bool> stop_{false};
  plat::SocketWakeup wake_;                // ends the link thread's wait: something queued, or stop
  std::thread worker_;
};
