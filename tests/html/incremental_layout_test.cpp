// A document that grows line by line and is measured after every write (as
// the chat view does, scrolling to its end each time) lays out only what
// changed. Whatever order the writes and measurements come in, it must
// measure, draw and answer as the same writes laid out once at the end, and
// as the whole text written at once.
#include "html_fixture.h"

#include "engine/html/html_document.h"
#include "engine/html/html_view.h"
#include "engine/graphics/image_io.h"

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

class IncrementalLayoutTest : public HtmlTest {};

// The first row where the two documents draw differently at this scroll, -1
// when none; each over its own background, as the view paints it.
int FirstDifferingRow(HtmlDocument& a, HtmlDocument& b, int width, int height, int scroll) {
  std::unique_ptr<Texture> ta(Texture::Create(uint32_t(width), uint32_t(height), a.Background()));
  std::unique_ptr<Texture> tb(Texture::Create(uint32_t(width), uint32_t(height), b.Background()));
  a.Draw(ta.get(), scroll, width);
  b.Draw(tb.get(), scroll, width);
  for (int y = 0; y < height; ++y)
    if (std::memcmp(ta->Row(uint32_t(y)), tb->Row(uint32_t(y)), size_t(width) * 4) != 0) return y;
  return -1;
}

// A line of chat-like markup: coloured, bold or plain runs of Latin words,
// Chinese characters and escaped characters, some long enough to wrap.
std::string RandomRun(std::mt19937& rng) {
  static const char* const kWords[] = {"line", "a", "wrapping-word", "&lt;b&gt;", "&amp;", "第", "行", "你好",
                                       "12345", "，", "。", "x"};
  std::string text;
  int words = int(rng() % 12) + 1;
  for (int i = 0; i < words; ++i) {
    if (i && rng() % 3) text += ' ';
    text += kWords[rng() % (sizeof kWords / sizeof *kWords)];
  }
  switch (rng() % 4) {
    case 0: return text;
    case 1: return "<b>" + text + "</b>";
    default: {
      char colour[8];
      std::snprintf(colour, sizeof colour, "%06x", unsigned(rng() & 0xFFFFFFu));
      return std::string("<FONT COLOR=\"#") + colour + "\">" + text + "</FONT>";
    }
  }
}

TEST_F(IncrementalLayoutTest, MeasuredAfterEveryWriteDrawsAsLaidOutOnce) {
  const std::string pages[] = {
      // The chat view's own page: its margin comes from the body's style attribute.
      "<html><head><meta charset=\"gbk\"></head><body bgcolor=\"#FFF8E6\" text=\"#433D32\" "
      "style=\"font-size:12px;margin:2px\">",
      "<html><head><style>body{margin:3px;font-size:12px;line-height:14px}</style></head><body><div>欢迎</div>",
      "<html><body style=\"padding:4px\"><b>page</b><br>",
  };
  std::mt19937 rng(20261224);
  for (size_t round = 0; round < 24; ++round) {
    const std::string& page = pages[round % (sizeof pages / sizeof *pages)];
    SCOPED_TRACE("round " + std::to_string(round) + ", page " + page);
    HtmlContainer c1, c2, c3, c4;
    HtmlDocument stepwise(&c1), once(&c2), whole(&c3), eager(&c4);
    const int width = 120 + int(rng() % 200);
    const size_t cap = 20 + rng() % 60;
    for (HtmlDocument* d : {&stepwise, &once, &eager}) {
      d->SetWidth(width);
      d->SetLineCap(cap);
      d->Write(page);
    }
    // A height remembered by stepwise and, laid out at once, by eager; it
    // is asked for later, after more writes, a width change or a new cap.
    bool remembering = false;
    int rememberedThen = 0;
    auto check = [&] {
      if (remembering) {
        EXPECT_EQ(stepwise.RememberedHeight(), rememberedThen);
      }
      remembering = false;
    };
    auto write = [&](const std::string& markup) {
      for (HtmlDocument* d : {&stepwise, &once, &eager}) d->Write(markup);
    };
    const int lines = 1 + int(rng() % 90);
    for (int i = 0; i < lines; ++i) {
      // A line in one or more runs, then its break; measured at random points.
      int runs = 1 + int(rng() % 3);
      for (int r = 0; r < runs; ++r) {
        write(RandomRun(rng));
        if (rng() % 4 == 0) stepwise.Height();
        if (rng() % 8 == 0) {
          check();
          stepwise.RememberHeight();
          rememberedThen = eager.Height();
          remembering = true;
        }
      }
      write("<BR>");
      switch (rng() % 8) {
        case 0: break;
        case 1: case 2: case 3:
          check();
          stepwise.RememberHeight();
          rememberedThen = eager.Height();
          remembering = true;
          break;
        case 4: check(); break;
        default: stepwise.Height();
      }
      if (rng() % 16 == 0) {
        // A width change between writes lays everything out again.
        int w = 120 + int(rng() % 200);
        stepwise.SetWidth(w);
        check();
        eager.SetWidth(w);
        stepwise.Height();
        stepwise.SetWidth(width);
        eager.SetWidth(width);
      }
    }
    check();
    ASSERT_EQ(stepwise.Source(), once.Source());
    // What is left after the cap, written at once.
    whole.SetWidth(width);
    whole.Write(stepwise.Source());
    for (HtmlDocument* other : {&once, &whole}) {
      SCOPED_TRACE(other == &once ? "against the same writes laid out once" : "against the text written whole");
      EXPECT_EQ(stepwise.Height(), other->Height());
      EXPECT_EQ(stepwise.Width(), other->Width());
      EXPECT_EQ(stepwise.Text(), other->Text());
      const int height = stepwise.Height();
      for (int scroll : {0, height / 3, std::max(0, height - 200)})
        EXPECT_EQ(FirstDifferingRow(stepwise, *other, width, 200, scroll), -1) << "scrolled " << scroll;
    }
  }
}

