/*
 * Connects a video service to the UI. Notifications and frames can arrive on the service's own
 * thread, where Notify and OnVideoFrame merely store them under lock_. The poll hook then posts
 * the mailbox to the media window, and HandleSdkMessage updates ids, surfaces and textures on the
 * UI thread and reports onward through PostEvent. Create must come before Connect, Login and
 * EnterRoom, since it gives the service its target and callbacks; after Release the service is not
 * called on again. The UI thread alone changes remote_, so it reads the map without the lock but
 * changes it under it.
 */
#include "video/video_chat.h"

#include "engine/graphics/handles.h"
#include "platform/base/log.h"
#include "video/net_video_sdk.h"
#include "video/video_view.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Declared apart from its body because GCC takes this attribute on a declaration, not on a
// definition; it has the compiler check the arguments against the format.
void VLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void VLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  plat::LogV(plat::LogChannel::kVideo, 0, format, args);
  va_end(args);
}

// A static inside the function is built at first use, so a factory can be set even while other
// files' globals are still being initialised.
VideoSdkFactory& Factory() {
  static VideoSdkFactory f;
  return f;
}

}  // namespace

void SetVideoSdkFactory(VideoSdkFactory factory) { Factory() = std::move(factory); }

// An installed factory wins over the environment, and only the exact value "none" turns the
// service off. A factory that returns null is caught by the constructor, which puts a NullVideoSdk
// in its place.
std::unique_ptr<VideoSdk> MakeVideoSdk() {
  if (Factory()) return Factory()();
  const char* choice = std::getenv("CARD_VIDEO");
  if (choice && std::strcmp(choice, "none") == 0) return std::make_unique<NullVideoSdk>();
  return std::make_unique<NetVideoSdk>();
}

VideoChat::VideoChat() : VideoChat(MakeVideoSdk()) {}
VideoChat::VideoChat(std::unique_ptr<VideoSdk> sdk) : sdk_(sdk ? std::move(sdk) : std::make_unique<NullVideoSdk>()) {}

VideoChat::~VideoChat() {
  // Remote users in id order: close their cameras (unless the service is
  // gone), free their textures and surfaces. The own texture goes too.
  std::map<uint32_t, SpriteDesc*> surfaces;
  {
    // Emptied under the lock, so a late frame of a remote user is refused. The cameras are closed
    // after it is let go, because a service that notified from within that call would block on
    // lock_.
    std::lock_guard<std::mutex> hold(lock_);
    surfaces.swap(remote_);
    staged_.clear();
    mailbox_.clear();
  }
  for (auto& [user, surface] : surfaces) {
    if (!released_) CloseCamera(user);
    if (surface->texture) FreeTexture(surface->texture);
    delete surface;
  }
  // No frame may arrive any more once the manager goes.
  if (!released_ && sdkReady_) sdk_->SetVideoDataCallback(kVideoFormatRgb32, nullptr, nullptr);
  if (ownSurface_.texture) FreeTexture(ownSurface_.texture);
  ownSurface_ = SpriteDesc();
  // The hook's function holds this object and posts to the media window, so it goes before both.
  if (pollHook_) plat::RemovePollHook(pollHook_);
  if (mediaWindow_ && plat::IsWindow(mediaWindow_)) plat::DestroyWindow(mediaWindow_);
  // The service's thread ends with it.
  sdk_.reset();
}

bool VideoChat::Create(const char*, plat::HWND parent) {
  if (!CreateMediaWindow(parent)) return false;
  return InitSdk(mediaWindow_);
}

bool VideoChat::CreateMediaWindow(plat::HWND parent) {
  plat::RegisterClass("MediaWindow", &VideoChat::OnSdkMessage, 0);  // a repeat answers false harmlessly
  // A child window of no size, there to receive messages; OnSdkMessage gets this object back
  // through the create parameter.
  plat::HWND w = plat::CreateWindowEx(0, "MediaWindow", "MediaWindow", plat::WS_CHILD, 0, 0, 0, 0, parent, this);
  if (!w) return false;
  mediaWindow_ = w;
  parent_ = parent;
  // Added once only, so creating the window again does not drain the mailbox twice a pass.
  if (!pollHook_) pollHook_ = plat::AddPollHook([this] { DrainMailbox(); });
  return true;
}

