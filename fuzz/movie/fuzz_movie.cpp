// The movie reader on arbitrary bytes; a movie it accepts is played through
// its frames and each frame drawn into a small picture, so the timeline and
// the filler meet every shape, bitmap and placement the reader let through.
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
  std::unique_ptr<Texture> target(Texture::Create(48, 40, 0xFF000000));
  for (uint32_t t = 0; t < 2000; t += 100) {
    player.Advance(t);
    player.Draw(target.get(), -3, 2, 50, 30);
  }
  player.GotoFrame(0);
  player.Draw(target.get(), 0, 0, 48, 40);
  return 0;
}
