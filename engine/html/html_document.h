// HtmlDocument: one HTML document as it is written, laid out and drawn.
//
// Writing follows the open, write, close model: Write on a closed document
// starts a new one, later writes append to it until Close. Written text is
// GBK, whatever the page declares, and becomes UTF-8 only for the layout
// library. A page the view read itself (a file) is read in the character set
// it names (html_charset.h) and then kept as UTF-8.
//
// A document that grows by many small writes (the chat view adds every line
// this way) is not laid out again as a whole for each write. Once what was
// written so far ends a line outside any tag, each further write that is
// complete markup by itself goes into a run of small segment documents below
// the first part (inside the elements the first part leaves open, such as a
// wrapper around the lines: each segment opens them again without their top
// and bottom edges, heights or paint); only the last segment is parsed and
// laid out again, and within it only the lines written since it was last laid out (the lines before them
// keep their layout until the segment is full, when it is laid out once
// more as one). The segments carry the first part's style sheets and body
// attributes, so they look the same; the page around them (html and body
// with their heights, backgrounds and edges, and what the first part holds)
// is a frame: the first part with a block as high as the lines where they
// go (inside the elements it leaves open), laid out again when that height changes, drawn under the lines.
// Margins of lines that meet across parts collapse as they would in one
// document. Lines begin in segments once nothing the first part floats
// stands beside them. A write that leaves markup open folds
// everything back into one document. Segment writes are capped: the document keeps its last lines up
// to the cap (2,000 by default), dropping the oldest a segment at a time, so
// it holds between the cap and one segment (16 lines) more.
#pragma once

#include "engine/graphics/texture.h"

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class HtmlContainer;
namespace litehtml {
class document;
}

class HtmlDocument {
 public:
  explicit HtmlDocument(HtmlContainer* container);
  ~HtmlDocument();

  // ---- writing (GBK) ----
  void Open();                               // an empty, open document
  void Write(const std::string& bytes);      // a closed document is opened first
  // A new document of a page as the view read it, in its own character set; closed.
  void WritePage(const std::string& bytes);
  void Close();
  bool IsOpen() const { return open_; }
  // Everything written since the last open, in GBK (a page in another set
  // converted, its characters that GBK lacks in their nearest forms).
  std::string Source() const;
  std::string Text();                        // the visible text of the body (GBK), laid out first
  void SetLineCap(size_t lines) { cap_ = lines; }
  size_t LineCount() const;                  // lines held in segments
  static constexpr size_t kSegmentLines = 16;  // a segment holds about this many lines
  size_t SegmentCount() const { return segments_.size(); }

  // ---- layout and drawing ----
  void SetWidth(int width);                  // the layout width; everything is laid out again
  void Layout();                             // brings changed parts up to date
  int Width();
  int Height();
  uint32_t Background();                     // the page's background colour (ARGB)
  // The height as it is now, measured when RememberedHeight asks: lines
  // written in between are not laid out for it, and the lines before them
  // are laid out as they would have been now.
  void RememberHeight();
  int RememberedHeight();
  // The height remembered last is not wanted: what it would have measured
  // is not laid out for it. RememberedHeight keeps the one measured before.
  void ForgetRememberedHeight() { markPending_ = false; }
  size_t PartsLaidOut() const { return partsLaidOut_; }   // every layout of a part so far
  // Draws the content rows [scrollY, scrollY + target height) at the target's top.
  void Draw(Texture* target, int scrollY, int viewWidth);

  // ---- mouse, in content coordinates; true when something must be redrawn ----
  bool MouseMove(int x, int y);
  bool LButtonDown(int x, int y);
  bool LButtonUp(int x, int y);
  bool MouseLeave();

  // Whether markup leaves nothing open and ends outside a tag, comment or
  // entity, and what it leaves open; counts its line ends (<br> and the ends
  // of blocks).
  struct Scan {
    bool complete = true;                    // ends outside a tag, comment or entity, closing only its own
    std::vector<std::string> open;           // ... then the start tags it leaves open, outermost first
    bool closed = true;
    size_t lines = 0;
    bool endsLine = false;
  };
  static Scan ScanMarkup(const std::string& gbk, bool whole);
  // The markup without the start tags that would nest elements deeper than
  // maxDepth (their content stays, their end tags go with them), and with no
  // start tag holding more than kMostAttributes attribute names (the first
  // are kept), and with the cells of a row spanning no more than
  // kMostColumns columns together (a cell that would pass it spans what is
  // left, at least one). Depth is counted as the parser nests: a start tag closes what
  // HTML lets it close without an end tag first (list items, terms, cells,
  // rows, paragraphs), so rows and items left unclosed are not nested.
  // Pages are parsed through it: reading and laying out a box cost more the
  // deeper it stands, the parser's own work grows with the depth at every tag
  // and with the names before each attribute, and far deeper nesting would
  // exhaust the parser's stack. Markup within both bounds is kept byte for
  // byte. (What multiplies the layout's work is bounded on the parsed page:
  // html_bound.h.)
  static constexpr size_t kMaxDepth = 128;
  static constexpr size_t kMostAttributes = 1000;
  static constexpr size_t kMostColumns = 1000;   // the cells of a row span no more

