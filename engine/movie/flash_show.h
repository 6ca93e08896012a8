// FlashShow: a movie show behind an HSHOW handle. It plays one movie file at a
// time through the engine's own player (SwfPlayer), collects the movie's
// commands in a queue, and draws the current frame into the back buffer when
// the renderer flushes a show command.
//
// The operations keep the order and the meaning of the show interface the
// engine's callers know; those that need parts a movie of this player cannot
// have (buttons, scripts, a window of its own) do nothing and answer their
// defaults. Main thread only.
#pragma once

#include "engine/graphics/handles.h"
#include "engine/movie/swf_player.h"
#include "platform/plat.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>

enum FlashShowState : int32_t { kShowNotPlaying = 0, kShowPlaying = 1, kShowFinished = 2 };

class FlashShow : public FlashShowBase {
 public:
  static constexpr size_t kMaxQueuedCommands = 256;   // later commands are dropped (and logged) while full

  FlashShow() = default;
  ~FlashShow() override;

  // ---- operations, in slot order ---------------------------------------------------
  // Reads and starts the movie. The path must name a file inside the program's
  // folder (no scheme, no ".."), read from disk or the packs. False, with a log
  // line, when the path is refused or the movie cannot be read; the show keeps
  // its state then.
  virtual bool Open(const std::string& path, int w, int h, plat::HWND window, int viewW, int viewH);  // 0
  virtual void SetQuality(int q);                                       // 1: clamped to 0..2
  virtual bool PopCommand(std::string& command, std::string& args);     // 2: the oldest; false when empty
  virtual void PushCommand(const std::string& command, const std::string& args);  // 3
  virtual bool IsPlaying();                                             // 4
  virtual void Pause();                                                 // 5: the state is unchanged
  virtual void Suspend();                                               // 6
  virtual void Resume();                                                // 7
  virtual void BackAndPlay();                                           // 8
  virtual void RewindAndPlay();                                         // 9
  virtual void ForwardAndPlay();                                        // 10
  virtual void GotoFrameAndPlay(int frame);                             // 11
  virtual int CurrentFrame();                                           // 12: -1 without a player
  virtual int TotalFrames();                                            // 13
  virtual int FrameNum();                                               // 14
  virtual int PercentLoaded();                                          // 15
  virtual void CurrentLabel(std::string& out, const std::string& target);  // 16
  virtual int GetBackgroundColour();                                    // 17: 0xRRGGBB
  virtual void SetBackgroundColour(int colour);                         // 18
  virtual bool GetLoop();                                               // 19
  virtual void SetLoop(int loop);                                       // 20
  virtual void CallFrame(const std::string& target, int frame);         // 21
  virtual void CallLabel(const std::string& target, const std::string& label);  // 22
  virtual void GetVariable(std::string& out, const std::string& name);  // 23
  virtual void SetVariable(const std::string& name, const std::string& value);  // 24
  virtual void MouseMove(int x, int y);                                 // 25: movies here take no input
  virtual void LButtonDown(int x, int y);                               // 26
  virtual void LButtonUp(int x, int y);                                 // 27
  virtual plat::LRESULT WindowMessage(uint32_t msg, plat::WPARAM wp, plat::LPARAM lp);  // 28
  virtual bool Update();                                                // 29: false when the movie just finished
  virtual bool GetRect(plat::RECT* out);                                // 30: true (and cleared) when dirty
  virtual bool Draw(Texture* target, int x, int y, int w, int h, int erase);  // 31
  virtual bool SaveFrame(const char* path);                             // 32: the current frame as a BMP
  bool Init(void* module) override;                                     // 33
  void Shutdown() override;                                             // 34

  // The renderer's show command: the queued position, the movie's own size.
  void Draw(Texture* target, int32_t x, int32_t y, uint32_t extra) override { Draw(target, x, y, 0, 0, 0); }

  // ---- state, for the control and tests -----------------------------------------------
  int32_t State() const { return state_; }
  int32_t SuspendCount() const { return suspendCount_; }
  int Quality() const { return quality_; }
  size_t QueuedCommands() const { return commands_.size(); }
  swf::SwfPlayer* Player() { return player_.get(); }

 private:
  std::unique_ptr<swf::SwfPlayer> player_;
  int32_t suspendCount_ = 0;
  uint32_t dirty_ = 0;
  plat::RECT movieRect_{};
  std::deque<std::pair<std::string, std::string>> commands_;
  bool droppingCommands_ = false;
  int32_t state_ = kShowNotPlaying;
  int32_t movieW_ = 0, movieH_ = 0;
  int quality_ = 1;
  int32_t background_ = -1;                 // -1: the movie's own
  int lastFrame_ = -1;
  std::map<std::string, std::string> variables_;
};

// True when a movie path may be opened: not empty, no scheme or drive (no ':'),
// no ".." component. Absolute paths are further held to the program's folder
// by the file loader.
bool MoviePathAllowed(const std::string& path);

// Makes CreateShow hand out FlashShow objects (the engine's start does this).
void InstallMoviePlayer();