bool VideoChat::InitSdk(plat::HWND window) {
  uint32_t major = 0, minor = 0;
  char text[100] = {};
  sdk_->GetSdkVersion(&major, &minor, text, sizeof text);
  text[sizeof text - 1] = 0;
  VLog("Video SDK version:%d.%d(%s)", int(major), int(minor), text);
  (void)window;
  sdk_->InitSdk(this, 1);
  // The callbacks get this object as user data, which the thunks cast back; the destructor takes
  // the video callback away again if sdkReady_ is set.
  sdk_->SetVideoDataCallback(kVideoFormatRgb32, &VideoChat::VideoDataThunk, this);
  sdk_->SetAudioDataCallback(&VideoChat::AudioDataThunk, this);
  sdk_->SetVolumeChangeCallback(&VideoChat::VolumeThunk, this);
  sdkReady_ = true;
  return true;
}

bool VideoChat::Connect(const char* server, uint32_t port) {
  if (!server || !*server || released_) return false;
  return sdk_->Connect(server, port) == 0;
}

bool VideoChat::Login(const char* user, const char* password, uint32_t flags) {
  if (!user || !*user || released_) return false;
  return sdk_->Login(user, password ? password : "", flags) == 0;
}

bool VideoChat::EnterRoom(uint32_t roomId, const char* password, uint32_t flags) {
  if (released_) return false;
  return sdk_->EnterRoom(roomId, password, flags) == 0;
}

bool VideoChat::LeaveRoom() {
  // kVideoOwnUser also stands for "no room" here, and it is set even when the service is already
  // released.
  roomId_ = kVideoOwnUser;
  if (released_) return false;
  return sdk_->LeaveRoom(kVideoOwnUser) == 0;
}

bool VideoChat::Logout() { return !released_ && sdk_->Logout() == 0; }

bool VideoChat::Release() {
  if (released_) return false;
  // Both calls must come before released_ is set, since they refuse to reach the service
  // afterwards.
  LeaveRoom();
  Logout();
  // Called without lock_: the service ends its thread here, and that thread may be waiting for the
  // lock in Notify.
  bool ok = sdk_->Release() == 0;
  {
    // Whatever the service left in the mailbox is no longer wanted.
    std::lock_guard<std::mutex> hold(lock_);
    // Set under the lock in which Notify and OnVideoFrame test it, so nothing can enter the
    // mailbox or the staged frames after this block.
    released_ = true;
    mailbox_.clear();
    staged_.clear();
  }
  return ok;
}

bool VideoChat::OpenCamera(uint32_t userId) { return !released_ && sdk_->UserCameraControl(userId, 1) == 0; }
bool VideoChat::CloseCamera(uint32_t userId) { return !released_ && sdk_->UserCameraControl(userId, 0) == 0; }

// A failed query and a released service both give 0; a state without a case below is returned
// without a log line.
uint32_t VideoChat::GetCameraState(uint32_t userId) {
  uint32_t state = 0;
  if (released_ || sdk_->GetCameraState(userId, &state) != 0) {
    VLog("GetCameraState编号为：%d 获取摄像头失败", int(userId));
    return 0;
  }
  switch (state) {
    case kCameraNone: VLog("GetCameraState编号为：%d 没有摄像头", int(userId)); break;
    case kCameraClosed: VLog("GetCameraState编号为：%d 有摄像头但没有打开", int(userId)); break;
    case kCameraOpen: VLog("GetCameraState编号为：%d 摄像头已打开", int(userId)); break;
    default: break;
  }
  return state;
}

bool VideoChat::GetUserName(uint32_t userId, std::string& name) {
  if (released_) return false;
  char text[256] = {};
  if (sdk_->GetUserName(userId, text, sizeof text) != 0) return false;
  // Terminated again here, so a service that fills the whole buffer cannot make the string run
  // past it.
  text[sizeof text - 1] = 0;
  name = text;
  return true;
}

// Locked because OnVideoFrame compares the own id on the service's thread.
uint32_t VideoChat::GetOwnUserId() const {
  std::lock_guard<std::mutex> hold(lock_);
  return ownUserId_;
}

void VideoChat::SetOwnUserId(uint32_t id) {
  std::lock_guard<std::mutex> hold(lock_);
  ownUserId_ = id;
}

// The own user answers to kVideoOwnUser as well as to the id given at login. An unknown user gives
// null, and a remote surface is valid only until RemoveSurface deletes it.
SpriteDesc* VideoChat::GetSurface(uint32_t userId) {
  if (userId == kVideoOwnUser || userId == GetOwnUserId()) return &ownSurface_;
  auto it = remote_.find(userId);
  return it == remote_.end() ? nullptr : it->second;
}

