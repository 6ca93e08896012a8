// The player: its timeline on a given clock, its actions, and its drawing
// checked pixel by pixel against pictures made with the texture's own blits.
#include "engine/movie/swf_player.h"
#include "tests/movie/movie_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace movie_test;
using swfw::Matrix;
using swfw::MovieWriter;
using swfw::ShapeBuilder;

namespace {

struct Commands {
  std::vector<std::pair<std::string, std::string>> got;
  swf::SwfPlayer::CommandSink Sink() {
    return [this](const std::string& c, const std::string& a) { got.emplace_back(c, a); };
  }
};

TEST(MoviePlayer, TimelineFollowsTheClockThenLoopsOrFinishes) {
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop);
    swf::SwfPlayer p;
    p.SetLoop(loop);
    const uint32_t t0 = 0xFFFFFF00u;        // the tick count wraps during the play
    p.Load(Read(Timeline(4, 10)), t0);
    p.Play(t0);
    EXPECT_EQ(p.CurrentFrame(), 0);
    p.Advance(t0 + 99);
    EXPECT_EQ(p.CurrentFrame(), 0);
    p.Advance(t0 + 100);
    EXPECT_EQ(p.CurrentFrame(), 1);
    EXPECT_EQ(p.CurrentLabel(), "second");
    p.Advance(t0 + 300);
    EXPECT_EQ(p.CurrentFrame(), 3);
    EXPECT_EQ(p.CurrentLabel(), "second");  // the latest label at or before the frame
    p.Advance(t0 + 400);
    EXPECT_EQ(p.Playing(), loop);
    EXPECT_EQ(p.CurrentFrame(), loop ? 0 : 3);
    p.Advance(t0 + 500);
    EXPECT_EQ(p.CurrentFrame(), loop ? 1 : 3);
  }
}

TEST(MoviePlayer, ALateCallEntersAFewFramesNotTheWholeBacklog) {
  swf::SwfPlayer p;
  p.Load(Read(Timeline(100, 100)), 0);
  p.Play(0);
  p.Advance(10000);
  EXPECT_EQ(p.CurrentFrame(), 4);
  p.Advance(10009);
  EXPECT_EQ(p.CurrentFrame(), 4);           // resynchronised: the next frame is one interval on
  p.Advance(10010);
  EXPECT_EQ(p.CurrentFrame(), 5);
}

TEST(MoviePlayer, ActionsStopPlayJumpAndQueueCommandsInOrder) {
  MovieWriter w(50, 50, 10);
  w.Command("one", "a");
  w.Command("two", "b");
  w.GetUrl("http://example.invalid/", "_blank");   // never loaded, never a command
  w.ShowFrame();                                   // 0
  w.Label("loop");
  w.ShowFrame();                                   // 1
  w.GotoFrame(1);
  w.ShowFrame();                                   // 2: back to 1 for ever
  w.Stop();
  w.ShowFrame();                                   // 3
  swf::SwfPlayer p;
  Commands c;
  p.SetCommandSink(c.Sink());
  p.Load(Read(w.Finish(true)), 0);
  ASSERT_EQ(c.got.size(), 2u);                     // the first frame's actions ran at load
  EXPECT_EQ(c.got[0], std::make_pair(std::string("one"), std::string("a")));
  EXPECT_EQ(c.got[1], std::make_pair(std::string("two"), std::string("b")));
  p.Play(0);
  for (uint32_t t = 100; t <= 1000; t += 100) {
    p.Advance(t);
    EXPECT_TRUE(p.CurrentFrame() == 1 || p.CurrentFrame() == 2) << t;
  }
  EXPECT_TRUE(p.Playing());
  EXPECT_TRUE(p.GotoLabel("LOOP"));
  EXPECT_EQ(p.CurrentFrame(), 1);
  p.GotoFrame(3);
  EXPECT_FALSE(p.Playing());                       // frame 3 stops
  p.GotoFrame(99);
  EXPECT_EQ(p.CurrentFrame(), 3);
  EXPECT_EQ(c.got.size(), 2u);
}

