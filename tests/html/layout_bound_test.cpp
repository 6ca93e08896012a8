// The bound on the layout's work. Tables lay their cells out three times,
// inline-blocks and floats their content twice, so nesting them multiplies
// the work. The work is counted, not timed: an image asks its size each time
// it is laid out, so images at the bottom of a page count the layouts there.
#include "html_fixture.h"

#include "engine/html/html_bound.h"
#include "engine/html/html_document.h"

#include <litehtml.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Markup around the content: open repeated `depth` times, then the content, then close as often.
std::string Nest(const std::string& open, const std::string& content, const std::string& close, int depth) {
  return Repeat(open, depth) + content + Repeat(close, depth);
}

struct Bounded {
  size_t imageLayouts = 0;
  std::string text;
  int height = 0;
};

// Lays the page out at the chat view's width; counts the layouts of its images.
Bounded LayOut(const std::string& page) {
  HtmlContainer container;
  container.SetViewport(560, 300);
  HtmlDocument doc(&container);
  doc.Write(page);
  doc.SetWidth(544);
  // Each image asks once when the page is read; every layout asks again.
  size_t images = 0;
  for (size_t at = 0; (at = page.find("<img", at)) != std::string::npos; ++at) ++images;
  Bounded b;
  const size_t before = container.OutsideAsks();
  b.height = doc.Height();
  b.imageLayouts = container.OutsideAsks() - before - images;
  b.text = doc.Text();
  return b;
}

struct Case {
  const char* name;
  std::string page;
  std::string text;
};

void ExpectBounded(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bounded b = LayOut(c.page);
    EXPECT_LE(double(b.imageLayouts), kLayoutWorkBudget);
    EXPECT_GT(b.imageLayouts, 0u);
    EXPECT_GT(b.height, 0);
    EXPECT_EQ(b.text, c.text);
  }
}

class LayoutBoundTest : public HtmlTest {};

// However a table is made, its nesting multiplies the work the same way;
// tables beyond what the budget allows are laid out as blocks, their text kept.
TEST_F(LayoutBoundTest, TableNestingIsBounded) {
  const std::string images = Repeat("<img src=\"p.png\">", 100);
  std::string tags, tagsText;
  for (int i = 0; i < 40; ++i) {
    tags += "<table bgcolor=\"#eeeeee\"><tr><td>a" + std::to_string(i) + "</td><td>";
    tagsText += "a" + std::to_string(i);
  }
  tags += "x" + images;
  tagsText += "x";
  for (int i = 39; i >= 0; --i) {
    tags += "</td></tr><tr><th>c" + std::to_string(i) + "</th></tr></table>";
    tagsText += "c" + std::to_string(i);
  }
  const std::string style = "<style>.t{display:table}.r{display:table-row}.c{display:table-cell}</style>";
  const std::vector<Case> cases = {
      {"table tags", tags, tagsText},
      {"display values in style attributes",
       Nest("<div style=\"display:table\"><div style=\"display:table-row\"><div style=\"display:table-cell\">k",
            "x" + images, "</div></div></div>", 12),
       Repeat("k", 12) + "x"},
      {"display values from a style sheet",
       style + Nest("<div class=\"t\"><div class=\"r\"><div class=\"c\">k", "x" + images, "</div></div></div>", 12),
       Repeat("k", 12) + "x"},
      {"lone cells in the table boxes the layout adds",
       Nest("<span style=\"display:table-cell\">k", "x" + images, "</span>", 12), Repeat("k", 12) + "x"},
      {"inline tables", Nest("<div style=\"display:inline-table\">k", "x" + images, "</div>", 12),
       Repeat("k", 12) + "x"},
      {"important display values",
       Nest("<div style=\"display:table !important\"><p style=\"display:table-cell !important\">k", "x" + images,
            "</p></div>", 12),
       Repeat("k", 12) + "x"},
  };
  ExpectBounded(cases);
}

