// Table cells whose spans are zero, negative or huge. The layout library
// reads out of its grid on such spans, which only shows under a memory
// checker: the test html.TableSpansUnderValgrind runs this one under
// Valgrind and fails on any invalid read.
#include "html_fixture.h"

#include "engine/html/html_container.h"
#include "engine/html/html_document.h"

namespace {

class TableSpans : public HtmlTest {};

TEST_F(TableSpans, OddSpansLayOutAndKeepEveryCell) {
  const char* spans[] = {"0", "-1", "-2147483648", "1", "2", "3", "1000", "1001", "65534", "65535",
                         "2147483647", "99999999999", "x", ""};
  for (const char* kind : {"colspan", "rowspan"}) {
    for (const char* span : spans) {
      SCOPED_TRACE(std::string(kind) + "=" + span);
      std::string cell = std::string("<td ") + kind + "=\"" + span + "\">b</td>";
      std::string page = "<table><tr><td>a</td>" + cell + "<td>c</td></tr><tr>" + cell +
                         "<td>d</td></tr><tr><td>e</td><td>f</td></tr></table>";
      HtmlContainer container;
      HtmlDocument doc(&container);
      doc.Write(page);
      doc.SetWidth(300);
      EXPECT_GT(doc.Height(), 0);
      EXPECT_EQ(doc.Text(), "abcbdef");
      std::unique_ptr<Texture> t(Texture::Create(300, 200, 0xFFFFFFFFu));
      doc.Draw(t.get(), 0, 300);
    }
  }
}

}  // namespace