VideoView* VideoChat::CreateVideoView() {
  auto* view = new VideoView(this);
  if (!view->Create("视频", 0, 0, nullptr, 0)) {
    delete view;
    return nullptr;
  }
  return view;
}

// With a sink the handler runs inside this call, so callers must have their state ready first;
// without one the event is posted to the parent window and handled later. False means a code the
// sink has no method for.
bool VideoChat::PostEvent(uint32_t code, uint32_t a, uint32_t b) {
  if (!sink_) {
    plat::PostMessage(parent_, code, plat::WPARAM(a), plat::LPARAM(b));
    return true;
  }
  switch (code) {
    case kVideoEventConnect: sink_->OnConnect(a != 0); return true;
    case kVideoEventLinkClose: sink_->OnLinkClose(); return true;
    case kVideoEventLogin: sink_->OnLogin(a, b); return true;
    case kVideoEventCameraState: sink_->OnCameraState(a, b); return true;
    case kVideoEventUserReady: sink_->OnUserVideoReady(a, b); return true;
    case kVideoEventUserGone: sink_->OnUserVideoGone(a, b); return true;
    case kVideoEventFirstFrame: sink_->OnFirstFrame(a, b); return true;
    default: return false;
  }
}

// ---- the mailbox --------------------------------------------------------------------------------

void VideoChat::Notify(uint32_t code, uintptr_t a, intptr_t b) {
  bool wake;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (released_) return;
    // Only the first note in an empty mailbox wakes the loop: three notes before a drain cause one
    // wake-up, and the drain takes them all.
    wake = mailbox_.empty();
    mailbox_.push_back(Note{code, a, b});
  }
  // A thread message only wakes the loop; the poll hook does the rest.
  if (wake) plat::PostMessage(nullptr, plat::WM_NULL, 0, 0);
}

void VideoChat::DrainMailbox() {
  // Looked at every pass of the loop: an empty mailbox costs no allocation.
  std::unique_lock<std::mutex> hold(lock_);
  if (mailbox_.empty()) return;
  std::deque<Note> notes;
  // The swap takes the whole batch at once, and the posting runs unlocked in order of arrival.
  // Notes that come meanwhile wait for the next pass.
  notes.swap(mailbox_);
  hold.unlock();
  for (const Note& n : notes) plat::PostMessage(mediaWindow_, n.code, n.a, n.b);
}

void VideoChat::VideoDataThunk(uint32_t userId, const uint8_t* pixels, uint32_t bytes, const VideoFrameInfo& info,
                               void* self) {
  if (self) static_cast<VideoChat*>(self)->OnVideoFrame(userId, pixels, bytes, info);
}

// Copies the picture, because the UI thread uses it after this call has returned. True means it
// was staged, not that it is shown yet.
bool VideoChat::OnVideoFrame(uint32_t userId, const uint8_t* pixels, uint32_t bytes, const VideoFrameInfo& info) {
  const int32_t w = info.width, h = info.height;
  if (!pixels || info.format != kVideoFormatRgb32 || w <= 0 || h <= 0 || w > kMaxFrameSide || h > kMaxFrameSide)
    return false;
  const size_t need = size_t(w) * size_t(h) * 4;
  // Both stated sizes must cover the picture: 320x240 needs 307200 bytes. Without this the copy
  // below could read past the caller's buffer.
  if (bytes < need || info.bytes < need) return false;
  bool wake = false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (released_) return false;
    if (userId != ownUserId_ && !remote_.count(userId)) return false;  // nobody to show it
    Staged& s = staged_[userId];
    s.pixels.assign(pixels, pixels + need);
    s.width = w;
    s.height = h;
    // At most one note per user is outstanding. Three frames before the UI thread gets to them
    // leave one note and the third picture, so a slow UI skips frames rather than piling them up.
    if (!s.pending) {
      s.pending = true;
      wake = mailbox_.empty();
      mailbox_.push_back(Note{kVideoFrameReady, userId, 0});
    }
  }
  if (wake) plat::PostMessage(nullptr, plat::WM_NULL, 0, 0);
  return true;
}

