// The movie reader: good files in both forms, and a table of corrupt ones,
// each refused with its reason.
#include "tests/movie/movie_fixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace movie_test;
using swfw::BitWriter;
using swfw::MovieWriter;
using swfw::ShapeBuilder;

namespace {

// The writer is filled once and finished twice, so both forms come from the same content and
// differ only in the compressed flag. The label and placement come before the first ShowFrame and
// belong to frame 0; the command comes after it and belongs to frame 1.
TEST(MovieReader, ReadsTheHeaderAndFramesInBothForms) {
  MovieWriter w(500, 400, 24.5);
  ShapeBuilder s;
  s.Rect(0, 0, 10, 10, s.SolidFill(0xFF00FF00));
  uint16_t id = w.AddShape(s);
  // Offsets go in as pixels and are read back as twips, 20 to the pixel, so 5 becomes the 100
  // checked below.
  w.Place(3, id, swfw::Matrix::Translate(5, 6));
  w.Label("start");
  w.ShowFrame();
  w.Command("quit", "now");
  w.ShowFrame();
  for (bool compress : {false, true}) {
    SCOPED_TRACE(compress);
    std::string error;
    auto m = Read(w.Finish(compress), &error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->compressed, compress);
    EXPECT_EQ(m->StageWidth(), 500);
    EXPECT_EQ(m->StageHeight(), 400);
    EXPECT_DOUBLE_EQ(m->frameRate, 24.5);
    EXPECT_EQ(m->headerFrames, 2);
    ASSERT_EQ(m->frames.size(), 2u);
    EXPECT_EQ(m->frames[0].label, "start");
    ASSERT_EQ(m->frames[0].ops.size(), 1u);
    EXPECT_EQ(m->frames[0].ops[0].depth, 3);
    EXPECT_DOUBLE_EQ(m->frames[0].ops[0].matrix.tx, 100);   // twips
    ASSERT_EQ(m->frames[1].actions.size(), 1u);
    EXPECT_EQ(m->frames[1].actions[0].a, "FSCommand:quit");
    EXPECT_EQ(m->frames[1].actions[0].b, "now");
    ASSERT_EQ(m->shapes.count(id), 1u);
    EXPECT_EQ(m->shapes[id].edges.size(), 4u);
  }
}

// ---- building blocks of the corrupt files -----------------------------------------------
Bytes Header(const char* sig, uint32_t length, const Bytes& body) {
  Bytes out = {uint8_t(sig[0]), uint8_t(sig[1]), uint8_t(sig[2]), 8};
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(length >> (8 * i)));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}
// A 100 x 100 stage at 12 fps, one frame, then the given tag bytes.
Bytes StageThen(const Bytes& tags, bool showFrame = true) {
  BitWriter b;
  // The rectangle opens with a 5-bit field width, then holds x min, x max, y min and y max in that
  // width. 100 pixels are 2000 twips, which fits 12 signed bits (at most 2047). 5 + 4 * 12 = 53
  // bits, padded to 7 bytes before the frame rate.
  b.UB(12, 5);
  for (int32_t v : {0, 2000, 0, 2000}) b.SB(v, 12);
  b.Align();
  b.U16(12 << 8);
  b.U16(1);
  b.Bytes(tags);
  // A short tag holds its code above six bits of length, so 1 << 6 is ShowFrame with no body. The
  // plain 0 after it is the End tag.
  if (showFrame) b.U16(1 << 6);
  b.U16(0);
  return Header("FWS", uint32_t(b.bytes.size() + 8), b.bytes);
}
Bytes TagBytes(uint16_t code, const Bytes& body) {
  BitWriter b;
  // A low part of 0x3F says that the real length follows as 32 bits.
  b.U16(uint32_t(code) << 6 | 0x3F);
  b.U32(uint32_t(body.size()));
  b.Bytes(body);
  return b.bytes;
}
Bytes Deflated(const Bytes& raw) {
  // compressBound gives the worst case; compress then puts the real size in n, and the buffer is
  // cut to it.
  uLongf n = compressBound(uLong(raw.size()));
  Bytes out(n);
  compress(out.data(), &n, raw.data(), uLong(raw.size()));
  out.resize(n);
  return out;
}
// Format 5 has its zlib data right after the height, but format 3 has a colour count byte first,
// so that byte is left to the caller in afterSize.
Bytes Lossless(uint16_t id, uint8_t format, uint16_t w, uint16_t h, const Bytes& afterSize) {
  BitWriter b;
  b.U16(id);
  b.U8(format);
  b.U16(w);
  b.U16(h);
  b.Bytes(afterSize);
  return TagBytes(20, b.bytes);
}
// A DefineShape3 body: one solid fill, fill bits 2, a style change to fill
// index `fill`, one straight edge. A bitmap fill names `bitmap` when non-zero.
Bytes ShapeWithFillIndex(uint32_t fill, uint16_t bitmap = 0) {
  BitWriter b;
  b.U16(7);
  b.UB(0, 5);
  b.Align();
  b.U8(1);
  if (bitmap) {
    b.U8(0x41);
    b.U16(bitmap);
    b.UB(0, 1); b.UB(0, 1); b.UB(0, 5);
    b.Align();
  } else {
    b.U8(0); b.U8(255); b.U8(0); b.U8(0); b.U8(255);
  }
  b.U8(0);
  b.UB(2, 4);
  b.UB(0, 4);
  // The leading 0 marks a record that is not an edge, and flag 0x04 alone means that only fill 1
  // follows. Two bits hold 0 to 3, so index 3 can be written although there is one style.
  b.UB(0, 1); b.UB(0x04, 5); b.UB(fill, 2);       // fill 1 = index
  // In order: edge, straight, delta width 0 + 2 bits, not a general line, vertical, delta 1.
  b.UB(1, 1); b.UB(1, 1); b.UB(0, 4); b.UB(0, 1); b.UB(1, 1); b.SB(1, 2);  // vertical edge
  b.UB(0, 6);
  b.Align();
  return TagBytes(32, b.bytes);
}