// ---- drawing ---------------------------------------------------------------------------
constexpr uint32_t kBack = 0xFF204060;

std::unique_ptr<Texture> Canvas(uint32_t w = 64, uint32_t h = 64) {
  return std::unique_ptr<Texture>(Texture::Create(w, h, kBack));
}

// Counts differing pixels and reports the first.
int Differences(const Texture& got, const Texture& want, std::string* first) {
  int n = 0;
  for (uint32_t y = 0; y < want.Height(); ++y)
    for (uint32_t x = 0; x < want.Width(); ++x)
      if ((got.At(x, y) & 0xFFFFFF) != (want.At(x, y) & 0xFFFFFF)) {
        if (n++ == 0) {
          char b[96];
          std::snprintf(b, sizeof b, "(%u, %u): %08x, want %08x", x, y, got.At(x, y), want.At(x, y));
          *first = b;
        }
      }
  return n;
}

void DrawMovie(const Bytes& file, Texture* t, int x, int y, int w, int h) {
  swf::SwfPlayer p;
  std::string error;
  auto m = Read(file, &error);
  ASSERT_TRUE(m) << error;
  p.Load(std::move(m), 0);
  p.Draw(t, x, y, w, h);
}

std::unique_ptr<Texture> Checker(uint32_t w, uint32_t h, uint8_t alpha) {
  std::unique_ptr<Texture> t(Texture::Create(w, h, 0));
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      // Translucent pixels keep full or empty channels, which survive the
      // premultiplied form of the file exactly.
      t->Row(y)[x] = uint32_t(alpha) << 24 | (alpha == 255 ? ((x + y) % 2 ? 0xF0E010u : 0x1030C0u) | (x * 8) << 8
                                                            : ((x + y) % 2 ? 0xFF00FFu : 0x00FFFFu));
  return t;
}

