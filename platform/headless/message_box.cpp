// The headless backend's message boxes: recorded, echoed to stderr and
// answered by the test's hook (IDOK without one).
#include "platform/headless/internal.h"
#include "platform/base/terminal.h"

namespace plat {
namespace headless_impl {

int HeadlessBackend::messageBox(HWND, const char* text, const char* caption, UINT type) {
  HeadlessState& h = H();
  headless::BoxRecord rec{text, caption, type};
  h.boxes.push_back(rec);
  WriteTerminalText(stderr, std::string("[message box] ") + caption + ": " + text);
  return h.boxHook ? h.boxHook(rec) : IDOK;
}

}  // namespace headless_impl

namespace headless {
using headless_impl::H;

void SetMessageBoxHook(std::function<int(const BoxRecord&)> hook) { H().boxHook = std::move(hook); }
const std::vector<BoxRecord>& MessageBoxes() { return H().boxes; }
void ClearMessageBoxes() { H().boxes.clear(); }

}  // namespace headless
}  // namespace plat
