/*
 * Checks the INI and XML readers through their public calls, with each reader held in a unique_ptr
 * that ends in Release. The INI tests build or edit settings in one IniFile, save them into a
 * TempDir, and look at the result through a second IniFile or as raw text, so what counts is what
 * reached the disk. The XML tests parse short strings and walk the XmlNode handles the reader
 * returns. Lookups pass a default that differs from the expected value, so a missing key or
 * attribute can't pass for a found one.
 */
#include "engine/resources/ini_file.h"
#include "engine/resources/xml_reader.h"
#include "tests/files/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace files_test;

namespace {

// unique_ptr would call delete; these objects go back through Release instead. It also runs when a
// failed ASSERT leaves the test early.
struct IniDeleter {
  void operator()(IniFile* f) const { f->Release(); }
};
struct XmlDeleter {
  void operator()(XmlReader* r) const { r->Release(); }
};
using IniPtr = std::unique_ptr<IniFile, IniDeleter>;
using XmlPtr = std::unique_ptr<XmlReader, XmlDeleter>;

// Keeps the raw bytes, so a byte order mark or GBK text compares exactly as stored.
std::string text_of(const std::string& path) {
  Bytes b = read_file(path);
  return std::string(b.begin(), b.end());
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(IniFile, EditAndSaveKeepsEveryOtherSectionAndKey) {
  TempDir dir;
  const std::string original =
      "; settings\n[GAME]\nSND=1\nWNDTOP=0\nCUSTOM=keep me\n\n[WEB]\nADURL=http://example.invalid/ad\n"
      "HELPURL=http://example.invalid/help\n\n[OTHER]\nname=玩家\n";
  dir.write("Config.ini", original);
  IniPtr ini(CreateIniFile());
  ASSERT_TRUE(ini->LoadFile(dir.file("Config.ini").c_str(), 0));
  EXPECT_EQ(ini->GetInt("GAME", "SND", -1), 1);

  // Rewrite one key the way the table does: delete, then set.
  ASSERT_TRUE(ini->Delete("GAME", "SND", false));
  // Setting a key that already has a value can add a second one behind it, and reads return the
  // first (see MultiKeyValuesAndNumbers). The delete above keeps the old 1 from hiding this 0.
  ini->SetInt("GAME", "SND", 0);
  ini->SetInt("GAME", "MAXWND", -3);
  // With no path, Save writes back to the file that LoadFile opened.
  ASSERT_TRUE(ini->Save(nullptr));

  IniPtr back(CreateIniFile());
  ASSERT_TRUE(back->LoadFile(dir.file("Config.ini").c_str(), 0));
  EXPECT_EQ(back->GetInt("GAME", "SND", -1), 0);
  EXPECT_EQ(back->GetInt("GAME", "MAXWND", 0), -3);
  EXPECT_STREQ(back->GetValue("GAME", "CUSTOM", ""), "keep me");
  EXPECT_STREQ(back->GetValue("WEB", "ADURL", ""), "http://example.invalid/ad");
  EXPECT_STREQ(back->GetValue("WEB", "HELPURL", ""), "http://example.invalid/help");
  EXPECT_STREQ(back->GetValue("OTHER", "name", ""), "玩家");   // GBK bytes untouched
  EXPECT_EQ(back->SectionCount(), 3u);
  // SND, WNDTOP and CUSTOM, plus the new MAXWND.
  EXPECT_EQ(back->KeyCount("GAME"), 4u);
  // The leading newline ties the match to the start of a line. One hit shows that the old SND line
  // was replaced and not kept beside the new one.
  EXPECT_EQ(count_of(text_of(dir.file("Config.ini")), "\nSND"), 1);
}

TEST(IniFile, MultiKeyValuesAndNumbers) {
  TempDir dir;
  IniPtr ini(CreateIniFile());
  EXPECT_TRUE(ini->SetValue("S", "k", "first"));
  EXPECT_TRUE(ini->SetValue("S", "k", "second"));
  EXPECT_STREQ(ini->GetValue("S", "k", "def"), "first");
  // Both values stay under the one key: ValueCount counts them, while KeyCount counts distinct
  // names.
  EXPECT_EQ(ini->ValueCount("S", "k"), 2u);
  EXPECT_EQ(ini->KeyCount("S"), 1u);
  EXPECT_EQ(ini->KeyCount("none"), 0u);
  ini->SetValue("S", "word", "abc");
  ini->SetFloat("S", "f", 2.5f);
  EXPECT_EQ(ini->GetInt("S", "missing", 42), 42);
  // The default only covers a missing key. A value that is present but not a number reads as 0,
  // not 42.
  EXPECT_EQ(ini->GetInt("S", "word", 42), 0);
  // 2.5 is exact in binary, so it survives the trip through the text "2.500000" without rounding.
  EXPECT_DOUBLE_EQ(ini->GetFloat("S", "f", 0), 2.5);
  EXPECT_STREQ(ini->GetValue("S", "f", ""), "2.500000");
  EXPECT_STREQ(ini->GetValue("nosection", "k", "def"), "def");
  EXPECT_FALSE(ini->Save(nullptr));                       // never named
  ASSERT_TRUE(ini->Save(dir.file("multi.ini").c_str()));
  // Both values of k are written, each on its own "k = " line; the keys word and f can't match
  // this text.
  EXPECT_EQ(count_of(text_of(dir.file("multi.ini")), "k = "), 2);
  // A null key removes the whole section, and S was the only one.
  EXPECT_TRUE(ini->Delete("S", nullptr, true));
  EXPECT_EQ(ini->SectionCount(), 0u);
  EXPECT_FALSE(ini->LoadFile(dir.file("absent.ini").c_str(), 0));
}

TEST(IniFile, ByteOrderMarkOnlyForADocumentThatStartedAsUtf8) {
  TempDir dir;
  const std::string bom = "\xEF\xBB\xBF";
  IniPtr utf8(CreateIniFile());
  // 8 is the exact byte count: four for "[A]\n" and four for "x=1\n".
  ASSERT_TRUE(utf8->LoadFromMemory("[A]\nx=1\n", 8, 1));
  ASSERT_TRUE(utf8->Save(dir.file("u.ini").c_str()));
  // rfind from position 0 can only match at the very start, so it gives 0 when the mark leads the
  // file and npos otherwise.
  EXPECT_EQ(text_of(dir.file("u.ini")).rfind(bom, 0), 0u);

  IniPtr plain(CreateIniFile());
  ASSERT_TRUE(plain->LoadFromMemory("[A]\nx=1\n", 8, 0));
  ASSERT_TRUE(plain->LoadFromMemory("[B]\ny=2\n", 8, 1));   // merges; the encoding stays
  EXPECT_EQ(plain->SectionCount(), 2u);
  ASSERT_TRUE(plain->Save(dir.file("p.ini").c_str()));
  EXPECT_NE(text_of(dir.file("p.ini")).rfind(bom, 0), 0u);
}

// A value that begins like a multi-line block ("<<<") once swallowed every
// line after it when the saved file was read again.
TEST(IniFile, SavedValuesReadBackAsTheyWere) {
  TempDir dir;
  const char* const values[] = {"<<<", "<<<END_OF_TEXT", "<<<E2 x", "two\nlines", "plain"};
  IniPtr ini(CreateIniFile());
  auto key = [](int i) { return "k" + std::to_string(i); };
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(ini->SetValue("S", key(i).c_str(), values[i]));
  // A plain section set after the awkward values: if one of them ran on when read back, this key
  // or the section count below would show it.
  ini->SetInt("LATER", "SND", 7);
  ASSERT_TRUE(ini->Save(dir.file("v.ini").c_str()));

  IniPtr back(CreateIniFile());
  ASSERT_TRUE(back->LoadFile(dir.file("v.ini").c_str(), 0));
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(back->GetValue("S", key(i).c_str(), "?"), values[i]) << values[i];
  EXPECT_EQ(back->GetInt("LATER", "SND", -1), 7);
  EXPECT_EQ(back->SectionCount(), 2u);
}

TEST(IniFile, SaveToAPlaceThatCannotBeWrittenFails) {
  IniPtr ini(CreateIniFile());
  ini->SetInt("S", "k", 1);
  EXPECT_FALSE(ini->Save("/nonexistent-dir/x.ini"));
  EXPECT_FALSE(ini->Save("/dev/full"));   // opens, but every write fails
}

TEST(XmlReader, NavigatesWithExactAndCaseFreeNames) {
  XmlPtr xml(CreateXmlReader());
  const std::string doc =
      "<?xml version=\"1.0\"?>\n<resources name=\"a\"><animation Name=\"x\" Count=\"7\" speed=\"0.5\">"
      "<aniframe id=\"1\">text one</aniframe><other/><AniFrame id=\"2\"/></animation></resources>"
      "<resources name=\"b\"/>";
  XmlNode* root = xml->ParseMemory(doc.data(), uint32_t(doc.size()), 0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root, xml->Root());
  EXPECT_STREQ(xml->Attribute(root, "name", ""), "a");
  XmlNode* second = xml->NextSibling(root, "resources");    // several top-level elements
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(xml->Attribute(second, "name", ""), "b");

  XmlNode* anim = xml->FirstChild(root, nullptr);
  EXPECT_STREQ(xml->Name(anim, ""), "animation");
  // The children are spelled aniframe, other and AniFrame, so the exact lookup finds none of them.
  EXPECT_EQ(xml->FirstChild(anim, "ANIFRAME"), nullptr);
  XmlNode* f1 = xml->FirstChildNoCase(anim, "ANIFRAME");
  ASSERT_NE(f1, nullptr);
  EXPECT_STREQ(xml->Text(f1, "-"), "text one");
  // The animation element holds only child elements and no text of its own, so the default comes
  // back.
  EXPECT_STREQ(xml->Text(anim, "-"), "-");
  // Steps over <other/> and reaches AniFrame, which the exact search two lines down refuses.
  XmlNode* f2 = xml->NextSiblingNoCase(f1, "aniframe");
  EXPECT_EQ(xml->AttributeInt(f2, "id", 0), 2);
  EXPECT_EQ(xml->NextSibling(f1, "aniframe"), nullptr);

  EXPECT_STREQ(xml->Attribute(anim, "name", "none"), "none");
  EXPECT_STREQ(xml->AttributeNoCase(anim, "NAME", "none"), "x");
  EXPECT_EQ(xml->AttributeNoCaseInt(anim, "count", 0), 7);
  EXPECT_DOUBLE_EQ(xml->AttributeFloat(anim, "speed", 0), 0.5);
  EXPECT_DOUBLE_EQ(xml->AttributeNoCaseFloat(anim, "missing", 1.5f), 1.5);

  EXPECT_TRUE(xml->IsDescendant(f2, anim));
  // With a null ancestor a node below the root counts as a descendant, but the root itself does
  // not.
  EXPECT_TRUE(xml->IsDescendant(f2, nullptr));
  EXPECT_FALSE(xml->IsDescendant(anim, f1));
  EXPECT_FALSE(xml->IsDescendant(root, nullptr));
  EXPECT_FALSE(xml->IsDescendant(nullptr, anim));
}

TEST(XmlReader, ForeignAndStaleHandlesGetTheDefault) {
  XmlPtr xml(CreateXmlReader());
  const std::string doc = "<a x=\"1\"><b/></a>";
  XmlNode* a = xml->ParseMemory(doc.data(), uint32_t(doc.size()), 1);
  ASSERT_NE(a, nullptr);
  int local = 0;
  // An address the reader never handed out. It must be recognised as unknown before anything is
  // read through it.
  XmlNode* foreign = reinterpret_cast<XmlNode*>(&local);
  EXPECT_STREQ(xml->Name(foreign, "def"), "def");
  EXPECT_EQ(xml->AttributeInt(foreign, "x", 9), 9);
  EXPECT_EQ(xml->NextSibling(foreign, nullptr), nullptr);
  EXPECT_FALSE(xml->IsDescendant(foreign, nullptr));
  EXPECT_EQ(xml->FirstChild(foreign, nullptr), xml->Root());   // unknown parent = the document

  // A new load forgets every handle of the previous one.
  const std::string again = "<?xml version=\"1.0\"?>";
  // A declaration without an element is no document. Even this failed parse drops the old tree, so
  // handle a is unknown afterwards.
  EXPECT_EQ(xml->ParseMemory(again.data(), uint32_t(again.size()), 0), nullptr);
  EXPECT_STREQ(xml->Name(a, "stale"), "stale");
}

TEST(XmlReader, RefusedInputsGiveNull) {
  XmlPtr xml(CreateXmlReader());
  const std::string ok = "<a/>", decl = "<?xml version=\"1.0\"?>", broken = "<a><b></a>";
  // The document is fine; the last argument is what gets refused. The other calls pass 0 or 1.
  EXPECT_EQ(xml->ParseMemory(ok.data(), uint32_t(ok.size()), 2), nullptr);
  EXPECT_EQ(xml->ParseMemory(decl.data(), uint32_t(decl.size()), 0), nullptr);
  EXPECT_EQ(xml->ParseMemory(broken.data(), uint32_t(broken.size()), 0), nullptr);
  EXPECT_EQ(xml->ParseMemory(ok.data(), 2, 0), nullptr);     // exactly size bytes: "<a" is not a document
  EXPECT_EQ(xml->ParseMemory(nullptr, 5, 0), nullptr);
  EXPECT_EQ(xml->LoadFile("/nonexistent/x.xml", 0), nullptr);

  TempDir dir;
  dir.write("r.xml", "<root><k v=\"3\"/></root>");
  // The same reader loads normally after six refusals, so a failure leaves nothing behind that
  // blocks the next load.
  XmlNode* root = xml->LoadFile(dir.file("r.xml").c_str(), 0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(xml->AttributeInt(xml->FirstChild(root, "k"), "v", 0), 3);
}