struct Corrupt {
  const char* name;
  Bytes bytes;
  const char* reason;       // part of the error
};

TEST(MovieReader, RefusesCorruptFiles) {
  Bytes good = StageThen({});
  ASSERT_TRUE(Read(good));
  Bytes lying = good;
  lying[4] = 0xFF; lying[5] = 0xFF; lying[6] = 0xFF; lying[7] = 0x7F;
  // 0x78 0x9C is a valid zlib header, so the failure comes from the data after it: the low bits of
  // 0xFF select the reserved block type 3.
  Bytes brokenZlib = Header("CWS", 100, {0x78, 0x9C, 0xFF, 0xFF, 0x00, 0x12});
  // 0xF8 begins with 11111, a field width of 31, so the rectangle needs 5 + 4 * 31 = 129 bits
  // where 32 are present. The stated length, 12, is correct.
  Bytes cutHeader = Header("FWS", 12, {0xF8, 0x00, 0x00, 0x00});
  BitWriter longTag;
  longTag.U16(1u << 6 | 0x3F);
  longTag.U32(1000);
  Bytes tagTooLong = StageThen(longTag.bytes, false);
  Bytes pixels5 = Deflated(Bytes(4 * 16, 0xFF));
  Bytes palette = {1};                           // two entries
  Bytes palettePixels = Deflated({0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  palettePixels.clear();
  {
    Bytes raw = {10, 20, 30, 40, 50, 60};        // two RGB entries
    Bytes rows = {0, 5, 0, 0};                   // one row of 2 pixels padded to 4; index 5 is outside
    raw.insert(raw.end(), rows.begin(), rows.end());
    palettePixels = Deflated(raw);
  }
  Bytes paletteBody = palette;
  paletteBody.insert(paletteBody.end(), palettePixels.begin(), palettePixels.end());
  Bytes cutPixels = pixels5;
  cutPixels.resize(cutPixels.size() / 2);
  BitWriter place;
  // Flag 0x02 says that a character id follows the depth, so the tag itself is complete: depth 1,
  // id 99.
  place.U8(0x02);
  place.U16(1);
  place.U16(99);
  BitWriter action;
  action.U8(0x83);
  action.U16(50);
  action.U8('x');

  std::vector<Corrupt> table = {
      {"empty", {}, "shorter than a header"},
      {"seven bytes", Bytes(good.begin(), good.begin() + 7), "shorter than a header"},
      {"not a movie", Header("XWS", 20, {}), "not a movie"},
      {"lzma form", Header("ZWS", 20, Bytes(20, 0)), "LZMA"},
      {"decompressed size above the limit", lying, "stated length"},
      {"broken zlib", brokenZlib, "inflate"},
      {"header cut inside the stage", cutHeader, "header is cut short"},
      {"tag longer than the bytes left", tagTooLong, "claims 1000 bytes"},
      {"no frame", StageThen({}, false), "no frame"},
      {"bitmap wider than 4096", StageThen(Lossless(1, 5, 4097, 1, Deflated(Bytes(4 * 4097, 0)))), "4097 x 1"},
      {"bitmap of zero height", StageThen(Lossless(1, 5, 4, 0, {})), "4 x 0"},
      {"bitmap pixels cut short", StageThen(Lossless(1, 5, 4, 4, cutPixels)), "do not inflate"},
      {"bitmap of unknown format", StageThen(Lossless(1, 7, 4, 4, pixels5)), "unknown format"},
      {"colour index outside the table", StageThen(Lossless(1, 3, 2, 1, paletteBody)), "colour index 5"},
      {"fill index outside the styles", StageThen(ShapeWithFillIndex(3)), "fill index"},
      {"bitmap fill of an undefined bitmap", StageThen(ShapeWithFillIndex(1, 44)), "bitmap 44"},
      {"placement of an undefined object", StageThen(TagBytes(26, place.bytes)), "character 99"},
      {"action longer than its tag", StageThen(TagBytes(12, action.bytes)), "action of 50 bytes"},
  };
  for (const Corrupt& c : table) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(Read(c.bytes, &error));
    // Matching part of the message ties each row to its own check; a file refused for some other
    // reason would satisfy the line above.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  // The shape and bitmap builders above make good tags when their values are good.
  EXPECT_TRUE(Read(StageThen(ShapeWithFillIndex(1))));
  EXPECT_TRUE(Read(StageThen(Lossless(1, 5, 4, 4, pixels5))));
}

TEST(MovieReader, CommandTextsOfNewerMoviesAreConvertedToGbk) {
  // The u8 literal is UTF-8 under any compiler settings, while the plain literal compared below
  // takes the execution character set, so the version 8 case needs a build where that is GBK.
  const char8_t* utf8 = u8"结束";
  std::string u(reinterpret_cast<const char*>(utf8));
  for (int version : {8, 5}) {
    MovieWriter w(10, 10, 12, uint8_t(version));
    w.Command(u, u);
    w.ShowFrame();
    auto m = Read(w.Finish(false));
    ASSERT_TRUE(m);
    const swf::Action& a = m->frames[0].actions[0];
    // Version 6 and later carry UTF-8; older movies are taken as they are.
    EXPECT_EQ(a.b, version >= 6 ? std::string("结束") : u);
  }
}

}  // namespace
