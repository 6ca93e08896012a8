#include "platform/ime.h"

#include "platform/backend.h"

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

}  // namespace detail
}  // namespace plat
