// The movies: the table's knife effect ("flash\dao.swf", 500 x 400) and a few
// quick-phrase movies (200 x 200) for the room's phrases. They are loose files
// in the program's folder, where the table and the room open them by path.
// Drawn in the subset the engine's player reads: the knife's frames are
// pictures made here, laid over vector shapes.
#include "tools/mkassets/mkassets.h"
#include "tools/mkassets/swf_writer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

namespace mkassets {

namespace {

namespace fs = std::filesystem;
using swfw::Matrix;
using swfw::MovieWriter;
using swfw::ShapeBuilder;

bool WriteLoose(Output& out, const std::string& name, const std::vector<uint8_t>& bytes) {
  fs::path p = fs::path(out.program) / name;
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return f.good() || Fail("cannot write %s", p.c_str());
}

inline uint32_t Argb(double a, double r, double g, double b) {
  auto c = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 255.0))); };
  return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

// Over-blends colour c onto the pixel (straight alpha, both translucent).
void Over(uint32_t& d, uint32_t c) {
  double sa = (c >> 24) / 255.0, da = (d >> 24) / 255.0;
  double oa = sa + da * (1 - sa);
  if (oa <= 0) return;
  auto ch = [&](int sh) { return (((c >> sh) & 0xFF) * sa + ((d >> sh) & 0xFF) * da * (1 - sa)) / oa; };
  d = Argb(oa * 255, ch(16), ch(8), ch(0));
}

// One frame of the knife: a broad blade turning about a pivot near the foot
// of the stage, the trail of its last positions behind it.
constexpr int kKnifeW = 500, kKnifeH = 400, kKnifeFrames = 16;
constexpr double kPivotX = 250, kPivotY = 360, kBlade = 300;

double KnifeAngle(int frame) { return (-150.0 + 120.0 * frame / (kKnifeFrames - 1)) * M_PI / 180; }

std::unique_ptr<Texture> KnifeFrame(int frame) {
  std::unique_ptr<Texture> t(Texture::Create(kKnifeW, kKnifeH, 0));
  double angle = KnifeAngle(frame);
  double trail = 55 * M_PI / 180;
  for (int y = 0; y < kKnifeH; ++y) {
    uint32_t* row = t->Row(uint32_t(y));
    for (int x = 0; x < kKnifeW; ++x) {
      double dx = x + 0.5 - kPivotX, dy = y + 0.5 - kPivotY;
      double r = std::hypot(dx, dy), a = std::atan2(dy, dx);
      // The trail: a fading white sweep behind the blade's edge.
      double behind = angle - a;
      if (frame > 0 && behind > 0 && behind < trail && r > 90 && r < kBlade) {
        double fade = 1 - behind / trail;
        double edge = std::min(1.0, (r - 90) / 60) * std::min(1.0, (kBlade - r) / 20);
        Over(row[x], Argb(170 * fade * fade * edge, 255, 250, 230));
      }
      // The blade in its own coordinates: u along it, v across.
      double u = dx * std::cos(angle) + dy * std::sin(angle);
      double v = -dx * std::sin(angle) + dy * std::cos(angle);
      if (u > 0 && u < 70 && std::fabs(v) < 9) {                       // the grip
        bool band = int(u / 10) % 2 == 0;
        Over(row[x], band ? Argb(255, 120, 40, 20) : Argb(255, 80, 25, 10));
      } else if (u >= 70 && u < 80 && std::fabs(v) < 20) {            // the guard
        Over(row[x], Argb(255, 200, 170, 60));
      } else if (u >= 80 && u < kBlade) {                             // the blade
        double s = (u - 80) / (kBlade - 80);
        double back = 16 - 6 * s, front = 30 * (1 - s * s);
        if (v > -back && v < front) {
          double shine = 0.55 + 0.45 * std::cos((v + back) / (front + back) * M_PI);
          double edgeLight = v > front - 4 ? 1.0 : 0.0;
          double g = 150 + 90 * shine + 15 * edgeLight;
          Over(row[x], Argb(255, g, g + 6, g + 14));
        }
      }
    }
  }
  if (frame >= kKnifeFrames / 2)
    DrawCentredText(t.get(), 0, 40, kKnifeW, 80, "滚刀!", 48,
                    Argb(255 * std::min(1.0, (frame - kKnifeFrames / 2 + 1) / 3.0), 255, 210, 40));
  return t;
}

