// The resource manager: descriptions, lookups and their caches, preload with
// its progress messages, binding, release and the once-only manager.
#include "engine/graphics/handle_pool.h"
#include "engine/graphics/handles.h"
#include "engine/graphics/image_io.h"
#include "engine/resources/animation.h"
#include "engine/resources/file_loader.h"
#include "engine/resources/resource_manager.h"
#include "platform/headless.h"
#include "tests/files/test_support.h"
#include "tests/resources/log_capture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

using files_test::TempDir;

namespace {

// Runs a resource manager on the headless platform against files written to a temporary folder.
// Most tests write their files, register them with Describe, load them through Find, LoadNext or
// LoadAllPending, and then check the entries and the captured log. Open packs and the work
// directory live outside the manager, so TearDown resets them as well, and a test that starts over
// between its cases calls ReleaseAll and Init again. The name helpers and the process-wide manager
// are tested without the fixture.
class ManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body, but gtest still runs TearDown, which therefore
    // also has to cope with a SetUp that stopped half way.
    ASSERT_TRUE(plat::Init("headless"));
    InstallGraphicsFileLoader();
    GetFileLoader().SetWorkDirectory(dir.path());
    ASSERT_TRUE(m.Init());
  }
  void TearDown() override {
    // The manager lets go of its resources while the packs and the platform are still up; the
    // platform goes last.
    m.ReleaseAll();
    CloseAllPacks();
    GetFileLoader().SetWorkDirectory("");
    plat::Shutdown();
  }
  bool Describe(const std::string& xml, bool onDemand = false) {
    // The size tells text from a path: with a size of 0 LoadDescription reads its first argument
    // as a file name, so xml must not be empty here.
    return m.LoadDescription(xml.data(), uint32_t(xml.size()), "wz1987", onDemand);
  }
  // A w x h image of one colour, as a BMP file.
  void WriteImage(const std::string& name, int w, int h, uint32_t colour = 0xFF336699) {
    Texture t(uint32_t(w), uint32_t(h), colour);
    // The assertion returns from this helper only; the calling test goes on after a failed write.
    ASSERT_TRUE(SaveBmpFile(&t, dir.file(name).c_str()));
  }
  void WriteAnimation(const std::string& name, const std::vector<AnimFrame>& frames, uint32_t w = 0, uint32_t h = 0) {
    // With w and h left at 0 a bound instance takes its size from the first frame, as the binding
    // test shows.
    dir.write(name, PackAnimation(w, h, false, frames));
  }

  // Members are destroyed in reverse order, so the manager goes before the folder its files lie
  // in.
  TempDir dir;
  ResourceManager m;
};

TEST(ResourceNames, FullNamesBareNamesAndTypeNames) {
  std::string full;
  // A name without a point gets the default name space; one that has a point is kept as it is.
  // Empty and null names give false.
  EXPECT_TRUE(MakeFullResourceName(&full, "cardface"));
  EXPECT_EQ(full, "PUBLIC.cardface");
  EXPECT_TRUE(MakeFullResourceName(&full, "game.cardface"));
  EXPECT_EQ(full, "game.cardface");
  EXPECT_FALSE(MakeFullResourceName(&full, ""));
  EXPECT_FALSE(MakeFullResourceName(&full, nullptr));
  // The point separates name space and name, so a bare name cannot hold one; both kinds of slash
  // and the empty name are refused too.
  for (const char* bad : {"", "a.b", "x/y", "x\\y"}) EXPECT_FALSE(IsBareResourceName(bad)) << bad;
  EXPECT_TRUE(IsBareResourceName("card_1"));
  EXPECT_STREQ(ResourceTypeName(0), "unknown");
  EXPECT_STREQ(ResourceTypeName(4), "stream");
  EXPECT_STREQ(ResourceTypeName(5), "invalid");
}