TEST(MovieDrawing, ShapesAndBitmapsMatchTheExpectedPictures) {
  struct Case {
    const char* name;
    std::function<void(MovieWriter&)> build;
    std::function<void(Texture&)> expect;   // on a canvas of kBack
  };
  auto bitmap = Checker(12, 9, 255);
  auto translucent = Checker(12, 9, 128);
  std::vector<Case> cases = {
      {"solid rectangle",
       [](MovieWriter& w) {
         ShapeBuilder s;
         s.Rect(10, 12, 20, 8, s.SolidFill(0xFFFF0000));
         w.Place(1, w.AddShape(s));
       },
       [](Texture& t) { t.FillRect(10, 12, 20, 8, 0xFFFF0000); }},
      {"translucent rectangle over an opaque one, by depth",
       [](MovieWriter& w) {
         ShapeBuilder a, b;
         a.Rect(0, 0, 30, 30, a.SolidFill(0xFF0000FF));
         b.Rect(10, 10, 30, 30, b.SolidFill(0x80FFFFFF));
         uint16_t top = w.AddShape(b);
         w.Place(2, top);
         w.Place(1, w.AddShape(a));
       },
       [](Texture& t) {
         t.FillRect(0, 0, 30, 30, 0xFF0000FF);
         for (int y = 10; y < 40; ++y)
           for (int x = 10; x < 40; ++x) BlendPixel(t.Row(y) + x, 0x80FFFFFF);
       }},
      {"placed with a matrix and half alpha",
       [](MovieWriter& w) {
         ShapeBuilder s;
         s.Rect(0, 0, 5, 5, s.SolidFill(0xFF00FF00));
         w.Place(1, w.AddShape(s), Matrix{2, 0, 0, 2, 7, 3}, 128);
       },
       [](Texture& t) {
         for (int y = 3; y < 13; ++y)
           for (int x = 7; x < 17; ++x) BlendPixel(t.Row(y) + x, 0x8000FF00);
       }},
      {"a hole made by a second outline of the same fill",
       [](MovieWriter& w) {
         ShapeBuilder s;
         int f = s.SolidFill(0xFFFFFF00);
         s.Rect(0, 0, 40, 40, f);
         s.Rect(10, 10, 20, 20, f);
         w.Place(1, w.AddShape(s));
       },
       [](Texture& t) {
         t.FillRect(0, 0, 40, 40, 0xFFFFFF00);
         t.FillRect(10, 10, 20, 20, kBack);
       }},
      {"lossless bitmap with alpha at 1:1",
       [&](MovieWriter& w) {
         uint16_t id = w.AddBitmap(*translucent);
         w.Place(1, w.AddBitmapRect(id, 12, 9), Matrix::Translate(5, 6));
       },
       [&](Texture& t) { t.BlendBlit(5, 6, translucent.get(), 0, 0, 12, 9, 255); }},
      {"bitmap scaled by two (nearest pixel)",
       [&](MovieWriter& w) {
         uint16_t id = w.AddBitmap(*bitmap, false);
         w.Place(1, w.AddBitmapRect(id, 12, 9), Matrix::Scale(2, 1, 2));
       },
       [&](Texture& t) {
         for (int y = 0; y < 18; ++y)
           for (int x = 0; x < 24; ++x) t.Row(2 + y)[1 + x] = bitmap->At(x / 2, y / 2);
       }},
      {"colour-table bitmap",
       [](MovieWriter& w) {
         std::vector<uint8_t> idx = {0, 1, 2, 1, 0, 2};
         uint16_t id = w.AddPalettedBitmap(3, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, idx, false);
         w.Place(1, w.AddBitmapRect(id, 3, 2), Matrix::Translate(1, 1));
       },
       [](Texture& t) {
         uint32_t c[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
         int idx[6] = {0, 1, 2, 1, 0, 2};
         for (int i = 0; i < 6; ++i) t.Row(1 + i / 3)[1 + i % 3] = c[idx[i]];
       }},
      {"stage scaled into the show's rectangle, centred",
       // The 64 x 64 stage is shown in a 32 x 64 rectangle: half size, 16 pixels down.
       [](MovieWriter& w) {
         ShapeBuilder s;
         s.Rect(0, 0, 64, 64, s.SolidFill(0xFF808080));
         s.Rect(16, 16, 16, 16, s.SolidFill(0xFFFF00FF));
         w.Place(1, w.AddShape(s));
       },
       [](Texture& t) {
         t.FillRect(0, 16, 32, 32, 0xFF808080);
         t.FillRect(8, 24, 8, 8, 0xFFFF00FF);
       }},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    MovieWriter w(64, 64, 12);
    cases[i].build(w);
    w.ShowFrame();
    auto got = Canvas(), want = Canvas();
    bool scaled = i + 1 == cases.size();
    DrawMovie(w.Finish(i % 2 == 1), got.get(), 0, 0, scaled ? 32 : 64, 64);
    cases[i].expect(*want);
    std::string first;
    EXPECT_EQ(Differences(*got, *want, &first), 0) << first;
  }
}

TEST(MovieDrawing, CurvedOutlinesFillTheCircleAndNothingOutsideIt) {
  MovieWriter w(64, 64, 12);
  ShapeBuilder s;
  s.Circle(32, 32, 20, s.SolidFill(0xFFFFFFFF));
  w.Place(1, w.AddShape(s));
  w.ShowFrame();
  auto t = Canvas();
  DrawMovie(w.Finish(false), t.get(), 0, 0, 64, 64);
  int inside = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      double d = std::hypot(x + 0.5 - 32, y + 0.5 - 32);
      bool white = t->At(x, y) == 0xFFFFFFFF;
      inside += white;
      // Flattened curves may differ from the true circle only at its rim.
      if (d < 19) { EXPECT_TRUE(white) << x << "," << y; }
      if (d > 21) { EXPECT_FALSE(white) << x << "," << y; }
    }
  EXPECT_NEAR(inside, M_PI * 400, 40);
}

