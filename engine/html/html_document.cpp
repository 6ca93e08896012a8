#include "engine/html/html_document.h"

#include "engine/html/html_bound.h"
#include "engine/html/html_charset.h"
#include "engine/html/html_container.h"
#include "engine/html/html_elements.h"
#include "engine/html/html_markup.h"

#include "platform/encoding.h"

#include <litehtml.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr size_t kSegmentPieces = 256;   // ... or this many writes without one

using markup::IsRawText;
using markup::NameIs;
using markup::Token;
using markup::Tokenize;

bool IsVoid(const std::string& n) {
  return NameIs(n, {"br", "img", "hr", "meta", "link", "input", "area", "base", "col", "embed", "param", "source",
                    "track", "wbr", "basefont", "frame", "keygen"});
}
bool IsImplicit(const std::string& n) { return NameIs(n, {"html", "head", "body"}); }
bool EndsBlock(const std::string& n) {
  return NameIs(n, {"p", "div", "li", "h1", "h2", "h3", "h4", "h5", "h6", "table", "tr", "ul", "ol", "pre",
                    "blockquote", "center", "dl", "dd", "dt"});
}

// The text of an element and its children, without what is not displayed.
void VisibleText(litehtml::element& el, std::string* out) {
  if (el.get_display() == litehtml::display_none) return;
  size_t n = el.get_children_count();
  if (n == 0) {
    el.get_text(*out);
    return;
  }
  for (size_t i = 0; i < n; ++i)
    if (litehtml::element::ptr child = el.get_child(int(i))) VisibleText(*child, out);
}

// The children of an element in the flow that show something, in their order.
std::vector<litehtml::element::ptr> FlowChildren(const litehtml::element& el) {
  std::vector<litehtml::element::ptr> out;
  for (size_t i = 0, n = el.get_children_count(); i < n; ++i) {
    litehtml::element::ptr c = el.get_child(int(i));
    if (c && c->in_normal_flow() && !c->skip() && !c->is_white_space() && c->get_float() == litehtml::float_none &&
        c->get_display() != litehtml::display_none)
      out.push_back(c);
  }
  return out;
}

// The rows of a laid-out block from its top border to its bottom border, in the document.
int BorderTop(const litehtml::element& el) {
  return el.get_placement().y - (el.content_margins_top() - el.margin_top());
}
int BorderBottom(const litehtml::element& el) {
  return el.get_placement().bottom() + (el.content_margins_bottom() - el.margin_bottom());
}

// The lowest row something floated in el or below it reaches, margins included.
int FloatsBottom(const litehtml::element& el) {
  int bottom = 0;
  for (size_t i = 0, n = el.get_children_count(); i < n; ++i) {
    litehtml::element::ptr c = el.get_child(int(i));
    if (!c || c->get_display() == litehtml::display_none) continue;
    if (c->get_float() != litehtml::float_none) bottom = std::max(bottom, BorderBottom(*c) + c->margin_bottom());
    bottom = std::max(bottom, FloatsBottom(*c));
  }
  return bottom;
}

// The element that lines written after the first part go into: the body,
// or the innermost of the elements the first part leaves open around them
// (wrappers, by name, outermost first), each the last child of its name.
litehtml::element::ptr LinesParent(litehtml::document& doc, const std::vector<std::string>& wrappers) {
  litehtml::element::ptr at = doc.root() ? doc.root()->select_one("body") : nullptr;
  for (const std::string& name : wrappers) {
    if (!at) break;
    litehtml::element::ptr inner;
    for (size_t i = at->get_children_count(); i-- > 0 && !inner;) {
      litehtml::element::ptr c = at->get_child(int(i));
      const char* tag = c ? c->get_tagName() : nullptr;
      if (tag && name == tag) inner = c;
    }
    if (!inner) break;
    at = inner;
  }
  return at;
}

}  // namespace

