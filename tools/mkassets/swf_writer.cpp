/*
 * Builds a movie file in memory as a run of tags. Each Add method takes the next character id,
 * packs a body with a BitWriter and appends it to one shared tag buffer, so tags keep the order of
 * the calls. ShapeBuilder records fills and steps in pixels, and AddShape turns them into twips
 * and edge records. Timeline actions gather in a second buffer and go out as one tag when
 * ShowFrame closes the frame. Finish puts the header and the end marker around the tag buffer, so
 * characters must be added before they are placed, and ShowFrame must follow the last action.
 */
#include "tools/mkassets/swf_writer.h"

#include "engine/graphics/image_codecs.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace swfw {

// Bits enter acc_ from the highest of the n down, and a byte goes out when the eighth arrives.
// UB(5, 3) adds 1, 0, 1 and leaves them waiting. A width of 0 writes nothing, which fields holding
// zeros rely on.
void BitWriter::UB(uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) {
    acc_ = (acc_ << 1) | ((v >> i) & 1);
    if (++used_ == 8) {
      bytes.push_back(uint8_t(acc_));
      acc_ = 0;
      used_ = 0;
    }
  }
}

// Pads the waiting bits with zeros on the right: after UB(5, 3) the byte is 0xA0. On a byte
// boundary it adds nothing, so U8 can call it each time.
void BitWriter::Align() {
  if (used_ > 0) {
    bytes.push_back(uint8_t(acc_ << (8 - used_)));
    acc_ = 0;
    used_ = 0;
  }
}

// Counts the sign bit, so 1 needs 2 bits, -1 needs 1 and 256 needs 10. Zero needs none.
int SignedBits(int32_t v) {
  if (v == 0) return 0;
  int n = 1;
  while (n < 32 && (v < -(int64_t(1) << (n - 1)) || v >= (int64_t(1) << (n - 1)))) ++n;
  return n;
}

// One more than the place of the highest set bit: 2 and 3 give 2, 4 gives 3, 0 gives 0. Testing n
// < 32 first avoids an undefined shift by 32.
int UnsignedBits(uint32_t v) {
  int n = 0;
  while (n < 32 && (v >> n)) ++n;
  return n;
}

// The point (1, 0) lands on (cos r, sin r), so with y pointing down a positive angle turns
// clockwise. The turn is about the origin, which then moves to (x, y).
Matrix Matrix::Rotate(double r, double x, double y) {
  return {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), x, y};
}

// ---- shapes ---------------------------------------------------------------------------
int ShapeBuilder::SolidFill(uint32_t argb) {
  // The size after the push is the number, which leaves 0 to mean no fill on a side.
  fills_.push_back(Fill{argb});
  return int(fills_.size());
}
int ShapeBuilder::BitmapFill(uint16_t bitmap, bool clipped, const Matrix& m) {
  Fill f;
  f.bitmap = true;
  f.clipped = clipped;
  f.id = bitmap;
  f.m = m;
  fills_.push_back(f);
  return int(fills_.size());
}
// The bounds start inside out (1e9 and -1e9), so the first point sets all four.
void ShapeBuilder::Grow(double x, double y) {
  minX_ = std::min(minX_, x); maxX_ = std::max(maxX_, x);
  minY_ = std::min(minY_, y); maxY_ = std::max(maxY_, y);
}
// AddShape writes the pair with the next move, so of two calls in a row the later one wins.
void ShapeBuilder::SetFill(int f0, int f1) { steps_.push_back({3, 0, 0, 0, 0, f0, f1}); }
void ShapeBuilder::MoveTo(double x, double y) { steps_.push_back({0, x, y, 0, 0, 0, 0}); Grow(x, y); }
void ShapeBuilder::LineTo(double x, double y) { steps_.push_back({1, x, y, 0, 0, 0, 0}); Grow(x, y); }
// A quadratic curve stays inside the triangle of its start, control and end points, so growing by
// the control point gives bounds that cover it.
void ShapeBuilder::CurveTo(double cx, double cy, double x, double y) {
  steps_.push_back({2, x, y, cx, cy, 0, 0});
  Grow(x, y);
  Grow(cx, cy);
}
// The fill is set before MoveTo because a move record carries it. The first corner is repeated
// since an outline does not close itself.
void ShapeBuilder::Rect(double x, double y, double w, double h, int fill) {
  SetFill(0, fill);
  MoveTo(x, y);
  LineTo(x + w, y);
  LineTo(x + w, y + h);
  LineTo(x, y + h);
  LineTo(x, y);
}
// Eight curves of 45 degrees each. A control point lies where the tangents at both ends meet, at r
// / cos(22.5 degrees) from the centre: about 9.74 for a radius of 9.
void ShapeBuilder::Circle(double cx, double cy, double r, int fill) {
  SetFill(0, fill);
  const int n = 8;
  double step = 2 * M_PI / n, k = r / std::cos(step / 2);
  MoveTo(cx + r, cy);
  for (int i = 1; i <= n; ++i) {
    double a = step * i, m = a - step / 2;
    CurveTo(cx + k * std::cos(m), cy + k * std::sin(m), cx + r * std::cos(a), cy + r * std::sin(a));
  }
}
void ShapeBuilder::Polygon(const std::vector<std::pair<double, double>>& pts, int fill) {
  // Leaves before SetFill, so an empty list adds no step.
  if (pts.empty()) return;
  SetFill(0, fill);
  MoveTo(pts[0].first, pts[0].second);
  for (size_t i = 1; i < pts.size(); ++i) LineTo(pts[i].first, pts[i].second);
  LineTo(pts[0].first, pts[0].second);
}