// The UI thread's half: the staged frame into the user's texture, bottom-up
// rows turned top-down; never past the texture the first frame made.
void VideoChat::ApplyStagedFrame(uint32_t userId) {
  std::vector<uint8_t> pixels;
  int32_t w = 0, h = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = staged_.find(userId);
    if (it == staged_.end() || !it->second.pending) return;
    // Swapping keeps the lock short; the slow copy into the texture runs without it. The flag is
    // cleared in the same hold, so the next frame posts a new note.
    pixels.swap(it->second.pixels);
    w = it->second.width;
    h = it->second.height;
    it->second.pending = false;
  }
  SpriteDesc* surface = GetSurface(userId);
  if (!surface) return;
  bool first = false;
  if (!surface->texture) {
    HTEXTURE tex = CreateTexture(uint32_t(w), uint32_t(h), 0);
    if (!tex) return;  // this frame is lost; the next one tries again
    // The first frame fixes the texture's size; later frames of another size are clipped to it.
    surface->Set(tex, 0, 0, w, h, 255);
    first = true;
  }
  uint32_t* out = GetTexturePixels(surface->texture);
  // The row step and the usable width are asked for separately, since the two can differ; stepping
  // by the wrong one would skew the picture.
  const int32_t pitch = int32_t(GetTextureWidth(surface->texture, false));
  const int32_t texW = int32_t(GetTextureWidth(surface->texture, true));
  const int32_t texH = int32_t(GetTextureHeight(surface->texture));
  if (out) {
    const int32_t cw = std::min(w, texW), rows = std::min(h, texH);
    // Texture row 0 takes the last source row: 239 for a 240-row frame. A 300-row frame in a
    // 240-row texture starts at 299, so the picture's bottom 60 rows are cut.
    for (int32_t r = 0; r < rows; ++r)
      std::memcpy(out + size_t(r) * size_t(pitch), pixels.data() + size_t(h - 1 - r) * size_t(w) * 4, size_t(cw) * 4);
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = staged_.find(userId);
    // Given back only while the staged buffer is empty; otherwise a newer frame has arrived during
    // the copy and must stay.
    if (it != staged_.end() && it->second.pixels.empty()) it->second.pixels.swap(pixels);  // keep the buffer
  }
  // Sent after the copy and outside the lock, because a sink may call straight back into
  // GetSurface or GetOwnUserId.
  if (first) PostEvent(kVideoEventFirstFrame, userId, 0);
}

// ---- the media window -----------------------------------------------------------------------------

plat::LRESULT VideoChat::OnSdkMessage(plat::HWND w, plat::UINT msg, plat::WPARAM wp, plat::LPARAM lp) {
  auto* self = static_cast<VideoChat*>(plat::GetCreateParam(w));
  const bool ours = (msg >= kVideoNotifyFirst && msg <= kVideoNotifyLast) || msg == kVideoFrameReady;
  if (!ours) return plat::DefWindowProc(w, msg, wp, lp);
  // One of the service's codes without an object behind the window is swallowed.
  if (!self) return 0;
  return self->HandleSdkMessage(msg, wp, lp);
}

plat::LRESULT VideoChat::HandleSdkMessage(plat::UINT msg, plat::WPARAM wp, plat::LPARAM lp) {
  const uint32_t a = uint32_t(wp), b = uint32_t(lp);
  switch (msg) {
    case kVideoFrameReady: ApplyStagedFrame(a); return 0;
    case kVideoNotifyConnect: PostEvent(kVideoEventConnect, a, b); return 0;
    case kVideoNotifyLogin:
      // The id is stored before the event goes out, so a handler that asks for the own id gets the
      // new one. On an error the old id stays.
      if (b == 0) SetOwnUserId(a);
      PostEvent(kVideoEventLogin, a, b);
      return 0;
    case kVideoNotifyEnterRoom:
      if (b == 0) {
        VLog("成功进入编号为：%d 的房间", int(a));
        roomId_ = a;
        OpenCamera(GetOwnUserId());
      } else {
        VLog("申请进入房间失败，出错代码为： %d ", int(b));
      }
      // Sent for success and failure alike; the second value carries the error, 0 when the room
      // was entered.
      PostEvent(kVideoEventUserReady, GetOwnUserId(), b);
      return 0;
    case kVideoNotifyMicrophone: VLog("编号为：%d 的用户 %s 麦克风", int(a), b ? "获取" : "释放"); return 0;
    case kVideoNotifyUserAtRoom: OnUserAtRoom(a, b != 0); return 0;
    case kVideoNotifyLinkClosed:
      PostEvent(kVideoEventLinkClose, a, b);
      // The camera is closed while the own id is still known; resetting the id first would lose
      // the user it belongs to.
      CloseCamera(GetOwnUserId());
      SetOwnUserId(kVideoOwnUser);
      return 0;
    case kVideoNotifyOnlineUsers: OnOnlineUsers(a, b); return 0;
    case kVideoNotifyCameraState:
      switch (b) {
        case kCameraNone: VLog("编号为：%d 的用户没有摄像头", int(a)); break;
        case kCameraClosed: VLog("编号为：%d 的用户有摄像头但没有打开", int(a)); break;
        case kCameraOpen: VLog("编号为：%d 的用户摄像头已打开", int(a)); break;
        default: break;
      }
      // A change of the own camera is only logged; other users' changes are reported.
      if (a != GetOwnUserId()) PostEvent(kVideoEventCameraState, a, b);
      return 0;
    // These codes are dropped without effect; other codes without a case go to the default window
    // procedure.
    case 1232: case 1233: case 1234: case 1236: case 1237: case 1245: case 1246: case 1247: case 1255: return 0;
    default: return plat::DefWindowProc(mediaWindow_, msg, wp, lp);
  }
}