// ---- the markup scan ------------------------------------------------------------
namespace {

// Elements that hold others and count for nesting.
bool Nests(const Token& t) {
  return !IsImplicit(t.name) && !IsVoid(t.name) && !IsRawText(t.name) && !t.selfClosing;
}

bool IsCell(const std::string& n) { return n == "td" || n == "th"; }
bool IsRowGroup(const std::string& n) { return NameIs(n, {"tbody", "thead", "tfoot"}); }
bool IsHeading(const std::string& n) { return NameIs(n, {"h1", "h2", "h3", "h4", "h5", "h6"}); }

// What a search for an open element stops at (the elements HTML's scopes end at).
bool EndsScope(const std::string& n) {
  return NameIs(n, {"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template"});
}

// The blocks a list item's start tag does not close a list item across.
bool StopsListItem(const std::string& n) {
  return EndsScope(n) || NameIs(n, {"ul", "ol", "menu", "dl", "dir", "blockquote", "center", "fieldset", "figure",
                                    "form", "section", "article", "aside", "nav", "header", "footer", "main",
                                    "details", "pre", "button", "select", "textarea", "h1", "h2", "h3", "h4", "h5",
                                    "h6", "tbody", "thead", "tfoot", "tr", "colgroup"});
}

// Start tags that close an open paragraph first.
bool ClosesParagraph(const std::string& n) {
  return NameIs(n, {"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div", "dl",
                    "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "main", "menu", "nav", "ol",
                    "p", "section", "summary", "ul", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "listing", "form",
                    "plaintext", "xmp", "li", "dd", "dt"});
}

// The elements open at a point of the markup, as the parser keeps them (html,
// head and body left out). A start tag first closes what HTML lets it close
// without an end tag: a list item the one before it, a term or definition
// the one before it, a cell the cell before it, a row the row before it, a
// block an open paragraph. A row or cell directly in a table opens the row
// group (and the row) the parser adds around it. An end tag closes the
// nearest element of its name within its scope; one of no open element is
// ignored, as the parser ignores it.
class OpenElements {
 public:
  // How the stack changes for a start tag that nests: the elements it
  // closes first, then the ones the parser adds before it.
  struct Step {
    size_t closes = 0;
    std::vector<const char*> added;
  };
  Step StartStep(const std::string& name) const {
    Step s;
    const size_t n = open_.size();
    // The nearest open element of the names asked for, looking no further than `stop`.
    auto closeTo = [&](auto match, auto stop) {
      for (size_t i = n; i-- > 0;) {
        if (match(open_[i])) return n - i;
        if (stop(open_[i])) break;
      }
      return size_t(0);
    };
    auto paragraph = [&] {
      return closeTo([](const std::string& e) { return e == "p"; },
                     [](const std::string& e) { return EndsScope(e) || e == "button"; });
    };
    if (name == "li") {
      s.closes = closeTo([](const std::string& e) { return e == "li"; }, StopsListItem);
    } else if (name == "dd" || name == "dt") {
      s.closes = closeTo([](const std::string& e) { return e == "dd" || e == "dt"; }, StopsListItem);
    } else if (IsCell(name)) {
      s.closes = closeTo([](const std::string& e) { return IsCell(e); },
                         [](const std::string& e) { return e == "table" || e == "tr"; });
    } else if (name == "tr") {
      s.closes = closeTo([](const std::string& e) { return e == "tr"; },
                         [](const std::string& e) { return e == "table" || IsRowGroup(e); });
      if (!s.closes) s.closes = closeTo(IsCell, [](const std::string& e) { return e == "table"; });
    } else if (IsRowGroup(name) || name == "caption" || name == "colgroup") {
      // Everything of the table's own up to the table.
      s.closes = closeTo([](const std::string& e) { return e == "table"; }, [](const std::string&) { return false; });
      if (s.closes) --s.closes;
    } else if (name == "option" || name == "optgroup") {
      if (n && open_.back() == "option") s.closes = 1;
      if (name == "optgroup" && n > s.closes && open_[n - s.closes - 1] == "optgroup") ++s.closes;
    }
    if (ClosesParagraph(name)) s.closes = std::max(s.closes, paragraph());
    if (IsHeading(name) && n > s.closes && IsHeading(open_[n - s.closes - 1])) ++s.closes;
    const std::string& top = n > s.closes ? open_[n - s.closes - 1] : std::string();
    if ((name == "tr" || IsCell(name)) && top == "table") s.added.push_back("tbody");
    if (IsCell(name) && (top == "table" || IsRowGroup(top))) s.added.push_back("tr");
    return s;
  }
  size_t DepthAfter(const Step& s) const { return open_.size() - s.closes + s.added.size() + 1; }
  // tag: the start tag as written, kept when asked (KeepTags).
  void Start(const std::string& name, const Step& s, const std::string& tag = std::string()) {
    open_.resize(open_.size() - s.closes);
    for (const char* a : s.added) {
      open_.emplace_back(a);
      if (keepTags_) tags_.resize(open_.size() - 1), tags_.push_back(std::string("<") + a + ">");
    }
    open_.push_back(name);
    columns_.resize(open_.size(), 0);
    columns_.back() = 0;
    if (keepTags_) tags_.resize(open_.size() - 1), tags_.push_back(tag);
  }
  void KeepTags() { keepTags_ = true; }
  // The start tags of the open elements, outermost first.
  std::vector<std::string> Tags() const {
    return std::vector<std::string>(tags_.begin(), tags_.begin() + std::min(tags_.size(), open_.size()));
  }
  // The elements the end tag closes; 0 when it is ignored.
  size_t End(const std::string& name) {
    for (size_t i = open_.size(); i-- > 0;) {
      if (open_[i] == name) {
        const size_t closed = open_.size() - i;
        open_.resize(i);
        columns_.resize(i);
        return closed;
      }
      if (EndsScope(open_[i]) || (name == "li" && NameIs(open_[i], {"ul", "ol"})) ||
          (name == "p" && open_[i] == "button"))
        break;
    }
    return 0;
  }
  size_t Depth() const { return open_.size(); }
  // The columns the cells written so far take in the row the open cell
  // stands in; null when no cell is open in a row.
  size_t* RowColumns() {
    const size_t n = open_.size();
    return n >= 2 && IsCell(open_[n - 1]) && open_[n - 2] == "tr" ? &columns_[n - 2] : nullptr;
  }

