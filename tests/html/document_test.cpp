// The document model: open, write and close; the markup scan that decides
// when writes can go into segments; segments laid out like one document; the
// line cap.
#include "html_fixture.h"

#include "engine/html/html_document.h"

#include <litehtml.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

enum Op { Load, Write, WriteClose, Clear };
struct Step {
  Op op;
  const char* html;
};
struct SequenceCase {
  const char* name;
  std::vector<Step> steps;
  const char* source;   // everything written since the last open
  const char* text;     // the visible text
};

class DocumentTest : public HtmlTest {};

TEST_F(DocumentTest, LoadWriteCloseClearSequences) {
  const std::vector<SequenceCase> cases = {
      {"load", {{Load, "<p>a</p>"}}, "<p>a</p>", "a"},
      {"a write after a load starts a new page", {{Load, "a"}, {Write, "b"}}, "b", "b"},
      {"writes to an open page append", {{Write, "a"}, {Write, "b"}, {Write, "c"}}, "abc", "abc"},
      {"a closed page is replaced", {{WriteClose, "a"}, {Write, "b"}}, "b", "b"},
      {"clear empties", {{Load, "<p>a</p>"}, {Clear, ""}}, "", ""},
      {"writes after clear", {{Clear, ""}, {Write, "a"}, {Write, "b"}}, "ab", "ab"},
      {"markup split over writes", {{Write, "<b>x"}, {Write, "y</b>"}, {Write, "z"}}, "<b>xy</b>z", "xyz"},
      {"the chat page and its lines",
       {{Load, ""}, {Write, "<html><body>top</body></html>"}, {Write, "<FONT COLOR=\"#ff0000\">one</FONT>"},
        {Write, "<BR>"}, {Write, "<FONT COLOR=\"#00ff00\">&lt;BR&gt;</FONT>"}, {Write, "<BR>"}},
       "<html><body>top</body></html><FONT COLOR=\"#ff0000\">one</FONT><BR><FONT COLOR=\"#00ff00\">&lt;BR&gt;</FONT><BR>",
       "topone<BR>"},
      {"an entity cut between writes", {{Write, "<i>x</i>"}, {Write, "a&am"}, {Write, "p;b"}}, "<i>x</i>a&amp;b",
       "xa&b"},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    MakeBrowser(0, 0, 200, 100);
    for (const Step& s : c.steps) {
      switch (s.op) {
        case Load: EXPECT_EQ(browser->LoadHtml(s.html), 1); break;
        case Write: EXPECT_EQ(browser->WriteHtml(s.html, 0), 1); break;
        case WriteClose: EXPECT_EQ(browser->WriteHtml(s.html, 1), 1); break;
        case Clear: EXPECT_EQ(browser->Clear(), 1); break;
      }
    }
    HtmlDocument& doc = browser->View()->Document();
    EXPECT_EQ(doc.Source(), c.source);
    // Escaped markup in a line is text, not a break.
    EXPECT_EQ(doc.Text(), c.text);
    delete browser;
    browser = nullptr;
  }
}