std::vector<uint8_t> KnifeMovie() {
  MovieWriter w(kKnifeW, kKnifeH, 12);
  // A flash of light behind the cut, grown and faded by its matrix and alpha.
  ShapeBuilder glow;
  glow.Circle(0, 0, 100, glow.SolidFill(0xFFFFF0B0));
  uint16_t glowId = w.AddShape(glow);
  for (int f = 0; f < kKnifeFrames; ++f) {
    // Each picture is cut to the area it draws, so the player blends no empty pixels.
    std::unique_ptr<Texture> whole = KnifeFrame(f);
    int x0 = kKnifeW, y0 = kKnifeH, x1 = 0, y1 = 0;
    for (int y = 0; y < kKnifeH; ++y)
      for (int x = 0; x < kKnifeW; ++x)
        if (whole->At(uint32_t(x), uint32_t(y)) >> 24) {
          x0 = std::min(x0, x); y0 = std::min(y0, y);
          x1 = std::max(x1, x + 1); y1 = std::max(y1, y + 1);
        }
    if (x1 <= x0) x0 = y0 = 0, x1 = y1 = 1;
    std::unique_ptr<Texture> cut(Texture::Create(uint32_t(x1 - x0), uint32_t(y1 - y0), 0));
    cut->Blit(0, 0, whole.get(), x0, y0, x1 - x0, y1 - y0);
    uint16_t picture = w.AddBitmap(*cut);
    uint16_t shape = w.AddBitmapRect(picture, x1 - x0, y1 - y0);
    Matrix at = Matrix::Translate(x0, y0);
    double s = 0.3 + 1.4 * f / (kKnifeFrames - 1);
    int alpha = int(120 * (1 - double(f) / kKnifeFrames));
    if (f == 0) {
      w.Label("cut");
      w.Place(1, glowId, Matrix::Scale(s, 250, 220), alpha);
      w.Place(2, shape, at);
    } else {
      w.Move(1, Matrix::Scale(s, 250, 220), alpha);
      w.Replace(2, shape, at);
    }
    w.ShowFrame();
  }
  // The last frame ends the play at once instead of leaving an empty control.
  w.Remove(1);
  w.Remove(2);
  w.Command("end", "dao");
  w.Stop();
  w.ShowFrame();
  return w.Finish(true);
}

// A face for the quick phrases: a round head and features drawn as shapes,
// bouncing (the whole face) over a few frames, then a command that ends it.
enum class Mood { Laugh, Cry, Love };

std::vector<uint8_t> FaceMovie(Mood mood) {
  MovieWriter w(200, 200, 12);
  ShapeBuilder face;
  face.Circle(100, 100, 70, face.SolidFill(mood == Mood::Love ? 0xFFFFB0C0 : 0xFFFFD040));
  int dark = face.SolidFill(0xFF603010);
  if (mood == Mood::Laugh) {
    face.Polygon({{65, 88}, {85, 78}, {85, 84}, {70, 91}}, dark);
    face.Polygon({{135, 88}, {115, 78}, {115, 84}, {130, 91}}, dark);
    face.SetFill(0, dark);
    face.MoveTo(60, 115);
    face.CurveTo(100, 175, 140, 115);
    face.LineTo(60, 115);
  } else if (mood == Mood::Cry) {
    face.Circle(75, 85, 8, dark);
    face.Circle(125, 85, 8, dark);
    face.SetFill(0, dark);
    face.MoveTo(70, 145);
    face.CurveTo(100, 110, 130, 145);
    face.CurveTo(100, 125, 70, 145);
  } else {
    for (double cx : {75.0, 125.0}) {                  // heart-shaped eyes
      face.SetFill(0, face.SolidFill(0xFFE0203A));
      face.MoveTo(cx, 98);
      face.CurveTo(cx - 20, 80, cx - 8, 72);
      face.CurveTo(cx, 68, cx, 78);
      face.CurveTo(cx, 68, cx + 8, 72);
      face.CurveTo(cx + 20, 80, cx, 98);
    }
    face.SetFill(0, dark);
    face.MoveTo(75, 125);
    face.CurveTo(100, 150, 125, 125);
    face.CurveTo(100, 138, 75, 125);
  }
  uint16_t id = w.AddShape(face);
  uint16_t tear = 0;
  if (mood == Mood::Cry) {
    ShapeBuilder t;
    t.Circle(0, 0, 6, t.SolidFill(0xC060A0FF));
    tear = w.AddShape(t);
  }
  const int frames = 18;
  for (int f = 0; f < frames; ++f) {
    double bounce = std::fabs(std::sin(f * M_PI / 6)) * 12;
    if (f == 0) {
      w.Place(1, id, Matrix::Translate(0, -bounce));
      if (tear) w.Place(2, tear, Matrix::Translate(75, 100));
    } else {
      w.Move(1, Matrix::Translate(0, -bounce));
      if (tear) w.Move(2, Matrix::Translate(75, 100 + (f % 6) * 10), 255 - (f % 6) * 40);
    }
    w.ShowFrame();
  }
  w.Command("end", "");
  w.Stop();
  w.ShowFrame();
  return w.Finish(true);
}

// Seeds of the movie fuzz target (fuzz-seeds/fuzz_movie, outside the pack).
bool MakeFuzzSeeds(Output& out) {
  for (const auto& [name, bytes] : swfw::SampleMovies())
    if (!WriteLoose(out, "fuzz-seeds/fuzz_movie/" + name, bytes)) return false;
  return WriteLoose(out, "fuzz-seeds/fuzz_movie/laugh.swf", FaceMovie(Mood::Laugh));
}

bool MakeMovies(Output& out) {
  return WriteLoose(out, "flash/dao.swf", KnifeMovie()) &&
         WriteLoose(out, "flash/emote/laugh.swf", FaceMovie(Mood::Laugh)) &&
         WriteLoose(out, "flash/emote/cry.swf", FaceMovie(Mood::Cry)) &&
         WriteLoose(out, "flash/emote/love.swf", FaceMovie(Mood::Love)) && MakeFuzzSeeds(out);
}

}  // namespace

static Generator registered("movies", 50, MakeMovies);

}  // namespace mkassets