TEST(MovieDrawing, JpegBitmapsDecodeCloseToTheirSource) {
  std::unique_ptr<Texture> src(Texture::Create(16, 16, 0));
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 16; ++x) src->Row(y)[x] = x < 8 ? 0xFFE02020 : 0xFF2020E0;
  for (bool alpha : {false, true}) {
    SCOPED_TRACE(alpha);
    MovieWriter w(32, 32, 12);
    uint16_t id = w.AddJpeg(*src, alpha);
    w.Place(1, w.AddBitmapRect(id, 16, 16), Matrix::Translate(8, 8));
    w.ShowFrame();
    auto t = Canvas(32, 32);
    DrawMovie(w.Finish(false), t.get(), 0, 0, 32, 32);
    EXPECT_EQ(t->At(4, 4), kBack);
    for (auto [x, y, want] : {std::tuple{10, 12, 0xE02020u}, std::tuple{21, 20, 0x2020E0u}}) {
      uint32_t got = t->At(x, y);
      for (int sh : {0, 8, 16}) EXPECT_NEAR(int((got >> sh) & 0xFF), int((want >> sh) & 0xFF), 12) << x;
    }
  }
}

TEST(MovieDrawing, RemovedAndMovedObjectsFollowTheTimeline) {
  MovieWriter w(32, 32, 10);
  ShapeBuilder s;
  s.Rect(0, 0, 4, 4, s.SolidFill(0xFFFF0000));
  uint16_t id = w.AddShape(s);
  w.Place(1, id);
  w.ShowFrame();
  w.Move(1, Matrix::Translate(10, 0));
  w.ShowFrame();
  w.Remove(1);
  w.ShowFrame();
  swf::SwfPlayer p;
  p.SetLoop(false);
  p.Load(Read(w.Finish(false)), 0);
  p.Play(0);
  const uint32_t red = 0xFFFF0000;
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    p.Advance(uint32_t(frame) * 100);
    auto t = Canvas(32, 32);
    p.Draw(t.get(), 0, 0, 32, 32);
    EXPECT_EQ(t->At(1, 1) == red, frame == 0);
    EXPECT_EQ(t->At(11, 1) == red, frame == 1);
  }
  // Going back rebuilds the display list from the first frame.
  p.GotoFrame(0);
  auto t = Canvas(32, 32);
  p.Draw(t.get(), 0, 0, 32, 32);
  EXPECT_EQ(t->At(1, 1), red);
}

TEST(MovieDrawing, ShapesFarBeyondTheIntegerRangeStillFillTheTarget) {
  // The stage drawn 2e9 pixels wide (a stage pixel is 31 250 000 target
  // pixels), placed so that stage point (30, 30) lands on target pixel
  // (20, 20); the shapes are scaled up a hundred times on top of that, so
  // their far edges lie beyond any int.
  constexpr int kSide = 2000000000;
  constexpr int kOrigin = 20 - 30 * (kSide / 64);
  struct Case {
    const char* name;
    double x, y, w, h;                     // shape pixels, times 100 on the stage
    int inside, outside;                   // diagonal pixels that must and must not be filled (-1: none)
  } cases[] = {
      {"everything", -50, -50, 100, 100, 0, -1},
      {"right and bottom far", 0.3, 0.3, 50, 50, 39, 19},
      {"left and top far", -50, -50, 50.3, 50.3, 19, 20},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    MovieWriter w(64, 64, 12);
    ShapeBuilder s;
    s.Rect(k.x, k.y, k.w, k.h, s.SolidFill(0xFFFF0000));
    w.Place(1, w.AddShape(s), swfw::Matrix::Scale(100));
    w.ShowFrame();
    auto t = Canvas(40, 40);
    DrawMovie(w.Finish(false), t.get(), kOrigin, kOrigin, kSide, kSide);
    EXPECT_EQ(t->At(uint32_t(k.inside), uint32_t(k.inside)), 0xFFFF0000u);
    if (k.outside >= 0) { EXPECT_EQ(t->At(uint32_t(k.outside), uint32_t(k.outside)), kBack); }
  }
}

