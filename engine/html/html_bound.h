// The bound on what the layout library is given to lay out.
//
// The library lays some boxes out more than once for each time it lays out
// their container: a table lays every cell out three times (for its smallest
// width, its widest and the width it takes), an inline-block or a float
// twice (once to learn its width, once at it). Nested, these multiply: the
// content of n nested tables is laid out about 3^n times, whatever made them
// tables (tags, a style sheet's display values, or the anonymous table
// boxes the library adds around lone rows and cells). Each placement also
// walks up the boxes around it to the nearest one that holds floats, so deep
// nesting costs more on every pass. A float, when placed, looks at the floats
// placed before it in the box that holds them, line by line down past them:
// thousands of floats in one box cost seconds, nested or not.
//
// BoundLayoutWork estimates this work on a parsed document, before it is laid
// out: every box's placements, weighted by the walk each costs. While the
// estimate is over the budget, the multiplying boxes deepest in the
// multiplication are laid out plainly: a table and its rows and cells as
// blocks (their content stays, one cell under the other), an inline-block
// inline, a float in the flow. The boxes kept are the outer ones, the plain
// ones those whose content would be laid out more than a number of times
// that the budget allows; of the floats in one box, the first few hundred
// keep floating and the rest are laid out in the flow. A document within the
// budget is left as it is.
//
// The walks are bounded by the nesting a page is read with (the tags beyond
// it dropped, their content kept): reading, too, costs more the deeper a box
// stands, as every rule that names an ancestor looks for it above each box.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

class HtmlContainer;
namespace litehtml {
class document;
}

struct LayoutBound {
  double work = 0;             // the estimated work of laying the document out, after the bound
  size_t boxesFlattened = 0;   // the boxes now laid out plainly
};

// About a second of the layout library's work on a desktop machine of today:
// measured on tables, nested tables, floats and inline-blocks, the library
// lays out 2,000 to 6,000 of these placements in a millisecond, a long table
// or a page of nested tables the fewest.
constexpr double kLayoutWorkBudget = 2000000;

// Estimates the work of laying doc out (in placements of one box) and, when
// it is over the budget, lays the deepest multiplying boxes out plainly until
// it is within it (or until no box multiplies the work any more).
// width: the width the view lays it out at (0 when not known).
LayoutBound BoundLayoutWork(litehtml::document& doc, int width, double budget = kLayoutWorkBudget);

// About half a second of matching the page's style rules: the library tries
// some 20 million ways of picking a selector's parts in a second.
constexpr double kMatchingBudget = 10000000;

// A page (UTF-8) as the parser is given it: as HtmlDocument::LimitNesting
// gives it, with less nesting where its style rules with descendant
// combinators would take longer than the matching budget to match (each
// tries every way of picking its parts among an element's ancestors).
std::string MarkupForLayout(const std::string& utf8);

// Reads a page (UTF-8) to be laid out at the container's view width: as
// MarkupForLayout gives it, its work bounded as above.
std::shared_ptr<litehtml::document> ReadForLayout(const std::string& utf8, HtmlContainer& container,
                                                  LayoutBound* bound = nullptr,
                                                  double budget = kLayoutWorkBudget);
