/*
 * Plays panel animations from precomputed step lists. Start fills separate lists of alpha values,
 * positions and reveal sizes; each update takes the front of the first two, while each draw takes
 * the front of the third. The run ends on the first update that finds all three empty, and a
 * notification then carries the end flag. The notices add a timer that starts their fade-out, and
 * a subclass must pass its base size to AnimatedPanel::OnCreate before a reveal or a hide can use
 * it. The Move methods stand apart: they fill the control's own move queue and leave the run state
 * alone.
 */
#include "game/table/animated_panels.h"

#include "engine/graphics/painter.h"
#include "engine/ui/ui_text_ctrl.h"
#include "game/table/table_panels.h"
#include "platform/plat.h"

#include <cmath>

namespace {

// (int)(v + 0.5): rounds half up for positive values, truncates toward zero below 0.5.
int RoundStep(double v) { return int(v + 0.5); }

// QueuePath casts its int kind to these values. kArc has no formula of its own: QueuePath replaces
// it by one rule per axis, so PathOffset answers 0 for it.
enum PathKind { kLinear, kAccelerated, kDecelerated, kArc };

// The offset after k of n frames along a path of d pixels.
int PathOffset(PathKind kind, double d, uint32_t k, uint32_t n) {
  double t = double(k) / double(n);
  switch (kind) {
    case kLinear: return RoundStep(d * double(k) / double(n));
    case kAccelerated: return RoundStep(d * t * t);
    case kDecelerated: {
      // The mirror image of kAccelerated: the distance still to go shrinks with the square of the
      // frames left. For d = 100 and n = 4 this gives 44, 75, 94, 100, where kAccelerated gives 6,
      // 25, 56, 100.
      double u = double(n - k) / double(n);
      return int(d) - RoundStep(d * u * u);
    }
    case kArc: break;
  }
  return 0;
}

}  // namespace

POINT RevealOffset(int mode, int w, int h, int sw, int sh) {
  // Each mode pins the rectangle to a corner, the middle of an edge or the centre, and the reveal
  // grows from there. Mode 5 with a base of 200 x 100 and a reveal of 50 x 25 gives {150, 75}.
  switch (mode) {
    case 1: return POINT{0, 0};
    case 2: return POINT{0, h / 2 - sh / 2};
    case 3: return POINT{0, h - sh};
    case 4: return POINT{w / 2 - sw / 2, h - sh};
    case 5: return POINT{w - sw, h - sh};
    case 6:
    case 9: return POINT{w / 2 - sw / 2, h / 2 - sh / 2};
    case 7: return POINT{w - sw, 0};
    case 8: return POINT{w / 2 - sw / 2, 0};
    default: return POINT{0, 0};
  }
}

// ---- AnimatedPanel ----------------------------------------------------------------------------------------
bool AnimatedPanel::OnCreate(int w, int h) {
  moveMode_ = alphaMode_ = sizeMode_ = 0;
  // The base is the full size: the last step of a growing reveal, and the size put back after a
  // hide.
  baseW_ = w;
  baseH_ = h;
  return true;
}

int AnimatedPanel::Start(int moveMode, int alphaMode, int sizeMode, int x, int y, uint32_t frames, uint32_t show) {
  // This must come before the step lists are built, because they divide by frames. It returns
  // without touching a run already in progress.
  if (frames == 0) {
    GUI::Show(show != 0);
    return 1;
  }
  running_ = 1;
  NoteSceneChange();   // the panel ticks from now on
  // Steps left over from an earlier run must go, or they would play before the new ones.
  alpha_.clear();
  positions_.clear();
  sizes_.clear();
  moveMode_ = moveMode;
  alphaMode_ = alphaMode;
  sizeMode_ = sizeMode;
  startX_ = X();
  startY_ = Y();
  frames_ = frames;
  if (moveMode == 1 && (x != X() || y != Y())) {
    const double dx = double(x - startX_), dy = double(y - startY_);
    for (uint32_t i = 1; i <= frames; ++i)
      positions_.push_back(POINT{startX_ + RoundStep(dx * double(i) / double(frames)),
                                 startY_ + RoundStep(dy * double(i) / double(frames))});
    // The closing entry sets the exact target. RoundStep truncates toward zero, so a distance of
    // -20 ends the loop at -19 and this entry supplies the last pixel. It also makes the list
    // frames + 1 long, like the alpha list.
    positions_.push_back(POINT{x, y});
  }
  if (alphaMode == 1) {
    for (uint32_t k = 0; k < frames; ++k) {
      // The product is taken in 64 bits so that a large frame count cannot overflow it. With 10
      // frames a show runs 0, 25, 51 up to 229, and the entry after the loop brings it to 255; a
      // hide runs the complement down to 0.
      uint32_t a = uint32_t(uint64_t(k) * 255u / frames);
      alpha_.push_back(show ? a : 255u - a);
    }
    alpha_.push_back(show ? 255u : 0u);
  }
  // The step is a whole number of pixels. A base width of 200 over 10 frames gives 20: a show
  // takes widths 1, 21 up to 181 and then 200, a hide takes 199, 179 down to 19.
  if (sizeMode >= 1 && sizeMode <= 9) FillSizeSteps(baseW_ / int(frames), baseH_ / int(frames), frames, show, true);
  return 1;
}