// Bitmap fills placed so far away that the bitmap pixel under a target pixel
// lies beyond the range of int: a clipped fill still shows the bitmap's edge
// pixel, a repeated one the pixel its true position wraps to. Drawn at the
// control's size, 400 x 400, one stage pixel to a target pixel.
TEST(MovieDrawing, BitmapFillsFarBeyondTheIntegerRangeStillSampleTheBitmap) {
  // 4 x 2, every pixel its own colour.
  std::unique_ptr<Texture> bitmap(Texture::Create(4, 2, 0));
  auto colour = [](int x, int y) { return 0xFF000000u | uint32_t(0x30 * (x + 1)) << 16 | uint32_t(0x80 * y + 0x20); };
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) bitmap->Row(uint32_t(y))[x] = colour(x, y);
  // 64 bitmap pixels a target pixel, the bitmap's origin 49 999 999.85 pixels
  // before the shape's: the centre of target pixel x lies 3 200 000 022.4 + 64 x
  // bitmap pixels in, which is column 2 of 4 repeated and beyond the last
  // column clipped.
  constexpr double kFar = -49999999.85, kSmall = 1.0 / 64;
  struct Case {
    const char* name;
    bool clipped;
    Matrix m;
    uint32_t nearOrigin, farCorner;       // the pixels (1, 1) and (399, 399)
  } cases[] = {
      {"clipped, far along x", true, {kSmall, 0, 0, kSmall, kFar, 0}, colour(3, 1), colour(3, 1)},
      {"repeated, far along x", false, {kSmall, 0, 0, kSmall, kFar, 0}, colour(2, 0), colour(2, 0)},
      // One bitmap pixel a target pixel along x: its rows come straight from the bitmap.
      {"clipped, one to one along x, far along y", true, {1, 0, 0, kSmall, 0, kFar}, colour(1, 1), colour(3, 1)},
      {"repeated, one to one along x, far along y", false, {1, 0, 0, kSmall, 0, kFar}, colour(1, 0), colour(3, 0)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    MovieWriter w(400, 400, 12);
    uint16_t id = w.AddBitmap(*bitmap, false);
    ShapeBuilder s;
    s.Rect(0, 0, 400, 400, s.BitmapFill(id, k.clipped, k.m));
    w.Place(1, w.AddShape(s));
    w.ShowFrame();
    auto t = Canvas(400, 400);
    DrawMovie(w.Finish(false), t.get(), 0, 0, 400, 400);
    EXPECT_EQ(t->At(1, 1), k.nearOrigin);
    EXPECT_EQ(t->At(399, 399), k.farCorner);
  }
}

