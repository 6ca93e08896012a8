// VideoChat: the table's video chat. It drives a VideoSdk (connect, log in,
// enter a room, open and close cameras), keeps one picture surface per video
// user, copies the users' frames into those surfaces and turns the service's
// notifications into the seven VideoChatEvents.
//
// Threads: every operation runs on the UI thread. The service may report
// from a thread of its own; its notifications and frames go into one
// mailbox under one lock (a frame is copied into its user's staging buffer
// there), the UI thread is woken through the platform queue, and on the UI
// thread the mailbox is emptied into the hidden "MediaWindow" as posted
// messages. So surfaces, textures and every event live on the UI thread only.
#pragma once

#include "engine/graphics/texture.h"
#include "platform/plat.h"
#include "video/video_chat_events.h"
#include "video/video_sdk.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class VideoView;

// Event codes, in the order of the VideoChatEvents operations.
enum : uint32_t {
  kVideoEventConnect = 3024, kVideoEventLinkClose = 3025, kVideoEventLogin = 3026,
  kVideoEventCameraState = 3027, kVideoEventUserReady = 3028, kVideoEventUserGone = 3029,
  kVideoEventFirstFrame = 3030,
};

// The message that tells the media window a user's staged frame is waiting (wParam the user).
constexpr uint32_t kVideoFrameReady = 0x0400 + 240;

// The service the manager is made with: NetVideoSdk unless CARD_VIDEO=none
// (then NullVideoSdk). Tests install their own; an empty factory restores it.
using VideoSdkFactory = std::function<std::unique_ptr<VideoSdk>()>;
void SetVideoSdkFactory(VideoSdkFactory factory);
std::unique_ptr<VideoSdk> MakeVideoSdk();

class VideoChat : public VideoNotifyTarget {
 public:
  // Frames are refused beyond these sides.
  static constexpr int32_t kMaxFrameSide = 2048;

  VideoChat();                                        // with MakeVideoSdk()
  explicit VideoChat(std::unique_ptr<VideoSdk> sdk);
  virtual ~VideoChat();
  VideoChat(const VideoChat&) = delete;
  VideoChat& operator=(const VideoChat&) = delete;

  bool Create(const char* name, plat::HWND parent);
  bool CreateMediaWindow(plat::HWND parent);
  bool InitSdk(plat::HWND window);
  void SetEventSink(VideoChatEvents* sink) { sink_ = sink; }
  VideoChatEvents* GetEventSink() const { return sink_; }

  bool Connect(const char* server, uint32_t port);
  bool Login(const char* user, const char* password, uint32_t flags);
  bool EnterRoom(uint32_t roomId, const char* password, uint32_t flags);
  bool LeaveRoom();
  bool Logout();
  bool Release();
  bool OpenCamera(uint32_t userId);
  bool CloseCamera(uint32_t userId);
  uint32_t GetCameraState(uint32_t userId);
  bool GetUserName(uint32_t userId, std::string& name);
  uint32_t GetOwnUserId() const;
  uint32_t GetRoomId() const { return roomId_; }
  SpriteDesc* GetSurface(uint32_t userId);
  VideoView* CreateVideoView();
  bool PostEvent(uint32_t code, uint32_t a, uint32_t b);

  VideoSdk* sdk() const { return sdk_.get(); }
  bool Released() const { return released_; }
  plat::HWND MediaWindow() const { return mediaWindow_; }
  plat::HWND Parent() const { return parent_; }
  size_t RemoteSurfaceCount() const { return remote_.size(); }

  // The window procedure of "MediaWindow".
  static plat::LRESULT OnSdkMessage(plat::HWND w, plat::UINT msg, plat::WPARAM wp, plat::LPARAM lp);

  // VideoNotifyTarget: from any thread.
  void Notify(uint32_t code, uintptr_t a, intptr_t b) override;

  // The video-data callback's work, on the service's thread: checks the
  // frame and stages a copy for the UI thread. False when it was dropped.
  bool OnVideoFrame(uint32_t userId, const uint8_t* pixels, uint32_t bytes, const VideoFrameInfo& info);

  // Empties the mailbox into the media window (the UI thread's poll hook).
  void DrainMailbox();

 private:
  struct Staged {
    std::vector<uint8_t> pixels;
    int32_t width = 0, height = 0;
    bool pending = false;
  };
  struct Note {
    uint32_t code;
    uintptr_t a;
    intptr_t b;
  };

  plat::LRESULT HandleSdkMessage(plat::UINT msg, plat::WPARAM wp, plat::LPARAM lp);
  void OnUserAtRoom(uint32_t userId, bool entered);
  void OnOnlineUsers(uint32_t count, uint32_t room);
  bool AddSurface(uint32_t userId);
  void RemoveSurface(uint32_t userId);
  void ShowUser(uint32_t userId);
  void ApplyStagedFrame(uint32_t userId);
  void SetOwnUserId(uint32_t id);

  static void VideoDataThunk(uint32_t userId, const uint8_t* pixels, uint32_t bytes, const VideoFrameInfo& info,
                             void* self);
  static void AudioDataThunk(uint32_t, const uint8_t*, uint32_t, void*) {}
  static void VolumeThunk(uint32_t, uint32_t, void*) {}

  plat::HWND mediaWindow_ = nullptr;
  plat::HWND parent_ = nullptr;
  uint32_t roomId_ = 0;
  uint32_t ownUserId_ = kVideoOwnUser;     // written under lock_ (the frame thread reads it)
  SpriteDesc ownSurface_;
  std::map<uint32_t, SpriteDesc*> remote_; // changed under lock_ (the frame thread looks users up)
  VideoChatEvents* sink_ = nullptr;

  std::unique_ptr<VideoSdk> sdk_;
  bool sdkReady_ = false;
  bool released_ = false;
  int pollHook_ = 0;

  mutable std::mutex lock_;                // the mailbox, the staging buffers, the user set
  std::deque<Note> mailbox_;
  std::map<uint32_t, Staged> staged_;
};
