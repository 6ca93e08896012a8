// html_seeds SEED_DIR
// Writes the HTML target's starting inputs into SEED_DIR/fuzz_html/: operation
// streams (html_ops.h) that build the documents the client writes (chat lines
// in coloured fonts with GBK text, a table, lists, links, pieces cut inside a
// tag or a character), lay them out at several widths, draw and click them.
#include "fuzz/html/html_ops.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace fuzz_html;

namespace {

template <size_t N> uint8_t Index(const char* const (&list)[N], const char* name) {
  for (size_t i = 0; i < N; ++i)
    if (std::strcmp(list[i], name) == 0) return uint8_t(i);
  std::fprintf(stderr, "html_seeds: %s is not in the vocabulary\n", name);
  std::exit(1);
}

struct Ops {
  std::vector<uint8_t> b;
  Ops& Open(const char* tag) { return Put({kOpen, Index(kTags, tag)}); }
  Ops& Close(const char* tag) { return Put({kClose, Index(kTags, tag)}); }
  Ops& Tag(const char* tag, const char* attr, const char* attr2 = nullptr) {
    if (!attr2) return Put({kTagAttr, Index(kTags, tag), Index(kAttrs, attr)});
    return Put({uint8_t(kTagAttr | 0x80), Index(kTags, tag), Index(kAttrs, attr), Index(kAttrs, attr2)});
  }
  Ops& Empty(const char* tag, const char* attr) { return Put({uint8_t(kTagAttr | 0x40), Index(kTags, tag), Index(kAttrs, attr)}); }
  Ops& Entity(const char* e) { return Put({kEntity, Index(kEntities, e)}); }
  Ops& Gbk(uint8_t i) { return Put({kGbkChar, i}); }
  Ops& Lead() { return Put({kLeadByte, 0x50}); }
  Ops& Less() { return Put({kLess}); }
  // Text in raw runs of up to twelve bytes, padded with spaces to a multiple of three.
  Ops& Text(std::string t) {
    while (t.size() % 3) t += ' ';
    for (size_t pos = 0; pos < t.size(); pos += 12) {
      std::string run = t.substr(pos, 12);
      b.push_back(uint8_t(kRaw + run.size() / 3 - 1));
      b.insert(b.end(), run.begin(), run.end());
    }
    return *this;
  }
  Ops& Write() { return Put({kWrite}); }
  Ops& Reopen() { return Put({kDocument}); }
  Ops& CloseDocument() { return Put({uint8_t(kDocument | 0x10)}); }
  Ops& Width(int w) { return Put({kWidth, uint8_t(w / 3)}); }
  Ops& Draw(int offset) { return Put({kDraw, uint8_t(offset / 4)}); }
  Ops& Click(int x, int y) { return Put({kClick, uint8_t(x), uint8_t(y / 8)}); }
  Ops& Put(std::initializer_list<uint8_t> bytes) {
    b.insert(b.end(), bytes);
    return *this;
  }
};

std::string g_dir;
bool g_ok = true;

void Save(const char* name, const Ops& ops) {
  std::ofstream f(g_dir + name, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(ops.b.data()), std::streamsize(ops.b.size()));
  if (!f.good()) {
    std::fprintf(stderr, "html_seeds: cannot write %s%s\n", g_dir.c_str(), name);
    g_ok = false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: html_seeds SEED_DIR\n");
    return 2;
  }
  g_dir = fs::absolute(argv[1]).string() + "/fuzz_html/";
  std::error_code ec;
  fs::remove_all(g_dir, ec);
  fs::create_directories(g_dir, ec);

  // Chat lines: a name in one colour, the text in another, a line per write.
  Ops chat;
  for (int line = 0; line < 3; ++line) {
    chat.Tag("font", line == 1 ? " color=red" : " color=\"#ff0000\"").Text("name:").Close("font");
    chat.Tag("font", " face=\"\xCB\xCE\xCC\xE5\"", " size=7").Gbk(0).Gbk(1).Gbk(2).Entity("&amp;").Text("text");
    chat.Close("font").Open("br").Write();
  }
  chat.Draw(0).Width(60).Draw(8);
  Save("chat_lines", chat);

  // A table of two rows, laid out narrow and wide.
  Ops table;
  table.Tag("table", " width=100%").Open("tr").Tag("td", " colspan=0").Text("a").Close("td");
  table.Tag("td", " bgcolor=#00ff00").Gbk(3).Text("b").Close("td").Close("tr");
  table.Open("tr").Tag("th", " rowspan=99999").Text("head").Close("th").Close("tr").Close("table").Write();
  table.Width(30).Draw(0).Width(240).Draw(0);
  Save("table", table);

  // Lists, headings and a pre block with entities.
  Ops lists;
  lists.Open("h1").Text("title").Close("h1").Tag("ul", " style=\"list-style-type:upper-roman\"");
  lists.Open("li").Text("one").Open("li").Entity("&#20013;").Entity("&#x6587;").Close("ul");
  lists.Open("ol").Open("li").Text("two").Close("ol").Open("pre").Text("a  b\n c").Entity("&lt;").Close("pre");
  lists.Write().Draw(0);
  Save("lists", lists);

  // Links, followed by a click over each.
  Ops links;
  links.Tag("a", " href=\"app:12\"").Text("play").Close("a").Open("br");
  links.Tag("a", " href=\"http://example.com/\"").Text("page").Close("a").Write();
  links.Click(4, 4).Click(10, 20).Draw(0);
  Save("links", links);

  // A document written in pieces cut inside a tag and inside a character,
  // closed and opened again.
  Ops cut;
  cut.Less().Text("b").Write().Text(">bold").Close("b").Lead().Write().Text("\xC4").Write();
  cut.CloseDocument().Reopen().Tag("div", " style=\"width:-5px;margin:-100px\"").Empty("img", " src=\"missing.png\"");
  cut.Entity("&#99999999;").Entity("&am").Close("div").Write().Draw(0);
  Save("cut_pieces", cut);

  // Styles: floats, absolute positions, big fonts and borders.
  Ops styles;
  styles.Tag("span", " style=\"font-size:300px\"").Text("X").Close("span");
  styles.Tag("div", " style=\"float:left;position:absolute;left:-9999px\"").Text("far").Close("div");
  styles.Tag("p", " style=\"border:99px solid red\"").Open("center").Open("big").Text("c").Close("big");
  styles.Close("center").Close("p").Write().Width(3).Draw(0);
  Save("styles", styles);
  return g_ok ? 0 : 1;
}
