// VideoView: one video user's picture at the table, a picture control with a
// caption above its top-left corner. It redraws at most its frame rate a
// second, opens and closes the user's camera, and toggles it on a middle
// click. Made only by VideoChat::CreateVideoView; the caller owns it.
#pragma once

#include "engine/ui/gui.h"

#include <cstdint>

class VideoChat;
class uiQuadCtrl;
class uiTextCtrl;

class VideoView : public GUI {
 public:
  explicit VideoView(VideoChat* owner) : owner_(owner) {}
  ~VideoView() override = default;

  bool OnCreate(int w, int h) override;
  void OnMButton(int x, int y, int kind) override;

  bool ShowUser(uint32_t userId);
  bool ClearPicture();
  bool OpenVideo(bool rebind);
  bool CloseVideo();
  bool IsCameraOpen();
  uint32_t GetCameraState(uint32_t userId);
  uint32_t SetFrameRate(uint32_t fps);       // the rate before the call
  uint32_t GetFrameRate() const { return frameRate_; }
  uint32_t Interval() const { return interval_; }
  uint32_t UserId() const { return userId_; }
  uiQuadCtrl* Picture() const { return picture_; }
  uiTextCtrl* Caption() const { return caption_; }

 protected:
  // The view's Update: the picture redrawn when its frame falls due. A
  // subclass with an Update of its own calls it from there to keep it, and
  // answers with RedrawQuietUntil: work every frame while a picture shows.
  void RedrawWhenDue();
  int64_t RedrawQuietUntil() const;

 private:
  // Private, so that it runs only where no subclass has an Update of its own:
  // the quiet answer is for it alone.
  bool Update(float dt) override;
  int64_t QuietUntil() const override { return AnsweredQuiet(RedrawQuietUntil()); }

  VideoChat* owner_ = nullptr;
  uiQuadCtrl* picture_ = nullptr;
  uiTextCtrl* caption_ = nullptr;
  uint32_t frameRate_ = 0;
  uint32_t interval_ = 0;
  uint32_t dueTick_ = 0;
  uint32_t userId_ = 0;
};