  // depths, when given, counts the elements kept by name and depth (1 for
  // an element in the body).
  using Depths = std::map<std::string, std::vector<size_t>>;
  static std::string LimitNesting(const std::string& markup, size_t maxDepth, Depths* depths = nullptr);

 private:
  struct Piece {
    std::string text;                        // as the document keeps it
    size_t lines = 0;
    bool endsLine = false;
  };
  // One laid-out document over consecutive pieces of a segment.
  struct Part {
    size_t pieces = 0;
    std::shared_ptr<litehtml::document> doc;
    int y = 0, height = 0, width = 0;        // y: in the whole document
    // Line parts: the empty rows of the margins at its top and bottom, and
    // the rows above them that are not the lines' (the empty line that
    // takes the body's first line), drawn above its top.
    int marginTop = 0, marginBottom = 0;
    int skip = 0;
    // The frame: where the lines' block begins, and the block it was laid out with.
    int linesTop = 0;
    int blockHeight = -1, blockTop = 0, blockBottom = 0;
    bool selfContained = false;              // laid out from its text alone, asking for no image or style sheet
    bool touched = false;                    // the mouse reached it: an element may show a hover or a press
  };
  // The first part of the page before the last open, while no mouse touched
  // it: the page opened again with the same text at the same size takes it
  // in place of a layout of its own.
  struct Spare {
    bool held = false;
    std::string text;
    bool utf8 = false;
    int width = 0, viewW = 0, viewH = 0;
    Part part;
  };
  struct Segment {
    size_t pieces = 0;                       // line segments: how many pieces
    size_t lines = 0;
    // Laid out as one part; the last segment, while it grows, as runs of
    // whole lines, so that a line added lays out only the run it joins.
    std::deque<Part> parts;
    size_t laidPieces = 0;                   // the pieces the parts cover
    int y = 0, height = 0, width = 0;
    bool stale = true;                       // laid out again as one part
  };
  std::string Kept(const std::string& bytes) const;   // a write as the document keeps it
  std::string Utf8(const std::string& kept) const;
  void FoldPieces();
  void Cap();
  void ResolveMark();                        // what lies before the mark is about to change: measure it now
  std::string PartHtml(size_t index, size_t from, size_t count) const;
  Part LayOutPart(size_t index, size_t from, size_t count);
  Part LayOutHtml(const std::string& utf8);
  // The frame around lines of this height whose first and last margins are these.
  Part LayOutFrame(int height, int top, int bottom);
  // Lays out the first part alone when it must be, and tells whether
  // something it floats would stand beside lines written after it; notes
  // whether it takes the body's first line itself.
  bool FloatsBesideLines();
  void DropParts(Segment& s, size_t keep);   // forgets the parts after the first keep
  Part* PartAt(int y, int* localY);

  HtmlContainer* container_;
  bool open_ = false;
  bool segmented_ = false;                   // pieces go into line segments
  // The text is kept in UTF-8, not GBK (a page read in its own set).
  bool utf8_ = false;
  std::string base_;                         // the first part
  std::deque<Piece> pieces_;                 // the segment writes, oldest first
  std::deque<Segment> segments_;             // [0] the first part, then line segments
  std::string prefix_;                       // head, body and wrapper tags of every line segment (UTF-8)
  std::vector<std::string> wrappers_;        // the elements the first part leaves open around the lines
  // The page around the lines while there are segments.
  Part frame_;
  size_t besideFloats_ = 0;                  // writes kept in the first part beside its floats
  bool firstLineTaken_ = true;               // the first part holds a line of the lines' parent's own
  size_t cap_ = 2000;
  int width_ = 0;
  bool layoutDirty_ = true;
  // A remembered height not measured yet: the end of the last segment's
  // first markPieces_ pieces, segment markSegment_.
  bool markPending_ = false;
  size_t markSegment_ = 0, markPieces_ = 0;
  int remembered_ = 0;
  size_t partsLaidOut_ = 0;
  Spare spare_;
  Part* pressed_ = nullptr;                  // parts stay in place while their segment is kept
  Part* hover_ = nullptr;
};
