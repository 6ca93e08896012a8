// SwfPlayer: one movie's timeline and drawing. The timeline runs on the tick
// count it is given (the platform clock in the program, any clock in tests):
// each frame interval one frame is entered, which applies the frame's
// display-list changes and then runs its actions. At the last frame a looping
// movie goes back to the first, any other stops by itself.
//
// The actions: stop, play, next and previous frame, go to a frame or a label,
// and the URL action, whose "FSCommand:" form hands (command, arguments) to
// the command sink; other URLs are never loaded.
#pragma once

#include "engine/movie/swf_movie.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace swf {

class SwfPlayer {
 public:
  using CommandSink = std::function<void(const std::string& command, const std::string& args)>;

  SwfPlayer() = default;
  void SetCommandSink(CommandSink sink) { sink_ = std::move(sink); }

  // Takes the movie; enters its first frame (running that frame's actions)
  // and waits there for Start or Play.
  void Load(std::unique_ptr<Movie> movie, uint32_t now);
  bool Loaded() const { return movie_ != nullptr; }
  const Movie* GetMovie() const { return movie_.get(); }

  // ---- timeline ------------------------------------------------------------------
  void Play(uint32_t now);                 // plays from the current frame; the next frame is one interval away
  void Start(uint32_t now);                // plays, unless the current frame's own actions stopped the movie
  void Stop() { playing_ = false; }
  bool Playing() const { return playing_; }
  void SetLoop(bool loop) { loop_ = loop; }
  bool Loop() const { return loop_; }
  // Enters every frame that is due by now (at most a few per call: a late
  // call does not race through the movie). Stops at the end unless looping.
  void Advance(uint32_t now);
  void GotoFrame(int frame);               // 0-based; clamped to the movie; runs the frame's actions
  void NextFrame() { GotoFrame(current_ + 1); }
  void PrevFrame() { GotoFrame(current_ - 1); }
  bool GotoLabel(const std::string& label);  // false when no frame has it
  // The first frame with the label, its case ignored; -1 when none has it (an
  // empty label names no frame). The lookup of every jump or call by label.
  int FrameOfLabel(const std::string& label) const;
  void CallFrame(int frame);               // runs a frame's actions without going there
  int CurrentFrame() const { return current_; }
  int TotalFrames() const { return movie_ ? int(movie_->frames.size()) : 0; }
  std::string CurrentLabel() const;        // the latest label at or before the current frame

  // ---- drawing ----------------------------------------------------------------------
  // The stage scaled to fit (w, h) at (x, y), centred and keeping its shape,
  // each object blended (mode 0) over what the target holds. Only pixels inside
  // the target and inside the rectangle change.
  void Draw(Texture* target, int32_t x, int32_t y, int32_t w, int32_t h) const;

 private:
  struct Placed {
    uint16_t character = 0;
    Matrix matrix;
    ColourTransform transform;
  };
  void Apply(const Frame& f);
  void MoveTo(int frame);                  // the display list as of that frame; no actions run
  void Enter(int frame);                   // display list to that frame, then its actions
  void RunActions(int frame, int depth);
  void DrawShape(Texture* target, const Shape& s, const Matrix& m, const ColourTransform& t,
                 const plat::RECT& clip) const;

  std::unique_ptr<Movie> movie_;
  std::map<uint16_t, Placed> display_;
  CommandSink sink_;
  int current_ = 0;
  bool playing_ = false;
  bool held_ = false;                      // the last entered frame's actions stopped the movie
  bool loop_ = true;
  uint32_t next_ = 0;                      // tick count at which the next frame is due
  double interval_ = 1000.0 / 12;          // ms
  double carry_ = 0;                       // fraction of a ms owed to the next interval
};

}  // namespace swf
