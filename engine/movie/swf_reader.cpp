// The movie reader: header, inflating, the tag walk and every tag body this
// player understands. Each read goes through a cursor that stays inside its
// bytes; a failed read marks the cursor, and the tag that caused it fails the
// whole movie with a reason.
#include "engine/movie/swf_movie.h"

#include "engine/graphics/image_io.h"
#include "platform/encoding.h"

#include <zlib.h>

#include <algorithm>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace swf {

// Turns the bytes of a movie file into a Movie, and holds the matrix and colour arithmetic that
// drawing uses. ReadMovie checks the fixed header, inflates the body if needed and hands a Cursor
// to Reader::Tags, which gives each tag a Cursor of its own and passes it to the matching method.
// Definitions go straight into the movie, while placements, labels and actions gather in a frame
// until its closing tag. Order matters: a bitmap must be defined before a fill names it, and a
// character before it is placed. Any false return drops the whole movie.
bool Matrix::Invert(Matrix* out) const {
  double det = a * d - b * c;
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
  double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  *out = {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  return true;
}

// Each channel is multiplied in 8.8 form, then the added term is applied and the result clamped. A
// channel of 200 with multiplier 128 and term 30 gives (200 * 128 >> 8) + 30 = 130.
uint32_t ColourTransform::Apply(uint32_t argb) const {
  auto ch = [](uint32_t v, int32_t m, int32_t add) {
    int32_t r = ((int32_t(v) * m) >> 8) + add;
    return uint32_t(std::clamp(r, 0, 255));
  };
  return ch(argb >> 24, ma, aa) << 24 | ch((argb >> 16) & 0xFF, mr, ar) << 16 | ch((argb >> 8) & 0xFF, mg, ag) << 8 |
         ch(argb & 0xFF, mb, ab);
}

namespace {

// A bounded cursor over bytes with a bit reader for the packed records.
class Cursor {
 public:
  // The bytes are not copied, so they must outlive the cursor and any cursor made from its here().
  Cursor(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool ok() const { return ok_; }
  // A failed cursor reports nothing left, so a later length check cannot pass on a stale position.
  size_t left() const { return ok_ ? n_ - pos_ : 0; }
  size_t pos() const { return pos_; }
  const uint8_t* here() const { return p_ + pos_; }
  // Nothing sets ok_ back to true, so a caller can read a group of fields and test ok() once at
  // the end.
  void fail() { ok_ = false; }

  // pos_ already stands past the byte being split into bits, so dropping the unread bits is enough
  // to reach the next whole byte.
  void Align() { bits_ = 0; }
  uint8_t U8() {
    Align();
    if (!ok_ || pos_ + 1 > n_) return fail(), 0;
    return p_[pos_++];
  }
  uint16_t U16() {
    // The low byte is read in a statement of its own because C++ does not fix which operand of |
    // is evaluated first.
    uint16_t lo = U8();
    return uint16_t(lo | U8() << 8);
  }
  uint32_t U32() {
    uint32_t lo = U16();
    return lo | uint32_t(U16()) << 16;
  }
  bool Skip(size_t k) {
    Align();
    // Compared with the bytes left rather than as pos_ + k, which could wrap for a huge k. A
    // refused skip leaves the position where it was.
    if (!ok_ || k > n_ - pos_) return fail(), false;
    pos_ += k;
    return true;
  }
  // Unsigned bit field, most significant bit first; at most 32 bits.
  uint32_t UB(uint32_t nbits) {
    if (nbits > 32) return fail(), 0;
    uint32_t v = 0;
    for (uint32_t i = 0; i < nbits; ++i) {
      if (bits_ == 0) {
        if (!ok_ || pos_ >= n_) return fail(), 0;
        cur_ = p_[pos_++];
        bits_ = 8;
      }
      --bits_;
      // Bits leave the byte from the top: with 0xB0 (10110000), a field of 3 bits gives 101 = 5
      // and leaves five bits for the next field.
      v = (v << 1) | ((cur_ >> bits_) & 1);
    }
    return v;
  }
  int32_t SB(uint32_t nbits) {
    if (nbits == 0) return 0;
    uint32_t v = UB(nbits);
    // Copies the sign bit upwards: the 5-bit field 11101 is 29 unsigned and becomes -3. A width of
    // 32 already has its sign in place, and shifting by 32 would be undefined.
    if (nbits < 32 && (v & (1u << (nbits - 1)))) v |= ~0u << nbits;
    return int32_t(v);
  }
  // 16.16 fixed point: a field holding 98304 is 1.5.
  double FB(uint32_t nbits) { return SB(nbits) / 65536.0; }
  // A zero-terminated string inside the bytes.
  std::string String() {
    Align();
    if (!ok_) return {};
    // The search ends with the cursor's bytes, so a string without its terminator is a failure and
    // not a read into the next tag.
    const void* z = std::memchr(p_ + pos_, 0, n_ - pos_);
    if (!z) return fail(), std::string();
    size_t len = static_cast<const uint8_t*>(z) - (p_ + pos_);
    std::string s(reinterpret_cast<const char*>(p_ + pos_), len);
    pos_ += len + 1;
    return s;
  }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
  uint32_t bits_ = 0;
  uint8_t cur_ = 0;
  bool ok_ = true;
};

// One Reader serves one movie. bitmapPixels and edges are running totals over all its tags, which
// is how the limits hold for the movie and not just for one character. The movie is borrowed, and
// error may be null.
struct Reader {
  Movie* movie;
  std::string* error;
  uint64_t bitmapPixels = 0;
  size_t edges = 0;

  // The constant false result lets callers write "return Fail(...)" or "ok() || Fail(...)". Text
  // beyond the buffer is cut off. The format attribute counts from 2 because the hidden this
  // argument is number 1.
  bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (error) *error = buffer;
    return false;
  }

  // Texts of version 6 and later are UTF-8; older ones are already in the
  // program's own code page.
  std::string Text(const std::string& s) const { return movie->version >= 6 ? plat::Utf8ToGbk(s) : s; }

  // One 5-bit width serves all four values, which come as x min, x max, y min, y max; ReadMovie
  // relies on that order.
  void ReadRect(Cursor& c, int32_t* r) {
    uint32_t nbits = c.UB(5);
    for (int i = 0; i < 4; ++i) r[i] = c.SB(nbits);
    c.Align();
  }
  // A group whose flag bit is 0 keeps its identity values, so a matrix with translation alone has
  // a = d = 1 and b = c = 0. Translation has no flag and is in whole units, not 16.16.
  Matrix ReadMatrix(Cursor& c) {
    Matrix m;
    if (c.UB(1)) {
      uint32_t n = c.UB(5);
      m.a = c.FB(n);
      m.d = c.FB(n);
    }
    if (c.UB(1)) {
      uint32_t n = c.UB(5);
      m.b = c.FB(n);
      m.c = c.FB(n);
    }
    uint32_t n = c.UB(5);
    m.tx = c.SB(n);
    m.ty = c.SB(n);
    c.Align();
    return m;
  }
  ColourTransform ReadTransform(Cursor& c, bool withAlpha) {
    ColourTransform t;
    bool add = c.UB(1), mult = c.UB(1);
    uint32_t n = c.UB(4);
    // The flag for the added terms comes first in the file, but the multipliers come first among
    // the values. Without alpha, ma stays 256 and aa stays 0, which leaves opacity unchanged.
    if (mult) {
      t.mr = c.SB(n); t.mg = c.SB(n); t.mb = c.SB(n);
      if (withAlpha) t.ma = c.SB(n);
    }
    if (add) {
      t.ar = c.SB(n); t.ag = c.SB(n); t.ab = c.SB(n);
      if (withAlpha) t.aa = c.SB(n);
    }
    c.Align();
    return t;
  }
  uint32_t ReadColour(Cursor& c, bool withAlpha) {
    uint32_t r = c.U8(), g = c.U8(), b = c.U8();
    uint32_t a = withAlpha ? c.U8() : 255;
    return a << 24 | r << 16 | g << 8 | b;
  }

  // ---- bitmaps ---------------------------------------------------------------------
  bool CheckBitmapSize(uint32_t w, uint32_t h, uint16_t id) {
    if (w < 1 || h < 1 || w > kMaxBitmapSide || h > kMaxBitmapSide)
      return Fail("bitmap %u is %u x %u, outside 1 to %u a side", id, w, h, kMaxBitmapSide);
    // The sides are checked first, so the product stays small. Two bitmaps of 4096 x 4096 reach
    // the limit of 33554432 pixels exactly, and one more pixel is refused.
    bitmapPixels += uint64_t(w) * h;
    if (bitmapPixels > kMaxBitmapPixels) return Fail("the bitmaps come to more than %llu pixels",
                                                     (unsigned long long)kMaxBitmapPixels);
    // Shapes and bitmaps share one range of ids, so both maps are searched.
    if (movie->bitmaps.count(id) || movie->shapes.count(id)) return Fail("character %u defined twice", id);
    return true;
  }

  bool Inflate(const uint8_t* src, size_t n, std::vector<uint8_t>& out, size_t expected, uint16_t id) {
    out.resize(expected);
    uLongf got = uLongf(expected);
    int rc = uncompress(out.data(), &got, src, uLong(n));
    // The size must match exactly: a longer stream makes uncompress fail, and a shorter one leaves
    // got below expected. The pixel loops index the buffer without further length checks.
    if (rc != Z_OK || got != expected) return Fail("bitmap %u: its pixels do not inflate to %zu bytes", id, expected);
    return true;
  }

  bool DefineLossless(Cursor& c, bool withAlpha) {
    uint16_t id = c.U16();
    uint8_t format = c.U8();
    uint32_t w = c.U16(), h = c.U16();
    if (!c.ok()) return Fail("lossless bitmap header cut short");
    if (!CheckBitmapSize(w, h, id)) return false;
    uint32_t tableSize = 0;
    if (format == 3) {
      // The byte holds the table size less one, so 255 means 256 colours.
      tableSize = uint32_t(c.U8()) + 1;
      if (!c.ok()) return Fail("bitmap %u: colour table size cut short", id);
    }
    size_t entry = withAlpha ? 4 : 3;
    size_t expected;
    // The colour table comes first, then rows of one-byte indexes padded to a multiple of 4. A
    // width of 5 takes 8 bytes a row; with 16 colours of 3 bytes and 10 rows that is 48 + 80 = 128
    // bytes.
    if (format == 3) expected = tableSize * entry + size_t((w + 3) & ~3u) * h;
    else if (format == 4) expected = size_t((w * 2 + 3) & ~3u) * h;
    else if (format == 5) expected = size_t(w) * h * 4;
    else return Fail("bitmap %u: unknown format %u", id, format);
    std::vector<uint8_t> px;
    if (!Inflate(c.here(), c.left(), px, expected, id)) return false;
    Texture* t = Texture::Create(w, h, 0);
    if (!t) return Fail("bitmap %u: no memory", id);
    Bitmap& bm = movie->bitmaps[id];
    bm.texture.reset(t);
    for (uint32_t y = 0; y < h; ++y) {
      uint32_t* row = t->Row(y);
      for (uint32_t x = 0; x < w; ++x) {
        uint32_t argb;
        if (format == 3) {
          uint32_t i = px[tableSize * entry + size_t((w + 3) & ~3u) * y + x];
          // An index byte can reach 255 whatever the table size, and a larger one would read pixel
          // data as a colour.
          if (i >= tableSize) return Fail("bitmap %u: colour index %u outside its table of %u", id, i, tableSize);
          const uint8_t* e = &px[i * entry];
          uint32_t a = withAlpha ? e[3] : 255;
          argb = a << 24 | uint32_t(e[0]) << 16 | uint32_t(e[1]) << 8 | e[2];
          // With alpha, the file's colours are already multiplied by it, while the model keeps
          // them straight.
          if (withAlpha) argb = Unpremultiply(argb);
        } else if (format == 4) {
          const uint8_t* e = &px[size_t((w * 2 + 3) & ~3u) * y + x * 2];
          // These two bytes are high byte first, unlike U16. Five bits are stretched to eight, so
          // 31 becomes 255 and 16 becomes 131; the top bit is ignored.
          uint32_t v = uint32_t(e[0]) << 8 | e[1];
          uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
          argb = 0xFF000000u | (r * 255 / 31) << 16 | (g * 255 / 31) << 8 | (b * 255 / 31);
        } else {
          const uint8_t* e = &px[(size_t(y) * w + x) * 4];
          // Here alpha comes before the colour bytes, whereas a table entry has it last. Without
          // alpha the first byte is skipped.
          uint32_t a = withAlpha ? e[0] : 255;
          argb = a << 24 | uint32_t(e[1]) << 16 | uint32_t(e[2]) << 8 | e[3];
          if (withAlpha) argb = Unpremultiply(argb);
        }
        row[x] = argb;
      }
    }
    return true;
  }

  static uint32_t Unpremultiply(uint32_t argb) {
    uint32_t a = argb >> 24;
    if (a == 255) return argb;
    if (a == 0) return 0;
    // Divides by alpha with rounding: at alpha 128 a stored 64 gives (64 * 255 + 64) / 128 = 128.
    // A channel larger than its alpha would exceed 255, hence the min.
    auto ch = [a](uint32_t v) { return std::min(255u, (v * 255 + a / 2) / a); };
    return a << 24 | ch((argb >> 16) & 0xFF) << 16 | ch((argb >> 8) & 0xFF) << 8 | ch(argb & 0xFF);
  }

  bool DefineJpeg(Cursor& c, bool withAlpha) {
    uint16_t id = c.U16();
    uint32_t alphaOffset = withAlpha ? c.U32() : 0;
    if (!c.ok()) return Fail("JPEG bitmap header cut short");
    // With alpha, the leading count gives the length of the picture, and the compressed alpha
    // bytes follow it; otherwise the picture takes the rest of the tag.
    size_t n = withAlpha ? alphaOffset : c.left();
    if (n > c.left()) return Fail("bitmap %u: its picture claims %zu bytes, %zu left", id, n, c.left());
    const uint8_t* p = c.here();
    // Some writers put an empty picture (end marker, start marker) in front.
    if (n >= 4 && p[0] == 0xFF && p[1] == 0xD9 && p[2] == 0xFF && p[3] == 0xD8) p += 4, n -= 4;
    Texture* t = nullptr;
    // The first bytes of the data, not the tag code, choose the decoder.
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xD8) t = LoadJpeg(p, n);
    else if (n >= 8 && p[0] == 0x89 && p[1] == 'P') t = LoadPng(p, n);
    if (!t) return Fail("bitmap %u: the picture does not decode", id);
    // Takes ownership at once so that the failing returns below free the texture.
    std::unique_ptr<Texture> hold(t);
    if (!CheckBitmapSize(t->Width(), t->Height(), id)) return false;
    if (withAlpha) {
      // Skips by alphaOffset and not by n, which is 4 smaller when an empty picture was passed
      // over.
      c.Skip(alphaOffset);
      std::vector<uint8_t> alpha;
      if (!Inflate(c.here(), c.left(), alpha, size_t(t->Width()) * t->Height(), id)) return false;
      for (uint32_t y = 0; y < t->Height(); ++y)
        for (uint32_t x = 0; x < t->Width(); ++x) {
          uint32_t a = alpha[size_t(y) * t->Width() + x];
          uint32_t& px = t->Row(y)[x];
          px = Unpremultiply(a << 24 | (px & 0xFFFFFF));
        }
    }
    movie->bitmaps[id].texture = std::move(hold);
    return true;
  }

  // ---- shapes ----------------------------------------------------------------------
  bool ReadFillStyles(Cursor& c, int version, Shape& s, uint16_t id, uint32_t* count) {
    uint32_t n = c.U8();
    // From version 2 on, 0xFF announces a 16-bit count; in version 1 it is simply 255 styles.
    if (n == 0xFF && version >= 2) n = c.U16();
    for (uint32_t i = 0; i < n && c.ok(); ++i) {
      FillStyle f;
      uint8_t type = c.U8();
      if (type == 0x00) {
        f.argb = ReadColour(c, version >= 3);
      } else if (type == 0x10 || type == 0x12 || type == 0x13) {
        // The result is dropped, but the matrix has to be read to bring the cursor to the colours.
        ReadMatrix(c);
        uint32_t records = c.U8() & 0x0F;
        if (records == 0) return Fail("shape %u: a gradient without colours", id);
        for (uint32_t r = 0; r < records; ++r) {
          c.U8();
          uint32_t colour = ReadColour(c, version >= 3);
          // Keeps one colour for the whole gradient: record 1 of 2, or record 2 of 5, counting
          // from 0.
          if (r == records / 2) f.argb = colour;
        }
        if (type == 0x13) c.U16();
      } else if (type >= 0x40 && type <= 0x43) {
        // Odd types are clipped and even ones repeat.
        f.kind = (type & 1) ? kFillBitmapClip : kFillBitmapRepeat;
        f.bitmap = c.U16();
        f.matrix = ReadMatrix(c);
        if (c.ok() && f.bitmap != 0xFFFF && !movie->bitmaps.count(f.bitmap))
          return Fail("shape %u: its fill names bitmap %u, which is not defined", id, f.bitmap);
      } else {
        return Fail("shape %u: unknown fill type 0x%02x", id, type);
      }
      s.fills.push_back(f);
    }
    *count = n;
    return c.ok() || Fail("shape %u: fill styles cut short", id);
  }
  // Lines are not drawn, so the styles are only stepped over; the count serves to check line
  // indexes later. The caller supplies the reason for a failure.
  bool ReadLineStyles(Cursor& c, int version, uint32_t* count) {
    uint32_t n = c.U8();
    if (n == 0xFF && version >= 2) n = c.U16();
    for (uint32_t i = 0; i < n && c.ok(); ++i) {
      c.U16();
      ReadColour(c, version >= 3);
    }
    *count = n;
    return c.ok();
  }

  void AddEdge(Shape& s, double x0, double y0, double x1, double y1, uint16_t f0, uint16_t f1) {
    if (f0 == f1) return;               // the same fill on both sides bounds nothing
    s.edges.push_back({float(x0), float(y0), float(x1), float(y1), f0, f1});
    ++edges;
  }

  bool DefineShape(Cursor& c, int version) {
    uint16_t id = c.U16();
    int32_t bounds[4];
    ReadRect(c, bounds);
    if (!c.ok()) return Fail("shape header cut short");
    if (movie->bitmaps.count(id) || movie->shapes.count(id)) return Fail("character %u defined twice", id);
    Shape s;
    uint32_t fillCount = 0, lineCount = 0;
    if (!ReadFillStyles(c, version, s, id, &fillCount)) return false;
    if (!ReadLineStyles(c, version, &lineCount)) return Fail("shape %u: line styles cut short", id);
    uint32_t fillBits = c.UB(4), lineBits = c.UB(4);
    uint32_t fillBase = 0;              // index of the current style array's first entry in s.fills
    uint16_t fill0 = 0, fill1 = 0;
    double x = 0, y = 0;
    for (;;) {
      if (!c.ok()) return Fail("shape %u: its records are cut short", id);
      // Tested once per record, and a curve adds at most 24 edges, so the overshoot is small. Even
      // the last edge is followed by another pass here, since the end record must still be read.
      if (edges > kMaxEdges) return Fail("the shapes come to more than %zu edges", kMaxEdges);
      if (c.UB(1) == 0) {
        uint32_t flags = c.UB(5);
        if (flags == 0) break;          // end of the shape
        if (flags & 0x01) {             // move to
          uint32_t n = c.UB(5);
          // A move sets the position outright, while edges are relative to it.
          x = c.SB(n);
          y = c.SB(n);
        }
        // Turns an index into the current style array into one over all of s.fills, still 1-based.
        // If the first array had 3 styles, index 2 in the second becomes 5, the entry s.fills[4].
        // 0 stays "no fill", and -1 is out of range.
        auto fillIndex = [&](uint32_t raw) -> int {
          if (raw > fillCount) return -1;
          return raw == 0 ? 0 : int(fillBase + raw);
        };
        if (flags & 0x02) {
          int f = fillIndex(c.UB(fillBits));
          if (f < 0) return Fail("shape %u: fill index outside its %u styles", id, fillCount);
          fill0 = uint16_t(f);
        }
        if (flags & 0x04) {
          int f = fillIndex(c.UB(fillBits));
          if (f < 0) return Fail("shape %u: fill index outside its %u styles", id, fillCount);
          fill1 = uint16_t(f);
        }
        if (flags & 0x08) {
          if (c.UB(lineBits) > lineCount) return Fail("shape %u: line index outside its %u styles", id, lineCount);
        }
        if (flags & 0x10) {
          c.Align();
          // Taken before the new styles are appended. Indexes earlier in this same record were
          // still checked against the old array.
          fillBase = uint32_t(s.fills.size());
          if (!ReadFillStyles(c, version, s, id, &fillCount)) return false;
          if (!ReadLineStyles(c, version, &lineCount)) return Fail("shape %u: line styles cut short", id);
          // Keeps fillBase plus any valid index within the 16 bits an edge has for it.
          if (s.fills.size() > 0xFFFE) return Fail("shape %u: too many fill styles", id);
          fillBits = c.UB(4);
          lineBits = c.UB(4);
          fill0 = fill1 = 0;
        }
      } else if (c.UB(1) == 1) {        // straight edge
        uint32_t n = c.UB(4) + 2;
        double dx = 0, dy = 0;
        // A first bit of 1 means both offsets follow. Otherwise a second bit tells vertical (1)
        // from horizontal (0), and the other offset stays 0.
        if (c.UB(1)) {
          dx = c.SB(n);
          dy = c.SB(n);
        } else if (c.UB(1)) {
          dy = c.SB(n);
        } else {
          dx = c.SB(n);
        }
        AddEdge(s, x, y, x + dx, y + dy, fill0, fill1);
        // The position moves on even when AddEdge drops the edge, because the next record is
        // relative to this end.
        x += dx;
        y += dy;
      } else {                          // quadratic curve, flattened
        uint32_t n = c.UB(4) + 2;
        double cx = x + c.SB(n), cy = y + c.SB(n);
        // The end point is relative to the control point, not to the start of the curve.
        double ax = cx + c.SB(n), ay = cy + c.SB(n);
        double length = std::hypot(cx - x, cy - y) + std::hypot(ax - cx, ay - cy);
        // A control path of 1200 twips gives 20 edges, one of 100 gives the minimum of 2, and from
        // 1440 on the count stays at 24.
        int steps = std::clamp(int(length / 60.0), 2, 24);   // about one edge per 3 pixels at 1:1
        double px = x, py = y;
        for (int i = 1; i <= steps; ++i) {
          // The last step has t = 1 and u = 0, which yields the end point itself, so the next edge
          // joins without a gap.
          double t = double(i) / steps, u = 1 - t;
          double qx = u * u * x + 2 * u * t * cx + t * t * ax;
          double qy = u * u * y + 2 * u * t * cy + t * t * ay;
          AddEdge(s, px, py, qx, qy, fill0, fill1);
          px = qx;
          py = qy;
        }
        x = ax;
        y = ay;
      }
    }
    movie->shapes[id] = std::move(s);
    return true;
  }

  // ---- display list and actions --------------------------------------------------------
  bool CheckCharacter(uint16_t id) {
    // A placed bitmap is accepted too, although Draw looks objects up among the shapes and passes
    // over it.
    return movie->shapes.count(id) || movie->bitmaps.count(id) ||
           Fail("an object names character %u, which is not defined", id);
  }

  bool PlaceObject(Cursor& c, Frame& f) {
    PlaceOp op;
    op.hasCharacter = true;
    op.character = c.U16();
    op.depth = c.U16();
    op.hasMatrix = true;
    op.matrix = ReadMatrix(c);
    // This form has no flags; bytes left after the matrix are what show that a transform follows.
    // move stays false, so Apply replaces whatever is at the depth.
    if (c.left() > 0) {
      op.hasTransform = true;
      op.transform = ReadTransform(c, false);
    }
    if (!c.ok()) return Fail("a placement is cut short");
    if (!CheckCharacter(op.character)) return false;
    f.ops.push_back(op);
    return true;
  }

  bool PlaceObject23(Cursor& c, Frame& f, bool three) {
    PlaceOp op;
    uint8_t flags = c.U8();
    uint8_t flags2 = three ? c.U8() : 0;
    op.depth = c.U16();
    // The name is not used, but it lies before the character id and must be read past.
    if (three && ((flags2 & 0x08) || ((flags2 & 0x10) && (flags & 0x02)))) c.String();  // class name
    op.move = flags & 0x01;
    op.hasCharacter = flags & 0x02;
    if (op.hasCharacter) op.character = c.U16();
    op.hasMatrix = flags & 0x04;
    if (op.hasMatrix) op.matrix = ReadMatrix(c);
    op.hasTransform = flags & 0x08;
    if (op.hasTransform) op.transform = ReadTransform(c, true);
    // Ratio, name, clip depth and the rest change nothing this player draws.
    if (!c.ok()) return Fail("a placement is cut short");
    if (op.hasCharacter && !CheckCharacter(op.character)) return false;
    // Without a character, a placement makes sense only as a change to an object already at that
    // depth.
    if (!op.hasCharacter && !op.move) return Fail("a placement at depth %u names no object", op.depth);
    f.ops.push_back(op);
    return true;
  }

  bool DoAction(Cursor& c, Frame& f) {
    for (;;) {
      uint8_t code = c.U8();
      if (!c.ok()) return Fail("actions are cut short");
      if (code == 0) return true;
      // Codes below 0x80 are a single byte with no length, so an unknown one can simply be passed
      // over.
      if (!(code & 0x80)) {
        if (code == kActNextFrame || code == kActPrevFrame || code == kActPlay || code == kActStop)
          f.actions.push_back({code, 0, {}, {}});
        continue;
      }
      uint16_t len = c.U16();
      if (!c.ok() || len > c.left()) return Fail("an action of %u bytes, %zu left", len, c.left());
      Cursor body(c.here(), len);
      // The outer cursor moves on by the stated length, so the next action starts in the right
      // place however much of this one is read.
      c.Skip(len);
      Action a;
      a.code = code;
      if (code == kActGotoFrame) {
        a.frame = body.U16();
      } else if (code == kActGetUrl) {
        a.a = Text(body.String());
        a.b = Text(body.String());
      } else if (code == kActGotoLabel) {
        a.a = Text(body.String());
      } else {
        continue;                       // not run by this player
      }
      if (!body.ok()) return Fail("action 0x%02x is cut short", code);
      f.actions.push_back(a);
    }
  }

  // ---- the tag walk ------------------------------------------------------------------------
  bool Tags(Cursor& c) {
    // Collects changes until a tag 1 closes the frame; whatever follows the last tag 1 is dropped.
    Frame frame;
    bool ended = false;
    while (!ended && c.left() > 0) {
      size_t at = c.pos();
      uint16_t head = c.U16();
      if (!c.ok()) return Fail("a tag header at offset %zu is cut short", at);
      // The upper 10 bits are the code and the lower 6 the length: 0x0243 is tag 9 with 3 bytes. A
      // length of 63 means that a 32-bit length follows.
      uint32_t code = head >> 6, len = head & 0x3F;
      if (len == 0x3F) {
        len = c.U32();
        if (!c.ok()) return Fail("a tag header at offset %zu is cut short", at);
      }
      if (len > c.left()) return Fail("tag %u at offset %zu claims %u bytes, %zu left", code, at, len, c.left());
      Cursor body(c.here(), len);
      c.Skip(len);
      bool ok = true;
      switch (code) {
        case 0: ended = true; break;
        case 1:
          if (movie->frames.size() >= kMaxFrames) return Fail("more than %u frames", kMaxFrames);
          movie->frames.push_back(std::move(frame));
          // A moved-from frame has no guaranteed contents, so the next one starts from a fresh
          // object.
          frame = Frame();
          break;
        case 9: movie->background = ReadColour(body, false); ok = body.ok() || Fail("background cut short"); break;
        case 43: frame.label = Text(body.String()); ok = body.ok() || Fail("a frame label is cut short"); break;
        case 12: ok = DoAction(body, frame); break;
        case 20: ok = DefineLossless(body, false); break;
        case 36: ok = DefineLossless(body, true); break;
        case 21: ok = DefineJpeg(body, false); break;
        case 35: ok = DefineJpeg(body, true); break;
        case 2: ok = DefineShape(body, 1); break;
        case 22: ok = DefineShape(body, 2); break;
        case 32: ok = DefineShape(body, 3); break;
        case 4: ok = PlaceObject(body, frame); break;
        case 26: ok = PlaceObject23(body, frame, false); break;
        case 70: ok = PlaceObject23(body, frame, true); break;
        case 5:
        case 28: {
          PlaceOp op;
          op.remove = true;
          // Tag 5 has a character id before the depth; removal goes by depth alone.
          if (code == 5) body.U16();
          op.depth = body.U16();
          if (!body.ok()) return Fail("a removal is cut short");
          frame.ops.push_back(op);
          break;
        }
        default: break;                 // tags this player does not draw or run
      }
      if (!ok) return false;
    }
    // Load applies frames[0] without a test and depends on this.
    if (movie->frames.empty()) return Fail("the movie has no frame");
    return true;
  }
};

}  // namespace