 private:
  std::vector<std::string> open_;
  std::vector<size_t> columns_;     // for each open row, the columns of its cells
  bool keepTags_ = false;
  std::vector<std::string> tags_;
};

// Appends ` name="value"` to a tag being written, the value's quotes escaped.
void AppendAttribute(std::string* tag, const std::string& name, const std::string& value) {
  *tag += " " + name + "=\"";
  for (char c : value) *tag += c == '"' ? std::string("&quot;") : std::string(1, c);
  *tag += '"';
}

// Appends a start tag as the parser is given it: as written, unless it has
// more attribute names than HtmlDocument::kMostAttributes (the parser
// compares each name with every one before it), then without those beyond,
// or it is a cell in a row whose cells would span more than
// HtmlDocument::kMostColumns columns (the table's grid holds every column
// of its widest row for each of its rows), then with the span that fills
// the row. rowColumns: the columns of the cells before it in its row, or null.
void AppendTag(const std::string& s, const Token& t, size_t* rowColumns, std::string* out) {
  // Each attribute takes two bytes at least: a space and its name.
  if (!rowColumns && t.end - t.begin < 2 * HtmlDocument::kMostAttributes) {
    out->append(s, t.begin, t.end - t.begin);
    return;
  }
  std::string tag = "<" + t.name;
  size_t kept = 0;
  long span = 1, spanKept = 1;
  markup::ForEachAttribute(s, t, [&](const std::string& name, const std::string& value) {
    if (kept++ >= HtmlDocument::kMostAttributes) return;
    std::string v = value;
    if (rowColumns && name == "colspan") {
      span = SaneSpan(name.c_str(), value.c_str());
      const size_t room = HtmlDocument::kMostColumns - std::min(*rowColumns, HtmlDocument::kMostColumns - 1);
      spanKept = std::min(span, long(room));
      v = std::to_string(spanKept);
    }
    AppendAttribute(&tag, name, v);
  });
  if (rowColumns) *rowColumns += size_t(spanKept);
  if (kept <= HtmlDocument::kMostAttributes && spanKept == span) {
    out->append(s, t.begin, t.end - t.begin);
    return;
  }
  *out += tag + (t.selfClosing ? "/>" : ">");
  // A raw-text element's content follows its tag's '>' (quoted values may hold one).
  const size_t at = markup::TagClose(s, t.begin, t.end);
  if (at < t.end) out->append(s, at + 1, t.end - at - 1);
}

// A start tag (t, of s) with `style` added to its style attribute, after
// what it says (so that it wins).
std::string WithStyle(const std::string& s, const Token& t, const std::string& style) {
  std::string tag = "<" + t.name, own;
  markup::ForEachAttribute(s, t, [&](const std::string& name, const std::string& value) {
    if (name == "style") {
      own = value;
      return;
    }
    AppendAttribute(&tag, name, value);
  });
  AppendAttribute(&tag, "style", own.empty() ? style : own + ";" + style);
  return tag + ">";
}

}  // namespace

HtmlDocument::Scan HtmlDocument::ScanMarkup(const std::string& s, bool whole) {
  Scan out;
  OpenElements open;
  open.KeepTags();
  bool ok = true;
  // Whether no inline content follows the last line end (a page starts on a fresh line).
  bool lineEnded = whole;
  bool complete = Tokenize(s, [&](const Token& t) {
    switch (t.kind) {
      case Token::kText:
        for (size_t k = t.begin; k < t.end; ++k)
          if (!std::isspace(uint8_t(s[k]))) lineEnded = false;
        break;
      case Token::kOther: break;
      case Token::kEnd:
        if (IsImplicit(t.name)) break;
        // Closes an element this text did not open (or skips one).
        if (open.End(t.name) != 1 && !whole) ok = false;
        if (EndsBlock(t.name)) {
          ++out.lines;
          lineEnded = true;
        }
        break;
      case Token::kStart:
        if (t.name == "br") {
          ++out.lines;
          lineEnded = true;
          break;
        }
        if (IsImplicit(t.name) || NameIs(t.name, {"meta", "link", "base", "basefont"})) break;
        if (!IsRawText(t.name)) lineEnded = EndsBlock(t.name);
        if (Nests(t)) open.Start(t.name, open.StartStep(t.name), s.substr(t.begin, t.end - t.begin));
        break;
    }
  });
  out.complete = complete && ok;
  out.closed = out.complete && open.Depth() == 0;
  if (out.complete) out.open = open.Tags();
  out.endsLine = lineEnded;
  return out;
}

