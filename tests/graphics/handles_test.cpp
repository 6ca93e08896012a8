// Handle pools and the handle API.
#include "engine/graphics/handle_pool.h"
#include "engine/graphics/handles.h"
#include "graphics_test_util.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The tests use only addresses from here; the ints are never read. 300 entries are more than the
// 255 handles a pool of 256 gives out, so each can get its own object.
int g_dummy[300];
void* Obj(int i) { return &g_dummy[i]; }

TEST(HandlePool, InitAcceptsOnlyCapacitiesFrom256To65536Once) {
  struct Case { uint32_t capacity; bool ok; } cases[] = {{0, false}, {255, false}, {256, true}, {65536, true}, {65537, false}};
  for (const Case& c : cases) {
    HandlePool pool;
    EXPECT_EQ(pool.Init(c.capacity), c.ok) << c.capacity;
    if (c.ok) {
      EXPECT_FALSE(pool.Init(c.capacity)) << "second Init of " << c.capacity;
    }
  }
}

// A freed handle is taken before the search moves on. With 1 to 3 handed out and 2 freed, the next
// Add answers 2 and the one after it 4, as 3 is still in use.
TEST(HandlePool, HandsOutFromOneAndReusesTheFreedHandleFirst) {
  HandlePool pool;
  ASSERT_TRUE(pool.Init(256));
  EXPECT_EQ(pool.Add(Obj(1)), 1u);
  EXPECT_TRUE(pool.Remove(1));
  EXPECT_EQ(pool.Add(Obj(1)), 1u);
  EXPECT_EQ(pool.Add(Obj(2)), 2u);
  EXPECT_EQ(pool.Add(Obj(3)), 3u);
  EXPECT_TRUE(pool.Remove(2));
  EXPECT_FALSE(pool.Remove(2)) << "already free";
  EXPECT_EQ(pool.Get(2), nullptr);
  EXPECT_EQ(pool.Add(Obj(4)), 2u);
  EXPECT_EQ(pool.Add(Obj(5)), 4u);
  EXPECT_EQ(pool.Get(4), Obj(5));
  EXPECT_EQ(pool.Count(), 4u);
}

TEST(HandlePool, RefusesNullAndAFullTableAndGetRejectsZeroAndOutOfRange) {
  HandlePool pool;
  ASSERT_TRUE(pool.Init(256));
  EXPECT_EQ(pool.Add(nullptr), HandlePool::kRefused);
  // Handle 0 means none, so a table of 256 gives out 255 handles, 1 to 255.
  for (uint32_t i = 1; i < 256; ++i) ASSERT_EQ(pool.Add(Obj(int(i))), i);
  EXPECT_EQ(pool.Add(Obj(0)), HandlePool::kRefused);
  EXPECT_EQ(pool.Count(), 255u);
  EXPECT_EQ(pool.Get(0), nullptr);
  EXPECT_EQ(pool.Get(256), nullptr);
  EXPECT_EQ(pool.Get(0xFFFFFFFFu), nullptr);
  // Freeing one in the middle makes room for exactly that one, then wraps.
  EXPECT_TRUE(pool.Remove(100));
  EXPECT_EQ(pool.Add(Obj(0)), 100u);
  EXPECT_TRUE(pool.Remove(7));
  EXPECT_TRUE(pool.Remove(3));
  // 7 was freed before 3, yet 3 is handed out first, so freed handles are not queued in order of
  // release.
  EXPECT_EQ(pool.Add(Obj(0)), 3u);
  EXPECT_EQ(pool.Add(Obj(0)), 7u) << "the search goes on round the table";
}

TEST(HandlePool, AnUnsizedPoolRefusesEverything) {
  HandlePool pool;
  EXPECT_EQ(pool.Add(Obj(1)), HandlePool::kRefused);
  EXPECT_FALSE(pool.Remove(1));
  EXPECT_EQ(pool.Get(1), nullptr);
}

TEST(HandlePools, SecondInitLogsTheTexturePool) {
  gfxtest::EnsureEngine();
  gfxtest::LogCapture log;
  // The pools are sized by now, so this call is a repeat. One log line is expected: the failure is
  // reported for the texture pool and for no other.
  EXPECT_FALSE(InitHandlePools());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].first, 0);
  EXPECT_EQ(log.lines[0].second, "ERROR: POOL_HTEXTURE.");
}

