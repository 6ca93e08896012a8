// Panels that animate themselves:
//   AnimatedPanel  plays a timed appearance or disappearance on itself: a path
//                  of positions, a fade of its own and its children's alpha and
//                  a growing or shrinking reveal, then notifies 1533;
//   HintPanel, HintPanel2  one-line notices that fade in, stay about four
//                  seconds and fade out by themselves;
//   AwardPanel     the prize notice with the claim details, until the table
//                  fades it out;
//   CaptionButton  a button drawn only as its caption.
// Animations count frames (one step per update), not time. UI thread only.
#pragma once

#include "engine/graphics/handles.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui_button.h"

#include <cstdint>
#include <list>

class uiTextCtrl;
class TextLayer;

// An animated panel's animation ended: wParam its end flag, lParam 0.
enum : uint32_t { kNotifyPanelAnimationEnd = 1533 };

// The reveal rectangle of a size mode 1..9 inside a base of w x h: the offsets
// of an sw x sh rectangle (halves truncated toward zero); {0, 0} for other modes.
POINT RevealOffset(int sizeMode, int w, int h, int sw, int sh);

class AnimatedPanel : public GUI {
 public:
  bool OnCreate(int w, int h) override;
  bool Paint(int absX, int absY, int w, int h) override;   // the reveal clip while a size mode runs

  // Path operations: fill the control's own move queue with relative steps.
  // 0 when frames is 0, else 1.
  virtual int MoveLinear(int x, int y, uint32_t frames, bool append);
  virtual int MoveAccelerated(int x, int y, uint32_t frames, bool append);
  virtual int MoveDecelerated(int x, int y, uint32_t frames, bool append);
  virtual int MoveArc(int x, int y, uint32_t frames, bool append);
  // Starts an animation of frames steps towards (x, y); frames 0 only shows or hides.
  virtual int Start(int moveMode, int alphaMode, int sizeMode, int x, int y, uint32_t frames, uint32_t show);
  virtual void SetParams(int moveMode, int alphaMode, int sizeMode, int startX, int startY, uint32_t frames);
  virtual int Replay(uint32_t show);                       // Start with the stored parameters
  virtual int Play(uint32_t endFlag, int moveMode, int alphaMode, int sizeMode, int x, int y, uint32_t frames);
  virtual int SetAlphaTree(uint32_t alpha, GUI* control);  // the control's frames and texts, and its subtree
  virtual int SetBaseSize(int w, int h);
  virtual int SetSizeSteps(int stepW, int stepH, uint32_t frames, uint32_t show);
  virtual uint32_t IsRunning() const { return running_; }
  virtual uint32_t GetEndFlag() const { return endFlag_; }
  virtual int Stop();                                      // ends a run without notification

  // ---- the step lists, for tests -------------------------------------------------------------
  const std::list<uint32_t>& AlphaSteps() const { return alpha_; }
  const std::list<POINT>& PositionSteps() const { return positions_; }
  const std::list<SIZE>& SizeSteps() const { return sizes_; }
  int BaseWidth() const { return baseW_; }
  int BaseHeight() const { return baseH_; }

  friend class TableSnapshot;   // the fuzz target's reset puts these fields back
 protected:
  // One step of the running animation: the panel's Update. A subclass with an
  // Update of its own calls it from there to keep it, and answers with
  // AnimationQuietUntil: work every frame while the animation runs.
  void StepAnimation();
  int64_t AnimationQuietUntil() const { return running_ ? kTickNow : kQuietForever; }

 private:
  // Private, so that it runs only where no subclass has an Update of its own:
  // the quiet answer is for it alone.
  bool Update(float dt) override;
  int64_t QuietUntil() const override { return AnsweredQuiet(AnimationQuietUntil()); }

  void FillSizeSteps(int sw, int sh, uint32_t frames, uint32_t show, bool dropSmall);
  int QueuePath(int x, int y, uint32_t frames, bool append, int kind);

  std::list<uint32_t> alpha_;
  std::list<POINT> positions_;
  std::list<SIZE> sizes_;
  int moveMode_ = 0, alphaMode_ = 0, sizeMode_ = 0;
  uint32_t running_ = 0;
  int startX_ = 0, startY_ = 0;
  uint32_t frames_ = 0;
  uint32_t endFlag_ = 0;
  int baseW_ = 0, baseH_ = 0;
};

class HintPanel : public AnimatedPanel {
 public:
  bool OnCreate(int w, int h) override;
  virtual void ShowText(const char* text);
  void SetTextStyle(HXFONT font, uint32_t argb);
  const char* Text() const;
  uiTextCtrl* Label() const { return text_; }
  float Timer() const { return timer_; }

  friend class TableSnapshot;   // the fuzz target's reset puts these fields back
 protected:
  virtual const char* Background() const { return "game.hintback"; }
  void PlaceAndShow(int textX, int textY, int dy);
  // The hint's Update: its time on screen, the fade-out once it is over, and
  // the step of the running animation. A subclass with an Update of its own
  // calls it from there to keep it, and answers with HintQuietUntil: work
  // every frame while the hint is on screen or the animation runs.
  void StepHint(float dt);
  int64_t HintQuietUntil() const { return timer_ > 0 ? kTickNow : AnimationQuietUntil(); }

  GUI* back_ = nullptr;
  uiTextCtrl* text_ = nullptr;
  float timer_ = 0;

 private:
  // Private, so that it runs only where no subclass has an Update of its own:
  // the quiet answer is for it alone.
  bool Update(float dt) override;
  int64_t QuietUntil() const override { return AnsweredQuiet(HintQuietUntil()); }
};

// The second kind: its own picture, the text at a fixed place, shown above the centre.
class HintPanel2 : public HintPanel {
 public:
  void ShowText(const char* text) override;

 protected:
  const char* Background() const override { return "game.hintback2"; }
};

class CaptionButton : public uiButton {
 public:
  bool OnCreate(int w, int h) override;
  void SetCaption(const char* text);
  uiTextCtrl* Caption() const { return caption_; }

 private:
  uiTextCtrl* caption_ = nullptr;
};

class AwardPanel : public AnimatedPanel {
 public:
  explicit AwardPanel(HXFONT tableFont = 0);               // the table's 16-pixel font
  ~AwardPanel() override;
  bool OnCreate(int w, int h) override;
  LRESULT OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM lp) override;
  using GUI::Show;
  void Show(const char* name, const char* combination, const char* urlText, const char* phone, const char* date);

  // ---- for tests -----------------------------------------------------------------------------
  TextLayer* Combination() const { return combination_; }
  uiTextCtrl* Name() const { return name_; }
  CaptionButton* UrlButton() const { return url_; }
  uiTextCtrl* Phone() const { return phone_; }
  uiTextCtrl* Date() const { return date_; }

  friend class TableSnapshot;   // the fuzz target's reset puts these fields back
 private:
  HXFONT tableFont_ = 0;
  HXFONT ownFont_ = 0;
  GUI* back_ = nullptr;
  TextLayer* combination_ = nullptr;
  uiTextCtrl* name_ = nullptr;
  uiTextCtrl* urlLabel_ = nullptr;
  CaptionButton* url_ = nullptr;
  uiTextCtrl* phone_ = nullptr;
  uiTextCtrl* date_ = nullptr;
  float timer_ = 0;
};