void AnimatedPanel::FillSizeSteps(int sw, int sh, uint32_t frames, uint32_t show, bool dropSmall) {
  sizes_.clear();
  for (uint32_t k = 0; k < frames; ++k) {
    int w = show ? 1 + int(k) * sw : baseW_ - 1 - int(k) * sw;
    int h = show ? 1 + int(k) * sh : baseH_ - 1 - int(k) * sh;
    // A hide of a 10-pixel base over 10 frames reaches 0 on its last step, which is left out here.
    // SetSizeSteps keeps such entries, and Paint draws nothing for them.
    if (dropSmall && (w < 1 || h < 1)) continue;
    sizes_.push_back(SIZE{w, h});
  }
  if (show) sizes_.push_back(SIZE{baseW_, baseH_});
}

// Replaces the size list with steps of the caller's choice. It needs a size mode already set, and
// it has to follow Start, which clears and refills the same list.
int AnimatedPanel::SetSizeSteps(int stepW, int stepH, uint32_t frames, uint32_t show) {
  if (sizeMode_ < 1 || sizeMode_ > 9) return 1;
  FillSizeSteps(stepW, stepH, frames, show, false);
  return 1;
}

void AnimatedPanel::SetParams(int moveMode, int alphaMode, int sizeMode, int startX, int startY, uint32_t frames) {
  moveMode_ = moveMode;
  alphaMode_ = alphaMode;
  sizeMode_ = sizeMode;
  startX_ = startX;
  startY_ = startY;
  frames_ = frames;
}

int AnimatedPanel::Replay(uint32_t show) {
  // The stored start position is passed as the target. After a Start it holds the place the panel
  // stood at, so a replay with move mode 1 heads back there.
  return Start(moveMode_, alphaMode_, sizeMode_, startX_, startY_, frames_, show);
}

int AnimatedPanel::Play(uint32_t endFlag, int moveMode, int alphaMode, int sizeMode, int x, int y, uint32_t frames) {
  // The flag does double duty: nonzero means show, zero means hide, and the same value goes out
  // with the end notification. Start does not change it.
  endFlag_ = endFlag;
  return Start(moveMode, alphaMode, sizeMode, x, y, frames, endFlag);
}

int AnimatedPanel::SetAlphaTree(uint32_t alpha, GUI* control) {
  if (!control) return 1;
  control->SetAlpha(int(alpha), 0, -1);
  if (control->IsKindOf(&uiTextCtrl::s_classInfo)) {
    auto* t = static_cast<uiTextCtrl*>(control);
    // A text carries its alpha in the top byte of its colour, so only that byte is replaced: alpha
    // 128 turns 0xFFFF0000 into 0x80FF0000.
    t->SetColour((t->GetColour() & 0x00FFFFFFu) | ((alpha & 0xFFu) << 24));
  }
  for (uint32_t i = 0; i < control->ChildCount(); ++i) SetAlphaTree(alpha, control->ChildAt(i));
  return 1;
}

int AnimatedPanel::SetBaseSize(int w, int h) {
  baseW_ = w;
  baseH_ = h;
  return 1;
}

