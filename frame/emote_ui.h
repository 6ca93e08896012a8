// EmoteUI: the quick-phrase panel. Four groups of up to 100 phrases (the
// voices of Emote.xml), shown nine lines a page with an up and a down
// button; the line under the mouse is highlighted, and a press on a line
// tells the listener kNotifyPhrasePicked (wParam the group, lParam the
// phrase's index in it).
// EmoteItem is one line. UI thread only.
#pragma once

#include "engine/ui/notify_codes.h"
#include "engine/ui/ui_style_ctrl.h"
#include "engine/ui/ui_text_ctrl.h"
#include "frame/room_data.h"

#include <cstdint>

class uiButton;

class EmoteItem : public uiTextCtrl {
 public:
  EmoteItem() = default;
  bool OnCreate(int width, int height) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;

  void SetRecord(const EmoteRecord* record);
  int TextLength() const;
  const char* ShownText() const;
  void SetColour(uint32_t argb);
  void SetHighlight(uint32_t on);
  uint32_t IsHighlighted() const { return highlighted_; }
  GUI* Background() const { return background_; }

 private:
  GUI* background_ = nullptr;
  uiTextCtrl* text_ = nullptr;
  uiTextCtrl* second_ = nullptr;
  const EmoteRecord* record_ = nullptr;
  uint32_t highlighted_ = 0;
};

class EmoteUI : public uiStyleCtrl {
 public:
  static constexpr int kLines = 9;

  EmoteUI() = default;
  bool OnCreate(int width, int height) override;
  void OnSize(int width, int height) override;
  LRESULT OnNotify(GUI* sender, uint32_t code, WPARAM wp, LPARAM lp) override;

  void Init() {}
  void SetStyle(int32_t style);
  int32_t Style() const { return style_; }
  int32_t Page() const { return page_; }
  void ShowPage();
  void PrevPage();
  void NextPage();
  void ClearHighlight();
  void GetRecord(EmoteRecord* out, int32_t style, uint8_t index) const;
  const char* GetAniRes(int32_t style, uint8_t index) const;

  // The phrase tables the frame's loader fills.
  EmoteRecord* Records(int style) { return phrases_[style]; }
  int* Count(int style) { return &counts_[style]; }
  int CountOf(int style) const { return style >= 0 && style < kEmoteStyles ? counts_[style] : 0; }

  EmoteItem* Item(int i) const { return i >= 0 && i < kLines ? items_[i] : nullptr; }
  uiButton* UpButton() const { return up_; }
  uiButton* DownButton() const { return down_; }
  EmoteItem* Highlighted() const { return highlighted_; }

 private:
  EmoteItem* highlighted_ = nullptr;
  EmoteRecord phrases_[kEmoteStyles][kEmotePhrasesPerStyle] = {};
  int counts_[kEmoteStyles] = {};
  int32_t page_ = 0;
  uiButton* up_ = nullptr;
  uiButton* down_ = nullptr;
  int32_t style_ = 0;
  EmoteItem* items_[kLines] = {};
};
