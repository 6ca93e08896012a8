// The movie's timeline: entering frames, the display list and the actions.
#include "engine/movie/swf_player.h"

#include "platform/plat.h"

#include <algorithm>
#include <strings.h>

namespace swf {

namespace {
// Keeps a movie's place in time and the display list that belongs to it. Advance and the goto
// calls lead to Enter, which has MoveTo replay the frames' list changes through Apply and then
// runs the new frame's actions. Those actions set playing_ and held_ or jump to another frame, so
// one entry can end several frames away. Load has to supply a movie first; without one the other
// calls do nothing or report no result.
constexpr int kMaxStepsPerAdvance = 4;    // frames entered by one late call at most
constexpr int kMaxGotoChain = 8;          // a frame's jump may lead to another, this deep
}  // namespace

void SwfPlayer::Load(std::unique_ptr<Movie> movie, uint32_t now) {
  movie_ = std::move(movie);
  display_.clear();
  playing_ = false;
  held_ = false;
  current_ = 0;
  if (!movie_) return;
  // The model allows a rate of 0, so it is raised to 1 before the division; the interval stays
  // between 1000 ms and about 8.3 ms.
  double rate = std::clamp(movie_->frameRate, 1.0, 120.0);
  interval_ = 1000.0 / rate;
  carry_ = 0;
  next_ = now + uint32_t(interval_);
  // frames[0] has to exist, and the reader refuses a movie without frames. Enter would return at
  // once here because current_ is already 0.
  Apply(movie_->frames[0]);
  RunActions(0, 0);
}

void SwfPlayer::Play(uint32_t now) {
  if (!movie_) return;
  // A movie already playing keeps its schedule, so repeated calls do not put off the next frame.
  if (!playing_) {
    carry_ = 0;
    next_ = now + uint32_t(interval_);
  }
  playing_ = true;
  held_ = false;
}

void SwfPlayer::Start(uint32_t now) {
  if (!held_) Play(now);
}

void SwfPlayer::Advance(uint32_t now) {
  if (!movie_) return;
  int steps = 0;
  while (playing_ && plat::TickDiff(now, next_) >= 0 && steps < kMaxStepsPerAdvance) {
    ++steps;
    // Ticks are whole milliseconds, so the fraction is carried over: at 16 frames a second (62.5
    // ms) the steps are 62, 63, 62, 63.
    double due = interval_ + carry_;
    next_ += uint32_t(due);
    carry_ = due - uint32_t(due);
    if (current_ + 1 < TotalFrames()) Enter(current_ + 1);
    else if (loop_) Enter(0);
    else playing_ = false;              // the movie ends by itself
  }
  if (playing_ && plat::TickDiff(now, next_) >= 0) next_ = now + uint32_t(interval_);  // too far behind: catch up at once
}

void SwfPlayer::GotoFrame(int frame) {
  if (!movie_) return;
  Enter(std::clamp(frame, 0, TotalFrames() - 1));
}

int SwfPlayer::FrameOfLabel(const std::string& label) const {
  if (!movie_ || label.empty()) return -1;
  for (int i = 0; i < TotalFrames(); ++i)
    if (strcasecmp(movie_->frames[i].label.c_str(), label.c_str()) == 0) return i;
  return -1;
}

bool SwfPlayer::GotoLabel(const std::string& label) {
  int frame = FrameOfLabel(label);
  if (frame < 0) return false;
  Enter(frame);
  return true;
}

void SwfPlayer::CallFrame(int frame) {
  if (movie_ && frame >= 0 && frame < TotalFrames()) RunActions(frame, 0);
}

std::string SwfPlayer::CurrentLabel() const {
  if (!movie_) return {};
  for (int i = current_; i >= 0; --i)
    if (!movie_->frames[i].label.empty()) return movie_->frames[i].label;
  return {};
}

void SwfPlayer::Apply(const Frame& f) {
  for (const PlaceOp& op : f.ops) {
    if (op.remove) {
      display_.erase(op.depth);
      continue;
    }
    auto it = display_.find(op.depth);
    if (op.move) {
      if (it == display_.end()) {
        if (!op.hasCharacter) continue;   // nothing there to change
        it = display_.emplace(op.depth, Placed{}).first;
      }
    } else {
      // A plain placement starts from defaults and inherits nothing from the object it replaces; a
      // move keeps the fields it does not carry.
      it = display_.insert_or_assign(op.depth, Placed{}).first;
    }
    Placed& p = it->second;
    if (op.hasCharacter) p.character = op.character;
    if (op.hasMatrix) p.matrix = op.matrix;
    if (op.hasTransform) p.transform = op.transform;
  }
}

// Forward from the current frame, or from the start for a frame behind it.
void SwfPlayer::MoveTo(int frame) {
  if (frame > current_) {
    for (int i = current_ + 1; i <= frame; ++i) Apply(movie_->frames[i]);
  } else {
    display_.clear();
    for (int i = 0; i <= frame; ++i) Apply(movie_->frames[i]);
  }
  current_ = frame;
}

void SwfPlayer::Enter(int frame) {
  if (frame == current_) return;          // already there: its actions ran when it was entered
  MoveTo(frame);
  held_ = false;
  RunActions(frame, 0);
}

void SwfPlayer::RunActions(int frame, int depth) {
  // A jump is noted here and made after the whole list has run, so the last one wins and a stop
  // behind it still counts.
  int target = -1;
  for (const Action& a : movie_->frames[frame].actions) {
    switch (a.code) {
      case kActStop: playing_ = false; held_ = true; break;
      case kActPlay: playing_ = true; held_ = false; break;
      // Counts from current_, which under CallFrame is the frame the movie stands on, not the one
      // whose actions run.
      case kActNextFrame: target = std::min(current_ + 1, TotalFrames() - 1); playing_ = false; held_ = true; break;
      case kActPrevFrame: target = std::max(current_ - 1, 0); playing_ = false; held_ = true; break;
      case kActGotoFrame: target = std::min(int(a.frame), TotalFrames() - 1); break;
      case kActGotoLabel:
        if (int i = FrameOfLabel(a.a); i >= 0) target = i;
        break;
      case kActGetUrl:
        // Only the command form is honoured; the player never loads an address.
        if (a.a.size() >= 10 && strncasecmp(a.a.c_str(), "FSCommand:", 10) == 0 && sink_)
          sink_(a.a.substr(10), a.b);
        break;
      default: break;
    }
  }
  if (target >= 0 && target != current_ && depth < kMaxGotoChain) {
    // Unlike Enter, this leaves held_ alone: a stop in the jumping frame lasts unless the target
    // frame plays.
    MoveTo(target);
    RunActions(target, depth + 1);
  }
}

}  // namespace swf
