// The movie reader on arbitrary bytes; a movie it accepts is played through
// its frames and each frame drawn into a small picture, so the timeline and
// the filler meet every shape, bitmap and placement the reader let through.
// The first frame and the last are also drawn at one of the sizes the
// client's controls draw their movies at (the joke animation's 200 x 200, the
// knife's 500 x 400, or 400 x 400, partly outside the picture), chosen by the
// input's length: the filler's numbers grow with the size it draws at.
#include "engine/movie/swf_player.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  std::unique_ptr<swf::Movie> movie = swf::ReadMovie(data, size, &error);
  if (!movie) return 0;
  swf::SwfPlayer player;
  size_t commands = 0;
  player.SetCommandSink([&](const std::string&, const std::string&) { ++commands; });
  player.SetLoop(size % 2 == 0);
  player.Load(std::move(movie), 0);
  player.Play(0);
  static std::unique_ptr<Texture> small(Texture::Create(48, 40, 0xFF000000));
  static std::unique_ptr<Texture> large(Texture::Create(520, 420, 0xFF000000));
  struct Size {
    int32_t x, y, w, h;
  };
  static constexpr Size kClientSizes[] = {{10, 10, 200, 200}, {10, 10, 500, 400}, {-30, 40, 400, 400}};
  const Size& client = kClientSizes[size % 3];
  auto drawLarge = [&] { player.Draw(large.get(), client.x, client.y, client.w, client.h); };
  drawLarge();
  for (uint32_t t = 0; t < 2000; t += 100) {
    player.Advance(t);
    player.Draw(small.get(), -3, 2, 50, 30);
  }
  drawLarge();
  player.GotoFrame(0);
  player.Draw(small.get(), 0, 0, 48, 40);
  return 0;
}
