// A document that grows line by line and is measured after every write (as
// the chat view does, scrolling to its end each time) lays out only what
// changed. Whatever order the writes and measurements come in, it must
// measure, draw and answer as the same writes laid out once at the end, and
// as the whole text written at once.
#include "html_fixture.h"

#include "engine/html/html_document.h"

#include <cstring>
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
    HtmlContainer c1, c2, c3;
    HtmlDocument stepwise(&c1), once(&c2), whole(&c3);
    const int width = 120 + int(rng() % 200);
    const size_t cap = 20 + rng() % 60;
    for (HtmlDocument* d : {&stepwise, &once}) {
      d->SetWidth(width);
      d->SetLineCap(cap);
      d->Write(page);
    }
    const int lines = 1 + int(rng() % 90);
    for (int i = 0; i < lines; ++i) {
      // A line in one or more runs, then its break; measured at random points.
      int runs = 1 + int(rng() % 3);
      for (int r = 0; r < runs; ++r) {
        std::string run = RandomRun(rng);
        stepwise.Write(run);
        once.Write(run);
        if (rng() % 4 == 0) stepwise.Height();
      }
      stepwise.Write("<BR>");
      once.Write("<BR>");
      if (rng() % 8) stepwise.Height();
      if (rng() % 16 == 0) {
        // A width change between writes lays everything out again.
        stepwise.SetWidth(120 + int(rng() % 200));
        stepwise.Height();
        stepwise.SetWidth(width);
      }
    }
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

}  // namespace