// ---- the movie ------------------------------------------------------------------------------
MovieWriter::MovieWriter(int width, int height, double fps, uint8_t version)
    : width_(width), height_(height), rate_(fps), version_(version) {}

// The short form has six bits for the length and 0x3F marks the long form, so 62 bytes is the
// longest short body.
void MovieWriter::Tag(uint16_t code, const std::vector<uint8_t>& body) { RawTag(code, body, body.size() >= 0x3F); }

// The code sits above the six length bits: code 9 with 3 bytes gives 0x0243. A short-form body
// must be under 0x3F bytes, or its length spoils the marker or the code.
void MovieWriter::RawTag(uint16_t code, const std::vector<uint8_t>& body, bool longForm) {
  BitWriter w;
  if (longForm) {
    w.U16(uint32_t(code) << 6 | 0x3F);
    w.U32(uint32_t(body.size()));
  } else {
    w.U16(uint32_t(code) << 6 | uint32_t(body.size()));
  }
  w.Bytes(body);
  tags_.insert(tags_.end(), w.bytes.begin(), w.bytes.end());
}

static std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw) {
  // compressBound gives the worst case, compress2 puts the real length into n, and the resize
  // trims to it.
  uLongf n = compressBound(uLong(raw.size()));
  std::vector<uint8_t> out(n);
  compress2(out.data(), &n, raw.data(), uLong(raw.size()), 9);
  out.resize(n);
  return out;
}

// Scales each colour by alpha, rounded to nearest: 0x80FF8040 becomes 0x80804020. Alpha 255
// changes nothing and alpha 0 clears the colours.
static uint32_t Premultiply(uint32_t argb) {
  uint32_t a = argb >> 24;
  auto ch = [a](uint32_t v) { return (v * a + 127) / 255; };
  return a << 24 | ch((argb >> 16) & 0xFF) << 16 | ch((argb >> 8) & 0xFF) << 8 | ch(argb & 0xFF);
}

uint16_t MovieWriter::AddBitmap(const Texture& t, bool withAlpha) {
  uint16_t id = nextId_++;
  BitWriter w;
  w.U16(id);
  w.U8(5);
  w.U16(t.Width());
  w.U16(t.Height());
  std::vector<uint8_t> raw;
  raw.reserve(size_t(t.Width()) * t.Height() * 4);
  for (uint32_t y = 0; y < t.Height(); ++y)
    for (uint32_t x = 0; x < t.Width(); ++x) {
      uint32_t p = t.At(x, y);
      // Without alpha the colours stay unscaled and the top byte is forced to 255.
      p = withAlpha ? Premultiply(p) : (p | 0xFF000000u);
      raw.push_back(uint8_t(p >> 24));
      raw.push_back(uint8_t(p >> 16));
      raw.push_back(uint8_t(p >> 8));
      raw.push_back(uint8_t(p));
    }
  w.Bytes(Deflate(raw));
  Tag(withAlpha ? 36 : 20, w.bytes);
  return id;
}