// None of the files named in these rows is written. LoadDescription still succeeds and Exists
// still answers true, because both depend on what was registered and not on what can be read.
TEST_F(ManagerTest, DescriptionCases) {
  struct Case {
    const char* what;
    std::string xml;
    bool result;
    // Pairs of type and full name. The type is part of the key: the same name may be present as
    // one type and absent as another.
    std::vector<std::pair<uint32_t, std::string>> present, absent;
    // Parts of log lines, each of which has to turn up somewhere; their order and any further
    // lines are not checked.
    std::vector<std::string> lines;
  } cases[] = {
      {"root in any case, name space default",
       R"(<Resources><resource resname="card" filename="a.bin"/></Resources>)", true,
       {{RES_RAW, "PUBLIC.card"}}, {}, {}},
      {"root named otherwise", R"(<res><resource resname="card" filename="a.bin"/></res>)", false, {},
       {{RES_RAW, "PUBLIC.card"}}, {"XML Loading document parser failure![resources note error]"}},
      {"several top-level elements, each its name space",
       R"(<resources name="game"><texture resname="card" filename="c.bmp"/></resources>
          <RESOURCES name=""><EFFECT ResName="card" FILENAME="c.wav"/></RESOURCES>)",
       true, {{RES_TEXTURE, "game.card"}, {RES_EFFECT, "PUBLIC.card"}}, {{RES_TEXTURE, "PUBLIC.card"}}, {}},
      {"illegal resnames are skipped, the next is taken",
       R"(<resources><stream resname="a.b" filename="1"/><stream resname="x/y" filename="2"/>
          <stream resname="ok" filename="3"/></resources>)",
       true, {{RES_STREAM, "PUBLIC.ok"}}, {{RES_STREAM, "PUBLIC.a.b"}},
       {R"(Resources in the name contains illegal characters '".","/","\"'! Resname = "a.b", Filename = "1")",
        R"(Resname = "x/y", Filename = "2")"}},
      {"a missing filename ends that type only",
       R"(<resources><resource resname="one" filename="1"/><resource resname="two"/>
          <resource resname="three" filename="3"/><texture resname="four" filename="4"/></resources>)",
       true, {{RES_RAW, "PUBLIC.one"}, {RES_TEXTURE, "PUBLIC.four"}}, {{RES_RAW, "PUBLIC.three"}},
       {"加载资源信息时遇到无效文件名或无效资源名!"}},
      {"the same name twice in a type; across types it is allowed",
       R"(<resources><texture resname="card" filename="1"/><texture resname="card" filename="2"/>
          <effect resname="card" filename="3"/></resources>)",
       true, {{RES_TEXTURE, "PUBLIC.card"}, {RES_EFFECT, "PUBLIC.card"}}, {},
       {R"(资源管理器中存在相同名称的texture类型资源! Resname = "PUBLIC.card", Filename = "2")"}},
      {"an illegal name space refuses the description",
       R"(<resources name="a.b"><resource resname="x" filename="1"/></resources>)", false, {},
       {{RES_RAW, "a.b.x"}}, {R"(Resource Name Space = "a.b")"}},
      {"a packet without filename is reported, the next is still tried",
       R"(<resources><packet/><PACKET filename="missing.dat"/><resource resname="r" filename="1"/></resources>)",
       true, {{RES_RAW, "PUBLIC.r"}}, {},
       {"加载资源信息时遇到无效文件名或无效资源名!", "Can't attach pack from 'missing.dat'!"}},
  };
  for (const Case& c : cases) {
    // A manager for each row, since several rows register PUBLIC.card and a shared one would
    // report duplicates that the row does not describe.
    ResourceManager fresh;
    ASSERT_TRUE(fresh.Init());
    LogCapture log;
    EXPECT_EQ(fresh.LoadDescription(c.xml.data(), uint32_t(c.xml.size()), "wz1987", false), c.result) << c.what;
    for (auto& p : c.present) EXPECT_TRUE(fresh.Exists(p.first, p.second.c_str())) << c.what << ": " << p.second;
    for (auto& p : c.absent) EXPECT_FALSE(fresh.Exists(p.first, p.second.c_str())) << c.what << ": " << p.second;
    for (auto& l : c.lines) EXPECT_TRUE(log.Has(l)) << c.what << ": " << l << "\n" << log.All();
  }
  LogCapture log;
  // The text is exactly 10 characters long, and that size is what the log line shows in its
  // brackets.
  EXPECT_FALSE(m.LoadDescription("<resources", 10, "wz1987", false));
  EXPECT_TRUE(log.Has("XML Loading string parser failure![10]"));
  // Size 0 makes this a path, so the message changes from the string parser to the document parser
  // and names the file.
  EXPECT_FALSE(m.LoadDescription("/nonexistent/resource.xml", 0, "wz1987", false));
  EXPECT_TRUE(log.Has("XML Loading document parser failure![/nonexistent/resource.xml]"));
}