std::string HtmlDocument::LimitNesting(const std::string& s, size_t maxDepth, Depths* depths) {
  std::string out;
  out.reserve(s.size());
  OpenElements open;
  // The end tags of the elements left out go with them.
  std::map<std::string, size_t> dropped;
  Tokenize(s, [&](const Token& t) {
    if (t.kind == Token::kStart && Nests(t)) {
      const OpenElements::Step step = open.StartStep(t.name);
      if (open.DepthAfter(step) > maxDepth) {   // too deep: the tag goes, its content stays
        ++dropped[t.name];
        return;
      }
      open.Start(t.name, step);
      if (depths) {
        std::vector<size_t>& d = (*depths)[t.name];
        d.resize(std::max(d.size(), open.Depth() + 1), 0);
        ++d[open.Depth()];
      }
    } else if (t.kind == Token::kEnd && !IsImplicit(t.name)) {
      auto d = dropped.find(t.name);
      if (d != dropped.end() && d->second > 0) {
        --d->second;
        return;
      }
      open.End(t.name);
    }
    if (t.kind == Token::kStart) {
      AppendTag(s, t, Nests(t) && IsCell(t.name) ? open.RowColumns() : nullptr, &out);
      return;
    }
    out.append(s, t.begin, t.end - t.begin);
  });
  return out;
}

// ---- writing ---------------------------------------------------------------------
HtmlDocument::HtmlDocument(HtmlContainer* container) : container_(container) { Open(); }

HtmlDocument::~HtmlDocument() = default;

void HtmlDocument::Open() {
  ResolveMark();
  // A page never laid out leaves the spare of the one before it.
  if (!segments_.empty() && !segments_[0].stale && segments_[0].parts.size() == 1) {
    spare_ = Spare{};
    Part& first = segments_[0].parts.front();
    if (first.doc && first.selfContained && !first.touched) {
      spare_.held = true;
      spare_.text = std::move(base_);
      spare_.utf8 = utf8_;
      spare_.width = width_;
      spare_.viewW = container_->ViewportWidth();
      spare_.viewH = container_->ViewportHeight();
      spare_.part = std::move(first);
    }
  }
  open_ = true;
  segmented_ = false;
  wrappers_.clear();
  utf8_ = false;
  base_.clear();
  pieces_.clear();
  segments_.clear();
  segments_.emplace_back();
  std::string().swap(prefix_);   // the old page's head goes with it
  frame_ = Part{};
  besideFloats_ = 0;
  firstLineTaken_ = true;
  pressed_ = hover_ = nullptr;
  layoutDirty_ = true;
}

void HtmlDocument::Close() { open_ = false; }

std::string HtmlDocument::Source() const {
  std::string s = base_;
  for (const Piece& p : pieces_) s += p.text;
  return utf8_ ? plat::Utf8ToGbk(s) : s;
}

std::string HtmlDocument::Kept(const std::string& bytes) const { return utf8_ ? plat::GbkToUtf8(bytes) : bytes; }

std::string HtmlDocument::Utf8(const std::string& kept) const { return utf8_ ? kept : plat::GbkToUtf8(kept); }

size_t HtmlDocument::LineCount() const {
  size_t n = 0;
  for (const Piece& p : pieces_) n += p.lines;
  return n;
}

void HtmlDocument::FoldPieces() {
  ResolveMark();
  for (const Piece& p : pieces_) base_ += p.text;
  pieces_.clear();
  segments_.resize(1);
  segments_[0].stale = true;
  segmented_ = false;
  wrappers_.clear();
  pressed_ = hover_ = nullptr;
}

