// The generator's movies read, play to their end and end with a command,
// which is what ends the control's play. With CARD_MOVIE_FRAMES_DIR set, the
// frames are also saved there as pictures to look at.
#ifdef CARD_GENERATED_ASSETS_DIR
#include "engine/movie/swf_player.h"
#include "tests/files/test_support.h"

#include "engine/graphics/image_io.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(GeneratedMovies, PlayToTheirEndCommandAndDrawSomething) {
  const char* dump = std::getenv("CARD_MOVIE_FRAMES_DIR");
  for (const char* name : {"flash/dao.swf", "flash/emote/laugh.swf", "flash/emote/cry.swf", "flash/emote/love.swf"}) {
    SCOPED_TRACE(name);
    files_test::Bytes bytes = files_test::read_file(std::string(CARD_GENERATED_ASSETS_DIR) + name);
    std::string error;
    auto movie = swf::ReadMovie(bytes.data(), bytes.size(), &error);
    ASSERT_TRUE(movie) << error;
    int w = movie->StageWidth(), h = movie->StageHeight();
    swf::SwfPlayer p;
    std::vector<std::string> commands;
    p.SetCommandSink([&](const std::string& c, const std::string&) { commands.push_back(c); });
    p.SetLoop(false);
    p.Load(std::move(movie), 0);
    p.Play(0);
    int drawn = 0;
    for (uint32_t t = 0; commands.empty() && t < 10000; t += 10) {
      int before = p.CurrentFrame();
      p.Advance(t);
      if (p.CurrentFrame() == before && t) continue;
      std::unique_ptr<Texture> frame(Texture::Create(uint32_t(w), uint32_t(h), 0xFF306030));
      p.Draw(frame.get(), 0, 0, w, h);
      for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4) drawn += frame->At(x, y) != 0xFF306030;
      if (dump) {
        std::string base = std::string(name).substr(std::string(name).rfind('/') + 1);
        SavePngFile(frame.get(), (std::string(dump) + "/" + base + "." + std::to_string(p.CurrentFrame()) + ".png").c_str());
      }
    }
    EXPECT_EQ(commands, std::vector<std::string>{"end"});
    EXPECT_GT(drawn, 100);
  }
}

}  // namespace
#endif
