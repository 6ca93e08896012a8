// File-system paths in the log's lines. The log file is GBK text; a path is
// the file system's bytes (UTF-8), and a name a data file gave is GBK. A work
// folder named in Chinese reaches the log in its GBK form from each layer that
// names a file it could not read, a name from a description keeps its GBK
// bytes, and the whole log reads as GBK (the README's iconv -f gbk -t utf-8).
#include "engine/core/engine_log.h"
#include "engine/movie/flash_show.h"
#include "engine/resources/file_loader.h"
#include "engine/resources/resource_manager.h"
#include "engine/sound/sound.h"
#include "platform/plat.h"
#include "tests/files/test_support.h"
#include "tests/support/scoped_env.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <functional>
#include <string>

using files_test::TempDir;

namespace {

// The text as UTF-8, read as GBK; false where a byte is no GBK text.
bool ReadAsGbk(const std::string& gbk, std::string* utf8) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == iconv_t(-1)) return false;
  std::string out(gbk.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(gbk.data());
  size_t inLeft = gbk.size(), outLeft = out.size();
  char* to = out.data();
  const bool ok = iconv(cd, &in, &inLeft, &to, &outLeft) != size_t(-1);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  *utf8 = out;
  return ok;
}

TEST(PathsInTheLog, AFolderNamedInChineseIsGbkInEachLayersLinesAndANameFromDataKeepsItsBytes) {
  ASSERT_TRUE(plat::Init("headless"));
  TempDir dir;
  // "游戏状态" in UTF-8, as the file system has it: read as GBK, its first half
  // is other characters and its second half no text at all.
  const std::string name = "\xE6\xB8\xB8\xE6\x88\x8F\xE7\x8A\xB6\xE6\x80\x81";
  const std::string folder = dir.file(name + "/");
  // A name from a description, in GBK as the program's literals are compiled: "图片\牌.bin".
  const std::string fromData = "图片\\牌.bin", fromDataUtf8 = "\xE5\x9B\xBE\xE7\x89\x87\\\xE7\x89\x8C.bin";
  dir.write(name + "/no.xml", "<resources");
  dir.write(name + "/names.xml", "<resources><resource resname=\"card\" filename=\"" + fromData + "\"/></resources>");
  files_test::ZipEntry broken{"card.bin", files_test::to_bytes("card"), 0};
  broken.lie_crc = 1;
  dir.write(name + "/broken.dat", files_test::make_zip({broken}));
  GetFileLoader().SetWorkDirectory(folder);
  testsupport::ScopedEnv logDir("CARD_LOG_DIR", dir.path().c_str());
  ASSERT_TRUE(InitLogSystem("paths", false, false));

  ResourceManager manager;
  ASSERT_TRUE(manager.Init());
  FlashShow show;
  ASSERT_TRUE(show.Init(nullptr));
  struct Case {
    const char* what;
    std::function<bool()> load;   // fails
    std::string line;             // in UTF-8
  } cases[] = {
      {"a loose file", [&] { return LoadFile((folder + "none.bin").c_str()) != nullptr; },
       "Can't load '" + folder + "none.bin' from local disk."},
      {"a broken entry of a pack",
       [&] { return !OpenPack((folder + "broken.dat").c_str(), nullptr) || LoadFile("card.bin") != nullptr; },
       "Can't load 'CARD.BIN' from packs '" + folder + "broken.dat'."},
      {"a description that is no XML", [&] { return manager.LoadDescription((folder + "no.xml").c_str(), 0, nullptr, true); },
       "XML Loading document parser failure![" + folder + "no.xml]"},
      {"a file a description names",
       [&] {
         return !manager.LoadDescription((folder + "names.xml").c_str(), 0, nullptr, true) ||
                manager.Find(RES_RAW, "card") != nullptr;
       },
       "Can't load '" + folder + fromDataUtf8 + "' from local disk."},
      {"the sound module", [&] { return SoundInit((folder + "bass.dll").c_str(), 44100); },
       "Can't load sound module " + folder + "bass.dll!"},
      {"a movie", [&] { return show.Open(folder + "knife.swf", 8, 8, nullptr, 0, 0); },
       "Can't open movie \"" + folder + "knife.swf\": the file cannot be read"},
  };
  for (const Case& c : cases) EXPECT_FALSE(c.load()) << c.what;
  const std::string path = CurrentLogPath();
  CloseLogSystem();
  CloseAllPacks();
  GetFileLoader().SetWorkDirectory("");
  plat::Shutdown();

  const files_test::Bytes bytes = files_test::read_file(path);
  std::string log;
  EXPECT_TRUE(ReadAsGbk(std::string(bytes.begin(), bytes.end()), &log)) << "no GBK text after: " << log;
  for (const Case& c : cases) EXPECT_NE(log.find(c.line), std::string::npos) << c.what << "\n" << log;
}

}  // namespace