// The documents that froze the view: deep tables around much content, deep
// blocks or spans inside tables, nested inline-blocks and floats.
TEST_F(LayoutBoundTest, ExpensiveDocumentsStayWithinTheBudget) {
  const std::string table = "<table><tr><td>", tableEnd = "</td></tr></table>";
  std::string paragraphs, paragraphsText;
  for (int i = 0; i < 100; ++i) {
    paragraphs += "<p>p" + std::to_string(i) + "<img src=\"p.png\"></p>";
    paragraphsText += "p" + std::to_string(i);
  }
  const std::vector<Case> cases = {
      {"8 tables around 100 paragraphs", Nest(table, paragraphs, tableEnd, 8), paragraphsText},
      {"8 tables around 100 nested lists",
       Nest(table, Nest("<ul><li>w<img src=\"p.png\">", "", "</li></ul>", 100), tableEnd, 8), Repeat("w", 100)},
      {"8 tables around 100 nested divs",
       Nest(table, Nest("<div>w<img src=\"p.png\">", "", "</div>", 100), tableEnd, 8), Repeat("w", 100)},
      {"div, table and span 200 deep",
       Nest("<div><table><tr><td><span>w<img src=\"p.png\">", "", "</span></td></tr></table></div>", 200),
       Repeat("w", 200)},
      {"inline-blocks 18 deep", Nest("<div style=\"display:inline-block\">w <img src=\"p.png\">", "", "</div>", 18),
       Repeat("w ", 18)},
      {"floats 18 deep", Nest("<div style=\"float:left\">w <img src=\"p.png\">", "", "</div>", 18),
       Repeat("w ", 18)},
  };
  ExpectBounded(cases);
}

// Every placement walks up the boxes around it to one that holds floats, and
// reading a box looks for the ancestors the style rules name: deep nesting
// around much text is read with less nesting, the text kept.
TEST_F(LayoutBoundTest, DeepNestingAroundMuchTextIsBounded) {
  std::string paragraphs, text;
  for (int i = 0; i < 1000; ++i) {
    paragraphs += "<p>paragraph " + std::to_string(i) + " and words</p>";
    text += "paragraph " + std::to_string(i) + " and words";
  }
  const std::string page = Nest("<div>", paragraphs, "</div>", 500);
  HtmlContainer container;
  container.SetViewport(560, 300);
  LayoutBound bound;
  ASSERT_TRUE(ReadForLayout(page, container, &bound));
  EXPECT_LE(bound.work, kLayoutWorkBudget);
  EXPECT_EQ(LayOut(page).text, text);
}

// Placing a float looks at the floats placed before it in the same box, line
// by line: thousands of floats in one box take seconds at the view's widths
// though each is laid out only twice. Those beyond a few hundred are laid out
// in the flow, the text kept; so are floats spread over many boxes.
TEST_F(LayoutBoundTest, ManyFloatsInOneBoxAreBounded) {
  std::string one, text;
  for (int i = 0; i < 3000; ++i) {
    one += "<div style=\"float:" + std::string(i % 2 ? "right" : "left") + ";width:100px\">f" + std::to_string(i) + "</div>";
    text += "f" + std::to_string(i);
  }
  const std::vector<std::pair<const char*, std::string>> pages = {
      {"3,000 floats in the body", one},
      {"in a table cell", "<table><tr><td>" + one + "</td></tr></table>"},
      {"in 40 boxes that hold floats",
       Repeat("<div style=\"overflow:hidden\">" + one.substr(0, one.size() / 10) + "</div>", 40)},
  };
  HtmlContainer container;
  container.SetViewport(560, 300);
  for (const auto& [name, page] : pages) {
    SCOPED_TRACE(name);
    auto doc = ReadForLayout(page, container);
    ASSERT_TRUE(doc);
    doc->render(544);
    // The first floats of each box keep floating, side by side; not all of them do.
    std::vector<litehtml::element::ptr> floating;
    for (litehtml::element::ptr div : doc->root()->select_all("div"))
      if (div->get_float() != litehtml::float_none) floating.push_back(div);
    size_t floats = 0;
    for (size_t at = page.find("float:"); at != std::string::npos; at = page.find("float:", at + 1)) ++floats;
    ASSERT_GT(floating.size(), 2u);
    EXPECT_LT(floating.size(), floats);
    EXPECT_EQ(floating[0]->get_placement().y, floating[1]->get_placement().y);
    EXPECT_NE(floating[0]->get_placement().x, floating[1]->get_placement().x);
  }
  EXPECT_EQ(LayOut(one).text, text);
}

// Every box of a laid-out page, in document order: its tag and where it stands.
std::vector<std::string> Boxes(litehtml::document& doc) {
  std::vector<std::string> out;
  std::vector<litehtml::element*> todo{doc.root().get()};
  while (!todo.empty()) {
    litehtml::element* el = todo.back();
    todo.pop_back();
    const litehtml::position p = el->get_placement();
    const char* tag = el->get_tagName();
    out.push_back(std::string(tag ? tag : "") + " " + std::to_string(p.x) + "," + std::to_string(p.y) + " " +
                  std::to_string(p.width) + "x" + std::to_string(p.height));
    for (size_t i = el->get_children_count(); i-- > 0;) todo.push_back(el->get_child(int(i)).get());
  }
  return out;
}