uint16_t MovieWriter::AddPalettedBitmap(int wPx, int hPx, const std::vector<uint32_t>& table,
                                        const std::vector<uint8_t>& indexes, bool withAlpha) {
  uint16_t id = nextId_++;
  BitWriter w;
  w.U16(id);
  w.U8(3);
  w.U16(uint32_t(wPx));
  w.U16(uint32_t(hPx));
  // The byte holds the count less one, so the table needs 1 to 256 entries.
  w.U8(uint32_t(table.size() - 1));
  std::vector<uint8_t> raw;
  for (uint32_t c : table) {
    // A table entry goes out as red, green, blue, then alpha, whereas AddBitmap puts alpha first.
    uint32_t p = withAlpha ? Premultiply(c) : c;
    raw.push_back(uint8_t(p >> 16));
    raw.push_back(uint8_t(p >> 8));
    raw.push_back(uint8_t(p));
    if (withAlpha) raw.push_back(uint8_t(p >> 24));
  }
  // Rows are padded with index 0 to a multiple of four bytes: a width of 2 takes 4, a width of 5
  // takes 8.
  int stride = (wPx + 3) & ~3;
  for (int y = 0; y < hPx; ++y)
    for (int x = 0; x < stride; ++x) raw.push_back(x < wPx ? indexes[size_t(y) * wPx + x] : 0);
  w.Bytes(Deflate(raw));
  Tag(withAlpha ? 36 : 20, w.bytes);
  return id;
}

uint16_t MovieWriter::AddJpeg(const Texture& t, bool withAlpha) {
  uint16_t id = nextId_++;
  char* buffer = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buffer, &size);
  bool ok = f && SaveJpeg(&t, f);
  // Closing the stream settles buffer and size, so both are read after it. The buffer belongs to
  // the caller and is freed once copied.
  if (f) std::fclose(f);
  std::vector<uint8_t> jpeg(buffer, buffer + (ok ? size : 0));
  std::free(buffer);
  BitWriter w;
  w.U16(id);
  // The JPEG's length tells the reader where the alpha plane begins; without alpha the picture
  // runs to the end of the tag.
  if (withAlpha) w.U32(uint32_t(jpeg.size()));
  w.Bytes(jpeg);
  if (withAlpha) {
    std::vector<uint8_t> alpha;
    for (uint32_t y = 0; y < t.Height(); ++y)
      for (uint32_t x = 0; x < t.Width(); ++x) alpha.push_back(uint8_t(t.At(x, y) >> 24));
    w.Bytes(Deflate(alpha));
  }
  Tag(withAlpha ? 35 : 21, w.bytes);
  return id;
}

static int32_t Twips(double px) { return int32_t(std::lround(px * 20)); }
// 16.16 fixed point: 1.5 becomes 98304.
static int32_t Fixed(double v) { return int32_t(std::lround(v * 65536)); }

// The four factors have no unit, so the translation alone becomes twips. The identity takes 7
// bits, padded to one byte.
void MovieWriter::WriteMatrix(BitWriter& w, const Matrix& m) {
  // m maps pixels to pixels; written as twips to twips.
  bool scale = m.a != 1 || m.d != 1, rotate = m.b != 0 || m.c != 0;
  w.UB(scale, 1);
  if (scale) {
    // Both factors share one width, and its five-bit field stops at 31, so a factor must stay
    // below 16384.
    int n = std::max(SignedBits(Fixed(m.a)), SignedBits(Fixed(m.d)));
    w.UB(uint32_t(n), 5);
    w.SB(Fixed(m.a), n);
    w.SB(Fixed(m.d), n);
  }
  w.UB(rotate, 1);
  if (rotate) {
    int n = std::max(SignedBits(Fixed(m.b)), SignedBits(Fixed(m.c)));
    w.UB(uint32_t(n), 5);
    w.SB(Fixed(m.b), n);
    w.SB(Fixed(m.c), n);
  }
  int32_t tx = Twips(m.tx), ty = Twips(m.ty);
  int n = std::max(SignedBits(tx), SignedBits(ty));
  w.UB(uint32_t(n), 5);
  w.SB(tx, n);
  w.SB(ty, n);
  w.Align();
}

