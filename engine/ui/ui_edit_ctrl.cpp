#include "engine/ui/ui_edit_ctrl.h"

#include "engine/graphics/painter.h"
#include "engine/graphics/rect.h"
#include "engine/ui/input_method.h"
#include "engine/ui/notify_codes.h"
#include "engine/ui/ui_root.h"
#include "platform/clipboard.h"
#include "platform/gbk.h"
#include "platform/ime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

GUI_CLASS_RECORD(uiEditCtrl, GUI);

namespace gbk = plat::gbk;

namespace {

// The composition's box: black or white, whichever stands out more from the
// text colour (by relative luminance), so the composition reads in any edit
// colours, dark text included.
uint32_t CompositionBoxColour(uint32_t text) {
  auto linear = [](uint32_t v) {
    const double s = double(v & 0xFF) / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  const double l = 0.2126 * linear(text >> 16) + 0.7152 * linear(text >> 8) + 0.0722 * linear(text);
  // Contrast against black (l + 0.05) / 0.05 and against white 1.05 / (l + 0.05).
  return (l + 0.05) * (l + 0.05) >= 0.05 * 1.05 ? 0xFF000000u : 0xFFFFFFFFu;
}

constexpr uint32_t kBlinkMs = 500;

// Characters in s[0, n), counted as the caret steps over them.
int CountChars(const char* s, size_t n) {
  int count = 0;
  for (size_t at = 0; at < n; ++count) at += gbk::CharLength(s + at, n - at);
  return count;
}

// Keeps the characters a text field may hold: printable single bytes and whole
// double-byte characters (a lead byte with a valid trail). Control bytes,
// lone lead bytes and the single high bytes that are no character are dropped.
// Stops once more than `bound` bytes are kept, so a long source is never copied whole.
std::string Sanitise(const char* s, size_t len, size_t bound) {
  std::string out;
  for (size_t i = 0; i < len && out.size() <= bound;) {
    uint8_t b = uint8_t(s[i]);
    if (gbk::IsLeadByte(b)) {
      if (i + 1 < len && gbk::IsTrailByte(uint8_t(s[i + 1]))) {
        out.append(s + i, 2);
        i += 2;
      } else {
        ++i;
      }
      continue;
    }
    if (b >= 32 && b < 0x80) out.push_back(char(b));
    ++i;
  }
  return out;
}

}  // namespace

uiEditCtrl::uiEditCtrl() {
  std::memset(text_, 0, sizeof text_);
  std::memset(display_, 0, sizeof display_);
}

int uiEditCtrl::GetTextLength() const { return int(strnlen(text_, sizeof text_)); }

bool uiEditCtrl::Clear() {
  std::memset(text_, 0, sizeof text_);
  std::memset(display_, 0, sizeof display_);
  textOffsetX_ = textOffsetY_ = 0;
  caretX_ = caretY_ = 0;
  caret_ = anchor_ = 0;
  anchorTextX_ = 0;
  Invalidate(nullptr, nullptr, true);
  return true;
}

uint32_t uiEditCtrl::SetTextColour(uint32_t argb) {
  textColour_ = argb;
  Invalidate(nullptr, nullptr, false);
  return textColour_;
}

uint32_t uiEditCtrl::SetCaretColour(uint32_t argb) {
  caretColour_ = argb;
  Invalidate(nullptr, nullptr, false);
  return caretColour_;
}

uint32_t uiEditCtrl::SetSelectionColour(uint32_t argb) {
  uint32_t previous = selectionColour_;
  selectionColour_ = argb;
  Invalidate(nullptr, nullptr, false);
  return previous;
}

int uiEditCtrl::SetLimit(int bytes) {
  int previous = limit_;
  limit_ = std::clamp(bytes, 1, kMaxLength);
  return previous;
}

bool uiEditCtrl::SetPassword(bool on) {
  bool previous = password_;
  if (on == password_) return previous;
  password_ = on;
  RebuildDisplay();
  // The drawn widths changed: walk the caret out again from the start.
  size_t at = caret_;
  caret_ = anchor_ = 0;
  caretX_ = textOffsetX_ = anchorTextX_ = 0;
  CaretRight(CountChars(text_, at));
  ClearSelection();
  return previous;
}

// ---- measuring and the display text ----------------------------------------------------------
int uiEditCtrl::TextWidth(size_t from, size_t to) const {
  if (to <= from || font_ == 0) return 0;
  if (!password_) {
    std::string bytes(text_ + from, to - from);
    return MeasureText(font_, bytes.c_str()).cx;
  }
  std::string stars(size_t(CountChars(text_ + from, to - from)), '*');
  return MeasureText(font_, stars.c_str()).cx;
}

void uiEditCtrl::RebuildDisplay() {
  if (!password_) {
    std::memcpy(display_, text_, sizeof display_);
    return;
  }
  std::memset(display_, 0, sizeof display_);
  size_t len = size_t(GetTextLength());
  std::memset(display_, '*', size_t(CountChars(text_, len)));
}

void uiEditCtrl::EnsureFont() {
  if (font_ != 0) return;
  if (Painter* p = Device()) font_ = p->GetDefaultFont();
  caretHeight_ = GetXFontHeight(font_) - 1;
  if (caretHeight_ >= Height() - 1) caretHeight_ = Height() - 1;
  Invalidate(nullptr, nullptr, false);
}

uint16_t uiEditCtrl::ReadChar(const char* p, int* isDoubleByte) const {
  int dbl = 0;
  uint16_t code = 0;
  if (p && *p) {
    if (gbk::IsLeadByte(uint8_t(p[0]))) {
      code = uint16_t(uint8_t(p[0]) * 256 + uint8_t(p[1]));
      dbl = 1;
    } else {
      code = uint8_t(p[0]);
    }
  }
  if (isDoubleByte) *isDoubleByte = dbl;
  return code;
}

// ---- caret movement ------------------------------------------------------------------------------
int uiEditCtrl::CaretLeft(int count) {
  if (count < 0) count = GetTextLength();
  if (count < 1) {
    Invalidate(nullptr, nullptr, false);
    return 0;
  }
  if (caret_ == 0) return 0;
  const size_t from = caret_;
  int steps = 0;
  while (steps < count && caret_ > 0) {
    caret_ = size_t(gbk::Prev(text_, text_ + caret_) - text_);
    ++steps;
  }
  caretX_ -= TextWidth(caret_, from);
  if (caretX_ < 0) {
    textOffsetX_ += -caretX_;
    caretX_ = 0;
  }
  Invalidate(nullptr, nullptr, false);
  return steps;
}

int uiEditCtrl::CaretRight(int count) {
  const size_t len = size_t(GetTextLength());
  if (count < 0) count = int(len);
  if (count < 1) {
    Invalidate(nullptr, nullptr, false);
    return 0;
  }
  if (caret_ >= len) return 0;
  const size_t from = caret_;
  int steps = 0;
  while (steps < count && caret_ < len) {
    caret_ += gbk::CharLength(text_ + caret_, len - caret_);
    ++steps;
  }
  caretX_ += TextWidth(from, caret_);
  const int last = Width() - 1;
  if (caretX_ > last) {
    textOffsetX_ -= caretX_ - last;
    caretX_ = last;
  }
  Invalidate(nullptr, nullptr, false);
  return steps;
}

// ---- insertion and deletion --------------------------------------------------------------------------
int uiEditCtrl::InsertText(const char* s) {
  EnsureFont();
  if (!s || !*s) return 0;
  const size_t sourceLen = strnlen(s, size_t(kTextSize) * 4);
  const std::string add = Sanitise(s, sourceLen, size_t(limit_));
  const size_t n = add.size();
  if (n == 0) return 0;
  size_t selStart, selEnd;
  GetSelection(&selStart, &selEnd);
  const size_t len = size_t(GetTextLength()) - (selEnd - selStart);
  // Nothing is cut to fit: a text that would pass the limit is refused whole.
  if (len + n > size_t(limit_)) return 0;
  if (selEnd > selStart) DeleteSelection();
  std::memmove(text_ + caret_ + n, text_ + caret_, len - caret_ + 1);
  std::memcpy(text_ + caret_, add.data(), n);
  RebuildDisplay();
  int count = CountChars(add.data(), n);
  CaretRight(count);
  ClearSelection();
  return count;
}

void uiEditCtrl::RemoveBytes(size_t at, size_t n) {
  const size_t len = size_t(GetTextLength());
  if (at >= len || n == 0) return;
  n = std::min(n, len - at);
  std::memmove(text_ + at, text_ + at + n, len - at - n);
  std::memset(text_ + len - n, 0, sizeof text_ - (len - n));
  RebuildDisplay();
}

// After a deletion at the right edge, up to two characters beyond the caret
// are scrolled into view; the caret itself stays.
void uiEditCtrl::ScrollTouchUpForward() {
  if (caretX_ != Width() - 1) return;
  int moved = CaretRight(2);
  CaretLeft(moved);
}

void uiEditCtrl::DeleteSelection() {
  size_t start, end;
  GetSelection(&start, &end);
  if (end <= start) return;
  if (caret_ == end) CaretLeft(CountChars(text_ + start, end - start));
  RemoveBytes(start, end - start);
  ClearSelection();
  ScrollTouchUpForward();
  Invalidate(nullptr, nullptr, false);
}

void uiEditCtrl::DeleteChar(int backwards) {
  if (HasSelection()) {
    DeleteSelection();
    return;
  }
  const size_t len = size_t(GetTextLength());
  if (backwards ? caret_ == 0 : caret_ >= len) return;
  if (backwards) CaretLeft(1);
  RemoveBytes(caret_, gbk::CharLength(text_ + caret_, len - caret_));
  // The touch-up moves back exactly as far as it went, so the caret stays
  // put also when fewer than two characters lie on that side.
  if (!backwards) {
    ScrollTouchUpForward();
  } else if (caret_ != 0 && caretX_ == 0) {
    int moved = CaretLeft(2);
    CaretRight(moved);
  }
  ClearSelection();
  Invalidate(nullptr, nullptr, false);
}

// ---- selection and the clipboard ----------------------------------------------------------------------
void uiEditCtrl::GetSelection(size_t* start, size_t* end) const {
  if (start) *start = std::min(anchor_, caret_);
  if (end) *end = std::max(anchor_, caret_);
}

void uiEditCtrl::SelectAll() {
  CaretLeft(-1);
  ClearSelection();
  CaretRight(-1);
}

bool uiEditCtrl::Copy() {
  size_t start, end;
  GetSelection(&start, &end);
  // A password never leaves the control.
  if (password_ || end <= start) return false;
  return plat::SetClipboardText(std::string(text_ + start, end - start));
}

bool uiEditCtrl::Cut() {
  if (!Copy()) return false;
  DeleteSelection();
  OnTextChanged();
  return true;
}

bool uiEditCtrl::Paste() {
  std::string clip = plat::GetClipboardText();
  clip = clip.substr(0, clip.find_first_of("\r\n"));
  // Whole characters that the filter lets in, up to what the limit leaves room for.
  std::string kept = Sanitise(clip.data(), clip.size(), clip.size());
  std::string in;
  for (size_t at = 0; at < kept.size();) {
    size_t step = gbk::CharLength(kept.c_str() + at, kept.size() - at);
    int dbl;
    uint16_t code = ReadChar(kept.c_str() + at, &dbl);
    if (AcceptChar(code, dbl)) in.append(kept, at, step);
    at += step;
  }
  size_t start, end;
  GetSelection(&start, &end);
  const size_t room = size_t(limit_) - std::min(size_t(limit_), size_t(GetTextLength()) - (end - start));
  in.resize(gbk::CutAtBoundary(in.c_str(), in.size(), room));
  if (in.empty()) return false;
  if (InsertText(in.c_str()) <= 0) return false;
  OnTextChanged();
  return true;
}

// ---- the mouse -------------------------------------------------------------------------------------------
size_t uiEditCtrl::BoundaryAt(int textX) const {
  const size_t len = size_t(GetTextLength());
  size_t at = 0;
  int x = 0;
  while (at < len) {
    size_t step = gbk::CharLength(text_ + at, len - at);
    int w = TextWidth(at, at + step);
    if (textX < x + (w + 1) / 2) break;
    x += w;
    at += step;
  }
  return at;
}

void uiEditCtrl::PlaceCaretAt(int x, bool extend) {
  if (!extend) ClearSelection();
  size_t target = BoundaryAt(x - textOffsetX_);
  if (target > caret_) CaretRight(CountChars(text_ + caret_, target - caret_));
  else if (target < caret_) CaretLeft(CountChars(text_ + target, caret_ - target));
  if (!extend) ClearSelection();
}

void uiEditCtrl::OnLButton(int x, int y, int kind) {
  if (kind == kMouseDown) {
    PlaceCaretAt(x, plat::IsKeyDown(plat::VK_SHIFT));
    dragX_ = x;
  }
  GUI::OnLButton(x, y, kind);
}

bool uiEditCtrl::Update(float) {
  AnswerForOwnUpdate();
  // While the press lasts, the caret follows the mouse and the selection grows;
  // beyond either edge the text scrolls a little further every frame.
  if (uiRoot* root = Root(); root && root->PressedLeft() == this) {
    int x = LastMousePoint().x - AbsX();
    if (x != dragX_ || x < 0 || x >= Width()) {
      dragX_ = x;
      PlaceCaretAt(x, true);
    }
  }
  // The blink that has come is drawn in this frame's draw; the input
  // method's composition is read when the edit is drawn, so a draw is due
  // while there is one.
  StepBlink();
  if (GetRole(kRoleKeyTarget) == this && Composing()) NoteDrawChange();
  return true;
}

// The selection follows a press, which every control is ticked for. The key
// target's update has work when its caret's next blink comes, and every
// frame while a composition is drawn.
int64_t uiEditCtrl::QuietUntil() const {
  if (GetRole(kRoleKeyTarget) != this) return AnsweredQuiet(kQuietForever);
  const uint32_t now = plat::GetTickCount();
  if (BlinkDue(now) || Composing()) return kTickNow;
  // The tick count is the counter's clock cut to whole milliseconds: the
  // blink is due at the counter time where the tick count reaches it, the
  // start of its millisecond. (From the counter's now plus the milliseconds
  // left the claim would reach up to a millisecond past it, in which a tick
  // would blink a control taken for quiet.)
  const int64_t perMs = plat::QueryPerformanceFrequency() / 1000;
  if (perMs <= 0) return kTickNow;
  const int64_t count = plat::QueryPerformanceCounter();
  const int64_t ms = plat::TickDiff(nextBlink_, plat::GetTickCount());
  if (ms <= 0) return kTickNow;
  return AnsweredQuiet(count - count % perMs + ms * perMs);
}

// The first blink (next blink time 0) is due at once, whatever the tick count.
bool uiEditCtrl::BlinkDue(uint32_t now) const { return nextBlink_ == 0 || plat::TickDiff(now, nextBlink_) >= 0; }

void uiEditCtrl::StepBlink() {
  if (GetRole(kRoleKeyTarget) == this) {
    const uint32_t now = plat::GetTickCount();
    if (BlinkDue(now)) {
      nextBlink_ = now + kBlinkMs;
      caretShown_ ^= 1;
      Invalidate(nullptr, nullptr, false);
    }
  } else if (caretShown_) {
    caretShown_ = 0;
    Invalidate(nullptr, nullptr, false);
  }
}

bool uiEditCtrl::Ticked() const {
  for (const GUI* c = this; c; c = c->GetParent())
    if (!c->IsActive()) return false;
  return true;
}

bool uiEditCtrl::Composing() const {
  return compositionRect_.right > compositionRect_.left || !plat::GetImeComposition(Hwnd()).text.empty();
}

// ---- keys, characters, the input method ---------------------------------------------------------------
void uiEditCtrl::OnRoleChanged(int kind, bool gained) {
  if (kind == kRoleFocus) {
    if (gained) SetRole(kRoleKeyTarget);
    else ClearRole(kRoleKeyTarget);
  } else if (kind == kRoleKeyTarget) {
    Notify(kNotifyEditFocus, WPARAM(gained ? 1 : 0), 0);
  }
}

void uiEditCtrl::OnKey(uint32_t vk, LPARAM, bool down) {
  if (!down) return;
  if (plat::IsKeyDown(plat::VK_CONTROL)) {
    switch (vk) {
      case 'A': SelectAll(); return;
      case 'C': Copy(); return;
      case 'X': Cut(); return;
      case 'V': Paste(); return;
      default: break;
    }
  }
  const bool extend = plat::IsKeyDown(plat::VK_SHIFT);
  const bool moving = vk >= plat::VK_PRIOR && vk <= plat::VK_DOWN;
  if (moving && !extend) ClearSelection();
  switch (vk) {
    case plat::VK_PRIOR:
    case plat::VK_HOME: CaretLeft(-1); break;
    case plat::VK_NEXT:
    case plat::VK_END: CaretRight(-1); break;
    case plat::VK_LEFT:
    case plat::VK_UP: CaretLeft(1); break;
    case plat::VK_RIGHT:
    case plat::VK_DOWN: CaretRight(1); break;
    case plat::VK_DELETE: DeleteChar(0); break;
    default: break;
  }
  if (moving && !extend) ClearSelection();
}

void uiEditCtrl::OnChar(uint32_t ch, LPARAM) {
  switch (ch) {
    case 13: Notify(kNotifyEditEnter, WPARAM(GetTextLength()), LPARAM(text_)); return;
    case 9: Notify(kNotifyEditTab, 0, 0); return;
    case 27: Notify(kNotifyEditEscape, 0, 0); return;
    case 8: DeleteChar(1); return;
    default: break;
  }
  char s[3] = {};
  if (ch < 128) {
    s[0] = char(ch);
  } else {
    const uint8_t lead = uint8_t((ch >> 8) & 0xFF), trail = uint8_t(ch & 0xFF);
    // Only a whole, valid pair goes in; the text never holds a lone lead byte.
    if (lead != 0 && !(gbk::IsLeadByte(lead) && gbk::IsTrailByte(trail))) return;
    s[0] = char(lead);
    s[1] = lead ? char(trail) : 0;
  }
  int dbl;
  uint16_t code = ReadChar(s, &dbl);
  if (AcceptChar(code, dbl) && InsertText(s) > 0) OnTextChanged();
}

LRESULT uiEditCtrl::OnImeMessage(uint32_t msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case plat::WM_IME_CHAR: OnChar(uint32_t(wp), lp); break;
    case plat::WM_IME_COMPOSITION:
      SetCompositionWindow(Hwnd(), AbsX() + caretX_, AbsY() + caretY_, GetXFontLogFont(font_));
      Invalidate(nullptr, nullptr, false);
      break;
    case plat::WM_IME_STARTCOMPOSITION:
    case plat::WM_IME_ENDCOMPOSITION: Invalidate(nullptr, nullptr, false); break;
    default: break;
  }
  return 0;
}