std::unique_ptr<Movie> ReadMovie(const uint8_t* data, size_t size, std::string* error) {
  auto movie = std::make_unique<Movie>();
  Reader r{movie.get(), error};
  // The comma expression records the reason, discards the false and returns null.
  if (!data || size < 8) return r.Fail("shorter than a header"), nullptr;
  if (data[1] != 'W' || data[2] != 'S') return r.Fail("not a movie file"), nullptr;
  if (data[0] == 'Z') return r.Fail("the LZMA-compressed form is not supported"), nullptr;
  if (data[0] != 'F' && data[0] != 'C') return r.Fail("not a movie file"), nullptr;
  // Must be set before the tags are read, since Text chooses the encoding by it.
  movie->version = data[3];
  movie->compressed = data[0] == 'C';
  uint32_t length = uint32_t(data[4]) | uint32_t(data[5]) << 8 | uint32_t(data[6]) << 16 | uint32_t(data[7]) << 24;
  // The stated length includes the 8 header bytes; testing for less than 8 first keeps the
  // subtraction from wrapping.
  if (length < 8 || length - 8 > kMaxDecompressed)
    return r.Fail("a stated length of %u bytes (at most %u)", length, kMaxDecompressed + 8), nullptr;
  std::vector<uint8_t> inflated;
  const uint8_t* body = data + 8;
  size_t bodySize = size - 8;
  if (movie->compressed) {
    inflated.resize(length - 8);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return r.Fail("no memory"), nullptr;
    z.next_in = const_cast<uint8_t*>(body);
    z.avail_in = uInt(std::min<size_t>(bodySize, UINT32_MAX));
    z.next_out = inflated.data();
    z.avail_out = uInt(inflated.size());
    int rc = inflate(&z, Z_FINISH);
    // avail_out is the unused part of the buffer, so this has to be worked out before the resize.
    size_t got = inflated.size() - z.avail_out;
    inflateEnd(&z);
    // A stream cut short still gives the movie's first part; a broken one gives nothing.
    if (rc != Z_STREAM_END && rc != Z_BUF_ERROR && !(rc == Z_OK && z.avail_out == 0))
      return r.Fail("the compressed body does not inflate"), nullptr;
    inflated.resize(got);
    body = inflated.data();
    bodySize = got;
  } else {
    // Bytes beyond the stated length are ignored, and a shorter file is read as far as it goes.
    bodySize = std::min<size_t>(bodySize, length - 8);
  }
  Cursor c(body, bodySize);
  int32_t stage[4];
  r.ReadRect(c, stage);
  movie->xMin = stage[0];
  movie->xMax = stage[1];
  movie->yMin = stage[2];
  movie->yMax = stage[3];
  uint16_t rate = c.U16();
  // 8.8 fixed point: 3072 is 12 frames a second.
  movie->frameRate = rate / 256.0;
  movie->headerFrames = c.U16();
  if (!c.ok()) return r.Fail("the header is cut short"), nullptr;
  // The pixel size is tested as well as the twips: a stage 10 twips wide comes to 0 pixels, and
  // Draw divides by that size.
  if (movie->xMax <= movie->xMin || movie->yMax <= movie->yMin || movie->StageWidth() < 1 ||
      movie->StageHeight() < 1 || movie->StageWidth() > 8192 || movie->StageHeight() > 8192)
    return r.Fail("a stage of %d x %d pixels", movie->StageWidth(), movie->StageHeight()), nullptr;
  if (!r.Tags(c)) return nullptr;
  return movie;
}

}  // namespace swf
