// The seats' small panels and the table's two answer dialogs:
//   GameNumberPanel  a seat's remaining cards (two digits) and score (three
//                    digits) as digit pictures;
//   SmallCardRow     small card pictures under a seat, several per line, taken
//                    from and given back to SmallCardPool;
//   RequestDialog    yes/no that carries two values back with the answer;
//   SettingsDialog   three check buttons: sound, window on top, window notice.
// UI thread only.
#pragma once

#include "engine/ui/gui.h"

#include <cstdint>
#include <list>

class uiTextCtrl;
class uiButton;
class uiPushButton;

class GameNumberPanel : public GUI {
 public:
  bool OnCreate(int w, int h) override;
  void SetCardCount(int32_t n);      // two digits of n mod 100
  void SetScore(int32_t n);          // three digits of n mod 1000; below 0 shows 0
  int32_t Count() const { return count_; }
  int32_t Score() const { return score_; }
  // The digit pictures: 0, 1 the card count's units and tens; 2, 3, 4 the score's units, tens, hundreds.
  GUI* Digit(int i) const { return digits_[i < 0 || i > 4 ? 0 : i]; }
  int DigitWidth() const { return w_; }

  friend class TableSnapshot;   // the fuzz target's reset puts these fields back
 private:
  GUI* digits_[5] = {};
  int w_ = 0;
  int32_t count_ = 0, score_ = 0;
};

// A small card picture ("game.s_card", frame id-1).
class SmallCard : public GUI {};

// One process-wide first-in, first-out list of small cards not in use.
class SmallCardPool {
 public:
  static SmallCard* Acquire();       // the oldest pooled card, else a new one; null when none can be made
  static void Release(SmallCard* c); // to the end of the list
  static void Clear();               // destroys every pooled card (the table calls it when it goes)
  static size_t Size();
  static std::list<SmallCard*>& List();   // the list itself, oldest first (a reset walks it)
};

class SmallCardRow : public GUI {
 public:
  using GUI::Show;
  void SetPerRow(uint32_t n) { perRow_ = n; }
  void Show(const uint8_t* ids, uint8_t n);   // ids outside 1..54 are skipped
  uint32_t PerRow() const { return perRow_; }
  int Shown() const { return int(ChildCount()); }

 private:
  uint32_t perRow_ = 5;
};

class RequestDialog : public GUI {
 public:
  using GUI::Show;
  bool OnCreate(int w, int h) override;
  LRESULT OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM lp) override;
  // Keeps a and b, comes to the top, shows the message. The answer: 16 with
  // wParam 1 (ok) or 0 and lParam the address of the two values.
  void Show(const char* message, uint32_t a, uint32_t b);
  const uint32_t* Values() const { return values_; }
  const char* Message() const;
  uiButton* OkButton() const { return ok_; }
  uiButton* CancelButton() const { return cancel_; }

  friend class TableSnapshot;   // the fuzz target's reset puts these fields back
 private:
  uiTextCtrl* message_ = nullptr;
  uiButton* ok_ = nullptr;
  uiButton* cancel_ = nullptr;
  uint32_t values_[2] = {};
};

class SettingsDialog : public GUI {
 public:
  using GUI::Show;
  bool OnCreate(int w, int h) override;
  LRESULT OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM lp) override;
  void Show(uint32_t sound, uint32_t onTop, uint32_t notice);
  // OK answers 16 with wParam bit 0 sound, bit 1 on top, bit 2 notice.
  uiPushButton* Check(int i) const { return checks_[i < 0 || i > 2 ? 0 : i]; }
  uiButton* OkButton() const { return ok_; }
  uiButton* CancelButton() const { return cancel_; }

 private:
  uiPushButton* checks_[3] = {};
  uiButton* ok_ = nullptr;
  uiButton* cancel_ = nullptr;
  uiTextCtrl* labels_[3] = {};
};