void HtmlDocument::Write(const std::string& bytes) {
  if (!open_) Open();
  layoutDirty_ = true;
  if (base_.empty() && !segmented_) {
    ResolveMark();
    base_ = Kept(bytes);
    segments_[0].stale = true;
    return;
  }
  const std::string text = Kept(bytes);
  Scan piece = ScanMarkup(text, false);
  if (!piece.closed) {
    FoldPieces();
    base_ += text;
    return;
  }
  if (!segmented_) {
    Scan whole = ScanMarkup(base_, true);
    if (!whole.complete || !whole.endsLine) {
      // Segments begin on a line of their own: the first part must end one.
      ResolveMark();
      base_ += text;
      segments_[0].stale = true;
      return;
    }
    // Lines written now go into the innermost element the first part leaves
    // open (a wrapper around the lines), or into the body. The lines are
    // drawn over the frame, which draws html and body and the elements the
    // first part leaves open around the lines: in a segment these have no
    // top or bottom edges, no height of their own and nothing painted; their
    // sides stay, so the lines stand as wide.
    const std::string bare =
        "margin-top:0 !important;padding-top:0 !important;border-top-width:0 !important;"
        "margin-bottom:0 !important;padding-bottom:0 !important;border-bottom-width:0 !important;"
        "height:auto !important;min-height:0 !important;max-height:none !important;"
        "background-color:transparent !important;background-image:none !important;"
        "border-left-color:transparent !important;border-right-color:transparent !important";
    wrappers_.clear();
    std::string wrappers;
    for (const std::string& tag : whole.open)
      Tokenize(tag, [&](const Token& t) {
        if (t.kind != Token::kStart) return;
        wrappers_.push_back(t.name);
        wrappers += WithStyle(tag, t, bare);
      });
    // Lines beside a float of the first part wrap around it: they stay in
    // the first part until they are past it.
    const bool beside = FloatsBesideLines();
    if (beside && besideFloats_ < kSegmentPieces) {
      ResolveMark();
      ++besideFloats_;
      base_ += text;
      segments_[0].stale = true;
      return;
    }
    // The first part is complete: later writes go into segments that share
    // its style sheets, in their order.
    segmented_ = true;
    std::string head = "<html><head>", body;
    Tokenize(base_, [&](const Token& t) {
      if (t.kind != Token::kStart) return;
      if (t.name == "style" || t.name == "link") head.append(base_, t.begin, t.end - t.begin);
      if (t.name == "body" && body.empty()) body = base_.substr(t.begin, t.end - t.begin);
    });
    if (body.empty()) body = "<body>";
    prefix_ = Utf8(head + "<style>html,body{" + bare + "}</style></head>" + body + wrappers);
    frame_ = Part{};
  }
  Segment* last = segments_.size() > 1 ? &segments_.back() : nullptr;
  bool fresh = !last || (!pieces_.empty() && pieces_.back().endsLine && last->lines >= HtmlDocument::kSegmentLines) ||
               last->pieces >= kSegmentPieces;
  if (fresh) {
    // The full segment is laid out once more as one part; a segment of
    // many parts would hold a document for every line.
    ResolveMark();
    if (last && (last->parts.size() > 1 || last->laidPieces < last->pieces)) last->stale = true;
    segments_.emplace_back();
    last = &segments_.back();
  }
  pieces_.push_back(Piece{text, piece.lines, piece.endsLine});
  last->pieces += 1;
  last->lines += piece.lines;
  Cap();
}

void HtmlDocument::WritePage(const std::string& bytes) {
  Open();
  const PageCharset cs = DetectCharset(bytes);
  const std::string text = bytes.substr(std::min(cs.bom, bytes.size()));
  std::string utf8;
  if (cs.kind == PageCharset::kUtf8) {
    utf8 = text;
  } else if (cs.kind == PageCharset::kReplacement) {
    utf8 = text.empty() ? "" : "\xEF\xBF\xBD";
  } else if (cs.kind != PageCharset::kOther || !plat::CharsetToUtf8(text, cs.converter.c_str(), &utf8)) {
    Write(text);   // GBK
    Close();
    return;
  }
  utf8_ = true;
  base_ = utf8;
  segments_[0].stale = true;
  layoutDirty_ = true;
  Close();
}

void HtmlDocument::Cap() {
  // Whole segments go, oldest first, while the rest still holds the cap: the
  // document keeps at least its last cap lines and at most one segment more,
  // and no remaining segment has to be laid out again.
  size_t lines = LineCount();
  while (segments_.size() > 2 && lines - segments_[1].lines >= cap_) {
    ResolveMark();
    Segment& first = segments_[1];
    lines -= first.lines;
    for (size_t i = 0; i < first.pieces && !pieces_.empty(); ++i) pieces_.pop_front();
    DropParts(first, 0);
    segments_.erase(segments_.begin() + 1);
    // The segment that now holds the first line of all begins the body's lines.
    if (!firstLineTaken_) segments_[1].stale = true;
  }
}

// ---- layout ------------------------------------------------------------------------
namespace {
// What begins every line segment: an empty line, which takes the body's
// first line (and its text-indent) as the first part took it in the page,
// then a block of nothing that ends it. Its rows are not the lines' own.
constexpr char kLineStart[] = "x-line-start";
const std::string kLineStartHtml = std::string("<") + kLineStart +
                                   " style=\"display:inline;font-size:0;line-height:0\">&#8203;</" + kLineStart + "><" +
                                   kLineStart + " style=\"display:block;height:0;margin:0;padding:0;border:0\"></" +
                                   kLineStart + ">";
}  // namespace

std::string HtmlDocument::PartHtml(size_t index, size_t from, size_t count) const {
  if (index == 0) return Utf8(base_);
  size_t first = from;
  for (size_t i = 1; i < index; ++i) first += segments_[i].pieces;
  std::string text;
  for (size_t i = first; i < first + count && i < pieces_.size(); ++i) text += pieces_[i].text;
  // The first line of all takes the body's first line where the first part took none.
  const bool takesFirstLine = first == 0 && !firstLineTaken_;
  return prefix_ + (takesFirstLine ? std::string() : kLineStartHtml) + Utf8(text) + "</body></html>";
}

HtmlDocument::Part HtmlDocument::LayOutHtml(const std::string& utf8) {
  Part p;
  ++partsLaidOut_;
  const size_t asked = container_->OutsideAsks();
  p.doc = ReadForLayout(utf8, *container_);
  if (!p.doc) return p;
  p.doc->render(std::max(1, width_));
  p.height = std::max(0, p.doc->height());
  p.width = std::max(0, p.doc->width());
  p.selfContained = container_->OutsideAsks() == asked;
  return p;
}

