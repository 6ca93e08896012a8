// The movie model and its reader. A movie file is read whole into this model:
// the header (stage, frame rate, frame count), the dictionary of bitmaps and
// shapes, and per frame the display-list changes, the label and the actions.
//
// The reader takes the uncompressed form ("FWS") and the zlib form ("CWS");
// the LZMA form ("ZWS") is refused. Everything from the file is checked
// before use: tag lengths against the bytes left, bit-field widths, the
// decompressed size, bitmap sizes, colour tables, style and object indices.
// A file that fails a check gives no movie and a reason.
//
// Drawn: lossless and JPEG bitmaps, shapes with solid, gradient (drawn in one
// colour) and bitmap fills over straight and curved edges. Not drawn: lines,
// text, buttons, sprites, sounds and scripts beyond the six timeline actions;
// their tags are skipped.
#pragma once

#include "engine/graphics/texture.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace swf {

constexpr uint32_t kMaxDecompressed = 64u << 20;      // largest movie body after inflating
constexpr uint32_t kMaxBitmapSide = 4096;             // wider or taller bitmaps are refused
constexpr uint64_t kMaxBitmapPixels = 32u << 20;      // all bitmaps of one movie together
constexpr size_t kMaxEdges = 1u << 20;                // flattened edges of one movie together
constexpr uint32_t kMaxFrames = 16000;

// x' = a x + c y + tx, y' = b x + d y + ty (the file's scale, skew and translation).
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Matrix operator*(const Matrix& r) const {  // this after r
    return {a * r.a + c * r.b, b * r.a + d * r.b, a * r.c + c * r.d, b * r.c + d * r.d,
            a * r.tx + c * r.ty + tx, b * r.tx + d * r.ty + ty};
  }
  bool Invert(Matrix* out) const;
};

// Colour transform in 8.8 multipliers and added terms.
struct ColourTransform {
  int32_t mr = 256, mg = 256, mb = 256, ma = 256;
  int32_t ar = 0, ag = 0, ab = 0, aa = 0;
  uint32_t Apply(uint32_t argb) const;
  bool IsIdentity() const { return mr == 256 && mg == 256 && mb == 256 && ma == 256 && !ar && !ag && !ab && !aa; }
};

enum FillKind : uint8_t { kFillSolid = 0, kFillBitmapRepeat = 1, kFillBitmapClip = 2 };

struct FillStyle {
  FillKind kind = kFillSolid;
  uint32_t argb = 0;            // solid colour (a gradient keeps its middle colour)
  uint16_t bitmap = 0;          // character id of a bitmap fill; 0xFFFF = none (draws nothing)
  Matrix matrix;                // bitmap pixels to shape twips
};

// One flattened edge in shape twips; fills are 1-based indexes into the shape's
// styles, 0 = none.
struct Edge {
  float x0, y0, x1, y1;
  uint16_t fill0, fill1;
};

struct Shape {
  std::vector<FillStyle> fills;
  std::vector<Edge> edges;
};

struct Bitmap {
  std::unique_ptr<Texture> texture;   // straight (not premultiplied) alpha
};

// The timeline actions this player runs; the rest are skipped.
enum ActionCode : uint8_t {
  kActNextFrame = 0x04, kActPrevFrame = 0x05, kActPlay = 0x06, kActStop = 0x07,
  kActGotoFrame = 0x81, kActGetUrl = 0x83, kActGotoLabel = 0x8C,
};
struct Action {
  uint8_t code = 0;
  uint16_t frame = 0;           // GotoFrame
  std::string a, b;             // GetUrl: url and target; GotoLabel: label (GBK)
};

// A change of the display list.
struct PlaceOp {
  bool remove = false;
  bool move = false;            // modifies what is at the depth
  bool hasCharacter = false, hasMatrix = false, hasTransform = false;
  uint16_t depth = 0, character = 0;
  Matrix matrix;
  ColourTransform transform;
};

struct Frame {
  std::vector<PlaceOp> ops;
  std::vector<Action> actions;
  std::string label;            // GBK; empty = none
};

struct Movie {
  uint8_t version = 0;
  bool compressed = false;
  int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;   // stage in twips
  double frameRate = 12;        // frames a second, as in the file (0 allowed)
  uint16_t headerFrames = 0;    // the count the header claims
  uint32_t background = 0xFFFFFFFF;
  std::map<uint16_t, Shape> shapes;
  std::map<uint16_t, Bitmap> bitmaps;
  std::vector<Frame> frames;    // one per ShowFrame tag; never empty in a read movie

  int32_t StageWidth() const { return (xMax - xMin) / 20; }   // pixels
  int32_t StageHeight() const { return (yMax - yMin) / 20; }
};

// Reads a whole movie file. Null and the reason in *error on any failure.
std::unique_ptr<Movie> ReadMovie(const uint8_t* data, size_t size, std::string* error);

}  // namespace swf
