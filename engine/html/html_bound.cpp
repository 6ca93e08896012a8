#include "engine/html/html_bound.h"

#include "engine/html/html_container.h"
#include "engine/html/html_document.h"
#include "engine/html/html_markup.h"

#include <litehtml.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A placement walks up one box in this fraction of what placing a box costs.
constexpr double kWalkStep = 1.0 / 16;
// No multiplication is followed further: the estimate stays finite.
constexpr double kMostLayouts = 1e30;
// Placing a float looks at the floats placed before it in the same box, line
// by line down past them: the k-th float of a box costs about k * k of these.
constexpr double kFloatStep = 1.0 / 512;
// The floats of one box that keep floating when the work is over the budget;
// those after them are laid out in the flow.
constexpr size_t kMostFloatsInOneBox = 256;
constexpr size_t kAllFloats = SIZE_MAX;
// The narrowest a byte of text is drawn (half of a 12-pixel character).
constexpr double kTextBytePx = 6;

enum class Kind : uint8_t {
  kPlain,
  kTable,      // table, inline-table: three passes over its cells
  kTablePart,  // row groups, rows, cells, captions, columns: laid out with their table
  kColumn,     // columns and column groups: no content of their own
  kShrink,     // inline-block, float: two passes over its content
};

struct Node {
  litehtml::element* el = nullptr;
  int parent = -1;                // index, -1 for the root
  int depth = 0;
  Kind kind = Kind::kPlain;
  bool holds = false;             // holds floats as it is: placements inside walk up no further
  bool holdsFlat = false;         // ... when laid out plainly
  bool listItem = false;          // a list item looks its marker image up through every box above it
  bool floats = false;
  bool loneBox = false;           // its content is one box and nothing beside it
  size_t textBytes = 0;           // the text inside it
};

Kind KindOf(litehtml::element& el) {
  switch (el.get_display()) {
    case litehtml::display_table:
    case litehtml::display_inline_table: return Kind::kTable;
    case litehtml::display_table_column:
    case litehtml::display_table_column_group: return Kind::kColumn;
    case litehtml::display_table_caption:
    case litehtml::display_table_cell:
    case litehtml::display_table_footer_group:
    case litehtml::display_table_header_group:
    case litehtml::display_table_row:
    case litehtml::display_table_row_group: return Kind::kTablePart;
    case litehtml::display_inline_block: return Kind::kShrink;
    default: return el.get_float() != litehtml::float_none ? Kind::kShrink : Kind::kPlain;
  }
}

// The boxes laid out, parents before their children; what is not displayed is left out.
std::vector<Node> Collect(litehtml::element& root) {
  std::vector<Node> nodes;
  std::vector<std::pair<litehtml::element*, int>> todo{{&root, -1}};
  while (!todo.empty()) {
    auto [el, parent] = todo.back();
    todo.pop_back();
    if (el->get_display() == litehtml::display_none) continue;
    Node n;
    n.el = el;
    n.parent = parent;
    n.depth = parent < 0 ? 0 : nodes[size_t(parent)].depth + 1;
    n.kind = KindOf(*el);
    n.holds = el->is_floats_holder();
    const litehtml::element_position pos = el->get_element_position();
    n.holdsFlat = parent < 0 || el->is_body() || pos == litehtml::element_position_absolute ||
                  pos == litehtml::element_position_fixed || el->get_overflow() > litehtml::overflow_visible;
    n.listItem = el->get_display() == litehtml::display_list_item;
    n.floats = el->get_float() != litehtml::float_none;
    size_t boxes = 0, others = 0;
    for (size_t i = 0; i < el->get_children_count(); ++i) {
      litehtml::element::ptr child = el->get_child(int(i));
      if (!child || child->get_display() == litehtml::display_none || child->is_white_space()) continue;
      const char* tag = child->get_tagName();
      ++(tag && tag[0] ? boxes : others);
    }
    n.loneBox = boxes == 1 && others == 0;
    if (el->get_children_count() == 0 && !el->is_white_space()) {
      std::string text;
      el->get_text(text);
      n.textBytes = text.size();
    }
    const int index = int(nodes.size());
    nodes.push_back(n);
    for (size_t i = el->get_children_count(); i-- > 0;)
      if (litehtml::element::ptr child = el->get_child(int(i))) todo.emplace_back(child.get(), index);
  }
  // The text of each box, its children's added up (children follow their parents).
  for (size_t i = nodes.size(); i-- > 1;)
    if (nodes[i].parent >= 0) nodes[size_t(nodes[i].parent)].textBytes += nodes[i].textBytes;
  return nodes;
}

// A box that shrinks to its content is laid out a second time at the width
// its content took, unless that is the width it had: when its content fills
// the line (its text is wider than the view) or is one box alone (which
// takes the same width again and is laid out once at it).
double Passes(const Node& n, int width) {
  if (n.loneBox) return 1;
  return width > 0 && double(n.textBytes) * kTextBytePx >= width ? 1 : 2;
}