TEST(MarkupScan, CompleteAndOpenMarkup) {
  struct Case {
    const char* markup;
    bool closed;
    size_t lines;
    bool endsLine;
  };
  const Case cases[] = {
      {"plain text", true, 0, false},
      {"<FONT COLOR=\"#ff0000\">a &amp; b</FONT>", true, 0, false},
      {"<BR>", true, 1, true},
      {"a<br/>b<BR >", true, 2, true},
      {"<div>x</div>", true, 1, true},
      {"<b>open", false, 0, false},
      {"close</b>", false, 0, false},
      {"<font color=\"a>b\">x</font>", true, 0, false},
      {"<font color=\"unterminated>", false, 0, false},
      {"<!-- a comment <b> -->", true, 0, false},
      {"<!-- open comment", false, 0, false},
      {"<script>if (a<b) x();</script>", true, 0, false},
      {"<style>p{}", false, 0, false},
      {"a &amp", false, 0, false},
      {"a <", false, 0, false},
      {"1 < 2", true, 0, false},
      {"<img src=x.png>", true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    HtmlDocument::Scan s = HtmlDocument::ScanMarkup(c.markup, false);
    EXPECT_EQ(s.closed, c.closed);
    if (c.closed) {
      EXPECT_EQ(s.lines, c.lines);
      EXPECT_EQ(s.endsLine, c.endsLine);
    }
  }
  // A whole page closes its own elements; html, head and body may stay open.
  EXPECT_TRUE(HtmlDocument::ScanMarkup("<html><head><title>t</title></head><body><p>x</p>", true).closed);
  EXPECT_FALSE(HtmlDocument::ScanMarkup("<html><body><div>", true).closed);
}

// Chat lines written one by one look as the same page written at once.
TEST_F(DocumentTest, SegmentsLayOutLikeOneDocument) {
  const std::string style =
      "<html><head><style>body{margin:3px;font-size:12px;line-height:14px;background-color:#eeeeff}</style></head>";
  for (bool endsInline : {false, true}) {
  SCOPED_TRACE(endsInline ? "the page ends inside a line" : "the page ends a line");
  const std::string page = style + (endsInline ? "<body><b>欢迎</b></body></html>" : "<body><div>欢迎</div></body></html>");
  std::string lines;
  HtmlContainer c1, c2;
  HtmlDocument pieces(&c1), whole(&c2);
  pieces.Write(page);
  for (int i = 0; i < 60; ++i) {
    std::string frag = "<FONT COLOR=\"#0000ff\">第" + std::to_string(i) + "行 line " + std::to_string(i) + "</FONT>";
    pieces.Write(frag);
    pieces.Write("<BR>");
    lines += frag + "<BR>";
  }
  whole.Write(page + lines);
  pieces.SetWidth(180);
  whole.SetWidth(180);
  // Lines go into segments below the first line end; the first line joins the page.
  EXPECT_GT(pieces.SegmentCount(), 2u);
  EXPECT_EQ(whole.SegmentCount(), 1u);
  EXPECT_EQ(pieces.Text(), whole.Text());
  EXPECT_EQ(pieces.Height(), whole.Height());
  EXPECT_GT(pieces.Height(), 60 * 14);
  EXPECT_EQ(pieces.Background(), 0xFFEEEEFFu);
  // Every line at the same place: the two pictures are alike, at the top and scrolled.
  for (int scroll : {0, 300}) {
    std::unique_ptr<Texture> a(Texture::Create(180, 400, 0xFF808080u)), b(Texture::Create(180, 400, 0xFF808080u));
    pieces.Draw(a.get(), scroll, 180);
    whole.Draw(b.get(), scroll, 180);
    int differing = -1;
    for (uint32_t y = 0; y < 400 && differing < 0; ++y)
      if (std::memcmp(a->Row(y), b->Row(y), 180 * 4) != 0) differing = int(y);
    EXPECT_EQ(differing, -1) << "scrolled " << scroll;
  }
  // An unbalanced write folds everything back into one document.
  pieces.Write("<div>open");
  EXPECT_EQ(pieces.SegmentCount(), 1u);
  EXPECT_EQ(pieces.Source(), page + lines + "<div>open");
  }
}

TEST_F(DocumentTest, GrowingDocumentKeepsItsLastLines) {
  HtmlContainer c;
  HtmlDocument doc(&c);
  doc.Write("<html><body><div>head</div></body></html>");
  for (int i = 0; i < 2100; ++i) {
    doc.Write("<FONT COLOR=\"#000000\">line " + std::to_string(i) + ";</FONT>");
    doc.Write("<BR>");
  }
  // The last 2,000 lines and at most one segment more; the oldest are gone.
  EXPECT_GE(doc.LineCount(), 2000u);
  EXPECT_LE(doc.LineCount(), 2000u + HtmlDocument::kSegmentLines);
  std::string src = doc.Source();
  const size_t first = 2100 - doc.LineCount();
  EXPECT_EQ(src.find("line " + std::to_string(first - 1) + ";"), std::string::npos);
  EXPECT_NE(src.find("line " + std::to_string(first) + ";"), std::string::npos);
  EXPECT_NE(src.find("line 2099;"), std::string::npos);
  EXPECT_EQ(src.rfind("<html><body><div>head</div></body></html>", 0), 0u);
  doc.SetWidth(300);
  std::string text = doc.Text();
  EXPECT_EQ(text.rfind("headline " + std::to_string(first) + ";", 0), 0u) << text.substr(0, 40);
  // A smaller cap applies from the next write.
  doc.SetLineCap(40);
  doc.Write("<BR>");
  EXPECT_GE(doc.LineCount(), 40u);
  EXPECT_LE(doc.LineCount(), 40u + HtmlDocument::kSegmentLines);
}

}  // namespace