// ---- painting ------------------------------------------------------------------------------------------------
bool uiEditCtrl::Paint(int x, int y, int w, int h) {
  Painter* painter = Device();
  if (!painter) return true;
  RECT rect{x, y, x + w, y + h};
  if (!RectEqual(rect, PaintRect())) {
    RECT old = PaintRect();
    painter->MarkDirty(&old);
    painter->MarkDirty(&rect);
    Props().paintRect = rect;
  }
  if (HasSelection()) {
    int a = std::clamp(anchorTextX_ + textOffsetX_, 0, w), c = std::clamp(caretX_, 0, w);
    if (a != c) painter->FillRect(&rect, x + std::min(a, c), y, std::abs(a - c), h, selectionColour_);
  }
  HXFONT before = painter->SetFont(font_);
  painter->DrawText(&rect, x + textOffsetX_, y + textOffsetY_, 0, 0, textColour_, display_);

  // The key target's blink comes in its tick, at the frame's start: a draw
  // later in the frame changes nothing the tick left. Only an edit that is
  // not ticked (it or a control above it inactive) blinks as it is drawn; a
  // caret the keys have left is hidden at once.
  const bool keyTarget = GetRole(kRoleKeyTarget) == this;
  if (!keyTarget || !Ticked()) StepBlink();

  // The composition of the input method is drawn over the text at the caret,
  // underlined, with the caret at the composition's own cursor.
  int cx = x + caretX_;
  plat::ImeComposition comp = keyTarget ? plat::GetImeComposition(Hwnd()) : plat::ImeComposition();
  // It may reach past the control, so its rectangle (and the one it left) is marked dirty here.
  if (compositionRect_.right > compositionRect_.left) painter->MarkDirty(&compositionRect_);
  compositionRect_ = RECT{};
  if (!comp.text.empty() && font_) {
    plat::SIZE size = MeasureText(font_, comp.text.c_str());
    const int top = y + caretY_, height = std::max(caretHeight_ + 1, int(size.cy));
    compositionRect_ = RECT{cx, top, cx + size.cx, top + height};
    painter->MarkDirty(&compositionRect_);
    painter->FillRect(nullptr, cx, top, size.cx, height, CompositionBoxColour(textColour_));
    painter->DrawText(nullptr, cx, top, 0, 0, textColour_, comp.text.c_str());
    painter->DrawLine(nullptr, cx, top + height - 1, cx + size.cx - 1, top + height - 1, textColour_);
    cx += MeasureText(font_, comp.text.substr(0, comp.cursor).c_str()).cx;
  }
  painter->SetFont(before);
  if (caretShown_)
    painter->DrawLine(nullptr, cx, y + caretY_, cx, y + caretY_ + caretHeight_, caretColour_);
  return true;
}