TEST_F(ManagerTest, DescriptionFileGivesTheBaseDirectoryAndPacketsOpenWithThePassword) {
  dir.write("sub/data/hello.txt", "from disk");
  dir.write("sub/resource.xml", R"(<resources><resource resname="hello" filename="data/hello.txt"/></resources>)");
  // The filename data/hello.txt is resolved against the folder of resource.xml, giving
  // sub/data/hello.txt. From the work directory it would be data/hello.txt, which does not exist.
  // No packet is named, so the password can be null.
  ASSERT_TRUE(m.LoadDescription(dir.file("sub/resource.xml").c_str(), 0, nullptr, false));
  // Raw data needs no preload: Find returns it straight after the description, although onDemand
  // is false.
  ResourceEntry* e = m.Find(RES_RAW, "hello");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(std::string(static_cast<char*>(e->data), e->size), "from disk");

  files_test::ZipEntry z;
  z.name = "packed.txt";
  z.data = files_test::to_bytes("from the pack");
  // Has to equal the password Describe hands to LoadDescription, which is the one the packet is
  // opened with.
  z.password = "wz1987";
  dir.write("extra.dat", files_test::make_zip({z}));
  ASSERT_TRUE(Describe(R"(<resources><packet filename="extra.dat"/><resource resname="p" filename="packed.txt"/></resources>)"));
  uint32_t size = 0;
  ResourceEntry* p = m.Find(RES_RAW, "PUBLIC.p");
  ASSERT_NE(p, nullptr);
  size = p->size;
  // The string is built from pointer and size, so the data need not end in a zero byte.
  EXPECT_EQ(std::string(static_cast<char*>(p->data), size), "from the pack");
}

// A pack named by a description is found inside the program's folder, as
// every other name from a data file: a full path outside it opens nothing.
TEST_F(ManagerTest, APacketOutsideTheProgramFolderIsNotOpened) {
  files_test::ZipEntry z;
  z.name = "packed.txt";
  z.data = files_test::to_bytes("from the pack");
  z.password = "wz1987";
  TempDir elsewhere;
  elsewhere.write("other.dat", files_test::make_zip({z}));
  // The same archive lies inside and outside the folder, so only its place can decide whether it
  // opens, not its contents or its password.
  dir.write("mine.dat", files_test::make_zip({z}));
  std::string outsideBackslashed = elsewhere.file("other.dat");
  // The same outside path in the other separator, to show that the check on the folder does not
  // depend on how the path is spelled.
  for (char& c : outsideBackslashed) c = c == '/' ? '\\' : c;
  struct Case {
    const char* what;
    std::string packet;
    bool opens;
  } cases[] = {
      {"full path outside", elsewhere.file("other.dat"), false},
      {"full path outside, backslashes", outsideBackslashed, false},
      {"full path inside", dir.file("mine.dat"), true},
      {"name inside", "mine.dat", true},
  };
  for (const Case& c : cases) {
    // Packs stay open independently of the manager. Without this the pack opened by the third row
    // would still supply packed.txt to the fourth, which would then pass without opening anything.
    CloseAllPacks();
    m.ReleaseAll();
    // ReleaseAll followed by Init makes the manager usable again with no entries, so that "p" is
    // no duplicate in the next row.
    ASSERT_TRUE(m.Init());
    LogCapture log;
    // A refused packet does not fail the description, so the result is true in each row; only the
    // lookup and the log tell the rows apart.
    ASSERT_TRUE(Describe(R"(<resources><packet filename=")" + c.packet +
                         R"("/><resource resname="p" filename="packed.txt"/></resources>)"))
        << c.what;
    // No loose packed.txt exists in the folder, so "p" can be found only through the pack.
    EXPECT_EQ(m.Find(RES_RAW, "p") != nullptr, c.opens) << c.what;
    // The message repeats the packet name as the description wrote it, backslashes included.
    EXPECT_EQ(log.Has("Can't attach pack from '" + c.packet + "'!"), !c.opens) << c.what << "\n" << log.All();
  }
}