HtmlDocument::Part HtmlDocument::LayOutPart(size_t index, size_t from, size_t count) {
  Part p = LayOutHtml(PartHtml(index, from, count));
  p.pieces = count;
  litehtml::element::ptr parent = p.doc && index > 0 ? LinesParent(*p.doc, wrappers_) : nullptr;
  if (parent) {
    // The rows of the margins that meet the lines before and after this part.
    std::vector<litehtml::element::ptr> flow = FlowChildren(*parent);
    for (const litehtml::element::ptr& c : flow)
      if (c->get_tagName() == std::string(kLineStart) && !c->is_inline_box()) p.skip = std::clamp(BorderTop(*c), 0, p.height);
    p.height -= p.skip;
    flow.erase(std::remove_if(flow.begin(), flow.end(),
                              [](const litehtml::element::ptr& c) { return c->get_tagName() == std::string(kLineStart); }),
               flow.end());
    if (!flow.empty() && !flow.front()->is_inline_box())
      p.marginTop = std::clamp(BorderTop(*flow.front()) - p.skip, 0, p.height);
    if (!flow.empty() && !flow.back()->is_inline_box())
      p.marginBottom = std::clamp(p.skip + p.height - BorderBottom(*flow.back()), 0, p.height - p.marginTop);
  }
  return p;
}

HtmlDocument::Part HtmlDocument::LayOutFrame(int height, int top, int bottom) {
  // The lines' block: as high as the lines without their outer margins,
  // which collapse with what meets them as the lines' own would.
  char block[200];
  std::snprintf(block, sizeof block,
                "<div style=\"display:block;float:none;position:static;clear:none;height:%dpx;min-height:0;"
                "max-height:none;margin:%dpx 0 %dpx 0;padding:0;border:0\"></div>",
                std::max(0, height - top - bottom), top, bottom);
  Part p = LayOutHtml(Utf8(base_) + block);
  p.blockHeight = height;
  p.blockTop = top;
  p.blockBottom = bottom;
  // The block is the last in the flow of the element the lines go into.
  litehtml::element::ptr parent = p.doc ? LinesParent(*p.doc, wrappers_) : nullptr;
  std::vector<litehtml::element::ptr> flow;
  if (parent) flow = FlowChildren(*parent);
  p.linesTop = flow.empty() ? 0 : BorderTop(*flow.back()) - top;
  return p;
}

bool HtmlDocument::FloatsBesideLines() {
  Segment& first = segments_[0];
  if (first.stale || first.parts.empty()) {
    DropParts(first, 0);
    first.parts.push_back(LayOutPart(0, 0, 1));
    first.laidPieces = 1;
    first.stale = false;
  }
  const Part& p = first.parts.front();
  firstLineTaken_ = true;
  if (!p.doc || !p.doc->root()) return false;
  litehtml::element::ptr body = p.doc->root()->select_one("body");
  if (!body) return false;
  // The lines go into the body or the innermost element left open around them.
  litehtml::element::ptr parent = LinesParent(*p.doc, wrappers_);
  if (!parent) return false;
  std::vector<litehtml::element::ptr> flow = FlowChildren(*parent);
  firstLineTaken_ = std::any_of(flow.begin(), flow.end(), [](const litehtml::element::ptr& c) { return c->is_inline_box(); });
  if (width_ <= 0) return false;   // not laid out at any width yet
  // Where lines would begin: below the last content in the flow of what
  // holds them (its own height may hold floats).
  int start = parent->get_placement().y;
  if (!flow.empty()) start = BorderBottom(*flow.back()) + (flow.back()->is_inline_box() ? 0 : flow.back()->margin_bottom());
  return FloatsBottom(*body) > start;
}

void HtmlDocument::DropParts(Segment& s, size_t keep) {
  while (s.parts.size() > keep) {
    Part* p = &s.parts.back();
    if (pressed_ == p) pressed_ = nullptr;
    if (hover_ == p) hover_ = nullptr;
    s.laidPieces -= std::min(s.laidPieces, p->pieces);
    s.parts.pop_back();
  }
}

void HtmlDocument::SetWidth(int width) {
  width = std::max(1, width);
  if (width == width_) return;
  ResolveMark();
  width_ = width;
  for (Segment& s : segments_) s.stale = true;
  frame_.blockHeight = -1;
  layoutDirty_ = true;
}