struct Estimate {
  double work = 0;
  double most = 1;                // the most layouts of any box
  std::vector<bool> flat;         // the boxes laid out plainly
};

// The work when no box's content is laid out more than `limit` times and no
// box holds more than `floatsKept` floats: a multiplying box that would pass
// the limit is laid out plainly, and with a table its rows and cells; so is a
// float beyond the number kept in the box that holds it.
Estimate EstimateWork(const std::vector<Node>& nodes, double limit, int width, size_t floatsKept = kAllFloats) {
  Estimate e;
  e.flat.assign(nodes.size(), false);
  struct State {
    double layouts;
    int walk;                     // boxes a placement inside walks up
    bool tableFlat;               // the table around is laid out plainly
    int holder;                   // the box that holds the floats inside, -1 none
  };
  std::vector<State> state(nodes.size());
  std::vector<size_t> floatsHeld(nodes.size(), 0);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Node& n = nodes[i];
    const State up = n.parent < 0 ? State{1, 0, false, -1} : state[size_t(n.parent)];
    State s{up.layouts, 0, up.tableFlat, up.holder};
    bool flat = false;
    size_t floatsBefore = 0;      // in the box that holds this float
    if (n.floats && up.holder >= 0) {
      floatsBefore = floatsHeld[size_t(up.holder)];
      flat = floatsBefore >= floatsKept;
      if (!flat) ++floatsHeld[size_t(up.holder)];
    }
    switch (n.kind) {
      case Kind::kTable:
      case Kind::kShrink: {
        const double layouts = std::min(kMostLayouts, up.layouts * (n.kind == Kind::kTable ? 3 : Passes(n, width)));
        flat = flat || layouts > limit;
        if (!flat) s.layouts = layouts;
        if (n.kind == Kind::kTable) s.tableFlat = flat;
        break;
      }
      case Kind::kTablePart:
      case Kind::kColumn: flat = flat || up.tableFlat; break;
      case Kind::kPlain: break;
    }
    e.flat[i] = flat;
    const bool holds = flat ? n.holdsFlat : n.holds;
    s.walk = holds ? 0 : up.walk + 1;
    if (holds) s.holder = int(i);
    state[i] = s;
    e.most = std::max(e.most, s.layouts);
    double cost = 1 + kWalkStep * up.walk;
    if (n.listItem) cost += kWalkStep * n.depth;
    if (n.floats && !flat) cost += kFloatStep * double(floatsBefore) * double(floatsBefore);
    e.work += s.layouts * cost;
  }
  return e;
}

void LayOutPlainly(const Node& n) {
  const char* rule = "display:block !important";
  if (n.kind == Kind::kColumn) rule = "display:none !important";
  else if (n.kind == Kind::kShrink && n.el->get_float() == litehtml::float_none) rule = "display:inline !important";
  else if (n.kind == Kind::kShrink || n.floats) rule = "float:none !important;display:block !important";
  // The style attribute is read again with the element's styles: what it
  // says last wins over what it said before, important or not.
  std::string style = n.el->get_attr("style", "");
  style += style.empty() ? "" : ";";
  style += rule;
  n.el->set_attr("style", style.c_str());
  n.el->parse_styles(true);
}

}  // namespace

LayoutBound BoundLayoutWork(litehtml::document& doc, int width, double budget) {
  LayoutBound out;
  litehtml::element::ptr root = doc.root();
  if (!root) return out;
  std::vector<Node> nodes = Collect(*root);
  Estimate all = EstimateWork(nodes, kMostLayouts, width);
  // A box flattened may make a float or an inline-block of what it held
  // count again (a float's own display): a second round takes those.
  for (int round = 0; round < 4 && all.work > budget && all.most > 1; ++round) {
    // The most layouts allowed: the highest power of two within the budget,
    // the floats of a box beyond the number kept laid out in the flow.
    int lo = 0, hi = int(std::ceil(std::log2(all.most)));
    while (lo < hi) {
      const int mid = (lo + hi + 1) / 2;
      if (EstimateWork(nodes, std::ldexp(1.0, mid), width, kMostFloatsInOneBox).work <= budget) lo = mid;
      else hi = mid - 1;
    }
    const Estimate bounded = EstimateWork(nodes, std::ldexp(1.0, lo), width, kMostFloatsInOneBox);
    for (size_t i = 0; i < nodes.size(); ++i) {
      if (!bounded.flat[i]) continue;
      LayOutPlainly(nodes[i]);
      ++out.boxesFlattened;
    }
    nodes = Collect(*root);
    all = EstimateWork(nodes, kMostLayouts, width);
  }
  out.work = all.work;
  return out;
}

