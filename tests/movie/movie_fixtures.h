// Small movies for the player's tests, made with the generator's writer.
#pragma once

#include "engine/movie/swf_movie.h"
#include "tools/mkassets/swf_writer.h"

#include <memory>
#include <string>
#include <vector>

namespace movie_test {

using Bytes = std::vector<uint8_t>;

inline std::unique_ptr<swf::Movie> Read(const Bytes& b, std::string* error = nullptr) {
  std::string e;
  auto m = swf::ReadMovie(b.data(), b.size(), &e);
  if (error) *error = e;
  return m;
}

// frames frames at fps, a red square on frame 0, commands where asked.
inline Bytes Timeline(int frames, double fps, bool stopAtEnd = false) {
  swfw::MovieWriter w(100, 100, fps);
  swfw::ShapeBuilder s;
  s.Rect(0, 0, 10, 10, s.SolidFill(0xFFFF0000));
  w.Place(1, w.AddShape(s));
  for (int i = 0; i < frames; ++i) {
    if (i == 1) w.Label("second");
    if (stopAtEnd && i == frames - 1) w.Stop();
    w.ShowFrame();
  }
  return w.Finish(false);
}

}  // namespace movie_test
