// The table's settings in Config.ini: what is read from each kind of file,
// what a save keeps and replaces, and that a save that cannot finish leaves
// the old file whole.
#include "tests/table/table_fixture.h"

#include "engine/resources/ini_file.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class TableSettings : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    oldWork = GetWorkDirectory();
    char pattern[] = "/tmp/table_settings_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    SetWorkDirectory((dir + "/").c_str());
    host.running = 0;
  }
  void TearDown() override {
    SetWorkDirectory(oldWork.c_str());
    std::system(("rm -rf '" + dir + "'").c_str());
    TableTest::TearDown();
  }
  std::string Path() const { return dir + "/Config.ini"; }
  void Write(const std::string& text) { std::ofstream(Path(), std::ios::binary) << text; }
  bool Exists(const std::string& p) const { return access(p.c_str(), F_OK) == 0; }
  std::string Read() const {
    std::ifstream f(Path(), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // "value" of section/key as the file now holds it; "" when absent; "a|b" for several values.
  std::string Value(const char* section, const char* key) const {
    IniFile* ini = CreateIniFile();
    std::string text = Read(), out;
    if (ini->LoadFromMemory(text.data(), uint32_t(text.size()), 0)) {
      uint32_t n = ini->ValueCount(section, key);
      out = ini->GetValue(section, key, "");
      if (n > 1) out += "|more";
    }
    ini->Release();
    return out;
  }
  std::vector<uint32_t> Values() const {
    return {table->m_bSound, table->m_bTopmost, table->m_bFlashWindow, table->m_bMaximized};
  }
  // The settings dialog's OK with these bits (sound, on top, notice).
  void AnswerSettings(uint32_t bits) { table->OnNotify(table->m_pSettingsDialog, kNotifyDialogResult, bits, 0); }

  std::string oldWork, dir;
};

TEST_F(TableSettings, EachKindOfFileGivesItsValues) {
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  struct Case { const char* what; bool present; std::string text; std::vector<uint32_t> values; } cases[] = {
      {"no file", false, "", {1, 0, 1, 1}},
      {"empty", true, "", {1, 0, 1, 1}},
      {"blank lines and a comment", true, "\n  \n; nothing yet\n", {1, 0, 1, 1}},
      {"not a settings file", true, png, {1, 0, 1, 1}},
      {"only the web section", true, "[WEB]\nADURL=http://ads.example/\n", {0, 0, 0, 0}},
      {"every key", true, "[GAME]\nSND=0\nWNDTOP=1\nWNDFLASH=0\nMAXWND=1\n", {0, 1, 0, 1}},
      {"some keys", true, "[GAME]\nWNDTOP=1\n", {0, 1, 0, 0}},
  };
  for (auto& c : cases) {
    unlink(Path().c_str());
    if (c.present) Write(c.text);
    table->LoadConfig();
    EXPECT_EQ(Values(), c.values) << c.what;
  }
  // A binary file with a NUL is still unusable.
  Write(std::string("SND=1\0junk", 10));
  table->LoadConfig();
  EXPECT_EQ(Values(), (std::vector<uint32_t>{1, 0, 1, 1}));
}

TEST_F(TableSettings, ASaveReplacesTheFourKeysAndKeepsEverythingElse) {
  const std::string original =
      "; settings of the client\n"
      "[WEB]\n"
      "ADURL=http://ads.example/page?a=1\n"
      "\n"
      "[GAME]\n"
      "SND=1\n"
      "WNDTOP=0\n"
      "WNDFLASH=1\n"
      "MAXWND=0\n"
      "EXTRA=7\n"
      "\n"
      "; the lobby's own\n"
      "[LOBBY]\n"
      "ROOM=12\n";
  Write(original);
  table->LoadConfig();
  ASSERT_EQ(Values(), (std::vector<uint32_t>{1, 0, 1, 0}));
  // Sound off in the settings dialog: muted at once and written at once.
  AnswerSettings(4);
  EXPECT_EQ(table->m_bSound, 0u);
  EXPECT_TRUE(table->IsMuted() || !table->Root());
  std::string saved = Read();
  EXPECT_EQ(Value("GAME", "SND"), "0");   // one value: the old one is gone
  EXPECT_EQ(Value("GAME", "WNDTOP"), "0");
  EXPECT_EQ(Value("GAME", "WNDFLASH"), "1");
  EXPECT_EQ(Value("GAME", "MAXWND"), "1");   // the frame's present mode
  EXPECT_EQ(Value("GAME", "EXTRA"), "7");
  EXPECT_EQ(Value("WEB", "ADURL"), "http://ads.example/page?a=1");
  EXPECT_EQ(Value("LOBBY", "ROOM"), "12");
  for (const char* kept : {"; settings of the client", "; the lobby's own"})
    EXPECT_NE(saved.find(kept), std::string::npos) << kept;
  EXPECT_FALSE(Exists(Path() + ".tmp"));
  // Closing saves again; the next start reads what was written.
  EXPECT_TRUE(table->QueryClose(true));
  EXPECT_EQ(Value("GAME", "SND"), "0");
  table->m_bSound = 1;
  table->LoadConfig();
  EXPECT_EQ(Values(), (std::vector<uint32_t>{0, 0, 1, 1}));
}

TEST_F(TableSettings, MissingFilesAreWrittenAtCloseAndUnusableOnesOnlyAfterAChange) {
  // No file: the defaults, written when the table may close.
  table->LoadConfig();
  EXPECT_TRUE(table->QueryClose(true));
  ASSERT_TRUE(Exists(Path()));
  for (auto [key, value] : {std::pair{"SND", "1"}, {"WNDTOP", "0"}, {"WNDFLASH", "1"}, {"MAXWND", "1"}})
    EXPECT_EQ(Value("GAME", key), value) << key;
  // Only [WEB]: everything off, the web section kept.
  Write("[WEB]\nADURL=x\n");
  table->LoadConfig();
  EXPECT_TRUE(table->QueryClose(true));
  EXPECT_EQ(Value("WEB", "ADURL"), "x");
  EXPECT_EQ(Value("GAME", "SND"), "0");
  // An unusable file is left alone while nothing changes...
  const std::string junk("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  for (const std::string& text : {std::string(), junk}) {
    Write(text);
    table->LoadConfig();
    EXPECT_TRUE(table->QueryClose(true));
    EXPECT_EQ(Read(), text);
  }
  // ...and replaced by real settings once one changes.
  AnswerSettings(1 | 2);
  EXPECT_EQ(Value("GAME", "WNDTOP"), "1");
  table->LoadConfig();
  EXPECT_EQ(Values(), (std::vector<uint32_t>{1, 1, 0, 1}));
}

TEST_F(TableSettings, ASaveThatCannotFinishOrAReadOnlyFileLeavesTheOldFileWhole) {
  const std::string original = "[WEB]\nADURL=keep\n[GAME]\nSND=1\nWNDTOP=0\nWNDFLASH=1\nMAXWND=1\n";
  Write(original);
  table->LoadConfig();
  // The temporary file cannot be made (its name is taken by a folder): nothing on disk changes.
  ASSERT_EQ(mkdir((Path() + ".tmp").c_str(), 0755), 0);
  AnswerSettings(0);
  EXPECT_EQ(Read(), original);
  EXPECT_EQ(table->m_bSound, 0u);   // the game goes on with the new values
  EXPECT_TRUE(table->QueryClose(true));
  EXPECT_EQ(Read(), original);
  rmdir((Path() + ".tmp").c_str());
  // A read-only file is left as it is, and the game goes on.
  ASSERT_EQ(chmod(Path().c_str(), 0444), 0);
  AnswerSettings(7);
  EXPECT_EQ(Read(), original);
  EXPECT_EQ(table->m_bTopmost, 1u);
  ASSERT_EQ(chmod(Path().c_str(), 0644), 0);
  // A temporary file left by an interrupted save is neither read nor in the way.
  std::ofstream(Path() + ".tmp") << "[GAME]\nSND=";
  table->LoadConfig();
  EXPECT_EQ(Values(), (std::vector<uint32_t>{1, 0, 1, 1}));
  AnswerSettings(2);
  EXPECT_EQ(Value("GAME", "WNDTOP"), "1");
  EXPECT_EQ(Value("WEB", "ADURL"), "keep");
  EXPECT_FALSE(Exists(Path() + ".tmp"));
}

}  // namespace