TEST_F(ManagerTest, CachesCompareExactlyAsTheMapsDo) {
  dir.write("lower.txt", "lower");
  dir.write("upper.txt", "upper");
  ASSERT_TRUE(Describe(R"(<resources><resource resname="card" filename="lower.txt"/></resources>)"));
  // This lookup has to come first: it gives the cache a chance to hold "card" before the other
  // spelling is asked for.
  EXPECT_NE(m.Find(RES_RAW, "card"), nullptr);
  EXPECT_EQ(m.Find(RES_RAW, "CARD"), nullptr);   // not the cached PUBLIC.card
  // "CARD" has just been looked up in vain. Registering it now shows that the miss was not
  // remembered, otherwise b would be null.
  ASSERT_TRUE(Describe(R"(<resources><resource resname="CARD" filename="upper.txt"/></resources>)"));
  ResourceEntry* a = m.Find(RES_RAW, "card");
  ResourceEntry* b = m.Find(RES_RAW, "CARD");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(std::string(static_cast<char*>(a->data), a->size), "lower");
  EXPECT_EQ(std::string(static_cast<char*>(b->data), b->size), "upper");
  // Looking up one spelling must not displace the other: "card" still gives the very same entry.
  EXPECT_EQ(m.Find(RES_RAW, "card"), a);
}