// Edges whose tops lie near -2.5e10 once scaled: the first row was converted
// to int before being clamped to the target (an overflow the sanitizer build
// reports). Two upright edges from there down to row 20 fill exactly the
// columns between them above that row; the movie found by fuzzing has
// nothing inside the target and leaves it as it was.
TEST(MovieDrawing, AnEdgeFarAboveTheTargetDrawsWithoutOverflow) {
  {
    auto movie = std::make_unique<swf::Movie>();
    movie->xMax = movie->yMax = 40 * 20;            // a 40 x 40 stage, in twips
    swf::Shape& shape = movie->shapes[1];
    shape.fills.push_back({swf::kFillSolid, 0xFFFF0000, 0, {}});
    for (float x : {10.f, 30.f}) shape.edges.push_back({x * 20, -5e11f, x * 20, 20 * 20, 0, 1});
    swf::PlaceOp place;
    place.hasCharacter = true;
    place.depth = place.character = 1;
    movie->frames.emplace_back().ops.push_back(place);
    swf::SwfPlayer player;
    player.Load(std::move(movie), 0);
    auto t = Canvas(40, 40);
    player.Draw(t.get(), 0, 0, 40, 40);
    for (uint32_t y = 0; y < 40; ++y)
      for (uint32_t x = 0; x < 40; ++x)
        EXPECT_EQ(t->At(x, y), x >= 10 && x < 30 && y < 20 ? 0xFFFF0000u : kBack) << x << "," << y;
  }
  static const uint8_t kMovie[] = {
      0x46, 0x57, 0x53, 0x08, 0xBB, 0x00, 0x00, 0x00, 0x58, 0x00, 0x64, 0x00, 0x01, 0x2C, 0x00, 0x00,
      0x0A, 0x02, 0x00, 0x3F, 0x08, 0x4E, 0x00, 0x00, 0x00, 0x01, 0x00, 0x58, 0x28, 0x55, 0x00, 0xA0,
      0xF0, 0x00, 0x02, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x80, 0x00, 0x20, 0x1C,
      0xEA, 0x14, 0x0E, 0xE3, 0x23, 0x75, 0x00, 0x2F, 0xF6, 0x2A, 0x00, 0xE0, 0x60, 0x00, 0x00, 0x0A,
      0x60, 0x04, 0xBC, 0xB3, 0x49, 0xB3, 0x0D, 0x6D, 0x40, 0x26, 0xB5, 0x00, 0xCC, 0xCB, 0x9B, 0x2F,
      0x30, 0x02, 0xD6, 0x60, 0x0B, 0x53, 0x5C, 0xC9, 0xAD, 0x32, 0xD2, 0xC0, 0x26, 0x4B, 0x00, 0x34,
      0x35, 0x98, 0xD4, 0xD0, 0x01, 0x2C, 0x00, 0xC4, 0x0A, 0x6F, 0x6E, 0x65, 0x00, 0x98, 0x06, 0x0E,
      0x01, 0x00, 0x01, 0x00, 0xC5, 0xE9, 0x91, 0x2E, 0x9E, 0xF4, 0xC1, 0x22, 0xD1, 0x65, 0x0A, 0x05,
      0x00, 0x69, 0x00, 0x40, 0x10, 0x03, 0x24, 0x13, 0x03, 0x83, 0x0F, 0x00, 0x46, 0x53, 0x43, 0x6F,
      0x6D, 0x6D, 0x61, 0x6E, 0x64, 0x3A, 0x67, 0x6F, 0x00, 0x78, 0x00, 0x00, 0x40, 0x00, 0x8F, 0x06,
      0x0D, 0x01, 0x00, 0xC9, 0x80, 0x00, 0x60, 0x00, 0x00, 0x69, 0x00, 0x40, 0x10, 0x04, 0x00, 0x06,
      0x23, 0x81, 0x02, 0x00, 0x22, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00,
  };
  std::string error;
  std::unique_ptr<swf::Movie> movie = swf::ReadMovie(kMovie, sizeof kMovie, &error);
  ASSERT_TRUE(movie) << error;
  swf::SwfPlayer player;
  player.Load(std::move(movie), 0);
  auto t = Canvas(48, 40);
  player.Draw(t.get(), 0, 0, 48, 40);
  for (uint32_t y = 0; y < 40; ++y)
    for (uint32_t x = 0; x < 48; ++x) ASSERT_EQ(t->At(x, y), kBack) << x << "," << y;
}

TEST(MovieDrawing, DrawsOnlyInsideTheTargetAndTheRectangle) {
  MovieWriter w(64, 64, 12);
  ShapeBuilder s;
  s.Rect(-100, -100, 400, 400, s.SolidFill(0xFFFFFFFF));
  w.Place(1, w.AddShape(s));
  w.ShowFrame();
  auto t = Canvas(40, 40);
  DrawMovie(w.Finish(false), t.get(), 20, 20, 64, 64);   // partly outside the target
  for (uint32_t y = 0; y < 40; ++y)
    for (uint32_t x = 0; x < 40; ++x) EXPECT_EQ(t->At(x, y), x >= 20 && y >= 20 ? 0xFFFFFFFFu : kBack) << x << "," << y;
  for (uint32_t y = 0; y < 40; ++y) EXPECT_EQ(t->Row(y)[40], kBack);   // not even the spare columns
}

}  // namespace
