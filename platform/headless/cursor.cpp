// The headless backend's cursor: no pointer to draw, the shape shown is kept
// for tests to read.
#include "platform/headless/internal.h"

namespace plat {
namespace headless_impl {
namespace {
HCURSOR g_shown = IDC_ARROW;
}  // namespace

void HeadlessBackend::showCursor(HCURSOR shape) { g_shown = shape; }

}  // namespace headless_impl

namespace headless {
HCURSOR ShownCursor() { return headless_impl::g_shown; }
}  // namespace headless
}  // namespace plat