bool VideoChat::AddSurface(uint32_t userId) {
  // A user announced twice, by the online list and by entering, keeps the surface and texture
  // already there.
  if (remote_.count(userId)) return true;
  auto* surface = new (std::nothrow) SpriteDesc();
  if (!surface) return false;
  std::lock_guard<std::mutex> hold(lock_);
  remote_[userId] = surface;
  return true;
}

void VideoChat::RemoveSurface(uint32_t userId) {
  SpriteDesc* surface = nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = remote_.find(userId);
    if (it == remote_.end()) return;
    surface = it->second;
    // The user and the staged frame go in one hold of the lock, so no new frame can be staged for
    // them. A frame message still queued finds nothing in staged_ and does nothing.
    remote_.erase(it);
    staged_.erase(userId);
  }
  if (surface->texture) FreeTexture(surface->texture);
  delete surface;
}

// A remote user to show: a surface for the pictures and the camera opened.
// The user is reported ready either way; kVideoOwnUser as the error when no
// surface could be made.
void VideoChat::ShowUser(uint32_t userId) {
  if (!AddSurface(userId)) {
    VLog("编号为：%d 的用户创建画布失败", int(userId));
    PostEvent(kVideoEventUserReady, userId, kVideoOwnUser);
    return;
  }
  // The surface has to exist first, since OnVideoFrame refuses frames of users who have none.
  OpenCamera(userId);
  PostEvent(kVideoEventUserReady, userId, 0);
}

void VideoChat::OnUserAtRoom(uint32_t userId, bool entered) {
  VLog("编号为：%d 的用户 %s 房间", int(userId), entered ? "进入" : "离开");
  if (entered) {
    ShowUser(userId);
  } else {
    // A sink hears of the departure while the surface still exists and can let go of it before
    // RemoveSurface frees the texture.
    PostEvent(kVideoEventUserGone, userId, 0);
    CloseCamera(userId);
    RemoveSurface(userId);
  }
}

void VideoChat::OnOnlineUsers(uint32_t count, uint32_t room) {
  VLog("在编号为：%d 的房间共有 %d 位在线用户", int(room), int(count));
  if (released_) return;
  uint32_t n = 0;
  // The first call, without a buffer, asks only for the number of users; the second fetches their
  // ids.
  if (sdk_->GetOnlineUser(nullptr, &n) != 0 || n == 0) return;
  n = std::min<uint32_t>(n, 4096);
  std::vector<uint32_t> ids(n);
  uint32_t got = n;  // the buffer's size: the service never writes past it
  if (sdk_->GetOnlineUser(ids.data(), &got) != 0) return;
  // The list may have changed between the two calls. If 5 were announced and 3 came, only 3 are
  // shown; a larger answer is cut to the buffer.
  got = std::min(got, n);
  const uint32_t own = GetOwnUserId();
  for (uint32_t i = 0; i < got; ++i) {
    uint32_t id = ids[i];
    // The own user is left out because those pictures go to ownSurface_, not to an entry in
    // remote_.
    if (id != own) ShowUser(id);
  }
}
