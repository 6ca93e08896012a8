// uiEditCtrl: a single-line text input. Keeps up to 1023 bytes of GBK text
// (a lower limit may be set), shows it in one colour with a blinking caret
// line, and edits it at the caret: arrows, Home, End, Page keys (with Shift
// they extend a selection), Delete and Backspace, typed characters, whole
// double-byte characters from the input method, and the clipboard (Ctrl+A,
// Ctrl+C, Ctrl+X, Ctrl+V). A press places the caret and a drag selects. The
// caret, the selection, deletions and the limit never split a double-byte
// character, and the text never holds a lone lead byte. While the input method
// composes, the composition is drawn at the caret and its candidate window is
// placed there. In the password form every character shows as '*' and nothing
// is copied out.
//
// It takes the keyboard (the root's key target) while it holds the focus, and
// reports 513 (key target gained or lost), 514 (Enter; wParam the length,
// lParam the text), 515 (Tab) and 516 (Esc) to its listener. It never clears
// its text on Enter; the listener does. UI thread only.
#pragma once

#include "engine/graphics/handles.h"
#include "engine/ui/gui.h"

#include <cstddef>
#include <cstdint>

class uiEditCtrl : public GUI {
  GUI_DECLARE_CLASS()

 public:
  static constexpr int kTextSize = 1024;        // the buffer, terminator included
  static constexpr int kMaxLength = kTextSize - 1;

  uiEditCtrl();
  ~uiEditCtrl() override = default;

  // ---- text and look ---------------------------------------------------------------------
  char* GetText() { return text_; }
  const char* GetText() const { return text_; }
  int GetTextLength() const;
  bool Clear();                                 // empties the text; the blink state stays
  uint32_t SetTextColour(uint32_t argb);        // the new colour
  uint32_t SetCaretColour(uint32_t argb);       // the new colour
  uint32_t SetSelectionColour(uint32_t argb);   // the previous colour
  int SetLimit(int bytes);                      // 1..1023; the previous limit (existing text is kept)
  int GetLimit() const { return limit_; }
  bool SetPassword(bool on);                    // the previous form
  bool IsPassword() const { return password_; }
  HXFONT GetFont() const { return font_; }      // 0 until the first insertion
  const char* GetDisplayText() const { return display_; }

  // ---- caret and selection ------------------------------------------------------------------
  size_t GetCaret() const { return caret_; }    // byte offset, always on a character boundary
  int CaretX() const { return caretX_; }        // relative to the control, 0..width-1
  int CaretY() const { return caretY_; }
  int CaretHeight() const { return caretHeight_; }
  int TextOffsetX() const { return textOffsetX_; }  // 0 or negative once scrolled
  bool IsCaretShown() const { return caretShown_ != 0; }
  bool HasSelection() const { return anchor_ != caret_; }
  void GetSelection(size_t* start, size_t* end) const;  // byte offsets; equal without a selection
  void SelectAll();
  void ClearSelection() { anchor_ = caret_; anchorTextX_ = CaretTextX(); }

  // ---- clipboard ---------------------------------------------------------------------------------
  bool Copy();                                  // false without a selection or in the password form
  bool Cut();
  bool Paste();                                 // the clipboard's first line, filtered and cut to fit

  // ---- editing at the caret ---------------------------------------------------------------------
  uint16_t ReadChar(const char* p, int* isDoubleByte) const;
  int CaretLeft(int count);                     // -1 = to the start; the characters passed
  int CaretRight(int count);                    // -1 = to the end; the characters passed
  int InsertText(const char* s);                // the characters inserted; refused whole when over the limit
  void DeleteChar(int backwards);

  // ---- GUI slots -------------------------------------------------------------------------------------
  bool Paint(int x, int y, int w, int h) override;
  void OnLButton(int x, int y, int kind) override;                  // places the caret
  void OnRoleChanged(int kind, bool gained) override;
  void OnKey(uint32_t vk, LPARAM lp, bool down) override;
  void OnChar(uint32_t ch, LPARAM lp) override;
  LRESULT OnImeMessage(uint32_t msg, WPARAM wp, LPARAM lp) override;

  // ---- appended operations -----------------------------------------------------------------------------
  virtual int AcceptChar(uint16_t code, int isDoubleByte) { return 1; }  // the character filter
  virtual void OnTextChanged() {}                                       // after a typed insertion

 private:
  // Private, so that it runs only where no subclass has an Update of its own:
  // the quiet answer is for it alone.
  bool Update(float dt) override;                                   // mouse selection drag
  int64_t QuietUntil() const override;                              // until the key target's next blink
  bool BlinkDue(uint32_t now) const;            // the caret's toggle has come (tick count now)
  // The key target's caret toggles when its blink has come (the next 500 ms
  // later); another control's shown caret is hidden. Marks the control dirty
  // when it changes.
  void StepBlink();
  bool Composing() const;                       // a composition is drawn, or waits to be
  bool Ticked() const;                          // it and every control above it are active
  int TextWidth(size_t from, size_t to) const;  // drawn width of text_[from, to)
  int CaretTextX() const { return caretX_ - textOffsetX_; }
  void RebuildDisplay();
  void EnsureFont();
  void RemoveBytes(size_t at, size_t n);
  void DeleteSelection();
  void ScrollTouchUpForward();
  void PlaceCaretAt(int x, bool extend);
  size_t BoundaryAt(int textX) const;

  char text_[kTextSize];
  char display_[kTextSize];
  int32_t textOffsetX_ = 0, textOffsetY_ = 0;
  int32_t caretX_ = 0, caretY_ = 0;
  size_t caret_ = 0;
  int32_t caretHeight_ = 11;
  uint32_t textColour_ = 0xFFFFFFFF;
  HXFONT font_ = 0;
  uint32_t caretShown_ = 0;
  uint32_t caretColour_ = 0xFFFFFFFF;
  uint32_t nextBlink_ = 0;
  // Beyond the plain line: limit, password form, selection, mouse drag.
  int32_t limit_ = kMaxLength;
  bool password_ = false;
  size_t anchor_ = 0;                           // the selection's other end
  int32_t anchorTextX_ = 0;                     // its x in text coordinates
  uint32_t selectionColour_ = 0xFF3060C0;
  int32_t dragX_ = 0;
  RECT compositionRect_;                        // where the composition was last drawn
};
