// The headless backend's input method: compositions are scripted by tests,
// and the candidate window's place is recorded for them to read.
#include "platform/headless/internal.h"
#include "platform/ime.h"

#include <map>

namespace plat {
namespace {

std::map<HWND, RECT>& CaretRects() {
  static std::map<HWND, RECT> m;
  return m;
}

}  // namespace

namespace headless_impl {
void HeadlessBackend::imeCaretRect(WindowRec* w, const RECT& caret) { CaretRects()[w] = caret; }
}  // namespace headless_impl

namespace headless {

void Compose(HWND w, const char* gbk, size_t cursor) { detail::ReportComposition(w, gbk ? gbk : "", cursor); }

RECT ImeCaretRect(HWND w) {
  auto it = CaretRects().find(w);
  return it == CaretRects().end() ? RECT{} : it->second;
}

}  // namespace headless
}  // namespace plat
