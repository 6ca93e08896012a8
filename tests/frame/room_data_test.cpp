// The room's data files and text rules on small fixtures: the title tables
// and phrases read from XML with several top-level elements, the title rule,
// the forbidden-word list and its match, the chat line's cuts, the chat
// view's fragment and the emote panel's shortening.
#include "frame/room_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The declaration names GBK and the fixtures' literals are GBK bytes, two to each Chinese
// character; the byte limits worked out in these tests rely on that width.
std::string Decl() { return "<?xml version=\"1.0\" encoding=\"GBK\"?>\n"; }

TEST(RoomData, LevelTablesReadEveryEntryAfterTheFirstBoundedAndInOrder) {
  std::string many;
  // 120 entries, t0 at threshold 0 up to t119 at 1190, run 20 past the 100 that a table keeps.
  for (int i = 0; i < 120; ++i) many += "<lv jf=\"" + std::to_string(i * 10) + "\" dw=\"t" + std::to_string(i) + "\"/>";
  struct Case {
    const char* what;
    std::string level;
    std::vector<std::pair<int64_t, std::string>> want;   // the first entries
    int count;
  } cases[] = {
      {"120 entries keep 100", many, {{0, "t0"}, {10, "t1"}}, 100},
      {"a missing jf is 0, a negative one stays", "<lv dw=\"a\"/><lv jf=\"-50\" dw=\"b\"/><lv jf=\"7\"/>",
       {{0, "a"}, {-50, "b"}, {7, ""}}, 3},
      {"a comment is skipped, a foreign element is an entry",
       "<lv jf=\"1\" dw=\"a\"/><!-- x --><other jf=\"2\" dw=\"b\"/><lv jf=\"3\" dw=\"c\"/>",
       {{1, "a"}, {2, "b"}, {3, "c"}}, 3},
      {"entries start at the first lv", "<x jf=\"9\" dw=\"skip\"/><lv jf=\"1\" dw=\"a\"/>", {{1, "a"}}, 1},
      {"jf is a 32-bit number", "<lv jf=\"4294967297\" dw=\"w\"/>", {{int64_t(int32_t(std::atoi("4294967297"))), "w"}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LevelTitleTable levels, positions;
    // A stale count, so the later check for 1 shows that the parse replaces it instead of adding
    // to it.
    positions.count = 9;
    // `<level>` and `<zhiwei>` stand side by side with no common root, and one call fills both
    // tables from them.
    ASSERT_TRUE(ParseLevelTables(Decl() + "<level>" + c.level + "</level>\n<zhiwei><lv yz=\"1000\" dw=\"平民\"/></zhiwei>",
                                 &levels, &positions));
    EXPECT_EQ(levels.count, c.count);
    // Only the leading entries listed in `want` are compared; the total is checked through
    // `count`, so a case need not spell out all 100.
    for (size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_EQ(levels.entries[i].threshold, c.want[i].first);
      EXPECT_STREQ(levels.entries[i].title, c.want[i].second.c_str());
    }
    // ASSERT, because the two checks after it read entry 0, which means something only when the
    // count is 1.
    ASSERT_EQ(positions.count, 1);
    EXPECT_EQ(positions.entries[0].threshold, 1000);
    EXPECT_STREQ(positions.entries[0].title, "平民");
  }
  // A title is cut to 103 bytes on a character boundary.
  LevelTitleTable levels, positions;
  std::string longTitle;
  // 60 characters make 120 bytes. The 103-byte limit falls inside the 52nd character, so 51 whole
  // ones stay: 102 bytes.
  for (int i = 0; i < 60; ++i) longTitle += "高";
  ASSERT_TRUE(ParseLevelTables(Decl() + "<level><lv jf=\"1\" dw=\"" + longTitle + "\"/></level>", &levels, &positions));
  EXPECT_EQ(std::strlen(levels.entries[0].title), 102u);
  // An absent `<zhiwei>` is no error: the parse succeeds and leaves the position table empty.
  EXPECT_EQ(positions.count, 0);
  // A broken file leaves the level count 0 and says so.
  levels.count = 5;
  EXPECT_FALSE(ParseLevelTables("<level><lv", &levels, &positions));
  EXPECT_EQ(levels.count, 0);
  EXPECT_FALSE(LoadLevelTables("/no/such/GameLevel.xml", &levels, &positions));
}

TEST(RoomData, PhrasesOfEachStyleComeFromTheirOwnElement) {
  std::string woman;
  for (int i = 0; i < 150; ++i) woman += "<words say=\"w" + std::to_string(i) + "\" ogg_res=\"s\" ani_res=\"a.swf\"/>";
  // Style 0 reads `<fangyan_man>`, 2 `<normal_man>` and 3 `<normal_woman>`; nothing is given for
  // style 1. The `<foo>` child counts as a phrase, since the child's element name is not checked.
  std::string xml = Decl() + "<fangyan_man><words say=\"快点\" ogg_res=\"frame.x\"/><foo say=\"也算\"/></fangyan_man>\n" +
                    "<normal_man><words say=\"\" ani_res=\"only.swf\"/></normal_man>\n<normal_woman>" + woman +
                    "</normal_woman>";
  // One static array serves every parse below, so records past the returned count may still hold
  // an earlier style's phrases.
  static EmoteRecord recs[kEmotePhrasesPerStyle];
  int count = -1;
  ASSERT_TRUE(ParseEmotePhrases(xml, recs, &count, 0));
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(recs[0].say, "快点");
  EXPECT_STREQ(recs[0].ogg_res, "frame.x");
  // A missing attribute reads as an empty string, not as an error.
  EXPECT_STREQ(recs[0].ani_res, "");
  EXPECT_STREQ(recs[1].say, "也算");
  ASSERT_TRUE(ParseEmotePhrases(xml, recs, &count, 1));   // no element: no phrases
  EXPECT_EQ(count, 0);
  ASSERT_TRUE(ParseEmotePhrases(xml, recs, &count, 3));
  EXPECT_EQ(count, 100);
  // The first 100 of the 150 are kept in file order, so the last record is w99.
  EXPECT_STREQ(recs[99].say, "w99");
  // An unknown style reads the Mandarin man's.
  ASSERT_TRUE(ParseEmotePhrases(xml, recs, &count, 7));
  ASSERT_EQ(count, 1);
  // An empty `say` does not drop the phrase; it still counts and keeps its animation.
  EXPECT_STREQ(recs[0].say, "");
  EXPECT_STREQ(recs[0].ani_res, "only.swf");
  // A field is cut to 255 bytes.
  std::string big(400, 'x');
  ASSERT_TRUE(ParseEmotePhrases(Decl() + "<normal_man><words say=\"" + big + "\"/></normal_man>", recs, &count, 2));
  EXPECT_EQ(std::strlen(recs[0].say), 255u);
}

TEST(RoomData, TheTitleRule) {
  LevelTitleTable t;
  // Each threshold is the exclusive upper end of its title: the first entry whose threshold is
  // above the value wins. 99 is below 100 and gives the first title, 100 gives the second, and
  // values from the last threshold up keep the last title.
  LevelTitle e[3] = {{100, "新手"}, {500, "入门"}, {1000, "高手"}};
  t.Assign(e, 3);
  struct Case {
    int64_t value;
    const char* title;
  } cases[] = {{-5, "新手"}, {0, "新手"}, {99, "新手"}, {100, "入门"}, {499, "入门"},
               {999, "高手"}, {1000, "高手"}, {5000, "高手"}, {INT64_MAX, "高手"}};
  for (const Case& c : cases) EXPECT_STREQ(TitleFor(t, c.value), c.title) << c.value;
  EXPECT_STREQ(TitleFor(LevelTitleTable{}, 50), "");
  // A copy of 150 entries keeps 100.
  std::vector<LevelTitle> many(150);
  for (int i = 0; i < 150; ++i) many[size_t(i)].threshold = i;
  t.Assign(many.data(), 150);
  EXPECT_EQ(t.count, 100);
  // A negative count is taken as 0 and empties the table filled just before.
  t.Assign(many.data(), -3);
  EXPECT_EQ(t.count, 0);
}

TEST(RoomData, ForbiddenWordsAndTheirMatch) {
  struct FileCase {
    const char* what;
    // A std::string, because one case holds a zero byte. Its length 11 is 4 for the first word, 1
    // comma, 1 zero byte, 4 for the second word and 1 comma.
    std::string bytes;
    std::vector<std::string> words;
  } files[] = {
      {"full-width and ASCII commas", "赌博，外挂,", {"赌博", "外挂"}},
      {"a last word without a comma is kept", "赌博,外挂", {"赌博", "外挂"}},
      {"empty words are skipped", ",,赌博,,", {"赌博"}},
      {"line breaks are removed, not separators", "赌\r\n博,外\n挂,", {"赌博", "外挂"}},
      {"the text ends at a zero byte", std::string("赌博,\0外挂,", 11), {"赌博"}},
      {"only commas", ",，,", {}},
  };
  for (const FileCase& f : files) {
    SCOPED_TRACE(f.what);
    EXPECT_EQ(ParseForbiddenWords(f.bytes.data(), f.bytes.size()), f.words);
  }
  // A file that cannot be opened gives an empty list, the same result as a file without words.
  EXPECT_TRUE(LoadForbiddenWords("/no/such/minganci.txt").empty());

  const std::vector<std::string> words = {"赌博", "ab", "\xB2\xA9"};   // "博" alone
  struct TextCase {
    std::string text;
    bool refused;
  } texts[] = {
      {"来赌博吧", true},
      {"xxab", true},
      {"你好", false},
      {"", false},
      // "\xB6\xC4\xB2\xA9" is 赌博; the pair inside the two characters
      // "\xC4\xB2" is no character start: a match there does not count.
      {"\xB0\xC4\xB2\xB0", false},
      {"博", true},
  };
  for (const TextCase& t : texts) EXPECT_EQ(ContainsForbiddenWord(words, t.text), t.refused) << t.text;
  // A word made of the trail of one character and the lead of the next.
  const std::vector<std::string> straddle = {"\xC4\xB2"};
  // The text is the characters B0C4 and B2B0. The word's bytes occur at offset 1, but that is the
  // trail byte of the first character, so the match is refused.
  EXPECT_FALSE(ContainsForbiddenWord(straddle, "\xB0\xC4\xB2\xB0"));
  // Here offset 1 follows a one-byte 'a' and is a character start, so the same bytes at the same
  // offset do match.
  EXPECT_TRUE(ContainsForbiddenWord(straddle, "a\xC4\xB2"));
}

TEST(RoomData, ChatLinesAreCutOnCharacterBoundaries) {
  std::string ascii300(300, 'a');
  EXPECT_EQ(CutChatText(ascii300.c_str()), std::string(254, 'a'));
  EXPECT_EQ(CutChatText(std::string(254, 'b').c_str()), std::string(254, 'b'));
  // 'a' then double-byte characters: byte 254 would split one.
  std::string mixed = "a";
  while (mixed.size() < 300) mixed += "中";
  std::string cut = CutChatText(mixed.c_str());
  // 1 byte for 'a' and 126 characters of 2 bytes make 253; one more character would reach 255,
  // past the limit of 254.
  EXPECT_EQ(cut.size(), 253u);
  EXPECT_EQ(cut, mixed.substr(0, 253));
  EXPECT_EQ(CutChatText(nullptr), "");
}

TEST(RoomData, ChatFragmentsEscapeAndFitWhole) {
  const std::string tail = "</FONT>";
  struct Case {
    const char* what;
    std::string text;
    // The top byte is dropped and the low 24 bits are written as six lowercase hex digits with
    // leading zeros, so 0x80000A0B becomes #000a0b.
    uint32_t argb;
    std::string want;
  } cases[] = {
      {"colour without alpha", "你好", 0xFFFF0000u, "<FONT COLOR=\"#ff0000\">你好</FONT>"},
      {"low digits", "x", 0x80000A0Bu, "<FONT COLOR=\"#000a0b\">x</FONT>"},
      {"markup becomes text", "<BR>&\"", 0xFF000000u, "<FONT COLOR=\"#000000\">&lt;BR&gt;&amp;&quot;</FONT>"},
      {"empty", "", 0xFF123456u, "<FONT COLOR=\"#123456\"></FONT>"},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildChatFragment(c.text.c_str(), c.argb), c.want) << c.what;

  // Long lines: the fragment stays within 1023 bytes with its closing tag,
  // and neither an entity nor a character is split.
  std::vector<std::string> longs = {std::string(1023, '"'), std::string(1023, 'z'), std::string(1000, 'z') + "&&&&&&"};
  std::string cjk;
  while (cjk.size() < 1023) cjk += "中";
  // The leading 'a' moves each two-byte character to an odd offset, so a cut that ignored
  // character boundaries would show as an odd number of bytes after it.
  longs.push_back("a" + cjk);
  for (const std::string& text : longs) {
    std::string f = BuildChatFragment(text.c_str(), 0xFF000000u);
    EXPECT_LE(f.size(), kFragmentMax);
    // Guards the unsigned subtraction in the next check, which would wrap for a fragment shorter
    // than the closing tag.
    ASSERT_GE(f.size(), tail.size());
    EXPECT_EQ(f.substr(f.size() - tail.size()), tail);
    // 22 is the length of the opening tag with its six-digit colour; what lies between it and the
    // closing tag is the escaped text.
    std::string body = f.substr(22, f.size() - 22 - tail.size());
    size_t amp = body.rfind('&');
    if (amp != std::string::npos) { EXPECT_NE(body.find(';', amp), std::string::npos) << "split entity"; }
    // Only the last text has a Chinese character at index 1, so the parity check is limited to it.
    if (text[1] == cjk[0]) { EXPECT_EQ((body.size() - 1) % 2, 0u) << "split character"; }
  }
}

TEST(RoomData, PhrasesAreShortenedToWholeCharacters) {
  std::string cjk13, cjk14;
  for (int i = 0; i < 13; ++i) cjk13 += "中";
  cjk14 = cjk13 + "中";
  struct Case {
    std::string text, shown;
  } cases[] = {
      {std::string(30, 'a'), std::string(25, 'a') + "..."},
      {std::string(25, 'a'), std::string(25, 'a')},
      {std::string(26, 'a'), std::string(25, 'a') + "..."},
      {cjk13, cjk13},
      {cjk14, cjk13 + "..."},
      {std::string(25, 'a') + "中", std::string(25, 'a') + "..."},
      {"a" + cjk13, "a" + cjk13.substr(0, 24) + "..."},
      {"", ""},
  };
  // A character that starts before byte 25 is kept whole, and the dots are added only if something
  // remains. Thirteen Chinese characters pass uncut at 26 bytes, as the last starts at 24, while
  // 26 letters lose one.
  for (const Case& c : cases) EXPECT_EQ(ShortenText(c.text.c_str()), c.shown) << c.text;
}

TEST(RoomData, RefusedAddressesSplitAtTheirFirstColon) {
  struct Case {
    const char* url;
    std::string caption, text;
  } cases[] = {
      {"nocolon", "nocolon", ""},
      {"javascript:alert(1) more", "javascript", "alert(1)"},
      {"a:b:c", "a", "b:c"},
  };
  for (const Case& c : cases) {
    std::string caption, text;
    // Later colons stay in the text, which ends at the first space; without a colon the whole
    // address becomes the caption.
    SplitRefusedUrl(c.url, &caption, &text);
    EXPECT_EQ(caption, c.caption) << c.url;
    EXPECT_EQ(text, c.text) << c.url;
  }
  std::string caption, text;
  SplitRefusedUrl((std::string(40, 'c') + ":" + std::string(300, 't')).c_str(), &caption, &text);
  // Both parts are bounded: 40 caption bytes are cut to 31, and 300 text bytes to 259.
  EXPECT_EQ(caption.size(), 31u);
  EXPECT_EQ(text.size(), 259u);
}

}  // namespace