void MovieWriter::WriteAlpha(BitWriter& w, int alpha) {
  // The smallest multiplier that gives back exactly this alpha from 255.
  int32_t ma = (std::clamp(alpha, 0, 255) * 256 + 254) / 255;
  // 256 stands for one whole and needs 10 bits, which also hold any ma.
  int n = std::max(SignedBits(256), SignedBits(ma));
  w.UB(0, 1);                              // no added terms
  w.UB(1, 1);                              // multipliers
  w.UB(uint32_t(n), 4);
  for (int32_t v : {256, 256, 256, ma}) w.SB(v, n);
  w.Align();
}

// The pen (x, y) is kept in whole twips and each edge is the difference from it, so rounding
// errors do not add up along an outline.
uint16_t MovieWriter::AddShape(const ShapeBuilder& s) {
  uint16_t id = nextId_++;
  BitWriter w;
  w.U16(id);
  int32_t r[4] = {Twips(s.minX_), Twips(s.maxX_), Twips(s.minY_), Twips(s.maxY_)};
  // Without steps the bounds are still inside out, so they are replaced by an empty box.
  if (s.steps_.empty()) r[0] = r[1] = r[2] = r[3] = 0;
  int n = 0;
  for (int32_t v : r) n = std::max(n, SignedBits(v));
  w.UB(uint32_t(n), 5);
  for (int32_t v : r) w.SB(v, n);
  w.Align();
  // Fill styles (shape version 3: colours with alpha).
  size_t fills = s.fills_.size();
  // A count byte of 0xFF announces a 16-bit count.
  if (fills >= 0xFF) { w.U8(0xFF); w.U16(uint32_t(fills)); } else { w.U8(uint32_t(fills)); }
  for (const auto& f : s.fills_) {
    if (!f.bitmap) {
      w.U8(0x00);
      w.U8((f.argb >> 16) & 0xFF); w.U8((f.argb >> 8) & 0xFF); w.U8(f.argb & 0xFF); w.U8(f.argb >> 24);
    } else {
      w.U8(f.clipped ? 0x41 : 0x40);
      w.U16(f.id);
      Matrix m = f.m;                      // bitmap pixels are 20 twips of the shape
      m.a *= 20; m.b *= 20; m.c *= 20; m.d *= 20;
      // The translation was not multiplied by 20 because WriteMatrix turns it into twips.
      WriteMatrix(w, {m.a, m.b, m.c, m.d, m.tx, m.ty});
    }
  }
  w.U8(0);                                 // no line styles
  // Wide enough for the highest fill number: two fills need 2 bits.
  int fillBits = UnsignedBits(uint32_t(fills));
  w.UB(uint32_t(fillBits), 4);
  w.UB(0, 4);
  int32_t x = 0, y = 0;
  int f0 = 0, f1 = 0;
  bool fillsChanged = false;
  for (const auto& st : s.steps_) {
    if (st.kind == 3) {
      f0 = st.f0;
      f1 = st.f1;
      fillsChanged = true;
    } else if (st.kind == 0) {
      int32_t tx = Twips(st.x), ty = Twips(st.y);
      w.UB(0, 1);
      // The move bit is set in each such record, so it cannot be taken for the six zero bits that
      // end the shape.
      uint32_t flags = 0x01 | (fillsChanged ? 0x06 : 0);
      w.UB(flags, 5);
      int nb = std::max(SignedBits(tx), SignedBits(ty));
      w.UB(uint32_t(nb), 5);
      // A move is measured from the shape's origin, not from the pen.
      w.SB(tx, nb);
      w.SB(ty, nb);
      if (fillsChanged) {
        w.UB(uint32_t(f0), fillBits);
        w.UB(uint32_t(f1), fillBits);
        fillsChanged = false;
      }
      x = tx;
      y = ty;
    } else if (st.kind == 1) {
      int32_t dx = Twips(st.x) - x, dy = Twips(st.y) - y;
      w.UB(1, 1);
      w.UB(1, 1);
      // The field stores the width less two in four bits, so widths run from 2 to 17 and an edge
      // can span about 3276 pixels.
      int nb = std::max({2, SignedBits(dx), SignedBits(dy)});
      w.UB(uint32_t(nb - 2), 4);
      // An edge along one axis stores one number: 10 pixels to the right is 200 in 9 bits. A
      // zero-length line goes out as vertical.
      if (dx != 0 && dy != 0) {
        w.UB(1, 1);
        w.SB(dx, nb);
        w.SB(dy, nb);
      } else {
        w.UB(0, 1);
        w.UB(dx == 0 ? 1 : 0, 1);
        w.SB(dx == 0 ? dy : dx, nb);
      }
      x += dx;
      y += dy;
    } else {
      int32_t cx = Twips(st.cx) - x, cy = Twips(st.cy) - y;
      // The end point is measured from the control point, so the pen moves by both parts.
      int32_t ax = Twips(st.x) - (x + cx), ay = Twips(st.y) - (y + cy);
      w.UB(1, 1);
      w.UB(0, 1);
      int nb = std::max({2, SignedBits(cx), SignedBits(cy), SignedBits(ax), SignedBits(ay)});
      w.UB(uint32_t(nb - 2), 4);
      w.SB(cx, nb); w.SB(cy, nb); w.SB(ax, nb); w.SB(ay, nb);
      x += cx + ax;
      y += cy + ay;
    }
  }
  w.UB(0, 6);                              // end of the shape
  w.Align();
  Tag(32, w.bytes);
  return id;
}