void HtmlDocument::Layout() {
  if (!layoutDirty_) return;
  layoutDirty_ = false;
  // Line parts are placed from the lines' top (0), then moved under the
  // frame's top edge; where two meet, their margins collapse.
  int y = 0;
  int lastMargin = 0;
  bool anyLine = false;
  int firstMargin = 0;
  bool markFound = false;
  int markEnd = 0, markMargin = 0;
  size_t firstPiece = 0;   // the segment's first piece
  for (size_t i = 0; i < segments_.size(); ++i) {
    Segment& s = segments_[i];
    const size_t pieces = i == 0 ? 1 : s.pieces;
    if (s.stale) DropParts(s, 0);
    auto layOutTo = [&](size_t to) {
      if (s.laidPieces >= to) return;
      // New pieces join the last part unless it ends a line; then they
      // start a part of their own (a part begins where a segment may).
      if (!s.parts.empty() && !pieces_[firstPiece + s.laidPieces - 1].endsLine) DropParts(s, s.parts.size() - 1);
      s.parts.push_back(LayOutPart(i, s.laidPieces, to - s.laidPieces));
      s.laidPieces = to;
    };
    if (i == 0 && s.laidPieces == 0) {
      // The page as it was before it was opened again, where nothing differs.
      if (spare_.held && spare_.text == base_ && spare_.utf8 == utf8_ && spare_.width == width_ &&
          spare_.viewW == container_->ViewportWidth() && spare_.viewH == container_->ViewportHeight()) {
        s.parts.push_back(std::move(spare_.part));
        s.laidPieces = 1;
      }
      spare_ = Spare{};
    }
    const bool marked = markPending_ && i == markSegment_;
    if (marked) layOutTo(markPieces_);     // a part ends at the mark (a line end)
    layOutTo(pieces);
    s.stale = false;
    s.width = 0;
    if (i == 0) {
      s.y = 0;
      s.height = s.parts.empty() ? 0 : s.parts.front().height;
      s.width = s.parts.empty() ? 0 : s.parts.front().width;
      if (!s.parts.empty()) s.parts.front().y = 0;
      continue;
    }
    s.y = y;
    size_t covered = 0;
    for (Part& p : s.parts) {
      if (!anyLine) {
        firstMargin = p.marginTop;
        p.y = 0;
      } else {
        p.y = y - std::min(lastMargin, p.marginTop);
      }
      anyLine = true;
      y = p.y + p.height;
      lastMargin = p.marginBottom;
      s.width = std::max(s.width, p.width);
      covered += p.pieces;
      if (marked && !markFound && covered >= markPieces_) {
        markFound = true;
        markEnd = y;
        markMargin = lastMargin;
      }
    }
    s.height = y - s.y;
    firstPiece += s.pieces;
  }
  if (segments_.size() < 2) {
    if (markPending_) remembered_ = segments_[0].height;
    markPending_ = false;
    return;
  }
  // The frame around the lines as they are now, and as they were at the mark.
  auto frameFor = [&](int height, int top, int bottom) {
    if (frame_.blockHeight != height || frame_.blockTop != top || frame_.blockBottom != bottom) {
      if (hover_ == &frame_) hover_ = nullptr;
      if (pressed_ == &frame_) pressed_ = nullptr;
      frame_ = LayOutFrame(height, top, bottom);
    }
    return frame_.height;
  };
  frameFor(y, firstMargin, lastMargin);
  if (markPending_) {
    const bool now = !markFound || (markEnd == y && markMargin == lastMargin);
    remembered_ = now ? frame_.height : LayOutFrame(markEnd, firstMargin, markMargin).height;
    markPending_ = false;
  }
  const int top = frame_.linesTop;
  for (size_t i = 1; i < segments_.size(); ++i) {
    segments_[i].y += top;
    for (Part& p : segments_[i].parts) p.y += top;
  }
}

void HtmlDocument::RememberHeight() {
  markPending_ = false;
  // Measured later only where the lines before the mark keep their layout:
  // the mark ends a line of the last line segment.
  if (!layoutDirty_ || !segmented_ || segments_.size() < 2 || pieces_.empty() || !pieces_.back().endsLine) {
    remembered_ = Height();
    return;
  }
  markPending_ = true;
  markSegment_ = segments_.size() - 1;
  markPieces_ = segments_.back().pieces;
}

int HtmlDocument::RememberedHeight() {
  ResolveMark();
  return remembered_;
}

void HtmlDocument::ResolveMark() {
  if (!markPending_) return;
  // The mark's segment is measured even when nothing else changed, and the
  // layout stays due: the caller is about to change the document.
  layoutDirty_ = true;
  Layout();
  layoutDirty_ = true;
}

int HtmlDocument::Width() {
  Layout();
  int w = segments_.size() > 1 ? frame_.width : 0;
  for (const Segment& s : segments_) w = std::max(w, s.width);
  return w;
}

int HtmlDocument::Height() {
  Layout();
  if (segments_.size() > 1) return frame_.height;
  return segments_.empty() ? 0 : segments_[0].height;
}