TEST(TextureHandles, CreateQueryAndFree) {
  gfxtest::EnsureEngine();
  HTEXTURE h = CreateTexture(1024, 3, 0x11223344u);
  ASSERT_NE(h, 0u);
  // false asks for the stored row width with its padding, true for the width of the picture: here
  // 1028 and 1024.
  EXPECT_EQ(GetTextureWidth(h, false), 1028u);
  EXPECT_EQ(GetTextureWidth(h, true), 1024u);
  EXPECT_EQ(GetTextureHeight(h), 3u);
  ASSERT_NE(GetTexturePixels(h), nullptr);
  EXPECT_EQ(GetTexturePixels(h)[1027], 0x11223344u) << "padding is filled too";
  FreeTexture(h);
  EXPECT_EQ(GetTexture(h), nullptr);
  EXPECT_EQ(GetTextureWidth(h, true), 0u);
  EXPECT_EQ(GetTextureHeight(h), 0u);
  EXPECT_EQ(GetTexturePixels(h), nullptr);
  FreeTexture(h);   // freed and invalid handles are ignored
  FreeTexture(0);
  FreeTexture(0xFFFFFFFFu);
}

TEST(TextureHandles, CreationFailuresAnswerZero) {
  gfxtest::EnsureEngine();
  EXPECT_EQ(CreateTexture(0, 10, 0), 0u);
  EXPECT_EQ(CreateTexture(10, 0, 0), 0u);
  EXPECT_EQ(CreateTexture(kMaxTextureSide + 1, 1, 0), 0u);
  EXPECT_EQ(AddTexture(nullptr), 0u);
}

TEST(TextureHandles, LoadTextureRefusesUnknownAndShortBytesWithoutTouchingThePool) {
  gfxtest::EnsureEngine();
  // Compared again at the end: a failed load that had already taken a handle would leave the count
  // higher.
  uint32_t before = GlobalHandlePools().texture.Count();
  const uint8_t unknown[] = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
  const uint8_t shortPng[] = {0x89, 'P', 'N', 'G'};   // a signature needs 8 bytes
  const uint8_t oneByte[] = {0xFF};
  EXPECT_EQ(LoadTexture(unknown, sizeof unknown), 0u);
  EXPECT_EQ(LoadTexture(shortPng, sizeof shortPng), 0u);
  EXPECT_EQ(LoadTexture(oneByte, sizeof oneByte), 0u);
  EXPECT_EQ(LoadTexture(nullptr, 4), 0u);
  // A length of 0 makes the first argument a file name; with a length above 0 it is the bytes
  // themselves.
  EXPECT_EQ(LoadTexture("/nonexistent/file.png", 0), 0u);
  EXPECT_EQ(GlobalHandlePools().texture.Count(), before);
}

TEST(TextureHandles, LoadByNameGoesThroughTheInstalledLoader) {
  gfxtest::EnsureEngine();
  std::string asked;
  // The loader reports success but delivers bytes of no known format, so the load still answers 0;
  // asked then proves that the name arrived unchanged, backslash included.
  SetGraphicsFileLoader([&](const char* name, std::vector<uint8_t>* bytes) {
    asked = name;
    *bytes = {'n', 'o', 'p', 'e'};
    return true;
  });
  EXPECT_EQ(LoadTexture("Data\\card.png", 0), 0u);
  EXPECT_EQ(asked, "Data\\card.png");
  // The loader holds a reference to asked, so it must be gone before asked is.
  SetGraphicsFileLoader(nullptr);
}

TEST(FontHandles, InvalidHandlesAnswerNothing) {
  gfxtest::EnsureEngine();
  EXPECT_EQ(CreateXFont(nullptr, 12, 0, 0), 0u);
  EXPECT_EQ(CreateXFontIndirect(nullptr, 0, 0), 0u);
  for (HXFONT f : {0u, 255u, 256u, 0xFFFFFFFFu}) {
    plat::SIZE s = MeasureText(f, "AB");
    EXPECT_EQ(s.cx, 0);
    EXPECT_EQ(s.cy, 0);
    EXPECT_EQ(GetXFontLogFont(f), nullptr);
    EXPECT_EQ(GetXFontHeight(f), 0);
    FreeXFont(f);
  }
}

