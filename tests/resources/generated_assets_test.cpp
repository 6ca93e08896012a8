// The generator's output as the client reads it: the encrypted main pack, the
// description inside it, and every resource it names, loaded and bound.
#ifdef CARD_GENERATED_ASSETS_DIR

#include "engine/graphics/handle_pool.h"
#include "engine/graphics/handles.h"
#include "engine/resources/animation.h"
#include "engine/resources/file_loader.h"
#include "engine/resources/resource_manager.h"
#include "platform/plat.h"
#include "tests/resources/log_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(GeneratedAssets, TheMainPackHoldsADescriptionWhoseResourcesAllLoad) {
  ASSERT_TRUE(plat::Init("headless"));
  InstallGraphicsFileLoader();
  GetFileLoader().SetWorkDirectory(CARD_GENERATED_ASSETS_DIR);
  LogCapture log;
  ASSERT_TRUE(OpenPack("resource.dat", MainPackPassword()));
  uint32_t size = 0;
  void* text = LoadFromPacks("resource.xml", &size);   // the pack's own copy
  ASSERT_NE(text, nullptr);
  ResourceManager m;
  ASSERT_TRUE(m.Init());
  EXPECT_TRUE(m.LoadDescription(static_cast<const char*>(text), size, MainPackPassword(), false));
  FreeFileBuffer(text);
  EXPECT_GE(m.PendingCount(), 5);   // the start screen's five, and every other area's
  EXPECT_TRUE(m.LoadAllPending(nullptr, 0)) << log.All();

  struct Picture {
    const char* name;
    uint32_t w, h;
  } textures[] = {{"start.button", 480, 36}, {"start.check", 40, 20}, {"start.back", 1024, 768}};
  for (const Picture& t : textures) {
    ResourceEntry* e = m.Find(RES_TEXTURE, t.name);
    ASSERT_TRUE(e && e->texture) << t.name;
    EXPECT_EQ(GetTextureWidth(e->texture, true), t.w) << t.name;
    EXPECT_EQ(GetTextureHeight(e->texture), t.h) << t.name;
  }
  // The packed and the script animation, with the sounds they name.
  for (const char* effect : {"hover", "click"}) {
    ResourceEntry* e = m.Find(RES_EFFECT, effect);
    ASSERT_TRUE(e && e->sound) << effect;
    ASSERT_GT(e->sound->bytes.size(), 44u);
    EXPECT_EQ(std::memcmp(e->sound->bytes.data(), "RIFF", 4), 0);
  }
  AnimInstance button, check;
  ASSERT_TRUE(m.BindAnimation(&button, "start.button", 0, 4)) << log.All();
  ASSERT_TRUE(m.BindAnimation(&check, "start.check", 0, 0)) << log.All();
  EXPECT_EQ(button.views.size(), 4u);
  EXPECT_EQ(button.width * 1000 + button.height, 120036);
  EXPECT_NE(button.views[1]->sound, nullptr);
  EXPECT_EQ(button.views[3]->sprite.x, 360);
  EXPECT_EQ(check.views.size(), 2u);
  EXPECT_NE(check.views[1]->sound, nullptr);
  // The looks differ: the pressed cell is not the normal one.
  ::Texture* pixels = GetTexture(button.views[0]->sprite.texture);
  EXPECT_NE(pixels->At(60, 4), pixels->At(300, 4));

  m.ReleaseAll();
  CloseAllPacks();
  GetFileLoader().SetWorkDirectory("");
  plat::Shutdown();
}

}  // namespace

#endif