uint32_t HtmlDocument::Background() {
  Layout();
  static const std::shared_ptr<litehtml::document> none;
  const auto& doc = segments_.front().parts.empty() ? none : segments_.front().parts.front().doc;
  if (doc && doc->root()) {
    // The root's own background, else the body's (which paints the whole canvas).
    for (const char* sel : {"html", "body"}) {
      auto el = sel[0] == 'h' ? doc->root() : doc->root()->select_one(sel);
      const litehtml::background* bg = el ? el->get_background(true) : nullptr;
      if (bg && bg->m_color.alpha) {
        const litehtml::web_color& c = bg->m_color;
        return 0xFF000000u | (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue;
      }
    }
  }
  return 0xFFFFFFFFu;
}

std::string HtmlDocument::Text() {
  Layout();
  std::string utf8;
  for (const Segment& s : segments_)
    for (const Part& p : s.parts) {
      if (!p.doc || !p.doc->root()) continue;
      auto body = p.doc->root()->select_one("body");
      if (body) VisibleText(*body, &utf8);
    }
  return plat::Utf8ToGbk(utf8);
}

void HtmlDocument::Draw(Texture* target, int scrollY, int viewWidth) {
  if (!target) return;
  Layout();
  const int viewH = int(target->Height());
  const int viewW = std::min<int>(viewWidth, int(target->Width()));
  // Each part draws nothing outside its rows (the layout library's clip
  // only skips what lies wholly outside).
  auto draw = [&](const Part& p, int top, int bottom) {
    if (!p.doc || bottom <= scrollY || top >= scrollY + viewH || bottom <= top) return;
    litehtml::position clip(0, std::max(0, top - scrollY), viewW, 0);
    clip.height = std::min(viewH, bottom - scrollY) - clip.y;
    container_->set_clip(clip, litehtml::border_radiuses(), true, true);
    p.doc->draw(reinterpret_cast<litehtml::uint_ptr>(target), 0, top - scrollY, &clip);
    container_->del_clip();
  };
  if (segments_.size() < 2) {
    for (const Part& p : segments_[0].parts) draw(p, p.y, p.y + p.height);
    return;
  }
  // The frame under the lines, then the lines over it, each where the text
  // written whole would draw it: what stands out of a line's rows (a glyph
  // taller than the line) is drawn too.
  draw(frame_, 0, frame_.height);
  constexpr int kOverflow = 64;
  for (size_t i = 1; i < segments_.size(); ++i) {
    for (const Part& p : segments_[i].parts) {
      if (!p.doc || p.y + p.height + kOverflow <= scrollY || p.y - kOverflow >= scrollY + viewH) continue;
      litehtml::position clip(0, 0, viewW, viewH);
      container_->set_clip(clip, litehtml::border_radiuses(), true, true);
      p.doc->draw(reinterpret_cast<litehtml::uint_ptr>(target), 0, p.y - p.skip - scrollY, &clip);
      container_->del_clip();
    }
  }
}

// ---- mouse ---------------------------------------------------------------------------
HtmlDocument::Part* HtmlDocument::PartAt(int y, int* localY) {
  Layout();
  // The latest line part first, then what stands around the lines.
  for (auto it = segments_.rbegin(); it != segments_.rend() && std::next(it) != segments_.rend(); ++it) {
    for (auto p = it->parts.rbegin(); p != it->parts.rend(); ++p) {
      if (y >= p->y + p->marginTop && y < p->y + p->height - p->marginBottom) {
        *localY = y - p->y + p->skip;
        return p->doc ? &*p : nullptr;
      }
    }
  }
  Part* around = segments_.size() > 1 ? &frame_ : segments_[0].parts.empty() ? nullptr : &segments_[0].parts.front();
  if (around && around->doc && y >= around->y && y < around->y + around->height) {
    *localY = y - around->y;
    return around;
  }
  return nullptr;
}

bool HtmlDocument::MouseMove(int x, int y) {
  int ly = 0;
  Part* s = PartAt(y, &ly);
  litehtml::position::vector boxes;
  bool redraw = false;
  if (hover_ && hover_ != s && hover_->doc) redraw = hover_->doc->on_mouse_leave(boxes);
  hover_ = s;
  if (s) s->touched = true;
  if (s) redraw = s->doc->on_mouse_over(x, ly, x, ly, boxes) || redraw;
  return redraw;
}

bool HtmlDocument::LButtonDown(int x, int y) {
  int ly = 0;
  Part* s = PartAt(y, &ly);
  pressed_ = s;
  if (s) s->touched = true;
  litehtml::position::vector boxes;
  return s && s->doc->on_lbutton_down(x, ly, x, ly, boxes);
}

bool HtmlDocument::LButtonUp(int x, int y) {
  Part* s = pressed_;
  pressed_ = nullptr;
  if (!s || !s->doc) return false;
  litehtml::position::vector boxes;
  // The press's segment gets the release, in its own coordinates.
  std::shared_ptr<litehtml::document> keep = s->doc;  // a link handler may rewrite the document
  return keep->on_lbutton_up(x, y - s->y + s->skip, x, y - s->y + s->skip, boxes);
}

bool HtmlDocument::MouseLeave() {
  litehtml::position::vector boxes;
  bool redraw = hover_ && hover_->doc && hover_->doc->on_mouse_leave(boxes);
  hover_ = nullptr;
  return redraw;
}
