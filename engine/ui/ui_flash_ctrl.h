// uiFlashCtrl: a control that plays a movie inside its rectangle for a limited
// time. Play opens the movie in the control's show (made on the first play),
// shows the control and starts a play of ten seconds; the play ends at the
// first paint after the time is over or after the movie's first command
// (OnCommand's default), when the movie is paused and the control hidden.
// The movie is drawn by the renderer's flush through the painter's show
// command. UI thread only.
#pragma once

#include "engine/graphics/handles.h"
#include "engine/ui/gui.h"

#include <string>

class FlashShow;

class uiFlashCtrl : public GUI {
  GUI_DECLARE_CLASS()

 public:
  // Its update is the show's alone: no bound picture or queued move advances on it.
  uiFlashCtrl() { LeaveOutBaseSteps(); }
  ~uiFlashCtrl() override;                 // frees the show

  bool OnCreate(int width, int height) override;          // hidden and inactive until played
  bool Update(float dt) override;          // its show runs every frame
  bool Paint(int x, int y, int w, int h) override;

  // quality 0 low, 1 medium, anything else high; rewind starts from the first
  // frame. False when no show can be made or the movie cannot be opened
  // (logged); the control stays hidden then.
  bool Play(const char* path, uint8_t quality, int rewind, int loop);
  // A command from the movie, at most one a frame. The default ends the play.
  virtual void OnCommand(const std::string& command, const std::string& args);

  HSHOW ShowHandle() const { return show_; }
  FlashShow* GetFlashShow() const;
  uint32_t PlayTime() const { return playTime_; }
  uint32_t StopTime() const { return stopTime_; }
  bool IsPlayingMovie() const { return stopTime_ != 0; }

 private:
  HSHOW show_ = 0;
  uint32_t playTime_ = 10;                 // seconds
  uint32_t stopTime_ = 0;                  // tick count at which the play ends; 0 = stopped
  RECT lastRect_{};
};
