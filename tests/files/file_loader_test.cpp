/*
 * Checks where FileLoader looks for a name and what it refuses: loose files under the work
 * directory come first, then the open packs from newest to oldest. Fixture joins a temporary
 * directory to a loader, entry and make_zip build encrypted packs, some with false header fields,
 * and load_text turns a load into a string that is easy to compare. LogCapture records the
 * resource log, which shows which route a load took and why it failed. The last tests cover file
 * search, the process-wide pack password and PackWriter, whose output is read back by the loader
 * and by unzip.
 */
#include "engine/resources/file_loader.h"
#include "engine/resources/pack_writer.h"
#include "tests/files/test_support.h"
#include "tests/support/channel_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <tuple>

using namespace files_test;

namespace {

// Collects the log lines of one test.
class LogCapture : public ChannelCapture {
public:
  // Listens to the resources channel only, so lines from other channels don't disturb the counts.
  LogCapture() : ChannelCapture(plat::LogChannel::kResources) {}
  bool any_contains(const std::string& s) const {
    for (auto& l : lines)
      if (l.find(s) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;

protected:
  void Take(int, const std::string& line) override { lines.push_back(line); }
};

// Returns "<null>" for a failed load, which keeps it apart from an empty file that gives "". The
// size starts as garbage, so a loader that forgot to set it would not pass by luck. The copy goes
// by size, so zero bytes survive, and the buffer is freed here.
std::string load_text(FileLoader& fl, const char* name, bool diskOnly = false) {
  uint32_t size = 0xDEADBEEF;
  void* buf = fl.LoadFile(name, &size, diskOnly);
  if (!buf) return "<null>";
  std::string s(static_cast<char*>(buf), size);
  FreeFileBuffer(buf);
  return s;
}

// dir is declared before fl, so its path exists when the constructor hands it over, and the
// directory outlives the loader that has packs open in it.
struct Fixture {
  TempDir dir;
  FileLoader fl;
  Fixture() { fl.SetWorkDirectory(dir.path()); }
  void pack(const std::string& name, const std::vector<ZipEntry>& entries) { dir.write(name, make_zip(entries)); }
};

// Method 8 is deflate and 0 is stored, as in the ZIP format. The default password equals the
// default of MainPackPassword, so most packs open with it.
ZipEntry entry(const std::string& name, const std::string& text, int method = 8, const std::string& pw = "wz1987") {
  ZipEntry e;
  e.name = name;
  e.data = to_bytes(text);
  e.method = method;
  e.password = pw;
  return e;
}

}  // namespace

TEST(LocalFilePath, ResolvesAgainstWorkDirectoryAndRefusesEscapes) {
  FileLoader fl;
  fl.SetWorkDirectory("/opt/game");
  // Relative names are joined to the work directory and backslashes become slashes. Rooted names
  // pass through, even outside the work directory; it is LoadFile that refuses those. Drive
  // letters, empty and null names give "". Only a whole ".." part is refused, so "a/..b/c" is
  // fine, while "a/.." fails although it would not leave the directory.
  struct Case { const char* name; std::string want; } cases[] = {
      {"data/a.txt", "/opt/game/data/a.txt"},
      {"Data\\minganci.txt", "/opt/game/Data/minganci.txt"},
      {"/srv/x/y", "/srv/x/y"},
      {"\\srv\\x", "/srv/x"},
      {"a/..b/c", "/opt/game/a/..b/c"},
      {"D:/x/y", ""},
      {"C:x", ""},
      {"../etc/passwd", ""},
      {"data\\..\\..\\x", ""},
      {"a/..", ""},
      {"", ""},
      {nullptr, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(fl.LocalFilePath(c.name), c.want) << (c.name ? c.name : "(null)");
  // A name this long is refused outright, not shortened to something that might exist.
  std::string long_name(5000, 'a');
  EXPECT_EQ(fl.LocalFilePath(long_name.c_str()), "");
}

TEST(LoadFile, LooseFileFirstThenPacksInAnyCase) {
  Fixture f;
  f.dir.write("data/emote.xml", "loose emote");
  f.dir.write("both.txt", "from disk");
  // both.txt exists on disk and in the pack with different text, so the text read tells which
  // source won.
  f.pack("p.zip", {entry("both.txt", "from pack"), entry("flash/dao.swf", "movie", 0), entry("Sub/Deep.TXT", "deep")});
  ASSERT_TRUE(f.fl.OpenPack("p.zip", "wz1987"));

  EXPECT_EQ(load_text(f.fl, "both.txt"), "from disk");
  EXPECT_EQ(load_text(f.fl, "Data/Emote.xml"), "loose emote");       // case-insensitive loose fallback
  EXPECT_EQ(load_text(f.fl, "DATA\\EMOTE.XML"), "loose emote");
  EXPECT_EQ(load_text(f.fl, "flash\\dao.swf"), "movie");             // stored entry, other slash
  EXPECT_EQ(load_text(f.fl, "FLASH/DAO.SWF"), "movie");
  EXPECT_EQ(load_text(f.fl, "sub\\deep.txt"), "deep");
  EXPECT_EQ(load_text(f.fl, "flash/dao.swf", true), "<null>");      // disk only
  EXPECT_EQ(load_text(f.fl, "missing.txt"), "<null>");
}

TEST(LoadFile, EmptyLooseFileGivesEmptyBuffer) {
  Fixture f;
  f.dir.write("empty.bin", "");
  // Starts at a wrong value, so the 0 checked below must have been written by LoadFile.
  uint32_t size = 7;
  void* buf = f.fl.LoadFile("empty.bin", &size, true);
  // An empty file is a success: it gives a real buffer that must still be freed, while null means
  // not found.
  ASSERT_NE(buf, nullptr);
  EXPECT_EQ(size, 0u);
  FreeFileBuffer(buf);
}

TEST(LoadFile, AbsoluteAndEscapingNamesStayOnDiskInsideTheTree) {
  Fixture f;
  LogCapture log;
  f.dir.write("inside.txt", "ok");
  // The pack really holds gone.txt, so a loader that fell back to the bare name would return its
  // text.
  f.pack("p.zip", {entry("gone.txt", "in pack")});
  ASSERT_TRUE(f.fl.OpenPack("p.zip", "wz1987"));

  EXPECT_EQ(load_text(f.fl, f.dir.file("inside.txt").c_str()), "ok");
  // A full path that does not exist is never looked up in the packs.
  EXPECT_EQ(load_text(f.fl, f.dir.file("gone.txt").c_str()), "<null>");
  EXPECT_TRUE(log.any_contains("from local disk"));
  // Checked before the loads below can add lines of their own.
  EXPECT_FALSE(log.any_contains("from all packs"));
  // Outside the work directory, or by "..", nothing is read.
  EXPECT_EQ(load_text(f.fl, "/etc/hostname"), "<null>");
  EXPECT_EQ(load_text(f.fl, "../inside.txt"), "<null>");
  // Calling the pack lookup directly doesn't get round the name rules either: a leading slash or a
  // ".." part is refused even though gone.txt is in the pack.
  EXPECT_EQ(f.fl.LoadFromPacks("/gone.txt", nullptr), nullptr);
  EXPECT_EQ(f.fl.LoadFromPacks("x/../gone.txt", nullptr), nullptr);
}

TEST(Packs, InfoZipPackReadsBackByNameInAnyCase) {
  Fixture f;
  f.dir.write("src/resource.xml", "<resources><x/></resources>");
  f.dir.write("src/Data/minganci.txt", std::string(5000, 'w'));
  // The length is given because the data starts with a zero byte, which would end a plain C string
  // at once.
  f.dir.write("src/img/card.bin", std::string("\x00\x01\x02\xFF", 4));
  // Running from inside src keeps "src/" out of the entry names. The second zip call adds img to
  // the same archive with -0, so the pack holds both deflated and stored entries.
  ASSERT_EQ(run("cd " + f.dir.file("src") + " && zip -q -P wz1987 -r ../resource.dat resource.xml Data && "
                "zip -q -0 -P wz1987 -r ../resource.dat img"),
            0);
  ASSERT_TRUE(f.fl.OpenPack("resource.dat", MainPackPassword()));
  EXPECT_EQ(load_text(f.fl, "RESOURCE.XML"), "<resources><x/></resources>");
  EXPECT_EQ(load_text(f.fl, "data\\MINGANCI.txt"), std::string(5000, 'w'));
  EXPECT_EQ(load_text(f.fl, "Img/Card.bin"), std::string("\x00\x01\x02\xFF", 4));

  FileLoader other;
  other.SetWorkDirectory(f.dir.path());
  // Opening succeeds with a wrong password; the mismatch only shows when an entry is read.
  ASSERT_TRUE(other.OpenPack("resource.dat", "wrong1"));
  LogCapture log;
  EXPECT_EQ(load_text(other, "resource.xml"), "<null>");
  EXPECT_TRUE(log.any_contains("Can't load 'RESOURCE.XML' from packs"));
  // The failure line may name the entry and the pack but must not reveal the password that was
  // tried.
  for (auto& l : log.lines) EXPECT_EQ(l.find("wrong1"), std::string::npos);
}

TEST(Packs, NewestFirstDuplicatesRefusedAndCloseAll) {
  Fixture f;
  f.pack("old.zip", {entry("a.txt", "old"), entry("only_old.txt", "o")});
  // Differs from a.txt only in case, so it hides the older entry instead of standing beside it.
  f.pack("new.zip", {entry("A.TXT", "new")});
  ASSERT_TRUE(f.fl.OpenPack("old.zip", "wz1987"));
  ASSERT_TRUE(f.fl.OpenPack(f.dir.file("new.zip").c_str(), "wz1987"));
  EXPECT_FALSE(f.fl.OpenPack("NEW.ZIP", "wz1987"));     // same path without case
  EXPECT_FALSE(f.fl.OpenPack("none.zip", "wz1987"));
  // The two refused calls leave the list unchanged.
  EXPECT_EQ(f.fl.PackCount(), 2u);
  EXPECT_EQ(load_text(f.fl, "a.txt"), "new");
  EXPECT_EQ(load_text(f.fl, "only_old.txt"), "o");
  f.fl.CloseAllPacks();
  EXPECT_EQ(f.fl.PackCount(), 0u);
  EXPECT_EQ(load_text(f.fl, "a.txt"), "<null>");
}

TEST(Packs, BrokenEntryInNewerPackEndsTheSearch) {
  Fixture f;
  LogCapture log;
  ZipEntry bad = entry("a.txt", "newer");
  // Makes the stored checksum disagree with the data. The older pack still has a good copy, and a
  // search that went on past the failure would return "older".
  bad.lie_crc = 0x12345678;
  f.pack("old.zip", {entry("a.txt", "older")});
  f.pack("new.zip", {bad});
  ASSERT_TRUE(f.fl.OpenPack("old.zip", "wz1987"));
  ASSERT_TRUE(f.fl.OpenPack("new.zip", "wz1987"));
  EXPECT_EQ(load_text(f.fl, "a.txt"), "<null>");
  EXPECT_TRUE(log.any_contains("Can't load 'A.TXT' from packs"));
}

TEST(Packs, HostileEntriesFailCleanly) {
  std::string big(3000, 'q');
  // Varied letters, so a shifted or partial read doesn't compare equal as it would with one
  // repeated byte.
  for (size_t i = 0; i < big.size(); ++i) big[i] = char('a' + (i * 7 + i / 13) % 26);
  // Takes auto because each lambda has its own type; every call starts from a fresh valid entry
  // and changes only what the row names.
  auto make = [&](auto tweak) {
    ZipEntry e = entry("x.bin", big);
    tweak(e);
    return e;
  };
  // Each row pairs an altered entry or a wrong password with the pack. Sizes are wrong in both
  // directions, since too small must fail as surely as too big. The limit row is one byte over
  // kMaxEntrySize, and the last row has 3 bytes where the encryption header alone takes 12.
  struct Case { const char* what; ZipEntry e; const char* password; } cases[] = {
      {"bad crc", make([](ZipEntry& e) { e.lie_crc = 1; }), "wz1987"},
      {"size too big", make([&](ZipEntry& e) { e.lie_size = int64_t(big.size()) + 10; }), "wz1987"},
      {"size too small", make([&](ZipEntry& e) { e.lie_size = 100; }), "wz1987"},
      {"stored size too small", make([&](ZipEntry& e) { e.method = 0; e.lie_size = 100; }), "wz1987"},
      {"compressed size lies", make([&](ZipEntry& e) { e.lie_compressed = 50; }), "wz1987"},
      {"compressed size past end", make([&](ZipEntry& e) { e.lie_compressed = 1 << 20; }), "wz1987"},
      {"zip bomb size", make([&](ZipEntry& e) { e.lie_size = int64_t(FileLoader::kMaxEntrySize) + 1; }), "wz1987"},
      {"unknown method", make([](ZipEntry& e) { e.method = 12; }), "wz1987"},
      {"no password for encrypted", make([](ZipEntry&) {}), ""},
      {"wrong password", make([](ZipEntry&) {}), "wz1988"},
      {"corrupt crypt header", make([](ZipEntry& e) { e.corrupt_header = true; }), "wz1987"},
      {"shorter than crypt header", make([](ZipEntry& e) { e.method = 0; e.data = {1, 2, 3}; e.lie_compressed = 3; }), "wz1987"},
  };
  for (Case& c : cases) {
    Fixture f;
    LogCapture log;
    f.pack("p.zip", {c.e});
    // The archive itself is well formed in every row, so opening succeeds and the fault must be
    // caught by the load.
    ASSERT_TRUE(f.fl.OpenPack("p.zip", c.password)) << c.what;
    EXPECT_EQ(load_text(f.fl, "x.bin"), "<null>") << c.what;
    // Loader and capture are new for each row, so any line here belongs to this row's failure.
    EXPECT_FALSE(log.lines.empty()) << c.what;
  }
  // Control: the same entry untouched reads back, also with a data descriptor.
  Fixture f;
  ZipEntry good = entry("x.bin", big), desc = entry("y.bin", big, 0);
  // With a descriptor, the checksum and sizes follow the entry's data.
  desc.descriptor = true;
  f.pack("p.zip", {good, desc});
  ASSERT_TRUE(f.fl.OpenPack("p.zip", "wz1987"));
  EXPECT_EQ(load_text(f.fl, "x.bin"), big);
  EXPECT_EQ(load_text(f.fl, "y.bin"), big);
}

// A pack cut anywhere is refused: without its whole end record it does not
// open; with the record cut inside, an entry either reads back whole or is
// refused with a line that names it, never read short or as garbage.
TEST(Packs, TruncatedArchivesAreRefused) {
  const std::string aText(400, 'z');
  Bytes zip = make_zip({entry("a.txt", aText), entry("b.txt", "bee", 0)});
  // The checks below confirm that the signature really starts here.
  const size_t endRecord = zip.size() - 22;   // no comment: the end record is the last 22 bytes
  ASSERT_EQ(zip[endRecord], 'P');
  ASSERT_EQ(zip[endRecord + 1], 'K');
  for (size_t cut = 0; cut < zip.size(); ++cut) {
    Fixture f;
    f.dir.write("p.zip", Bytes(zip.begin(), zip.begin() + long(cut)));
    if (!f.fl.OpenPack("p.zip", "wz1987")) {
      // A refused pack must not stay registered.
      EXPECT_EQ(f.fl.PackCount(), 0u) << cut;
      continue;
    }
    // The signature is four bytes long, so endRecord + 4 is the first cut that contains all of it.
    EXPECT_GE(cut, endRecord + 4) << "opened without the end record's signature";
    for (auto [name, key, text] : {std::tuple{"a.txt", "A.TXT", aText}, std::tuple{"b.txt", "B.TXT", std::string("bee")}}) {
      LogCapture log;
      std::string got = load_text(f.fl, name);
      if (got == text) continue;
      EXPECT_EQ(got, "<null>") << "cut " << cut << ": " << name << " read as something else";
      // The capture is new for each name, so a failed load must log exactly one line.
      ASSERT_EQ(log.lines.size(), 1u) << cut;
      // Either the entry was not found, or it was found and could not be read. Only the start of
      // the second message is compared, since the pack path follows.
      EXPECT_TRUE(log.lines[0] == std::string("Can't find '") + key + "' from all packs." ||
                  log.lines[0].rfind(std::string("Can't load '") + key + "' from packs '", 0) == 0)
          << cut << ": " << log.lines[0];
    }
  }
}

TEST(FindFiles, MatchesFilesWithoutCaseAndSkipsDirectories) {
  Fixture f;
  // A directory whose name fits the pattern below, so it would turn up if directories were not
  // skipped.
  f.dir.mkdir("Shot000.BMP");
  f.dir.mkdir("sub");
  f.dir.write("Shot001.bmp", "x");
  f.dir.write("shot002.BMP", "x");
  f.dir.write("Shot3.bmp", "x");
  std::set<std::string> found;
  // The pattern starts a search and null continues it. Each name is copied into the set before the
  // next call, and a set is used because the order of results is not promised.
  for (const char* n = f.fl.FindFiles("Shot???.BMP"); n; n = f.fl.FindFiles(nullptr)) found.insert(n);
  EXPECT_EQ(found, (std::set<std::string>{"Shot001.bmp", "shot002.BMP"}));
  EXPECT_EQ(f.fl.FindFiles(nullptr), nullptr);
  EXPECT_EQ(f.fl.FindFiles("sub*"), nullptr);              // only a directory matches
  EXPECT_EQ(f.fl.FindFiles("nowhere/*.bmp"), nullptr);
}

TEST(MainPackPassword, IsASettingWithTheDefault) {
  EXPECT_STREQ(MainPackPassword(), "wz1987");
  SetMainPackPassword("other");
  EXPECT_STREQ(MainPackPassword(), "other");
  // Null restores the default. The password is shared by the whole process, so leaving "other" in
  // place would break tests that rely on it.
  SetMainPackPassword(nullptr);
  EXPECT_STREQ(MainPackPassword(), "wz1987");
}

TEST(PackWriter, WritesPacksTheLoaderAndInfoZipRead) {
  Fixture f;
  std::string big(20000, 'x');
  // Gives the values 0 to 250 in a pattern that repeats every 251 bytes, zero bytes included, so
  // the data can't be handled as a C string.
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 31 % 251);
  auto fill = [&](PackWriter& w) {
    return w.Add("Data\\Emote.xml", "<emote/>", 8) && w.Add("img/big.bin", big.data(), big.size(), false) &&
           w.Add("empty.txt", nullptr, 0);
  };
  PackWriter w(MainPackPassword());
  ASSERT_TRUE(fill(w));
  ASSERT_TRUE(w.WriteFile(f.dir.file("resource.dat").c_str()));
  ASSERT_TRUE(f.fl.OpenPack("resource.dat", MainPackPassword()));
  // Added with a backslash and found with a slash in another case.
  EXPECT_EQ(load_text(f.fl, "data/emote.xml"), "<emote/>");
  EXPECT_EQ(load_text(f.fl, "IMG\\BIG.BIN"), big);
  EXPECT_EQ(load_text(f.fl, "empty.txt"), "");

  // The same entries give the same bytes.
  PackWriter a("pw"), b("pw");
  ASSERT_TRUE(fill(a));
  ASSERT_TRUE(fill(b));
  // Holds only if nothing random or time-based goes into the file, the encryption headers
  // included.
  EXPECT_EQ(a.Finish(), b.Finish());

  // Info-ZIP's unzip reads it too, password and all (when it is installed).
  if (run("command -v unzip") != 0) return;
  ASSERT_EQ(run("cd " + f.dir.path() + " && unzip -q -P wz1987 -d out resource.dat"), 0);
  EXPECT_EQ(read_file(f.dir.file("out/Data/Emote.xml")), to_bytes("<emote/>"));
  EXPECT_EQ(read_file(f.dir.file("out/img/big.bin")), to_bytes(big));
}