uint16_t MovieWriter::AddBitmapRect(uint16_t bitmap, int wPx, int hPx) {
  ShapeBuilder s;
  s.Rect(0, 0, wPx, hPx, s.BitmapFill(bitmap, true));
  return AddShape(s);
}

void MovieWriter::Place(uint16_t depth, uint16_t id, const Matrix& m, int alpha) {
  BitWriter w;
  // The flags announce a character, a matrix and, below full alpha, a colour transform; the fields
  // must follow in that order.
  w.U8(0x02 | 0x04 | (alpha != 255 ? 0x08 : 0));
  w.U16(depth);
  w.U16(id);
  WriteMatrix(w, m);
  if (alpha != 255) WriteAlpha(w, alpha);
  Tag(26, w.bytes);
}
void MovieWriter::Replace(uint16_t depth, uint16_t id, const Matrix& m, int alpha) {
  BitWriter w;
  // 0x01 together with 0x02 swaps the character at a depth already in use.
  w.U8(0x01 | 0x02 | 0x04 | 0x08);
  w.U16(depth);
  w.U16(id);
  WriteMatrix(w, m);
  WriteAlpha(w, alpha);
  Tag(26, w.bytes);
}
void MovieWriter::Move(uint16_t depth, const Matrix& m, int alpha) {
  BitWriter w;
  // Without 0x02 no id follows. Alpha is written even at 255, so an earlier fade does not stay.
  w.U8(0x01 | 0x04 | 0x08);
  w.U16(depth);
  WriteMatrix(w, m);
  WriteAlpha(w, alpha);
  Tag(26, w.bytes);
}
void MovieWriter::Remove(uint16_t depth) {
  BitWriter w;
  w.U16(depth);
  Tag(28, w.bytes);
}

