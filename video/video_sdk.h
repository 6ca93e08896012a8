// VideoSdk: what the video-chat manager asks of a video chat service, one
// operation per request it makes. Every operation answers 0 on success and a
// non-zero code otherwise. Three implementations exist: NullVideoSdk (no
// service: nothing connects), NetVideoSdk (our own small protocol to a relay)
// and a scripted fake in the tests.
//
// Results of the long operations arrive later as notifications, handed to
// the VideoNotifyTarget given to InitSdk; the codes below. Video frames arrive
// through the video-data callback. Both may come on a thread of the service;
// the manager moves them to the UI thread. After Release no notification and
// no callback comes any more.
#pragma once

#include <cstdint>

// The own user, or none, where a user id is asked for.
constexpr uint32_t kVideoOwnUser = 0xFFFFFFFFu;

// Notifications (code, first value, second value).
enum : uint32_t {
  kVideoNotifyConnect = 1225,      // (1 connected / 0 failed, 0)
  kVideoNotifyLogin = 1226,        // (user id, error)
  kVideoNotifyEnterRoom = 1227,    // (room id, error)
  kVideoNotifyMicrophone = 1228,   // (user id, taken)
  kVideoNotifyUserAtRoom = 1229,   // (user id, 1 entered / 0 left)
  kVideoNotifyLinkClosed = 1230,   // (0, 0)
  kVideoNotifyOnlineUsers = 1231,  // (user count, room id)
  kVideoNotifyCameraState = 1235,  // (user id, 0 no camera / 1 closed / 2 open)
  kVideoNotifyFirst = 1225,
  kVideoNotifyLast = 1255,
};

// Camera states.
enum : uint32_t { kCameraNone = 0, kCameraClosed = 1, kCameraOpen = 2 };

// The one pixel format asked for: 32 bits a pixel, rows bottom-up and packed.
constexpr uint32_t kVideoFormatRgb32 = 1;

// What accompanies the pixels of one frame.
struct VideoFrameInfo {
  int32_t width = 0;
  int32_t height = 0;
  uint32_t bytes = 0;              // the length of the pixel buffer
  uint32_t format = kVideoFormatRgb32;
};

// (user id, pixels, their length, frame description, the registered value).
using VideoDataCallback = void (*)(uint32_t userId, const uint8_t* pixels, uint32_t bytes,
                                   const VideoFrameInfo& info, void* userData);
using AudioDataCallback = void (*)(uint32_t userId, const uint8_t* samples, uint32_t bytes, void* userData);
using VolumeChangeCallback = void (*)(uint32_t device, uint32_t volume, void* userData);

// Where the service hands its notifications; callable from any thread.
class VideoNotifyTarget {
 public:
  virtual void Notify(uint32_t code, uintptr_t a, intptr_t b) = 0;

 protected:
  ~VideoNotifyTarget() = default;
};

class VideoSdk {
 public:
  virtual ~VideoSdk() = default;

  virtual int GetSdkVersion(uint32_t* major, uint32_t* minor, char* text, uint32_t size) = 0;
  virtual int InitSdk(VideoNotifyTarget* target, uint32_t flags) = 0;
  virtual int SetVideoDataCallback(uint32_t format, VideoDataCallback cb, void* userData) = 0;
  virtual int SetAudioDataCallback(AudioDataCallback cb, void* userData) = 0;
  virtual int SetVolumeChangeCallback(VolumeChangeCallback cb, void* userData) = 0;
  virtual int Connect(const char* server, uint32_t port) = 0;
  virtual int Login(const char* user, const char* password, uint32_t flags) = 0;
  virtual int EnterRoom(uint32_t roomId, const char* password, uint32_t flags) = 0;
  virtual int LeaveRoom(uint32_t roomId) = 0;        // kVideoOwnUser: the room entered
  virtual int Logout() = 0;
  virtual int Release() = 0;
  virtual int UserCameraControl(uint32_t userId, uint32_t open) = 0;
  virtual int GetCameraState(uint32_t userId, uint32_t* state) = 0;
  virtual int GetUserName(uint32_t userId, char* text, uint32_t size) = 0;
  // ids null: the count of users in the room into *count. Else up to *count
  // ids into ids, and *count becomes the number written.
  virtual int GetOnlineUser(uint32_t* ids, uint32_t* count) = 0;
};

// No service at all: it starts, says so in its version, and refuses the rest.
class NullVideoSdk : public VideoSdk {
 public:
  int GetSdkVersion(uint32_t* major, uint32_t* minor, char* text, uint32_t size) override;
  int InitSdk(VideoNotifyTarget*, uint32_t) override { return 0; }
  int SetVideoDataCallback(uint32_t, VideoDataCallback, void*) override { return 0; }
  int SetAudioDataCallback(AudioDataCallback, void*) override { return 0; }
  int SetVolumeChangeCallback(VolumeChangeCallback, void*) override { return 0; }
  int Connect(const char*, uint32_t) override { return kRefused; }
  int Login(const char*, const char*, uint32_t) override { return kRefused; }
  int EnterRoom(uint32_t, const char*, uint32_t) override { return kRefused; }
  int LeaveRoom(uint32_t) override { return kRefused; }
  int Logout() override { return kRefused; }
  int Release() override { return 0; }
  int UserCameraControl(uint32_t, uint32_t) override { return kRefused; }
  int GetCameraState(uint32_t, uint32_t*) override { return kRefused; }
  int GetUserName(uint32_t, char*, uint32_t) override { return kRefused; }
  int GetOnlineUser(uint32_t*, uint32_t*) override { return kRefused; }

  static constexpr int kRefused = 1;
};