int AnimatedPanel::Stop() {
  running_ = 0;
  alpha_.clear();
  positions_.clear();
  sizes_.clear();
  return 1;
}

bool AnimatedPanel::Update(float) {
  AnswerForOwnUpdate();
  StepAnimation();
  return true;
}

void AnimatedPanel::StepAnimation() {
  if (running_) {
    // Each frame of the run changes the panel, its reveal among them, which
    // is taken when it is drawn.
    NoteDrawChange();
    // Tested before this update takes its steps, so the last step stays up for one update before
    // the run ends. Paint empties the size list, so a run with a reveal cannot end until enough
    // draws have happened.
    const bool empty = alpha_.empty() && positions_.empty() && sizes_.empty();
    // A hide needs this as well as a show, since its fade can only be seen on a visible panel.
    if (!IsVisible()) GUI::Show(true);
    if (alphaMode_ == 1 && !alpha_.empty()) {
      uint32_t a = alpha_.front();
      alpha_.pop_front();
      SetAlphaTree(a, this);
      Invalidate(nullptr, nullptr, true);
    }
    if (moveMode_ == 1 && !positions_.empty()) {
      POINT p = positions_.front();
      positions_.pop_front();
      MoveTo(p.x, p.y);
    }
    if (empty) {
      // Cleared before Notify, so a handler may start the next run from inside the notification.
      // After a hide, the alpha and size are restored first, leaving the panel whole for its next
      // showing.
      running_ = 0;
      if (endFlag_ == 0) {
        SetAlphaTree(255, this);
        SetSize(baseW_, baseH_);
        GUI::Show(false);
      } else {
        GUI::Show(true);
      }
      Notify(kNotifyPanelAnimationEnd, WPARAM(endFlag_), 0);
    }
  }
}

bool AnimatedPanel::Paint(int absX, int absY, int w, int h) {
  if (!running_ || sizeMode_ < 1 || sizeMode_ > 9) return GUI::Paint(absX, absY, w, h);
  SIZE s{0, 0};
  if (!sizes_.empty()) {
    // Every draw uses up one size, so the reveal advances with draws and not with updates. Once a
    // hide has used its list up, the size stays {0, 0} and nothing is drawn.
    s = sizes_.front();
    sizes_.pop_front();
  }
  // Nothing of the panel shows through an empty reveal.
  if (s.cx <= 0 || s.cy <= 0) return false;
  Painter* p = Device();
  if (!p) return false;
  POINT off = RevealOffset(sizeMode_, baseW_, baseH_, s.cx, s.cy);
  RECT old;
  p->GetClip(&old);
  SetClip(nullptr, AbsX() + off.x, AbsY() + off.y, s.cx, s.cy);
  GUI::Paint(absX, absY, s.cx, s.cy);
  // The children are drawn here, while the reveal clip is still set, so that it cuts them too. The
  // previous clip is put back afterwards for whatever is drawn next.
  RenderChildren();
  p->SetClip(old.left, old.top, old.right - old.left, old.bottom - old.top);
  return false;
}

int AnimatedPanel::QueuePath(int x, int y, uint32_t frames, bool append, int kind) {
  if (frames == 0) return 0;
  if (x == X() && y == Y()) {
    QueueMoveStep(0, 0);
    return 1;
  }
  POINT start{X(), Y()};
  // An appended path begins where the queued moves will end, not where the control stands now.
  if (append && !Props().moveQueue.empty()) GetMoveTarget(&start);
  if (!append) ClearMoveQueue();
  const double dx = double(x - start.x), dy = double(y - start.y);
  PathKind kx = PathKind(kind), ky = PathKind(kind);
  if (kind == kArc) {
    // Upward, y slows down as it rises; downward or level, y speeds up while x moves evenly, like
    // a thrown object.
    if (y < start.y) ky = kDecelerated;   // x is handled below
    else {
      kx = kLinear;
      ky = kAccelerated;
    }
  }
  const bool arcUp = kind == kArc && y < start.y;
  int lastX = 0, lastY = 0;
  for (uint32_t k = 1; k <= frames; ++k) {
    // Even steps counted back from the end, which rounds the other way from kLinear: for dx = 5
    // and 2 frames the first offset is 2, not 3.
    int ox = arcUp ? int(dx) - RoundStep(dx * double(frames - k) / double(frames)) : PathOffset(kx, dx, k, frames);
    int oy = PathOffset(ky, dy, k, frames);
    // The queue takes relative steps. Subtracting the previous rounded offset keeps rounding
    // errors from adding up: dx = 10 over 4 frames has offsets 3, 5, 8, 10 and queues 3, 2, 3, 2.
    QueueMoveStep(ox - lastX, oy - lastY);
    lastX = ox;
    lastY = oy;
  }
  QueueMoveStep(0, 0);
  return 1;
}