// Goes straight to the tag buffer, so it comes before the frame's actions even when called after
// them.
void MovieWriter::Label(const std::string& name) {
  BitWriter w;
  w.String(name);
  Tag(43, w.bytes);
}
// Codes below 0x80 stand alone; those from 0x80 up, as in GotoFrame and GetUrl, carry a 16-bit
// length.
void MovieWriter::Stop() { actions_.push_back(0x07); }
void MovieWriter::Play() { actions_.push_back(0x06); }
void MovieWriter::NextFrame() { actions_.push_back(0x04); }
void MovieWriter::GotoFrame(uint16_t frame) {
  for (uint8_t b : {uint8_t(0x81), uint8_t(2), uint8_t(0), uint8_t(frame & 0xFF), uint8_t(frame >> 8)})
    actions_.push_back(b);
}
void MovieWriter::GetUrl(const std::string& url, const std::string& target) {
  // The 2 counts both terminating zeros. The sum must fit 16 bits.
  size_t len = url.size() + target.size() + 2;
  actions_.push_back(0x83);
  actions_.push_back(uint8_t(len));
  actions_.push_back(uint8_t(len >> 8));
  actions_.insert(actions_.end(), url.begin(), url.end());
  actions_.push_back(0);
  actions_.insert(actions_.end(), target.begin(), target.end());
  actions_.push_back(0);
}
void MovieWriter::Command(const std::string& command, const std::string& args) { GetUrl("FSCommand:" + command, args); }
void MovieWriter::Background(uint32_t rgb) {
  Tag(9, {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
}

// A frame's actions share one tag ended by a zero byte. Clearing the list keeps them out of the
// next frame.
void MovieWriter::FlushActions() {
  if (actions_.empty()) return;
  std::vector<uint8_t> body = actions_;
  body.push_back(0);
  Tag(12, body);
  actions_.clear();
}

void MovieWriter::ShowFrame() {
  // The actions must come before the tag that ends the frame, or they would belong to the next
  // one.
  FlushActions();
  Tag(1, {});
  ++frames_;
}

// Changes nothing, so one movie can be written in both forms. Actions added since the last
// ShowFrame are not included.
std::vector<uint8_t> MovieWriter::Finish(bool compress) const {
  BitWriter body;
  int32_t r[4] = {0, width_ * 20, 0, height_ * 20};
  int n = 0;
  for (int32_t v : r) n = std::max(n, SignedBits(v));
  body.UB(uint32_t(n), 5);
  for (int32_t v : r) body.SB(v, n);
  body.Align();
  // The rate is 8.8 fixed point: 24 becomes 6144.
  body.U16(uint32_t(std::lround(rate_ * 256)));
  body.U16(uint32_t(frames_));
  body.Bytes(tags_);
  body.U16(0);                             // End
  std::vector<uint8_t> out = {uint8_t(compress ? 'C' : 'F'), 'W', 'S', version_};
  // Counts the eight header bytes and the uncompressed body in both forms.
  uint32_t length = uint32_t(body.bytes.size() + 8);
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(length >> (8 * i)));
  std::vector<uint8_t> payload = compress ? Deflate(body.bytes) : body.bytes;
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> SampleMovies() {
  std::unique_ptr<Texture> picture(Texture::Create(6, 5, 0x80FF8040));
  picture->FillRect(1, 1, 3, 2, 0xFF2040C0);

  MovieWriter shapes(40, 30, 10);
  ShapeBuilder s;
  s.Rect(2, 2, 10, 8, s.SolidFill(0xFFFF0000));
  s.Circle(25, 15, 9, s.SolidFill(0x8000FF00));
  uint16_t id = shapes.AddShape(s);
  shapes.Label("one");
  shapes.Place(1, id, Matrix::Rotate(0.3, 4, 2), 200);
  shapes.Command("go", "x");
  shapes.ShowFrame();
  shapes.Move(1, Matrix::Scale(1.5));
  shapes.GotoFrame(0);
  shapes.ShowFrame();

  MovieWriter bitmaps(40, 30, 24);
  uint16_t lossless = bitmaps.AddBitmap(*picture);
  uint16_t opaque = bitmaps.AddBitmap(*picture, false);
  // At width 2 each row needs two filler bytes, so the padding is covered too.
  uint16_t table = bitmaps.AddPalettedBitmap(2, 2, {0xFF000000, 0x80FFFFFF}, {0, 1, 1, 0}, true);
  uint16_t jpeg = bitmaps.AddJpeg(*picture, true);
  ShapeBuilder b;
  b.Rect(0, 0, 6, 5, b.BitmapFill(lossless, true));
  // At scale 2 the 6 x 5 picture just fills the 12 x 10 box, which starts at x 8 like the matrix.
  b.Rect(8, 0, 12, 10, b.BitmapFill(opaque, false, Matrix::Scale(2, 8, 0)));
  b.Rect(0, 12, 4, 4, b.BitmapFill(table, false));
  b.Rect(20, 12, 6, 5, b.BitmapFill(jpeg, true, Matrix::Rotate(0.5, 20, 12)));
  bitmaps.Place(1, bitmaps.AddShape(b));
  bitmaps.ShowFrame();
  bitmaps.Remove(1);
  bitmaps.Stop();
  bitmaps.ShowFrame();

  return {{"shapes.swf", shapes.Finish(false)}, {"shapes_z.swf", shapes.Finish(true)},
          {"bitmaps.swf", bitmaps.Finish(true)}};
}

}  // namespace swfw