namespace {

TEST_F(TableSettings, TheExitPromptComesBackCentredAfterADrag) {
  host.running = 1;
  PromptDialog* d = table->m_pExitDialog;
  table->SetSize(800, 600);
  for (int i = 0; i < 2; ++i) {
    const int w = 800, h = 600;
    EXPECT_FALSE(table->QueryClose(true));
    ASSERT_TRUE(d->IsVisible());
    EXPECT_EQ(d->X(), (w - d->Width()) / 2) << i;
    EXPECT_EQ(d->Y(), (h - d->Height()) / 2) << i;
    d->MoveTo(3, 700);   // dragged away
    d->Show(false);
  }
}

}  // namespace

namespace {

// The window's X asks only a player at the table during a round; anyone else
// closes at once, and so does the program told to end (no question: the
// round is left as after a yes). Every close that goes saves the settings.
TEST_F(TableSettings, TheCloseAsksOnlyAPlayerDuringARoundAndNeverWhenTheProgramMustEnd) {
  struct Case {
    uint8_t status;
    uint32_t running;
    bool mayAsk, asks;
  } cases[] = {
      {kStatusSeated, 1, true, true},     {kStatusReady, 1, true, true},
      {kStatusOnlooker, 1, true, false},  {0, 1, true, false},
      {kStatusSeated, 0, true, false},    {kStatusReady, 0, true, false},
      {kStatusSeated, 1, false, false},   {kStatusReady, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("status " + std::to_string(c.status) + " running " + std::to_string(c.running) +
                 (c.mayAsk ? " asked" : " told"));
    std::remove(Path().c_str());
    table->m_pExitDialog->Show(false);
    table->SetOwnStatus(c.status);
    host.running = c.running;
    EXPECT_EQ(table->QueryClose(c.mayAsk), !c.asks);
    EXPECT_EQ(table->m_pExitDialog->IsVisible(), c.asks);
    EXPECT_EQ(Exists(Path()), !c.asks);
  }
}

}  // namespace
