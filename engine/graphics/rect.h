// The rectangle helpers of the engine, for any rectangle type with left, top,
// right and bottom (plat::RECT, or a wider one where sums must not wrap).
// Rectangles are [left, right) x [top, bottom); one without area is empty.
#pragma once

#include "platform/plat.h"

#include <algorithm>

template <typename R>
constexpr bool RectEmpty(const R& r) {
  return r.left >= r.right || r.top >= r.bottom;
}

// The common part; an empty one is the all-zero rectangle.
template <typename R>
constexpr R RectIntersect(const R& a, const R& b) {
  R r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  return RectEmpty(r) ? R{} : r;
}

// The smallest rectangle holding both; an empty side is ignored.
template <typename R>
constexpr R RectUnion(const R& a, const R& b) {
  if (RectEmpty(a)) return b;
  if (RectEmpty(b)) return a;
  return R{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

template <typename R>
constexpr bool RectEqual(const R& a, const R& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
