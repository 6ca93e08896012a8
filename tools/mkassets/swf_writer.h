// A small writer of movie files in the subset the engine's player reads:
// lossless and JPEG bitmaps, shapes with solid and bitmap fills over straight
// and curved edges, placing, moving and removing objects, frame labels and
// the timeline actions (stop, play, go to a frame, commands). The generator
// makes the client's movies with it, and the tests make their fixtures.
#pragma once

#include "engine/graphics/texture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace swfw {

// Bits written most significant first, as the movie format packs its records.
class BitWriter {
 public:
  void UB(uint32_t v, int n);
  void SB(int32_t v, int n) { UB(uint32_t(v) & (n >= 32 ? ~0u : ((1u << n) - 1)), n); }
  void Align();
  void U8(uint32_t v) { Align(); bytes.push_back(uint8_t(v)); }
  void U16(uint32_t v) { U8(v & 0xFF); U8((v >> 8) & 0xFF); }
  void U32(uint32_t v) { U16(v & 0xFFFF); U16(v >> 16); }
  void String(const std::string& s) { Align(); bytes.insert(bytes.end(), s.begin(), s.end()); bytes.push_back(0); }
  void Bytes(const std::vector<uint8_t>& b) { Align(); bytes.insert(bytes.end(), b.begin(), b.end()); }
  std::vector<uint8_t> bytes;

 private:
  uint32_t acc_ = 0;
  int used_ = 0;
};
int SignedBits(int32_t v);                 // bits a signed field needs for v
int UnsignedBits(uint32_t v);

// x' = a x + c y + tx (pixels), y' = b x + d y + ty.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  static Matrix Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Matrix Scale(double s, double x = 0, double y = 0) { return {s, 0, 0, s, x, y}; }
  static Matrix Rotate(double radians, double x = 0, double y = 0);
};

// A shape in pixels. Fills are numbered from 1 in the order they are added.
class ShapeBuilder {
 public:
  int SolidFill(uint32_t argb);
  // A bitmap drawn one pixel per pixel with its top-left at (x, y), through m.
  int BitmapFill(uint16_t bitmap, bool clipped, const Matrix& m = Matrix());
  void SetFill(int fill0, int fill1);     // applies from the next MoveTo on
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void CurveTo(double cx, double cy, double x, double y);
  // Closed outlines with fill 1 set to `fill` (from (x, y) clockwise on screen).
  void Rect(double x, double y, double w, double h, int fill);
  void Circle(double cx, double cy, double r, int fill);
  void Polygon(const std::vector<std::pair<double, double>>& points, int fill);

 private:
  friend class MovieWriter;
  struct Fill {
    uint32_t argb = 0;
    bool bitmap = false, clipped = false;
    uint16_t id = 0;
    Matrix m;
  };
  struct Step {
    int kind;                              // 0 move, 1 line, 2 curve, 3 fills
    double x, y, cx, cy;
    int f0, f1;
  };
  std::vector<Fill> fills_;
  std::vector<Step> steps_;
  double minX_ = 1e9, minY_ = 1e9, maxX_ = -1e9, maxY_ = -1e9;
  void Grow(double x, double y);
};

class MovieWriter {
 public:
  MovieWriter(int width, int height, double framesPerSecond, uint8_t version = 8);

  // ---- the dictionary: each answers the new character id --------------------------
  uint16_t AddBitmap(const Texture& t, bool withAlpha = true);          // lossless, 32-bit
  // Lossless with a colour table (at most 256 entries) and one index a pixel.
  uint16_t AddPalettedBitmap(int w, int h, const std::vector<uint32_t>& argbTable,
                             const std::vector<uint8_t>& indexes, bool withAlpha);
  uint16_t AddJpeg(const Texture& t, bool withAlpha);                   // JPEG, with an alpha plane when asked
  uint16_t AddShape(const ShapeBuilder& s);
  uint16_t AddBitmapRect(uint16_t bitmap, int w, int h);                // a w x h shape showing the bitmap at (0, 0)

  // ---- the display list --------------------------------------------------------------
  void Place(uint16_t depth, uint16_t id, const Matrix& m = Matrix(), int alpha = 255);
  void Replace(uint16_t depth, uint16_t id, const Matrix& m, int alpha = 255);
  void Move(uint16_t depth, const Matrix& m, int alpha = 255);
  void Remove(uint16_t depth);

  // ---- the timeline: actions gather into the current frame ---------------------------
  void Label(const std::string& name);
  void Stop();
  void Play();
  void NextFrame();
  void GotoFrame(uint16_t frame);
  void Command(const std::string& command, const std::string& args);   // an "FSCommand:" address
  void GetUrl(const std::string& url, const std::string& target);
  void ShowFrame();
  void Background(uint32_t rgb);

  // Any tag as given (for fixtures); long forces the long length form.
  void RawTag(uint16_t code, const std::vector<uint8_t>& body, bool longForm = false);

  // The whole file: zlib-compressed after the header when asked.
  std::vector<uint8_t> Finish(bool compress) const;
  int Frames() const { return frames_; }

 private:
  void Tag(uint16_t code, const std::vector<uint8_t>& body);
  void WriteMatrix(BitWriter& w, const Matrix& m);
  void WriteAlpha(BitWriter& w, int alpha);
  void FlushActions();

  int width_, height_;
  double rate_;
  uint8_t version_;
  uint16_t nextId_ = 1;
  int frames_ = 0;
  std::vector<uint8_t> tags_;
  std::vector<uint8_t> actions_;
};

// Small movies with every tag and record the player reads, in both file
// forms, named "shapes.swf", "shapes_z.swf" and "bitmaps.swf" (fuzz seeds).
std::vector<std::pair<std::string, std::vector<uint8_t>>> SampleMovies();

}  // namespace swfw