namespace {

// A rule's selector as matching it costs: how many descendant combinators
// it has and the element name its last part asks for ("" for any).
struct Selector {
  size_t descendants = 0;
  std::string name;
};

// The selectors of a rule's prelude ("a b > c, d").
void AddSelectors(const std::string& prelude, std::vector<Selector>* out) {
  size_t start = 0;
  while (start <= prelude.size()) {
    size_t comma = prelude.find(',', start);
    if (comma == std::string::npos) comma = prelude.size();
    Selector sel;
    std::string part, last;
    bool combinator = false;   // a '>', '+' or '~' since the last part: no descendant combinator
    for (size_t i = start; i <= comma; ++i) {
      const char ch = i < comma ? prelude[i] : ' ';
      const bool named = ch == '>' || ch == '+' || ch == '~';
      if (!named && !markup::IsSpace(ch)) {
        if (part.empty() && !last.empty() && !combinator) ++sel.descendants;
        if (part.empty()) combinator = false;
        part += markup::Lower(ch);
        continue;
      }
      if (named) combinator = true;
      if (!part.empty()) {
        last = part;
        part.clear();
      }
    }
    size_t n = 0;
    while (n < last.size() && (std::isalnum(uint8_t(last[n])) || last[n] == '-')) ++n;
    sel.name = last.substr(0, n);
    if (!last.empty()) out->push_back(sel);
    start = comma + 1;
  }
}

// The selectors of the page's style elements.
std::vector<Selector> PageSelectors(const std::string& page) {
  std::vector<Selector> out;
  for (size_t at = markup::FindNoCase(page, "<style", 0); at != std::string::npos;
       at = markup::FindNoCase(page, "<style", at)) {
    const size_t open = page.find('>', at);
    const size_t end = open == std::string::npos ? open : markup::FindNoCase(page, "</style", open);
    if (end == std::string::npos) break;
    std::string css = page.substr(open + 1, end - open - 1);
    at = end;
    for (size_t c = css.find("/*"); c != std::string::npos; c = css.find("/*", c)) {
      const size_t e = css.find("*/", c + 2);
      css.erase(c, e == std::string::npos ? std::string::npos : e + 2 - c);
    }
    // Each block's prelude: the text before its '{' since the last brace.
    std::string prelude;
    for (char ch : css) {
      if (ch == '}') prelude.clear();
      if (ch != '{') {
        if (ch != '}') prelude += ch;
        continue;
      }
      if (prelude.find('@') == std::string::npos) AddSelectors(prelude, &out);
      prelude.clear();
    }
  }
  return out;
}

// Matching a selector with descendant combinators looks for its parts among
// the ancestors of every element its last part matches, trying each way of
// picking them before it gives up: up to C(ancestors, combinators) tries.
// The tries for every element kept at nesting up to maxDepth.
double MatchingWork(const std::vector<Selector>& selectors, const HtmlDocument::Depths& depths, size_t maxDepth) {
  double work = 0;
  for (const auto& [name, counts] : depths)
    for (const Selector& sel : selectors) {
      if (sel.descendants < 2 || (!sel.name.empty() && sel.name != name)) continue;
      for (size_t d = 1; d < counts.size() && d <= maxDepth; ++d) {
        if (!counts[d]) continue;
        // html and body stand above every element.
        double tries = 1;
        for (size_t k = 0; k < sel.descendants; ++k) tries = tries * double(d + 2 - k) / double(k + 1);
        work += double(counts[d]) * std::max(tries, 1.0);
      }
    }
  return work;
}

}  // namespace

std::string MarkupForLayout(const std::string& utf8) {
  HtmlDocument::Depths depths;
  std::string text = HtmlDocument::LimitNesting(utf8, HtmlDocument::kMaxDepth, &depths);
  const std::vector<Selector> selectors = PageSelectors(utf8);
  if (selectors.empty() || MatchingWork(selectors, depths, HtmlDocument::kMaxDepth) <= kMatchingBudget) return text;
  // The deepest nesting whose matching stays within the budget.
  size_t lo = 1, hi = HtmlDocument::kMaxDepth;
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    if (MatchingWork(selectors, depths, mid) <= kMatchingBudget) lo = mid;
    else hi = mid - 1;
  }
  return HtmlDocument::LimitNesting(utf8, lo);
}

std::shared_ptr<litehtml::document> ReadForLayout(const std::string& utf8, HtmlContainer& container,
                                                  LayoutBound* bound, double budget) {
  std::shared_ptr<litehtml::document> doc = litehtml::document::createFromUTF8(
      MarkupForLayout(utf8).c_str(), &container, container.Context(), container.FixedStyles());
  LayoutBound b;
  if (doc) b = BoundLayoutWork(*doc, container.ViewportWidth(), budget);
  if (bound) *bound = b;
  return doc;
}