namespace {

// Pages that once broke the layout library or could: each lays out and keeps its text.
TEST_F(DocumentTest, HostilePagesLayOut) {
  std::string deep;
  for (int i = 0; i < 20000; ++i) deep += i % 2 ? "<b>" : "<div>";
  struct Case {
    const char* name;
    std::string page;
    std::string text;
  };
  const Case cases[] = {
      {"nesting far deeper than any page", deep + "x", "x"},
      {"the root laid out as a table cell", "<html style=\"display:table-cell\"><body><td>x</td></body></html>", "x"},
      {"the root floated and positioned", "<html style=\"float:left;position:absolute\"><p>x</p></html>", "x"},
      {"an unclosed tag", "a<font color=\"#ff", "a"},
      {"a cut character at the end", "a\xD6", "a?"},
      {"a stray end tag", "</div></font>x", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HtmlContainer container;
    HtmlDocument doc(&container);
    doc.Write(c.page);
    doc.SetWidth(200);
    EXPECT_GT(doc.Height(), 0);
    EXPECT_EQ(doc.Text(), c.text);
  }
  // Nesting within the limit is kept byte for byte.
  const std::string page = "<div><b>a</b><br><img src=x><p>b</p></div><!-- c -->";
  EXPECT_EQ(HtmlDocument::LimitNesting(page, HtmlDocument::kMaxDepth), page);
  EXPECT_EQ(HtmlDocument::LimitNesting("<b><i><u>x</u></i></b>", 2), "<b><i>x</i></b>");
}

// A chat page that leaves its wrapper open still takes its lines in
// segments inside it: each new line lays out only the lines of its segment,
// and the cap drops the oldest.
TEST_F(DocumentTest, LinesInAWrapperLeftOpenAreSegmentedAndCapped) {
  const std::string pages[] = {
      "<html><body><div id=\"chat\">",
      "<html><body style=\"margin:2px\"><div id=\"chat\" style=\"padding:4px\"><div class=\"lines\">",
      "<html><body><table width=\"100%\"><tr><td>",
  };
  for (const std::string& page : pages) {
    SCOPED_TRACE(page);
    HtmlContainer container;
    HtmlDocument doc(&container);
    doc.SetWidth(300);
    doc.SetLineCap(100);
    doc.Write(page);
    for (int i = 0; i < 300; ++i) {
      doc.Write("<FONT COLOR=\"#ff0000\">line " + std::to_string(i) + "</FONT>");
      doc.Write("<BR>");
      EXPECT_GT(doc.Height(), 0);
    }
    EXPECT_GT(doc.SegmentCount(), 2u);
    const std::string text = doc.Text();
    size_t lines = 0;
    for (size_t at = text.find("line "); at != std::string::npos; at = text.find("line ", at + 1)) ++lines;
    EXPECT_GE(lines, 100u);
    EXPECT_LE(lines, 100 + HtmlDocument::kSegmentLines);
    EXPECT_NE(text.find("line 299"), std::string::npos);
  }
}

// The deepest element of a parsed page below its body, counting the elements
// the parser adds (row groups), 0 for a body of text alone.
size_t TreeDepth(const litehtml::element& el, size_t depth) {
  size_t most = depth;
  for (size_t i = 0; i < el.get_children_count(); ++i) {
    litehtml::element::ptr c = el.get_child(int(i));
    const char* tag = c ? c->get_tagName() : nullptr;
    if (!tag || !tag[0]) continue;
    const bool implicit = !std::strcmp(tag, "html") || !std::strcmp(tag, "head") || !std::strcmp(tag, "body");
    most = std::max(most, TreeDepth(*c, depth + (implicit ? 0 : 1)));
  }
  return most;
}

// Nesting is counted as the parser nests: end tags that HTML leaves out are
// implied where the parser implies them, so markup is cut exactly where the
// parsed tree passes the depth, and not before.
TEST_F(DocumentTest, NestingIsCountedAsTheParserNests) {
  const char* const cases[] = {
      "<ul><li>a<li>b<li><ul><li>c<li>d</ul><li>e</ul>",
      "<dl><dt>a<dd>b<dt>c<dd><b>d</b></dl>",
      "<table><tr><td>a<td>b<tr><td><table><td>c</table></table>",
      "<table><thead><tr><th>h<tbody><tr><td>a<tfoot><tr><td>f</table>",
      "<p>a<div>b<p>c<ul><li>d</ul></div>",
      "<div><h1>a<h2>b</h2></div>",
      "<select><option>a<option>b<optgroup><option>c</select>",
      "<div><span><i>a</i></span></div><p><b>b<p>c",
  };
  for (const char* markup : cases) {
    SCOPED_TRACE(markup);
    HtmlContainer container;
    auto doc = litehtml::document::createFromUTF8(markup, &container, container.Context(), container.FixedStyles());
    ASSERT_TRUE(doc);
    const size_t depth = TreeDepth(*doc->root(), 0);
    ASSERT_GT(depth, 1u);
    EXPECT_EQ(HtmlDocument::LimitNesting(markup, depth), markup);
    EXPECT_NE(HtmlDocument::LimitNesting(markup, depth - 1), markup);
  }
}

}  // namespace