// Pages that the layout library alone lays out well within a second at the
// view's widths are laid out box for box as it lays them out: the bound
// leaves them alone, and so does the nesting they are read with (rows, cells
// and items whose end tags HTML leaves out do not nest).
TEST_F(LayoutBoundTest, OrdinaryPagesLayOutAsTheLibraryLaysThemOut) {
  std::string chat =
      "<html><head><meta charset=\"gbk\"></head><body bgcolor=\"#FFF8E6\" text=\"#433D32\" "
      "style=\"font-size:12px;margin:2px\">";
  for (int i = 0; i < 2000; ++i) chat += "<FONT COLOR=\"#ff0000\">[player] good game " + std::to_string(i) + "</FONT><BR>";
  std::string words;
  for (int i = 0; i < 200; ++i) words += "word" + std::to_string(i) + " ";
  std::string longTable = "<table border=1 cellpadding=2 width=\"100%\">";
  for (int i = 0; i < 2500; ++i)
    longTable += "<tr><td>" + std::to_string(i) + "</td><td>name " + std::to_string(i) +
                 "</td><td>the row's text, a few words</td><td align=right>" + std::to_string(i * 7) + ".50</td></tr>";
  longTable += "</table>";
  std::string gallery;
  for (int i = 0; i < 600; ++i)
    gallery += "<div style=\"float:left;width:120px;margin:4px;border:1px solid #ccc\"><img src=\"p.png\" width=100 "
               "height=80><br>card " + std::to_string(i) + "</div>";
  std::string article = "<table width=\"100%\"><tr><td width=120 valign=top>";
  for (int i = 0; i < 20; ++i) article += "<a href=\"#" + std::to_string(i) + "\">section " + std::to_string(i) + "</a><br>";
  article += "</td><td><table cellpadding=4>";
  for (int i = 0; i < 200; ++i)
    article += "<tr><td><h3>Part " + std::to_string(i) + "</h3><p>" + words.substr(0, 600) + "</p></td></tr>";
  article += "</table></td></tr></table>";
  std::string rows = "<table border=1>", items = "<ul>", terms = "<dl>";
  for (int i = 0; i < 100; ++i) rows += "<tr><td>a" + std::to_string(i) + "<td>b";
  for (int i = 0; i < 200; ++i) items += "<li>item " + std::to_string(i);
  for (int i = 0; i < 150; ++i) terms += "<dt>term " + std::to_string(i) + "<dd>what it means";
  const std::vector<std::pair<const char*, std::string>> pages = {
      {"the chat page with 2,000 lines", chat},
      {"a local page", "<html><body><p>&#26412;&#22320;&#39029;&#38754; local page</p></body></html>"},
      {"an advertisement laid out in three tables",
       Nest("<table border=1 width=\"100%\"><tr><td width=50>x</td><td>", "<p>" + words + "</p>", "</td></tr></table>",
            3)},
      {"six tables around a line", Nest("<table><tr><td>", "one line", "</td></tr></table>", 6)},
      {"inline-blocks and floats",
       "<div style=\"float:right;width:40%\"><span style=\"display:inline-block\">a <b style=\"float:left\">b</b></span>"
       "</div><p>" + words + "</p>"},
      {"a table of 2,500 rows", longTable},
      {"a gallery of 600 floated cards", gallery},
      {"an article in two layout tables", article},
      {"20 nested inline-blocks",
       Nest("<div style=\"display:inline-block;border:1px solid\">", "x", "</div>", 20)},
      {"100 rows without end tags", rows},
      {"200 items without end tags", items},
      {"150 terms without end tags", terms},
      {"a page styled by rules that name ancestors",
       "<style>#main .post div p{margin:4px} ul li a{color:blue} body div div span{color:red}</style>"
       "<div id=\"main\"><div class=\"post\">" +
           Nest("<div>", Repeat("<p>a <span>line</span> of text</p>", 300), "</div>", 10) + "</div></div>"},
  };
  HtmlContainer container;
  for (const auto& [name, page] : pages) {
    for (int width : {560, 209}) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(width));
      container.SetViewport(width, 300);
      auto alone = litehtml::document::createFromUTF8(page.c_str(), &container, container.Context(),
                                                      container.FixedStyles());
      LayoutBound bound;
      auto bounded = ReadForLayout(page, container, &bound);
      ASSERT_TRUE(alone && bounded);
      alone->render(width - HtmlView::kScrollBarWidth);
      bounded->render(width - HtmlView::kScrollBarWidth);
      EXPECT_EQ(bound.boxesFlattened, 0u);
      EXPECT_EQ(bounded->height(), alone->height());
      EXPECT_TRUE(Boxes(*bounded) == Boxes(*alone));
    }
  }
}

