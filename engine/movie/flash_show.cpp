/*
 * Plays one movie at a time through a SwfPlayer and keeps the show's state around it. Init must
 * come first, since it makes the player; without one, Open fails and the other operations do
 * nothing or answer defaults. Open reads the movie and starts it, Update advances it by the clock
 * and notes frame changes and the end, GetRect reports whether a redraw is due, and Draw paints
 * the current frame. Commands from the movie arrive through the player's sink in a bounded queue
 * that PopCommand empties.
 */
#include "engine/movie/flash_show.h"

#include "engine/graphics/image_io.h"
#include "engine/resources/file_loader.h"
#include "platform/base/log.h"

#include <algorithm>
#include <cstdio>

namespace {
// Both strings are passed for every format; one with a single %s ignores the second.
void Log(const char* format, const std::string& a, const std::string& b = {}) {
  plat::Log(plat::LogChannel::kMovie, 0, format, a.c_str(), b.c_str());
}
}  // namespace

// Whole components are compared, with '/' and '\' both as separators: "a/../b" is refused, while
// "a/..b/c" is allowed.
bool MoviePathAllowed(const std::string& path) {
  if (path.empty() || path.find(':') != std::string::npos) return false;
  size_t start = 0;
  for (;;) {
    size_t end = path.find_first_of("/\\", start);
    std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == "..") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

void InstallMoviePlayer() {
  // The factory only builds the object; its player appears when Init is called.
  SetShowFactory([]() -> FlashShowBase* { return new FlashShow; });
}

FlashShow::~FlashShow() { Shutdown(); }

bool FlashShow::Init(void*) {
  player_ = std::make_unique<swf::SwfPlayer>();
  // The sink captures this, which holds because the show owns the player and destroys it in
  // Shutdown.
  player_->SetCommandSink([this](const std::string& c, const std::string& a) { PushCommand(c, a); });
  return true;
}

void FlashShow::Shutdown() {
  // The player goes before the queue is cleared, so nothing it pushes on its way out stays behind.
  // Variables are kept.
  player_.reset();
  commands_.clear();
}

bool FlashShow::Open(const std::string& path, int w, int h, plat::HWND, int, int) {
  if (!player_) return false;
  if (!MoviePathAllowed(path)) {
    Log("Movie path refused: \"%s\"", PathForLog(path));
    return false;
  }
  uint32_t size = 0;
  void* bytes = LoadFile(path.c_str(), &size, false);
  if (!bytes) {
    Log("Can't open movie \"%s\": the file cannot be read", PathForLog(path));
    return false;
  }
  std::string error;
  // The movie is parsed completely before the player is touched, so a file that fails leaves the
  // current movie in place.
  std::unique_ptr<swf::Movie> movie = swf::ReadMovie(static_cast<const uint8_t*>(bytes), size, &error);
  FreeFileBuffer(bytes);
  if (!movie) {
    Log("Can't open movie \"%s\": %s", PathForLog(path), error);
    return false;
  }
  // Old commands must go before Load and Start, because entering frame 1 may already queue new
  // ones.
  commands_.clear();
  droppingCommands_ = false;
  // The loop setting belongs to the show, so it is carried over from the previous movie to the new
  // one.
  bool loop = player_->Loop();
  player_->Load(std::move(movie), plat::GetTickCount());
  player_->SetLoop(loop);
  // A suspended show loads the movie but does not start it.
  if (suspendCount_ <= 0) player_->Start(plat::GetTickCount());   // frame 1's actions decide
  movieW_ = w;
  movieH_ = h;
  movieRect_ = plat::RECT{0, 0, w, h};
  // The commands of the first frame were queued while it was entered: they stay.
  state_ = kShowPlaying;
  lastFrame_ = player_->CurrentFrame();
  dirty_ = 1;
  return true;
}

void FlashShow::SetQuality(int q) { quality_ = std::clamp(q, 0, 2); }

bool FlashShow::PopCommand(std::string& command, std::string& args) {
  if (commands_.empty()) return false;
  command = std::move(commands_.front().first);
  args = std::move(commands_.front().second);
  commands_.pop_front();
  // Only a fully drained queue re-arms the log line, so a queue hovering near its limit does not
  // log every drop.
  if (commands_.empty()) droppingCommands_ = false;
  return true;
}

void FlashShow::PushCommand(const std::string& command, const std::string& args) {
  // When full, the oldest commands are kept and the new one is dropped. A single PopCommand makes
  // room again.
  if (commands_.size() >= kMaxQueuedCommands) {
    if (!droppingCommands_) Log("Movie command queue full: \"%s\" and later commands dropped", command);
    droppingCommands_ = true;
    return;
  }
  commands_.emplace_back(command, args);
}

bool FlashShow::IsPlaying() { return player_ && player_->Playing(); }

void FlashShow::Pause() {
  if (player_) player_->Stop();
}

void FlashShow::Suspend() {
  // Suspensions are counted and only the first stops the player: after two Suspend calls and one
  // Resume the count is 1 and the movie still stands. A finished show only counts.
  ++suspendCount_;
  if (state_ != kShowFinished) {
    state_ = kShowNotPlaying;
    if (suspendCount_ == 1 && player_) player_->Stop();
  }
}

void FlashShow::Resume() {
  --suspendCount_;
  // Playback restarts when the count comes back to exactly 0, and not for a finished show.
  if (suspendCount_ == 0 && state_ != kShowFinished) {
    state_ = kShowPlaying;
    if (player_) player_->Start(plat::GetTickCount());
  }
}

void FlashShow::BackAndPlay() {
  if (!player_) return;
  player_->PrevFrame();
  player_->Play(plat::GetTickCount());
}
void FlashShow::RewindAndPlay() {
  if (!player_) return;
  player_->GotoFrame(0);
  player_->Start(plat::GetTickCount());
}
void FlashShow::ForwardAndPlay() {
  if (!player_) return;
  player_->NextFrame();
  player_->Play(plat::GetTickCount());
}
void FlashShow::GotoFrameAndPlay(int frame) {
  if (!player_) return;
  player_->GotoFrame(frame);
  player_->Play(plat::GetTickCount());
}

int FlashShow::CurrentFrame() { return player_ ? player_->CurrentFrame() : -1; }
int FlashShow::TotalFrames() { return player_ ? player_->TotalFrames() : -1; }
int FlashShow::FrameNum() { return player_ ? player_->CurrentFrame() : -1; }
// A movie is read whole before it is loaded, so there is nothing between 0 and 100.
int FlashShow::PercentLoaded() { return player_ ? (player_->Loaded() ? 100 : 0) : -1; }

void FlashShow::CurrentLabel(std::string& out, const std::string&) {
  out = player_ ? player_->CurrentLabel() : std::string();
}

int FlashShow::GetBackgroundColour() {
  if (!player_) return 0;
  // A colour that was set wins over the movie's own, of which the low 24 bits are used.
  if (background_ >= 0) return background_;
  const swf::Movie* m = player_->GetMovie();
  return m ? int(m->background & 0xFFFFFF) : 0;
}
// The mask keeps the value non-negative, so a set colour cannot be mistaken for the -1 that
// selects the movie's own.
void FlashShow::SetBackgroundColour(int colour) { background_ = colour & 0xFFFFFF; }

bool FlashShow::GetLoop() { return player_ && player_->Loop(); }
void FlashShow::SetLoop(int loop) {
  if (player_) player_->SetLoop(loop != 0);
}

void FlashShow::CallFrame(const std::string&, int frame) {
  if (player_) player_->CallFrame(frame);
}
void FlashShow::CallLabel(const std::string&, const std::string& label) {
  if (!player_) return;
  // A negative frame means the label is unknown, and the call is ignored.
  if (int frame = player_->FrameOfLabel(label); frame >= 0) player_->CallFrame(frame);
}

// An unknown name gives "". Variables live in the show, not in the player, so they outlast Open
// and Shutdown.
void FlashShow::GetVariable(std::string& out, const std::string& name) {
  auto it = variables_.find(name);
  out = it == variables_.end() ? std::string() : it->second;
}
void FlashShow::SetVariable(const std::string& name, const std::string& value) {
  if (player_) variables_[name] = value;
}

void FlashShow::MouseMove(int, int) {}
void FlashShow::LButtonDown(int, int) {}
void FlashShow::LButtonUp(int, int) {}
plat::LRESULT FlashShow::WindowMessage(uint32_t, plat::WPARAM, plat::LPARAM) { return 0; }

bool FlashShow::Update() {
  if (!player_ || state_ != kShowPlaying) return true;
  player_->Advance(plat::GetTickCount());
  // Only a change of frame marks the picture dirty, so a standing movie asks for no redraw.
  if (player_->CurrentFrame() != lastFrame_) {
    lastFrame_ = player_->CurrentFrame();
    dirty_ = 1;
  }
  if (player_->Playing()) return true;
  // Only Open leaves kShowFinished. The next Update returns true at the top, so the end is
  // reported once.
  state_ = kShowFinished;
  return suspendCount_ > 0;
}

bool FlashShow::GetRect(plat::RECT* out) {
  // The rectangle is filled in even when the answer is false. Asking clears the dirty mark, so a
  // second call without a new frame answers false.
  if (out) *out = movieRect_;
  if (!dirty_) return false;
  dirty_ = 0;
  return true;
}

bool FlashShow::Draw(Texture* target, int x, int y, int w, int h, int erase) {
  if (state_ != kShowPlaying || !player_ || !target) return true;
  // Zero means the size given to Open; the renderer's overload passes 0 for both.
  if (w == 0) w = movieW_;
  if (h == 0) h = movieH_;
  if (erase) {
    plat::RECT r{x, y, x + w, y + h};
    int32_t l = std::max<int32_t>(0, r.left), t = std::max<int32_t>(0, r.top);
    int32_t rr = std::min<int32_t>(int32_t(target->Width()), r.right), b = std::min<int32_t>(int32_t(target->Height()), r.bottom);
    // The white fill is clipped to the target: x = -10 with w = 100 fills from 0 to 90. The player
    // still gets the full rectangle, so clipping does not change the movie's scale.
    if (l < rr && t < b) target->FillRect(l, t, rr - l, b - t, 0xFFFFFFFF);
  }
  player_->Draw(target, x, y, w, h);
  return true;
}

bool FlashShow::SaveFrame(const char* path) {
  if (!player_ || !player_->Loaded() || !path || movieW_ <= 0 || movieH_ <= 0) return false;
  // The frame is drawn into a white picture of its own at the size given to Open, so the back
  // buffer and the dirty mark are not touched. This works in any state once a movie is loaded.
  std::unique_ptr<Texture> picture(Texture::Create(uint32_t(movieW_), uint32_t(movieH_), 0xFFFFFFFF));
  if (!picture) return false;
  player_->Draw(picture.get(), 0, 0, movieW_, movieH_);
  return SaveBmpFile(picture.get(), path);
}