int AnimatedPanel::MoveLinear(int x, int y, uint32_t frames, bool append) { return QueuePath(x, y, frames, append, kLinear); }
int AnimatedPanel::MoveAccelerated(int x, int y, uint32_t frames, bool append) {
  return QueuePath(x, y, frames, append, kAccelerated);
}
int AnimatedPanel::MoveDecelerated(int x, int y, uint32_t frames, bool append) {
  return QueuePath(x, y, frames, append, kDecelerated);
}
int AnimatedPanel::MoveArc(int x, int y, uint32_t frames, bool append) { return QueuePath(x, y, frames, append, kArc); }

// ---- HintPanel, HintPanel2 ----------------------------------------------------------------------------------------
bool HintPanel::OnCreate(int, int) {
  if (!(back_ = MakePicture(this, "提示", Background(), 0, 0, nullptr))) return false;
  if (!(text_ = MakeLabel(this, "提示语", 0, 0, 0, 0, 0xFFFFFFFF, 0))) return false;
  SetSize(back_->Width(), back_->Height());
  AnimatedPanel::OnCreate(back_->Width(), back_->Height());
  timer_ = 0;
  // A notice only shows: the mouse passes through it to what lies below, such
  // as the play buttons it covers for its four seconds on a smaller table.
  SetEnabled(false);
  return true;
}

void HintPanel::SetTextStyle(HXFONT font, uint32_t argb) {
  if (!text_) return;
  text_->SetFont(font);
  text_->SetColour(argb);
}

const char* HintPanel::Text() const { return text_ ? text_->GetText() : ""; }

void HintPanel::PlaceAndShow(int textX, int textY, int dy) {
  text_->MoveTo(textX, textY);
  // Any value above zero means the hint is waiting. Starting at 1 and ending past 5 gives the four
  // seconds on screen.
  timer_ = 1.0f;
  NoteSceneChange();   // the hint's time on screen runs from now
  CenterIn(GetParent(), 10, dy);
  // X() is read after CenterIn, so the 20-pixel slide starts from the centred place. A hint
  // already visible gets only its new text, place and time.
  if (!IsVisible()) Play(1, 1, 1, 0, X() + 20, Y(), 10);
}

void HintPanel::ShowText(const char* text) {
  if (!text_) return;
  text_->SetText(text);
  PlaceAndShow((Width() - text_->Width()) / 2, (Height() - text_->Height()) / 2, Height());
}

void HintPanel2::ShowText(const char* text) {
  if (!text_) return;
  text_->SetText(text);
  PlaceAndShow(15, 10, -(Height() / 2));
}

bool HintPanel::Update(float dt) {
  AnswerForOwnUpdate();
  StepHint(dt);
  return true;
}

void HintPanel::StepHint(float dt) {
  if (timer_ > 0) {
    timer_ += dt;
    if (timer_ > 5.0f) {
      // Zeroed before the fade-out so that it starts only once. StepAnimation below still runs
      // with the timer at zero, and plays the fade to its end.
      timer_ = 0;
      Play(0, 1, 1, 0, X() + 20, Y(), 10);
    }
  }
  StepAnimation();
}

// ---- CaptionButton ----------------------------------------------------------------------------------------------------
bool CaptionButton::OnCreate(int w, int) {
  caption_ = new uiTextCtrl;
  // The button owns the caption only once AddChild succeeds; until then it must be deleted here. A
  // null caption_ makes SetCaption do nothing.
  if (!caption_->Create("caption", w, 12, this, 0) || !AddChild(caption_, 0, 0)) {
    delete caption_;
    caption_ = nullptr;
    return false;
  }
  caption_->CenterIn(this, 0, 0);
  caption_->SetEnabled(false);
  return true;
}

