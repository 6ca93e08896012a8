/*
 * Keeps one composition per window in a shared map and turns backend reports into window messages.
 * UTF-8 reports are converted to GBK and passed on to the common report function, which updates
 * the map before posting, so a handler that then asks for the composition finds the newest state,
 * not one per message.
 */
#include "platform/ime.h"

#include "platform/backend.h"
#include "platform/encoding.h"
#include "platform/gbk.h"

#include <map>

namespace plat {
namespace {

std::map<HWND, ImeComposition>& Compositions() {
  static std::map<HWND, ImeComposition> m;
  return m;
}

}  // namespace

ImeComposition GetImeComposition(HWND w) {
  auto& m = Compositions();
  auto it = m.find(w);
  if (it == m.end() || !IsWindow(w)) return ImeComposition();
  return it->second;
}

bool SetImeCaretRect(HWND w, const RECT& caret) {
  detail::Backend* b = detail::Current();
  if (!b || !IsWindow(w)) return false;
  b->imeCaretRect(w, caret);
  return true;
}

namespace detail {

void ReportComposition(HWND w, const std::string& gbk, size_t cursor) {
  if (!IsWindow(w)) return;
  auto& m = Compositions();
  auto it = m.find(w);
  // Read before the map changes: it decides whether this report starts, continues or ends a
  // composition. An empty report with nothing composing posts nothing.
  const bool composing = it != m.end() && !it->second.text.empty();
  if (gbk.empty()) {
    if (it != m.end()) m.erase(it);
    if (composing) PostMessage(w, WM_IME_ENDCOMPOSITION, 0, 0);
    return;
  }
  ImeComposition& c = m[w];
  c.text = gbk;
  c.cursor = cursor > gbk.size() ? gbk.size() : cursor;
  if (!composing) PostMessage(w, WM_IME_STARTCOMPOSITION, 0, 0);
  PostMessage(w, WM_IME_COMPOSITION, 0, 0);
}

void ReportCompositionUtf8(HWND w, const char* utf8, int cursorChars) {
  std::string text = utf8 ? utf8 : "";
  // Find the byte where that many UTF-8 characters end.
  size_t at = 0;
  for (int n = 0; at < text.size() && n < cursorChars; ++n)
    at += Utf8Step(reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at);
  // The prefix is converted separately because byte counts differ: a cursor after one three-byte
  // UTF-8 Chinese character becomes GBK offset 2.
  ReportComposition(w, Utf8ToGbk(text), Utf8ToGbk(text.substr(0, at)).size());
}

void PostCommittedText(HWND w, const std::string& gbk) {
  for (size_t at = 0; at < gbk.size();) {
    const size_t length = gbk::CharLength(gbk.data() + at, gbk.size() - at);
    // The uint8_t casts prevent sign extension: bytes B0 A1 give 0xB0A1.
    const uint32_t code = length == 2 ? uint32_t(uint8_t(gbk[at])) << 8 | uint8_t(gbk[at + 1]) : uint8_t(gbk[at]);
    PostMessage(w, length == 2 ? WM_IME_CHAR : WM_CHAR, WPARAM(code), 1);
    at += length;
  }
}

void ResetCompositions() { Compositions().clear(); }

}  // namespace detail
}  // namespace plat
