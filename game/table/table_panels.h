// The table's plain panels, made once by the table and shown and hidden as
// the round goes:
//   TextLayer      a fixed-size label whose text stays centred;
//   EndPanel       the settlement of a round: names, scores, silver, the
//                  special-hand counts and the round's multipliers;
//   PromptDialog   a yes/no box (leaving the table);
//   GameInfoPanel  up to three numbers and a small card over one to three
//                  background pictures, in six layouts.
// Each builds its children from named pictures in its creation hook and fails
// at the first child it cannot make. UI thread only.
#pragma once

#include "engine/graphics/handles.h"
#include "engine/ui/gui.h"

#include <cstdint>
#include <string>

class uiTextCtrl;
class uiButton;

// Notification of a dialog or panel answer: wParam 1 OK, 0 cancel.
enum : uint32_t { kNotifyDialogResult = 16 };

// A child label, made not enabled; null when it cannot be made.
uiTextCtrl* MakeLabel(GUI* parent, const char* name, int x, int y, int w, int h, uint32_t colour, HXFONT font);
// A four-look button on resName, listened to by parent; null when it cannot be made.
uiButton* MakeButton(GUI* parent, const char* name, const char* resName, int x, int y);
// A whole-picture image child on resName; null when it cannot be made.
GUI* MakePicture(GUI* parent, const char* name, const char* resName, int x, int y, GUI* listener);

class TextLayer : public GUI {
 public:
  explicit TextLayer(HXFONT font = 0) : font_(font) {}
  bool OnCreate(int w, int h) override;
  void OnSize(int w, int h) override;
  void SetText(const char* text);         // then re-centres
  void SetColour(uint32_t argb);
  const char* GetText() const;
  uiTextCtrl* Label() const { return text_; }

 private:
  HXFONT font_ = 0;
  uiTextCtrl* text_ = nullptr;
};

class EndPanel : public GUI {
 public:
  bool OnCreate(int w, int h) override;
  LRESULT OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM lp) override;

  // Fills every row and shows the panel. kind 1 find-a-friend, 2 hard cards,
  // other: none; flags bytes 0..2 the three doubling marks; sign 0 lost, 1 won
  // (other values leave the sign); mode 1 silver, 2 both, other scores.
  void ShowResult(int32_t factor, int32_t kind, uint32_t flags, int32_t sign, const char names[4][32],
                  const int64_t scores[4], const int64_t silver[4], const int32_t sevens[4], const int32_t eights[4],
                  const int32_t skyBombs[4], int32_t mode);

  // ---- for tests and the table ----------------------------------------------------------
  TextLayer* NameLayer(int row) const { return names_[Row(row)]; }
  TextLayer* ScoreLayer(int row) const { return scores_[Row(row)]; }
  TextLayer* SilverLayer(int row) const { return silver_[Row(row)]; }
  uiTextCtrl* CountText(int row, int column) const { return counts_[Row(row)][Col(column)]; }
  GUI* CountMark(int row, int column) const { return marks_[Row(row)][Col(column)]; }
  GUI* ScoreHeading() const { return scoreHeading_; }
  GUI* SilverHeading() const { return silverHeading_; }
  GUI* EndSign() const { return sign_; }
  TextLayer* FactorLayer() const { return factor_; }
  uiTextCtrl* BonusText() const { return bonus_; }
  uiButton* OkButton() const { return ok_; }
  std::string RowText(int row) const;     // the row's visible texts, blank-separated

 private:
  static int Row(int r) { return r < 0 || r > 3 ? 0 : r; }
  static int Col(int c) { return c < 0 || c > 2 ? 0 : c; }
  TextLayer* names_[4] = {};
  TextLayer* scores_[4] = {};
  TextLayer* silver_[4] = {};
  uiTextCtrl* counts_[4][3] = {};
  GUI* marks_[4][3] = {};
  GUI* scoreHeading_ = nullptr;
  GUI* silverHeading_ = nullptr;
  TextLayer* factor_ = nullptr;
  uiTextCtrl* bonus_ = nullptr;
  uiButton* ok_ = nullptr;
  GUI* sign_ = nullptr;
};

class PromptDialog : public GUI {
 public:
  using GUI::Show;
  bool OnCreate(int w, int h) override;
  LRESULT OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM lp) override;
  void Show(const char* message);         // on top of its siblings, shown, the message set
  const char* Message() const;
  uiButton* OkButton() const { return ok_; }
  uiButton* CancelButton() const { return cancel_; }

 private:
  uiTextCtrl* title_ = nullptr;
  uiTextCtrl* message_ = nullptr;
  uiButton* ok_ = nullptr;
  uiButton* cancel_ = nullptr;
};

class GameInfoPanel : public GUI {
 public:
  explicit GameInfoPanel(HXFONT font) : font_(font) {}
  bool OnCreate(int w, int h) override;
  void OnSize(int w, int h) override;
  void SetNumber1(uint32_t n);
  void SetNumber2(uint32_t n);
  void SetNumber3(uint32_t n);
  void SetSmallCard(uint8_t id);           // 1..54 shows frame id-1; other ids hide it
  void SetLayout(int32_t layout);          // 0..5; any other value only shows the panel

  // ---- for tests and the table ----------------------------------------------------------
  int32_t GetLayout() const { return layout_; }
  uint32_t Number(int i) const { return values_[i < 0 || i > 2 ? 0 : i]; }
  uint8_t SmallCard() const { return card_; }
  uiTextCtrl* NumberText(int i) const { return numbers_[i < 0 || i > 2 ? 0 : i]; }
  GUI* Background(int i) const { return backs_[i < 0 || i > 2 ? 0 : i]; }   // 0: background 1
  GUI* SmallCardPicture() const { return small_; }

  friend class TableSnapshot;   // the fuzz target's reset puts these fields back
 private:
  HXFONT font_ = 0;
  uiTextCtrl* numbers_[3] = {};            // number 1, 2, 3
  GUI* small_ = nullptr;
  GUI* backs_[3] = {};                     // background 1, 2, 3 (frames 0, 1, 2)
  uint32_t values_[3] = {};
  uint8_t card_ = 0;
  int32_t layout_ = 0;
};