// Pages that cost the parser or the layout far more than their size says
// are read within bounds: the cells of a row span at most the columns a
// row may have (and one more for each cell beyond) (the table's grid holds every column of its widest row for
// each row), and a tag keeps at most the attribute names the parser is
// given. Each is laid out at the view's widths.
TEST_F(LayoutBoundTest, CostlyMarkupIsReadWithinBounds) {
  std::string spans = "<table><tr>";
  for (int i = 0; i < 1000; ++i) spans += "<td colspan=1000>s</td>";
  spans += "</tr>" + Repeat("<tr><td>r</td></tr>", 39) + "</table>";
  std::string unclosedSpans = "<table>" + Repeat("<tr>" + Repeat("<td colspan=600>s", 3), 40) + "</table>";
  std::string attributes = "<div";
  for (int i = 0; i < 40000; ++i) attributes += " a" + std::to_string(i);
  attributes += ">x</div>";
  struct Case {
    const char* name;
    std::string page;
  };
  const Case cases[] = {
      {"a row of 1,000 cells spanning 1,000 columns each", spans},
      {"rows of wide cells without end tags", unclosedSpans},
      {"a div with 40,000 attribute names", attributes},
  };
  HtmlContainer container;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    container.SetViewport(560, 300);
    auto doc = ReadForLayout(c.page, container);
    ASSERT_TRUE(doc);
    for (litehtml::element::ptr row : doc->root()->select_all("tr")) {
      // Beyond the columns a row may have, a cell takes its own one.
      size_t columns = 0, cells = row->get_children_count();
      for (size_t i = 0; i < cells; ++i)
        columns += size_t(std::atol(row->get_child(int(i))->get_attr("colspan", "1")));
      EXPECT_LE(columns, std::max(HtmlDocument::kMostColumns + cells - 1, cells));
    }
    if (litehtml::element::ptr div = doc->root()->select_one("div")) {
      EXPECT_TRUE(div->get_attr("a999"));
      EXPECT_FALSE(div->get_attr("a1000"));
    }
    for (int width : {560, 209}) {
      doc->render(width - HtmlView::kScrollBarWidth);
      EXPECT_GT(doc->height(), 0);
    }
  }
}

std::string WithoutSpaces(std::string s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\n'; }), s.end());
  return s;
}

// A style rule with descendant combinators tries every way of picking its
// parts among the ancestors of each element its last part matches: deep
// nesting under such a rule is read with less nesting, its text kept, so
// the page is read and laid out within a second at the view's widths.
TEST_F(LayoutBoundTest, DeepSelectorsAreMatchedWithinASecond) {
  std::string paragraphs, links, text, linkText;
  for (int i = 0; i < 2000; ++i) {
    paragraphs += "<p>p" + std::to_string(i) + "</p>";
    text += "p" + std::to_string(i);
  }
  for (int i = 0; i < 600; ++i) {
    links += "<a href=\"#\">a" + std::to_string(i) + "</a> ";
    linkText += "a" + std::to_string(i) + " ";
  }
  struct Case {
    const char* name;
    std::string page;
    std::string text;
  };
  const Case cases[] = {
      {"30 divs around 2,000 paragraphs",
       "<style>.page div div div p{color:red}</style><div class=\"other\">" + Nest("<div>", paragraphs, "</div>", 30) +
           "</div>",
       text},
      {"60 divs around 600 links", "<style>#main div div div div a{color:red}</style>" + Nest("<div>", links, "</div>", 60),
       linkText},
      {"a short page with a deeper selector",
       "<style>#main div div div div div div div a{color:red}</style>" +
           Nest("<div>", Repeat("<a>x</a>", 20), "</div>", 100),
       Repeat("x", 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = std::chrono::steady_clock::now();
    for (int width : {560, 209}) {
      HtmlContainer container;
      container.SetViewport(width, 300);
      HtmlDocument doc(&container);
      doc.Write(c.page);
      doc.SetWidth(width - HtmlView::kScrollBarWidth);
      EXPECT_GT(doc.Height(), 0);
      EXPECT_EQ(WithoutSpaces(doc.Text()), WithoutSpaces(c.text));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  }
}

}  // namespace
