/*
 * Shows one video user's surface, fetched from the owning VideoChat, in a picture control with a
 * caption. ShowUser binds the surface's texture and remembers the user; opening, closing and the
 * middle click then act on that user. Update redraws once the due tick has passed, while the
 * picture is visible with an image.
 */
#include "video/video_view.h"

#include "engine/graphics/scene_changes.h"
#include "engine/ui/ui_quad_ctrl.h"
#include "engine/ui/ui_text_ctrl.h"
#include "platform/base/clock.h"
#include "video/video_chat.h"

// A control is deleted here only if it did not become a child; when the picture fails, the caption
// stays attached.
bool VideoView::OnCreate(int w, int h) {
  auto* caption = new uiTextCtrl;
  // The caption goes by the picture control's name.
  if (!caption->Create("uiQuadCtrl", 0, 0, nullptr, 0) || !AddChild(caption, -30, -12)) {
    delete caption;
    return false;
  }
  caption_ = caption;
  caption_->SetColour(0xFFFFFFFF);
  auto* picture = new uiQuadCtrl;
  if (!picture->Create("uiQuadCtrl", w, h, nullptr, 0) || !AddChild(picture, 0, 0)) {
    delete picture;
    return false;
  }
  picture_ = picture;
  picture_->Show(false);
  picture_->SetEnabled(false);
  picture_->SetImage(0, 0, 0, 0, 0, 255);
  SetFrameRate(8);
  return true;
}

// Without a surface nothing changes; when the image is refused, the caption says so and userId_
// keeps the earlier user.
bool VideoView::ShowUser(uint32_t userId) {
  SpriteDesc* surface = owner_ ? owner_->GetSurface(userId) : nullptr;
  if (!surface) return false;
  if (!picture_ || !picture_->SetImage(surface->texture, 0, 0, surface->w, surface->h, 255)) {
    if (caption_) caption_->SetText("无效视频");
    Invalidate(nullptr, nullptr, true);
    return false;
  }
  if (caption_) {
    caption_->SetColour(userId == owner_->GetOwnUserId() ? 0xFFFF0000 : 0xFFFFFFFF);
    std::string name;
    if (owner_->GetUserName(userId, name))
      caption_->SetTextF("%d.%d.%d.%d", int(userId >> 24), int((userId >> 16) & 0xFF), int((userId >> 8) & 0xFF),
                         int(userId & 0xFF));
    else
      caption_->SetTextF("FPS: %d DELAY:%d", int(frameRate_), int(interval_));
  }
  userId_ = userId;
  // The cadence counts from now: a due tick left at 0 would look like the
  // future for half the tick range once the count passes 2^31.
  dueTick_ = plat::GetTickCount();
  NoteSceneChange();   // with an image it ticks, even if it was shown already
  Show(true);
  picture_->Show(true);
  return SetSize(surface->w, surface->h);
}

bool VideoView::ClearPicture() {
  bool ok = false;
  if (picture_) {
    picture_->SetImage(0, 0, 0, 0, 0, 255);
    ok = true;
  }
  Invalidate(nullptr, nullptr, true);
  return ok;
}

// Rebinding fetches the surface again through ShowUser; otherwise the hidden picture is just
// shown.
bool VideoView::OpenVideo(bool rebind) {
  if (!owner_ || !owner_->OpenCamera(userId_)) return false;
  if (rebind) ShowUser(userId_);
  else if (picture_) picture_->Show(true);
  return true;
}

bool VideoView::CloseVideo() {
  if (!owner_ || !owner_->CloseCamera(userId_)) return false;
  // Hiding the picture also stops the timed redraws and makes the next middle click open the
  // camera.
  if (picture_) picture_->Show(false);
  if (caption_) caption_->SetText("视频已关闭");
  return true;
}

bool VideoView::IsCameraOpen() {
  uint32_t state = 0;
  if (!owner_ || owner_->Released()) return false;
  return owner_->sdk()->GetCameraState(userId_, &state) == 0 && state == kCameraOpen;
}

uint32_t VideoView::GetCameraState(uint32_t userId) { return owner_ ? owner_->GetCameraState(userId) : 0; }

// Only rates 1 to 99 are taken, so the division is never by zero: 30 gives 33 ms. A refused rate
// still returns the current one.
uint32_t VideoView::SetFrameRate(uint32_t fps) {
  const uint32_t old = frameRate_;
  if (fps == 0 || fps >= 100 || fps == frameRate_) return old;
  frameRate_ = fps;
  interval_ = 1000 / fps;
  return old;
}

bool VideoView::Update(float) {
  AnswerForOwnUpdate();
  RedrawWhenDue();
  return true;
}

void VideoView::RedrawWhenDue() {
  if (picture_ && picture_->IsVisible() && picture_->GetImage()) {
    const uint32_t now = plat::GetTickCount();
    // The next due tick counts from now, so a late frame brings no burst: redrawn at 1000 with 125
    // ms, it redraws again from 1126.
    if (plat::TickDiff(now, dueTick_) > 0) {
      Invalidate(nullptr, nullptr, true);
      dueTick_ = now + interval_;
    }
  }
}

// While its picture is shown with an image its frames fall due by the clock.
int64_t VideoView::RedrawQuietUntil() const {
  // The conditions must match those in RedrawWhenDue, or due frames could be missed.
  return picture_ && picture_->IsVisible() && picture_->GetImage() ? kTickNow : kQuietForever;
}

void VideoView::OnMButton(int, int, int kind) {
  if (kind != kMouseClick) return;
  if (picture_ && picture_->IsVisible()) CloseVideo();
  else OpenVideo(true);
}
