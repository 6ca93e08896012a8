// Simple panels the round needs until the table's full panels replace them:
// the seat's number panel, the small-card rows, the info panel, the hint and
// award notices, the end panel, the three dialogs and the history box. Each
// keeps the interface the table calls and draws plainly (a picture and labels).
#pragma once

#include "engine/graphics/handles.h"
#include "engine/ui/gui.h"

#include <cstdint>
#include <string>

class uiTextCtrl;
class uiButton;

// Notification of a dialog or panel answer: wParam 1 OK, 0 cancel.
enum : uint32_t { kNotifyDialogResult = 16 };

// A label child at (x, y) of parent, in colour, with an optional font.
uiTextCtrl* AddLabel(GUI* parent, const char* name, int x, int y, uint32_t colour, HXFONT font = 0);

// The card count and score under a seat's video frame.
class GameNumberPanel : public GUI {
 public:
  bool OnCreate(int w, int h) override;
  void SetCount(int n);
  void SetScore(int n);
  int Count() const { return count_; }
  int Score() const { return score_; }

 private:
  uiTextCtrl* countText_ = nullptr;
  uiTextCtrl* scoreText_ = nullptr;
  int count_ = 0, score_ = 0;
};

// A row of small cards ("game.s_card", frame id-1), several per line.
class SmallCardRow : public GUI {
 public:
  void SetPerRow(int n) { perRow_ = n < 1 ? 1 : n; }
  void ShowCards(const uint8_t* ids, int n);   // ids outside 1..54 are skipped
  int Shown() const { return int(ChildCount()); }

 private:
  int perRow_ = 5;
};

// The top-left panel: partner-card number, two round values and the partner card.
class GameInfoPanel : public GUI {
 public:
  explicit GameInfoPanel(HXFONT font) : font_(font) {}
  bool OnCreate(int w, int h) override;
  void SetNumber1(uint32_t v);
  void SetNumber2(uint32_t v);
  void SetNumber3(uint32_t v);
  void SetSmallCard(uint8_t id);
  void SetLayout(int layout);   // 0..2 somebody roared, 3..5 with the partner card
  int GetLayout() const { return layout_; }
  uint32_t Number(int i) const { return numbers_[i < 0 || i > 2 ? 0 : i]; }
  uint8_t SmallCard() const { return card_; }

 private:
  void Refresh();
  HXFONT font_ = 0;
  uiTextCtrl* text_[3] = {};
  GUI* small_ = nullptr;
  uint32_t numbers_[3] = {};
  uint8_t card_ = 0;
  int layout_ = 0;
};

// A notice that shows a few lines for about four seconds.
class HintPanel : public GUI {
 public:
  HintPanel(const char* back, HXFONT font, uint32_t colour) : back_(back), font_(font), colour_(colour) {}
  bool OnCreate(int w, int h) override;
  bool Update(float dt) override;
  void ShowText(const char* text);
  const std::string& Text() const { return text_; }

 private:
  const char* back_;
  HXFONT font_;
  uint32_t colour_;
  uiTextCtrl* lines_[5] = {};
  std::string text_;
  float shown_ = 0;
};

// The prize notice after a round with a prize hand; a click on it asks the table to open the prize address.
class AwardPanel : public GUI {
 public:
  bool OnCreate(int w, int h) override;
  void ShowAward(const char* combination, const char* name, const char* url, const char* phone, const char* date);
  void OnLButton(int x, int y, int kind) override;   // release: 259 (0, 1)

 private:
  uiTextCtrl* text_[5] = {};
};

// The settlement of a round: one row per seat with its name and results.
class EndPanel : public GUI {
 public:
  bool OnCreate(int w, int h) override;
  void ShowResult(int factor, int kind, uint32_t flags, int sign, const char names[4][32], const int64_t points[4],
                  const int64_t silver[4], const uint8_t sevens[4], const uint8_t eights[4], uint8_t fourJokers,
                  uint32_t stakeMode);
  LRESULT OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM lp) override;
  std::string RowText(int row) const;

 private:
  uiTextCtrl* title_ = nullptr;
  uiTextCtrl* rows_[4] = {};
  uiButton* ok_ = nullptr;
};

// A dialog with a message and OK / cancel: 16 with wParam 1 or 0 (lParam: the
// dialog's two values for the request dialog).
class PromptDialog : public GUI {
 public:
  bool OnCreate(int w, int h) override;
  void ShowPrompt(const char* text);
  LRESULT OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM lp) override;
  const char* Message() const;

 protected:
  virtual LPARAM ResultParam() { return 0; }
  uiTextCtrl* lines_[4] = {};
  uiButton* ok_ = nullptr;
  uiButton* cancel_ = nullptr;
};

class RequestDialog : public PromptDialog {
 public:
  void SetValues(uint32_t a, uint32_t b) { values_[0] = a; values_[1] = b; }
  const uint32_t* Values() const { return values_; }

 protected:
  LPARAM ResultParam() override { return LPARAM(reinterpret_cast<intptr_t>(values_)); }
  uint32_t values_[2] = {};
};

// Sound, topmost and flash as three checks; OK answers 16 with the bits.
class SettingsDialog : public PromptDialog {
 public:
  void ShowSettings(uint32_t bits);
  LRESULT OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM lp) override;
  uint32_t Bits() const { return bits_; }

 private:
  uint32_t bits_ = 0;
};

// The history box: names with their last and total results.
class HistoryBox : public GUI {
 public:
  bool OnCreate(int w, int h) override;
  void Refresh(const char names[4][32], const int32_t last[4], const int32_t totals[4]);
  void Slide(bool open);
  bool IsOpen() const { return open_; }

 private:
  uiTextCtrl* rows_[4] = {};
  bool open_ = false;
};