// Lines written after a first part draw where they stand when the whole
// text is written at once, whatever ends the first part and the body, and
// whatever styles the page gives the lines and the page around them.
TEST_F(IncrementalLayoutTest, LinesWrittenLaterStandWhereTheWholeTextPutsThem) {
  std::string dir = plat::ProgramPath();
  dir = dir.substr(0, dir.rfind('/') + 1);
  const std::string css = dir + "incremental_test.css", image = dir + "incremental_test.bmp";
  {
    std::ofstream(css) << "body{margin:5px;font-size:12px;background-color:#e0e0ff}font{background-color:#ffff00}";
    Texture stripes(8, 10, 0xFFFF0000u);   // red over blue: where the image starts shows
    for (uint32_t y = 5; y < 10; ++y)
      for (uint32_t x = 0; x < 8; ++x) stripes.Row(y)[x] = 0xFF0000FFu;
    ASSERT_TRUE(SaveBmpFile(&stripes, image.c_str()));
  }
  struct Case {
    const char* what;
    const char* page;
    const char* line = "<FONT COLOR=\"#0000ff\">line {i}</FONT>";
    bool br = true;                          // each line followed by a write of its own "<BR>"
    size_t cap = 0;                          // the lines kept, when the oldest go
  } cases[] = {
      {"a first part ending with a bottom margin",
       "<html><body style=\"font-size:12px;margin:2px\"><p style=\"margin:0 0 8px\">first</p>"},
      {"a paragraph's own margins", "<html><body style=\"font-size:12px;margin:0\"><p>first</p>"},
      {"a margin through a block, smaller than the body's",
       "<html><body style=\"font-size:12px;margin:10px;background-color:#ffff00\"><div><p style=\"margin:0 0 4px\">"
       "first</p></div>"},
      {"a page without html or body", "<p>first</p>"},
      {"a body with a bottom border and padding",
       "<html><body style=\"font-size:12px;margin:2px;border-bottom:3px solid #ff0000;padding-bottom:5px\">"
       "<div>first</div>"},
      {"a body with borders and padding all round",
       "<html><body style=\"font-size:12px;margin:3px;border:2px solid #00ff00;padding:4px\"><div>first</div>"},
      {"html and body as high as the view",
       "<html><head><style>html,body{height:100%}</style></head>"
       "<body style=\"font-size:12px;margin:2px;border-bottom:2px solid #ff0000\">first<br>"},
      {"a body with a least height",
       "<html><body style=\"font-size:12px;margin:2px;min-height:200px;border-bottom:2px solid #ff0000\">first<br>"},
      {"a linked local style sheet",
       "<html><head><link rel=\"stylesheet\" href=\"incremental_test.css\"></head><body>first<br>"},
      {"a float in the first part",
       "<html><body style=\"font-size:12px;margin:2px\"><div style=\"float:right;width:60px;height:90px;"
       "background-color:#00ff00\"></div>first<br>",
       "<FONT COLOR=\"#0000ff\">line {i} has words to wrap</FONT>"},
      {"lines as paragraphs", "<html><body style=\"font-size:12px;margin:2px\"><div>first</div>",
       "<p>line {i}</p>", false},
      {"lines as divs with margins", "<html><body style=\"font-size:12px;margin:2px\"><div>first</div>",
       "<div style=\"margin:4px 0 7px;background-color:#ffff00\">line {i}</div>", false},
      {"an indented body", "<html><body style=\"font-size:12px;margin:2px;text-indent:16px\">first<br>"},
      {"an indented body with nothing before the lines",
       "<html><body style=\"font-size:12px;margin:2px;text-indent:16px\">"},
      {"an indented body whose first lines went", "<html><body style=\"font-size:12px;margin:2px;text-indent:16px\">",
       "<FONT COLOR=\"#0000ff\">line {i}</FONT>", true, 20},
      {"a background image on the body",
       "<html><body style=\"font-size:12px;margin:2px;background-image:url(incremental_test.bmp)\">first<br>"},
      {"glyphs that stand out of their lines",
       "<html><body style=\"font-size:12px;margin:2px;font-family:sans-serif\">first<br>",
       "<FONT COLOR=\"#0000ff\">[玩家] 你好 第{i}行</FONT>"},
      {"the html element's own bottom border",
       "<html style=\"border-bottom:5px solid #ff00ff\"><body style=\"font-size:12px;margin:2px\">first<br>"},
      {"a wrapper left open around the lines",
       "<html><body style=\"font-size:12px;margin:2px\"><div id=\"chat\" style=\"margin:4px;padding:3px;"
       "border:2px solid #0000ff;background-color:#eeffee\"><div>first</div>"},
      {"two wrappers left open, one styled by the page",
       "<html><head><style>#chat{padding:5px;background-color:#ffeeee}</style></head><body style=\"font-size:12px\">"
       "<div id=\"chat\"><div style=\"border-left:3px solid #ff0000;margin-bottom:6px\">first<br>"},
      {"an indented wrapper left open after a line of the body's own",
       "<html><body style=\"font-size:12px;margin:2px\">title<br><div id=\"chat\" style=\"text-indent:16px;"
       "background-color:#eeffee\">"},
      {"a float in a wrapper left open",
       "<html><body style=\"font-size:12px;margin:2px\"><div id=\"chat\" style=\"padding:2px;"
       "background-color:#eeffee\"><div style=\"float:right;width:60px;height:90px;background-color:#00ff00\"></div>"
       "first<br>",
       "<FONT COLOR=\"#0000ff\">line {i} has words to wrap</FONT>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HtmlContainer c1, c2;
    for (HtmlContainer* ct : {&c1, &c2}) {
      ct->SetViewport(200, 150);
      ct->SetResolver([&](const std::string& url, const std::string&) {
        return url == "incremental_test.css" ? css : url == "incremental_test.bmp" ? image : std::string();
      });
    }
    HtmlDocument pieces(&c1), whole(&c2);
    const int width = 200;
    pieces.SetWidth(width);
    whole.SetWidth(width);
    std::string text = c.page;
    if (c.cap) pieces.SetLineCap(c.cap);
    pieces.Write(c.page);
    for (int i = 0; i < (c.cap ? 60 : 20); ++i) {
      std::string line = c.line;
      line.replace(line.find("{i}"), 3, std::to_string(i));
      pieces.Write(line);
      if (c.br) pieces.Write("<BR>");
      pieces.Height();                       // measured after every line, as the chat view does
      text += line + (c.br ? "<BR>" : "");
    }
    ASSERT_GT(pieces.SegmentCount(), 1u);   // the lines went into segments
    if (c.cap) {
      ASSERT_LT(pieces.LineCount(), 60u);   // the oldest lines went
      text = pieces.Source();
    }
    whole.Write(text);
    EXPECT_EQ(pieces.Height(), whole.Height());
    const int height = whole.Height();
    for (int scroll : {0, height / 2, std::max(0, height - 120)})
      EXPECT_EQ(FirstDifferingRow(pieces, whole, width, 120, scroll), -1) << "scrolled " << scroll;
  }
  std::remove(css.c_str());
  std::remove(image.c_str());
}

// A page opened again with the same text takes the layout it had, where
// nothing can differ: the mouse left no hover or press on it.
TEST_F(IncrementalLayoutTest, PageOpenedAgainDrawsAsANewOne) {
  const std::string page =
      "<html><head><style>a{color:#0000ff}a:hover{color:#ff0000;background-color:#00ff00}</style></head>"
      "<body style=\"font-size:12px;margin:2px\"><a href=\"x\">a link to hover over</a><br>";
  HtmlContainer c1, c2;
  HtmlDocument reused(&c1);
  reused.SetWidth(200);
  for (bool hovered : {false, true}) {
    SCOPED_TRACE(hovered ? "hovered before it was opened again" : "untouched");
    reused.Open();
    reused.Write(page);
    reused.Write("<FONT COLOR=\"#000000\">a line</FONT>");
    reused.Write("<BR>");
    ASSERT_GT(reused.Height(), 0);
    if (hovered) {
      EXPECT_TRUE(reused.MouseMove(10, 8));
    }
    reused.Open();
    reused.Write(page);
    HtmlDocument fresh(&c2);
    fresh.SetWidth(200);
    fresh.Write(page);
    EXPECT_EQ(reused.Height(), fresh.Height());
    EXPECT_EQ(reused.Text(), fresh.Text());
    EXPECT_EQ(FirstDifferingRow(reused, fresh, 200, 60, 0), -1);
  }
}

// A scroll to the end is to the end as it was at the call, though the lines
// written after it are laid out with the ones before it only when the view
// next needs its position.
TEST_F(IncrementalLayoutTest, ScrollToTheEndStaysWhereTheEndWas) {
  HtmlView view;
  ASSERT_TRUE(view.Create(host, 0, 0, 200, 120));
  HtmlContainer c;
  HtmlDocument eager(&c);
  eager.SetWidth(view.ViewWidth());
  const std::string page = "<html><body style=\"font-size:12px;margin:2px\">";
  view.Document().Write(page);
  eager.Write(page);
  int expected = 0;
  for (int i = 0; i < 40; ++i) {
    std::string line = "<FONT COLOR=\"#0000ff\">line " + std::to_string(i) + (i % 3 ? " wraps wraps wraps" : "") + "</FONT>";
    for (const std::string& piece : {line, std::string("<BR>")}) {
      view.Document().Write(piece);
      eager.Write(piece);
    }
    if (i % 5 == 4) {
      // Asked for before the next line is written, and after it.
      EXPECT_EQ(view.ScrollY(), expected) << "line " << i;
    }
    view.ScrollTo(0, -1);
    expected = std::max(0, eager.Height() - view.ViewHeight());
    if (i % 7 == 6) {
      view.Paint();
      EXPECT_EQ(view.ScrollY(), expected) << "line " << i;
    }
  }
  EXPECT_GT(expected, 0);
  // A new page: the end of the old one still holds until the view moves.
  view.Document().Open();
  EXPECT_EQ(view.ScrollY(), expected);
  view.ScrollTo(0, 0);
  EXPECT_EQ(view.ScrollY(), 0);
  view.Destroy();
}

// A page loaded over one whose every line was followed by a scroll to the
// end (the chat view reloading) starts at its top without laying out the
// old page's last lines: nothing would show where their end was. The same
// lines are laid out when the old page is asked for its place.
TEST_F(IncrementalLayoutTest, ANewPageLeavesTheOldEndUnmeasured) {
  for (bool reload : {false, true}) {
    SCOPED_TRACE(reload ? "a new page loaded" : "the old page asked for its place");
    MakeBrowser(0, 0, 200, 120);
    HtmlView* view = browser->View();
    ASSERT_NE(view, nullptr);
    const char page[] = "<html><body style=\"font-size:12px;margin:2px\">";
    browser->LoadHtml("");
    browser->WriteHtml(page, 0);
    for (int i = 0; i < 30; ++i) {
      browser->WriteHtml(("<FONT COLOR=\"#0000ff\">line " + std::to_string(i) + "</FONT>").c_str(), 0);
      browser->WriteHtml("<BR>", 0);
      browser->ScrollTo(0, -1);
      if (i == 19) Pump();   // painted: the first twenty lines are laid out, the last ten wait
    }
    const size_t before = view->Document().PartsLaidOut();
    if (!reload) {
      EXPECT_GT(view->ScrollY(), 0);
      EXPECT_GT(view->Document().PartsLaidOut(), before);
    } else {
      browser->LoadHtml("");
      browser->WriteHtml(page, 0);
      EXPECT_EQ(view->Document().PartsLaidOut(), before);
      EXPECT_EQ(view->ScrollY(), 0);
      browser->WriteHtml("<FONT COLOR=\"#0000ff\">new</FONT><BR>", 0);
      Pump();
      EXPECT_EQ(view->ScrollY(), 0);
      EXPECT_GT(Count(0xFF0000FFu, 0, 0, 200, 30), 0);   // the new line shows at the top
    }
    delete browser;
    browser = nullptr;
  }
}

}  // namespace