void CaptionButton::SetCaption(const char* text) {
  if (!caption_) return;
  caption_->SetText(text);
  caption_->CenterIn(this, 0, 0);
}

// ---- AwardPanel ------------------------------------------------------------------------------------------------------------
namespace {
constexpr uint32_t kAwardRed = 0xFFFF0000, kAwardBlack = 0xFF000000;
}

AwardPanel::AwardPanel(HXFONT tableFont) : tableFont_(tableFont) {
  // This font belongs to the panel and is freed in the destructor; tableFont_ is the caller's and
  // is not freed here.
  ownFont_ = CreateXFont("宋体", 12, XFONT_BOLD, 0);
}

AwardPanel::~AwardPanel() {
  if (ownFont_) FreeXFont(ownFont_);
  ownFont_ = 0;
}

bool AwardPanel::OnCreate(int, int) {
  if (!(back_ = MakePicture(this, "奖状背景", "game.giftback", 0, 0, nullptr))) return false;
  combination_ = new TextLayer(tableFont_);
  if (!combination_->Create("牌型", 280, 16, this, 0) || !AddChild(combination_, 0, 0)) {
    delete combination_;
    combination_ = nullptr;
    return false;
  }
  combination_->SetEnabled(false);
  combination_->SetColour(kAwardRed);
  if (!(name_ = MakeLabel(this, "名字", 0, 0, 0, 0, kAwardRed, tableFont_))) return false;
  if (!(urlLabel_ = MakeLabel(this, "网址", 0, 0, 0, 0, kAwardRed, ownFont_))) return false;
  urlLabel_->SetText("领奖网址：");
  url_ = new CaptionButton;
  if (!url_->GUI::Create("网址按钮", 200, 18, this, 0) || !AddChild(url_, 0, 0)) {
    delete url_;
    url_ = nullptr;
    return false;
  }
  url_->SetHoverCursor(plat::LoadCursor(plat::IDC_HAND));
  url_->Caption()->SetFont(ownFont_);
  url_->Caption()->SetColour(kAwardRed);
  if (!(phone_ = MakeLabel(this, "电话", 0, 0, 200, 18, kAwardRed, ownFont_))) return false;
  if (!(date_ = MakeLabel(this, "日期", 0, 0, 0, 0, kAwardBlack, 0))) return false;
  SetSize(back_->Width(), back_->Height());
  AnimatedPanel::OnCreate(back_->Width(), back_->Height());
  timer_ = 0;
  return true;
}

void AwardPanel::Show(const char* name, const char* combination, const char* urlText, const char* phone,
                      const char* date) {
  if (!back_) return;
  combination_->SetText(combination);
  combination_->MoveTo(15, 148);
  name_->SetText(name);
  name_->MoveTo(55, 91);
  url_->SetCaption(urlText);
  url_->MoveTo(110, 200);
  urlLabel_->MoveTo(45, 204);
  phone_->SetText(phone);
  phone_->MoveTo(45, 225);
  date_->SetText(date);
  date_->MoveTo(Width() - 100, Height() - 40);
  timer_ = 1.0f;
  NoteSceneChange();   // the hint's time on screen runs from now
  SetBaseSize(back_->Width(), back_->Height());
  // A panel already on screen takes the new texts without playing its entrance again.
  if (!IsVisible()) {
    CenterIn(GetParent(), -20, 47 - Height());
    Play(1, 1, 1, 0, X() + 20, Y(), 10);
  }
}

LRESULT AwardPanel::OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM) {
  // A release of the left button over the claim address asks the table to open it.
  if (sender != url_) return 0;
  if (code == kNotifyLButton && int(wp) == kMouseUp) Notify(kNotifyLButton, 0, 1);
  // The hand over the address, the arrow again once the mouse leaves it.
  if (code == kNotifyMouseEnter) plat::SetCursor(plat::LoadCursor(plat::IDC_HAND));
  if (code == kNotifyMouseLeave) plat::SetCursor(plat::LoadCursor(plat::IDC_ARROW));
  return 0;
}