// The count is kept through a pointer into the test, because the show itself is deleted by the
// handle functions and could not be asked afterwards.
struct FakeShow : FlashShowBase {
  bool initOk;
  int* shutdowns;
  FakeShow(bool ok, int* s) : initOk(ok), shutdowns(s) {}
  bool Init(void*) override { return initOk; }
  void Shutdown() override { ++*shutdowns; }
  void Draw(Texture* t, int32_t x, int32_t y, uint32_t) override { t->FillRect(x, y, 1, 1, 0xFFFF0000u); }
};

TEST(ShowHandles, SupportFlagPlayerAndFailures) {
  gfxtest::EnsureEngine();
  gfxtest::LogCapture log;
  int shutdowns = 0;
  // Clears the support flag whatever an earlier test left; the factory installed next does not set
  // it, so the first CreateShow is refused.
  UnloadFlashModule();
  SetShowFactory([&] { return new FakeShow(true, &shutdowns); });
  EXPECT_EQ(CreateShow(), 0u);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].second, "Can't support show!");

  EXPECT_TRUE(LoadFlashModule(nullptr));
  HSHOW s = CreateShow();
  ASSERT_NE(s, 0u);
  EXPECT_NE(GetShow(s), nullptr);
  FreeShow(s);
  EXPECT_EQ(shutdowns, 1);
  EXPECT_EQ(GetShow(s), nullptr);

  // The earlier show brought the count to 1, so 2 below means one more Shutdown, though Init had
  // failed and no handle was given out.
  SetShowFactory([&] { return new FakeShow(false, &shutdowns); });
  EXPECT_EQ(CreateShow(), 0u);
  EXPECT_EQ(shutdowns, 2) << "a show whose Init fails is shut down and deleted";
  SetShowFactory(nullptr);
  EXPECT_EQ(CreateShow(), 0u);
  EXPECT_EQ(log.lines.back().second, "Can't create or init show!");
  // No factory is set either, yet the support message comes back: the flag is looked at before the
  // factory.
  UnloadFlashModule();
  EXPECT_EQ(CreateShow(), 0u);
  EXPECT_EQ(log.lines.back().second, "Can't support show!");
}

}  // namespace

#include "engine/graphics/image_io.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

TEST(TextureHandles, LoadTextureChoosesTheReaderByTheFirstBytes) {
  gfxtest::EnsureEngine();
  namespace fs = std::filesystem;
  auto img = gfxtest::Numbered(5, 3);
  // Numbered gives opaque pixels, so without this one at x 2, y 1 a format that loses alpha would
  // pass.
  img->Row(1)[2] = 0x80123456u;   // one translucent pixel
  // exact is false for JPEG, whose compression is lossy, so there the sizes alone are compared.
  struct Case { const char* name; bool (*save)(const Texture*, const char*); bool exact; } cases[] = {
      {"own.qtx", [](const Texture* t, const char* p) { return SaveTextureFileByName(t, p, 1); }, true},
      {"img.png", SavePngFile, true},
      {"img.tga", SaveTgaFile, true},
      {"img.jpg", SaveJpegFile, false},
  };
  fs::path dir = fs::temp_directory_path() / ("gfx_load_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const Case& c : cases) {
    std::string path = (dir / c.name).string();
    ASSERT_TRUE(c.save(img.get(), path.c_str())) << c.name;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file is loaded by its name and then from its bytes, since both ways must recognise the
    // format.
    for (bool byName : {true, false}) {
      HTEXTURE h = byName ? LoadTexture(path.c_str(), 0) : LoadTexture(bytes.data(), uint32_t(bytes.size()));
      ASSERT_NE(h, 0u) << c.name << (byName ? " by name" : " from memory");
      EXPECT_EQ(GetTextureWidth(h, true), 5u) << c.name;
      EXPECT_EQ(GetTextureHeight(h), 3u) << c.name;
      if (c.exact) {
        for (uint32_t y = 0; y < 3; ++y)
          for (uint32_t x = 0; x < 5; ++x) EXPECT_EQ(GetTexture(h)->At(x, y), img->At(x, y)) << c.name << " " << x << "," << y;
      }
      FreeTexture(h);
    }
  }
  fs::remove_all(dir);
}

}  // namespace