TEST_F(ManagerTest, PendingResourcesExistButAreNotFoundUntilLoaded) {
  WriteImage("b.bmp", 4, 2);
  WriteImage("a.bmp", 3, 5);
  WriteAnimation("x.ani", {MakeAnimFrame("a", 0, 0, 3, 5)});
  // "b" is described before "a", so the order of loading below cannot be mistaken for the order of
  // the description.
  ASSERT_TRUE(Describe(R"(<resources><texture resname="b" filename="b.bmp"/><texture resname="a" filename="a.bmp"/>
                          <animation resname="x" filename="x.ani"/></resources>)"));
  EXPECT_TRUE(m.Exists(RES_TEXTURE, "PUBLIC.a"));
  // Asking for a pending texture gives null and does not load it, which is why the count that
  // follows is still 3.
  EXPECT_EQ(m.Find(RES_TEXTURE, "a"), nullptr);
  EXPECT_EQ(m.PendingCount(), 3);
  // Textures first, in name order, then the animations.
  EXPECT_EQ(m.LoadNext(), 2);
  EXPECT_NE(m.Find(RES_TEXTURE, "a"), nullptr);
  EXPECT_EQ(m.Find(RES_TEXTURE, "b"), nullptr);
  EXPECT_EQ(m.LoadNext(), 1);
  EXPECT_EQ(m.LoadNext(), 0);
  // LoadNext returns how many are left, so 0 comes both after the last load and when there was
  // nothing to do. A failure is told apart by -1.
  EXPECT_EQ(m.LoadNext(), 0);
  ResourceEntry* x = m.Find(RES_ANIMATION, "x");
  ASSERT_TRUE(x && x->animation);
  EXPECT_EQ(GetTextureWidth(m.Find(RES_TEXTURE, "b")->texture, true), 4u);
  // On-demand textures load at their first lookup.
  ASSERT_TRUE(Describe(R"(<resources><texture resname="late" filename="a.bmp"/></resources>)", true));
  // On-demand entries are registered without being queued, so they never count as pending and the
  // preload has no work for them.
  EXPECT_EQ(m.PendingCount(), 0);
  EXPECT_NE(m.Find(RES_TEXTURE, "late"), nullptr);
}

// Records the progress messages a window receives.
std::vector<std::pair<plat::WPARAM, plat::LPARAM>> g_progress;
plat::LRESULT ProgressProc(plat::HWND w, plat::UINT msg, plat::WPARAM wp, plat::LPARAM lp) {
  // The window procedure is a plain function and reaches the test only through the global list,
  // which has to be cleared before each run. The message number must match the one given to
  // LoadAllPending.
  if (msg == plat::WM_USER + 100) g_progress.emplace_back(wp, lp);
  return plat::DefWindowProc(w, msg, wp, lp);
}

TEST_F(ManagerTest, PreloadPostsStartProgressAndEnd) {
  for (const char* t : {"t1", "t2", "t3"}) WriteImage(std::string(t) + ".bmp", 2, 2);
  WriteAnimation("a1.ani", {MakeAnimFrame("t1", 0, 0, 2, 2)});
  // a1 is in the packed form and a2 in the script form, so one preload covers both readers.
  dir.write("a2.xml", AnimationScript(2, 2, false, {MakeAnimFrame("PUBLIC.t2", 0, 0, 2, 2)}));
  ASSERT_TRUE(Describe(R"(<resources><texture resname="t1" filename="t1.bmp"/><texture resname="t2" filename="t2.bmp"/>
      <texture resname="t3" filename="t3.bmp"/><animation resname="a1" filename="a1.ani"/>
      <animation resname="a2" filename="a2.xml"/></resources>)"));
  plat::RegisterClass("progress", ProgressProc, 0);
  plat::HWND w = plat::CreateWindowEx(0, "progress", "", 0, 0, 0, 10, 10, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  g_progress.clear();
  ASSERT_TRUE(m.LoadAllPending(w, plat::WM_USER + 100));
  // Progress waits in the message queue; nothing reaches g_progress until this loop dispatches it.
  plat::MSG msg;
  while (plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) plat::DispatchMessage(&msg);
  // The start, at least one step and the end. The loop below relies on this when it leaves out the
  // first and the last message.
  ASSERT_GE(g_progress.size(), 3u);
  EXPECT_EQ(g_progress.front(), std::make_pair(plat::WPARAM(0), plat::LPARAM(0)));
  EXPECT_EQ(g_progress.back(), std::make_pair(plat::WPARAM(2), plat::LPARAM(0)));
  // Starts below 0 because the first step may report 0 finished.
  int last = -1;
  for (size_t i = 1; i + 1 < g_progress.size(); ++i) {
    EXPECT_EQ(g_progress[i].first, 1u);
    // The low word is the total, here 3 textures and 2 animations. The high word is the number
    // done, which must grow with each message and stays within 0 to 4; a step that skips a number
    // is accepted.
    EXPECT_EQ(plat::LOWORD(uintptr_t(g_progress[i].second)), 5);
    int done = plat::HIWORD(uintptr_t(g_progress[i].second));
    EXPECT_GT(done, last);
    EXPECT_LE(done, 4);
    last = done;
  }
  EXPECT_EQ(m.PendingCount(), 0);
  EXPECT_NE(m.Find(RES_ANIMATION, "a2"), nullptr);
  EXPECT_NE(m.Find(RES_TEXTURE, "t3"), nullptr);

  // Without a window nothing is posted; a failure posts 3 and drops that map only.
  ASSERT_TRUE(Describe(R"(<resources><texture resname="gone" filename="gone.bmp"/>
      <texture resname="zz" filename="t1.bmp"/><animation resname="later" filename="a1.ani"/></resources>)"));
  g_progress.clear();
  LogCapture log;
  // Textures load in name order, so "gone" fails before "zz" is reached, and the preload stops
  // before the animations.
  EXPECT_FALSE(m.LoadAllPending(w, plat::WM_USER + 100));
  while (plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) plat::DispatchMessage(&msg);
  ASSERT_FALSE(g_progress.empty());
  EXPECT_EQ(g_progress.back().first, 3u);
  EXPECT_EQ(m.PendingTextures(), 0u);
  EXPECT_EQ(m.PendingAnimations(), 1u);
  // "zz" names a readable file, yet it is dropped with the rest of the texture map and would have
  // to be described again.
  EXPECT_FALSE(m.Exists(RES_TEXTURE, "PUBLIC.zz"));
  // Without a window the animation left over still loads and nothing is posted.
  g_progress.clear();
  EXPECT_TRUE(m.LoadAllPending(nullptr, plat::WM_USER + 100));
  while (plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) plat::DispatchMessage(&msg);
  EXPECT_TRUE(g_progress.empty());
  EXPECT_EQ(m.PendingCount(), 0);
  EXPECT_NE(m.Find(RES_ANIMATION, "later"), nullptr);
  EXPECT_EQ(m.LoadNext(), 0);
  // The window is destroyed while the platform still runs; TearDown shuts that down afterwards.
  plat::DestroyWindow(w);
}

// The preload reads the pictures ahead of their ordinary load to decode them
// side by side; a picture it could not use must still be reported once only.
TEST_F(ManagerTest, APictureThatCannotBeLoadedIsReportedOnceByThePreload) {
  // Together with the unusable picture the rows offer none, one or two readable ones, so the
  // reading ahead is tried with batches of different sizes.
  WriteImage("ok1.bmp", 2, 2);
  WriteImage("ok2.bmp", 2, 2);
  dir.mkdir("folder.bmp");   // found on disk but not readable as a file
  struct Case {
    const char* what;
    std::string textures;
    std::string name;    // in the line that reports it, in any letter case
    int lines;
  } cases[] = {
      {"missing, alone", R"(<texture resname="a" filename="gone.bmp"/>)", "gone.bmp", 1},
      {"missing, with one readable", R"(<texture resname="a" filename="gone.bmp"/><texture resname="b" filename="ok1.bmp"/>)",
       "gone.bmp", 1},
      {"missing, with two readable",
       R"(<texture resname="a" filename="gone.bmp"/><texture resname="b" filename="ok1.bmp"/>)"
       R"(<texture resname="c" filename="ok2.bmp"/>)",
       "gone.bmp", 1},
      {"unreadable, with two readable",
       R"(<texture resname="a" filename="folder.bmp"/><texture resname="b" filename="ok1.bmp"/>)"
       R"(<texture resname="c" filename="ok2.bmp"/>)",
       "folder.bmp", 1},
  };
  for (const Case& c : cases) {
    // The rows reuse the names "a" to "c", so the manager is emptied before each description.
    m.ReleaseAll();
    ASSERT_TRUE(m.Init());
    ASSERT_TRUE(Describe("<resources>" + c.textures + "</resources>")) << c.what;
    LogCapture log;
    EXPECT_FALSE(m.LoadAllPending(nullptr, 0)) << c.what;
    int lines = 0;
    // A copy of each line, so that lowering its letters leaves the captured log intact for the
    // failure message.
    for (std::string l : log.lines) {
      // The log also carries bytes above 127, which may be negative as char; tolower is defined
      // only for unsigned char values and EOF.
      for (char& ch : l) ch = char(std::tolower(static_cast<unsigned char>(ch)));
      lines += l.find(c.name) != std::string::npos;
    }
    EXPECT_EQ(lines, c.lines) << c.what << "\n" << log.All();
    // The failure drops the whole texture map, including readable pictures, and these rows have no
    // animations left to wait.
    EXPECT_EQ(m.PendingCount(), 0) << c.what;
  }
}

TEST_F(ManagerTest, FailedLoadsAndEmptyAnimationFiles) {
  dir.write("empty.ani", "");
  WriteImage("t.bmp", 2, 2);
  // Registered on demand, so each Find below does the loading itself and gives null where that
  // fails.
  ASSERT_TRUE(Describe(R"(<resources><animation resname="empty" filename="empty.ani"/>
      <animation resname="missing" filename="nothing.ani"/></resources>)", true));
  LogCapture log;
  EXPECT_EQ(m.Find(RES_ANIMATION, "empty"), nullptr);
  EXPECT_TRUE(log.Has("加载动画 PUBLIC.empty 时动画脚本异常!"));
  EXPECT_EQ(m.Find(RES_ANIMATION, "missing"), nullptr);
  // A failed load leaves the entry registered: it is tried again once the file is there.
  WriteAnimation("nothing.ani", {MakeAnimFrame("t", 0, 0, 2, 2)});
  EXPECT_NE(m.Find(RES_ANIMATION, "missing"), nullptr);
  // A pending animation that fails ends LoadNext with -1 and empties the animations.
  ASSERT_TRUE(Describe(R"(<resources><animation resname="bad" filename="empty.ani"/>
      <animation resname="good" filename="nothing.ani"/></resources>)"));
  // "bad" comes before "good" in name order. Its empty file fails, and "good" is thrown away
  // unloaded although its file is in order.
  EXPECT_EQ(m.LoadNext(), -1);
  EXPECT_EQ(m.PendingCount(), 0);
  EXPECT_FALSE(m.Exists(RES_ANIMATION, "PUBLIC.good"));
  // Sounds are kept as their bytes.
  dir.write("click.wav", "RIFF....WAVE");
  ASSERT_TRUE(Describe(R"(<resources><effect resname="click" filename="click.wav"/>
      <stream resname="music" filename="click.wav"/></resources>)"));
  ResourceEntry* fx = m.Find(RES_EFFECT, "click");
  ASSERT_TRUE(fx && fx->sound);
  // "RIFF....WAVE" is 12 bytes long and no playable sound, so loading cannot depend on a valid
  // wave header.
  EXPECT_EQ(fx->sound->bytes.size(), 12u);
  // Both entries read the same file; the stream mark comes from the element's type, not from the
  // data.
  EXPECT_FALSE(fx->sound->stream);
  EXPECT_TRUE(m.Find(RES_STREAM, "music")->sound->stream);
}

TEST_F(ManagerTest, AddResourceRefusesDuplicatesAndBadTypes) {
  LogCapture log;
  auto* e = new ResourceEntry("x");
  e->data = std::malloc(1);
  // Once this succeeds the entry belongs to the manager, and the test neither deletes it nor frees
  // its data.
  ASSERT_TRUE(m.AddResource(RES_RAW, "PUBLIC.x", e, false));
  // Lives on the stack, so a refused entry has to stay with the caller; the manager must not keep
  // or delete it.
  ResourceEntry twin("y");
  EXPECT_FALSE(m.AddResource(RES_RAW, "PUBLIC.x", &twin, false));
  EXPECT_TRUE(log.Has("添加资源错误,资源管理器中已存在名为[PUBLIC.x]的资源!"));
  EXPECT_FALSE(m.AddResource(7, "PUBLIC.y", &twin, false));
  // The line gives the key asked for first and then the entry's own name, which differ here.
  EXPECT_TRUE(log.Has("Resource type error! -> {PUBLIC.y}{y}"));
  EXPECT_FALSE(m.AddResource(RES_RAW, "PUBLIC.z", nullptr, false));
  EXPECT_EQ(m.Find(9, "x"), nullptr);
}

TEST_F(ManagerTest, BindingRangesSizesAndMissingTextures) {
  WriteImage("t.bmp", 40, 10);
  std::vector<AnimFrame> frames;
  // Four cells of 10 x 8 side by side in the 40 pixel wide picture, at x = 0, 10, 20 and 30, so a
  // view's x tells which frame it came from.
  for (int i = 0; i < 4; ++i) frames.push_back(MakeAnimFrame("t", i * 10, 0, 10, 8));
  std::strcpy(frames[1].effect, "click");
  frames[2].offsetX = 3;
  WriteAnimation("a.ani", frames);
  WriteAnimation("sized.ani", frames, 50, 60);
  WriteAnimation("broken.ani", {MakeAnimFrame("t", 0, 0, 1, 1), MakeAnimFrame("nothing", 0, 0, 1, 1)});
  dir.write("click.wav", "RIFF");
  ASSERT_TRUE(Describe(R"(<resources><texture resname="t" filename="t.bmp"/><animation resname="a" filename="a.ani"/>
      <animation resname="sized" filename="sized.ani"/><animation resname="broken" filename="broken.ani"/>
      <effect resname="click" filename="click.wav"/></resources>)"));
  ASSERT_TRUE(m.LoadAllPending(nullptr, 0));
  AnimInstance inst;
  // The last two arguments are the first frame and the count, and a count of 0 stands for all 4
  // frames. From frame 2 that would reach 2 + 4 = 6, past the end, so it is refused and not
  // shortened.
  EXPECT_FALSE(m.BindAnimation(&inst, "a", 2, 0));
  // Ranges past the end are refused as well: 4 + 1 and 3 + 2 both give 5 with only 4 frames.
  EXPECT_FALSE(m.BindAnimation(&inst, "a", 4, 1));
  EXPECT_FALSE(m.BindAnimation(&inst, "a", 3, 2));
  EXPECT_FALSE(m.BindAnimation(&inst, "nothing", 0, 0));
  ASSERT_TRUE(m.BindAnimation(&inst, "a", 0, 0));
  EXPECT_EQ(inst.views.size(), 4u);
  EXPECT_EQ(inst.width, 10);
  EXPECT_EQ(inst.height, 8);
  ASSERT_TRUE(m.BindAnimation(&inst, "a", 0, 9));   // a count above the frames takes them all
  EXPECT_EQ(inst.views.size(), 4u);
  // The count of 9 is first cut to 4, and 1 + 4 = 5 is still too many.
  EXPECT_FALSE(m.BindAnimation(&inst, "a", 1, 9));  // ... which only fits from frame 0
  ASSERT_TRUE(m.BindAnimation(&inst, "a", 1, 2));
  ASSERT_EQ(inst.views.size(), 2u);
  // The views are numbered from the first frame bound: view 0 is frame 1 with x = 10 and the
  // sound, view 1 is frame 2 with the offset.
  EXPECT_EQ(inst.views[0]->sprite.x, 10);
  EXPECT_NE(inst.views[0]->sound, nullptr);
  EXPECT_EQ(inst.views[1]->offsetX, 3);
  ASSERT_TRUE(m.BindAnimation(&inst, "sized", 0, 0));
  // The size stored in the file wins over the 10 x 8 of the first frame: 50 * 100 + 60 = 5060.
  EXPECT_EQ(inst.width * 100 + inst.height, 5060);
  LogCapture log;
  EXPECT_FALSE(m.BindAnimation(&inst, "broken", 0, 0));
  // The message counts frames from 1, so index 1 appears as 2.
  EXPECT_TRUE(log.Has("创建动画 broken 第 2 帧时失败,找不到纹理(resname=PUBLIC.nothing)!"));
  // A failed bind does not restore what was bound before. The four views of "sized" are gone and
  // the one frame made before the failure remains.
  EXPECT_EQ(inst.views.size(), 1u);

  ASSERT_TRUE(m.BindTexture(&inst, "t", 5, 1, 0, 0, 2, 3, 200));
  ASSERT_EQ(inst.views.size(), 1u);
  // Binding a texture replaces the views with a single one, and the instance takes the size of the
  // whole picture, 40 x 10.
  EXPECT_EQ(std::vector<int>({inst.width, inst.height, inst.views[0]->sprite.alpha, inst.views[0]->offsetY}),
            std::vector<int>({40, 10, 200, 3}));
  EXPECT_FALSE(m.BindTexture(&inst, "none", 0, 0, 0, 0, 0, 0, 255));
  // Here the name is logged as the caller gave it, while the frame's texture above appears with
  // its name space.
  EXPECT_TRUE(log.Has("创建单帧纹理动画时失败,找不到纹理(resname=none)!"));
}

TEST(ResourceManagerSingleton, OnlyOneManagerPerProcess) {
  // The manager and the fact that it was released outlast a test, so an earlier test in this
  // process could otherwise decide the outcome.
  ResetResourceManagerForTests();
  ResourceManager* m = GetResourceManager();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(GetResourceManager(), m);
  EXPECT_EQ(ExistingResourceManager(), m);
  ReleaseResourceManager();
  // After a release GetResourceManager does not create a second manager; it gives null until the
  // state is reset.
  EXPECT_EQ(GetResourceManager(), nullptr);
  EXPECT_EQ(ExistingResourceManager(), nullptr);
  // The free functions cope with the absent manager by returning 0 or false, so late callers need
  // no check of their own.
  EXPECT_EQ(GetResourceObject(RES_RAW, "x"), 0u);
  EXPECT_FALSE(LoadResourceDescription("<resources/>", 12, nullptr, false));
  ResetResourceManagerForTests();
  EXPECT_NE(GetResourceManager(), nullptr);
  // Leaves neither this manager nor a released state behind for tests that run later in the
  // process.
  ResetResourceManagerForTests();
}

}  // namespace
