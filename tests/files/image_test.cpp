/*
 * Sends pictures through each image writer into a temporary file, reads them back with the
 * matching reader and compares them pixel by pixel with the function that drew them. Layouts and
 * depths that need other input come from the fixtures or from literal bytes. The hostile tests
 * then cut or alter valid files and expect the readers to return null. The readers share one
 * signature, so tables of cases can hold them as function pointers. The LoadTexture tests work
 * with handles that must be freed, and the pack test also changes process-wide loader state, which
 * it puts back at its end.
 */
#include "engine/graphics/handles.h"
#include "engine/graphics/image_codecs.h"
#include "engine/resources/file_loader.h"
#include "engine/resources/pack_writer.h"
#include "tests/files/image_fixtures.h"
#include "tests/files/test_support.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

using namespace files_test;

namespace {

using TexPtr = std::unique_ptr<Texture>;
using Reader = Texture* (*)(const void*, size_t);

TexPtr picture(uint32_t w, uint32_t h, const PixelFn& px = test_pixel) {
  TexPtr t(Texture::Create(w, h, 0));
  // Pixels are reached through Row(y) because a row in memory can be longer than the picture is
  // wide, so one running index over w * h would go wrong.
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) t->Row(y)[x] = px(x, y);
  return t;
}

// Compares the picture (not the padding); `opaque` expects alpha 255 everywhere.
void expect_pixels(const Texture* t, uint32_t w, uint32_t h, const PixelFn& px, bool opaque, const std::string& what) {
  // An ASSERT leaves only this helper, not the calling test. It stops the null dereference here,
  // but a caller that goes on to use the texture needs a check of its own.
  ASSERT_NE(t, nullptr) << what;
  ASSERT_EQ(t->Width(), w) << what;
  ASSERT_EQ(t->Height(), h) << what;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t want = px(x, y);
      // For formats without alpha the source alpha is replaced, so 0x80445566 is expected back as
      // 0xFF445566.
      if (opaque) want |= 0xFF000000u;
      ASSERT_EQ(t->At(x, y), want) << what << " at " << x << "," << y;
    }
}

// Returns the bytes a writer left on disk. The folder goes away when the function returns, after
// the bytes have been read. A failed save gives an empty vector.
Bytes saved(const std::function<bool(const char*)>& save) {
  TempDir dir;
  std::string path = dir.file("img");
  if (!save(path.c_str())) return {};
  return read_file(path);
}

// The readers return a raw pointer that the caller owns; wrapping it here frees it even when an
// assertion ends the test early.
TexPtr read(Reader r, const Bytes& b) { return TexPtr(r(b.data(), b.size())); }

}  // namespace

// JPEG is left out because it is lossy and cannot match exactly. None of these cases is marked
// opaque, so the varied alpha must survive every format too.
TEST(ImageRoundTrip, EveryWriterReadsBack) {
  TexPtr src = picture(5, 3);
  struct Case {
    const char* what;
    std::function<bool(const char*)> save;
    Reader reader;
    bool opaque;
  } cases[] = {
      {"own raw", [&](const char* p) { return SaveTextureFileByName(src.get(), p, 0); }, LoadTextureFile, false},
      {"own zlib", [&](const char* p) { return SaveTextureFileByName(src.get(), p, 1); }, LoadTextureFile, false},
      {"bmp", [&](const char* p) { return SaveBmpFile(src.get(), p); }, LoadBmp, false},
      {"tga", [&](const char* p) { return SaveTgaFile(src.get(), p); }, LoadTga, false},
      {"png", [&](const char* p) { return SavePngFile(src.get(), p); }, LoadPng, false},
  };
  for (const Case& c : cases) {
    Bytes b = saved(c.save);
    // An empty result means the save failed; stopping here keeps that apart from a reader error.
    ASSERT_FALSE(b.empty()) << c.what;
    TexPtr back = read(c.reader, b);
    expect_pixels(back.get(), 5, 3, test_pixel, c.opaque, c.what);
  }
}

TEST(ImageRoundTrip, OwnFormatHeaderBlankAndRepackedRows) {
  TexPtr src = picture(5, 3);
  Bytes z = saved([&](const char* p) { return SaveTextureFileByName(src.get(), p, 1); });
  // Guards the fixed offsets read below and the subtraction of the 48-byte header, which would
  // wrap for a shorter file.
  ASSERT_GT(z.size(), 48u);
  EXPECT_EQ(read_u32_le(z.data() + 4), 0x020004B8u);
  // That is 48 bytes, or 12 pixels, for a row showing 5; the header records the padded row and not
  // the visible width.
  EXPECT_EQ(read_u32_le(z.data() + 28), (8u + 4u) * 4u);      // pitch rule of width 5, in bytes
  EXPECT_EQ(z[34], 1);
  EXPECT_EQ(read_u32_le(z.data() + 36), z.size() - 48);        // the zlib output length

  // Mode 2 keeps the size but not the pixels: the source holds a picture, yet every pixel reads
  // back as 0.
  Bytes blank = saved([&](const char* p) { return SaveTextureFileByName(src.get(), p, 2); });
  TexPtr b = read(LoadTextureFile, blank);
  expect_pixels(b.get(), 5, 3, [](uint32_t, uint32_t) { return 0u; }, false, "blank");

  // A view with rows farther apart than its width's pitch (a screenshot of part of the buffer).
  TexPtr big = picture(20, 3);
  // The view works on the memory of big, which has to outlive it. A writer that stepped by the
  // 12-pixel pitch of width 5 would take its second row from the middle of big's first row and
  // fail the comparison.
  Texture view(5, 3, big->Pixels(), big->Pitch());
  Bytes v = saved([&](const char* p) { return SaveTextureFileByName(&view, p, 0); });
  TexPtr back = read(LoadTextureFile, v);
  expect_pixels(back.get(), 5, 3, test_pixel, false, "view");
}

TEST(ImageRoundTrip, JpegIsCloseAndOpaque) {
  // A gentle ramp keeps the JPEG loss small: over 16 pixels red runs from 100 to 160 and green
  // from 80 to 125, with blue fixed at 150.
  auto smooth = [](uint32_t x, uint32_t y) { return 0xFF000000u | (100 + 4 * x) << 16 | (80 + 3 * y) << 8 | 150u; };
  TexPtr src = picture(16, 16, smooth);
  Bytes b = saved([&](const char* p) { return SaveJpegFile(src.get(), p); });
  TexPtr back = read(LoadJpeg, b);
  ASSERT_NE(back, nullptr);
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 16; ++x) {
      uint32_t got = back->At(x, y), want = smooth(x, y);
      // JPEG stores no alpha, so the reader has to supply 255, and this is checked exactly while
      // the colours get a tolerance.
      EXPECT_EQ(got >> 24, 0xFFu);
      // The shifts 0, 8 and 16 visit blue, green and red; each may be off by up to 12 levels.
      for (int s = 0; s < 24; s += 8) EXPECT_NEAR(int((got >> s) & 0xFF), int((want >> s) & 0xFF), 12);
    }
}

TEST(BmpReader, BothDepthsAndOrientations) {
  // Width 3 makes 24-bit rows 9 bytes plus 3 of padding: the stride differs from w * 4.
  struct Case { int bits; int32_t height; } cases[] = {{24, 4}, {24, -4}, {32, 4}, {32, -4}};
  for (const Case& c : cases) {
    Bytes file = make_bmp(3, c.height, c.bits, test_pixel);
    const Bytes copy = file;
    TexPtr t = read(LoadBmp, file);
    // A 24-bit file has no alpha, hence opaque. The sign of the height only sets the row order, so
    // both signs must give the same upright picture of 4 rows.
    expect_pixels(t.get(), 3, 4, test_pixel, c.bits == 24, "bmp " + std::to_string(c.bits) + "/" + std::to_string(c.height));
    EXPECT_EQ(file, copy) << "the caller's bytes are never written";
  }
}

// An uncompressed bitmap may leave its image size 0; the writer does so.
TEST(BmpReader, ImageSizeZeroMeansTheRowsThatFollow) {
  // 2 x 2, 24 bits, bottom-up: rows of 6 bytes padded to 8, image size 0.
  const Bytes file = {
      'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                  // file header
      40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,    // size, width, height, planes, bits, BI_RGB
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,      // image size 0, resolution, colours
      0x01, 0x02, 0x03, 0x11, 0x12, 0x13, 0, 0,                        // bottom row: BGR, BGR, padding
      0x21, 0x22, 0x23, 0x31, 0x32, 0x33, 0, 0,                        // top row
  };
  // 54 header bytes plus two rows of 8 make 70, the value in the file size field. This catches a
  // slip in the hand-written table before the reader is blamed for it.
  ASSERT_EQ(file.size(), 70u);
  TexPtr t = read(LoadBmp, file);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->Width(), 2u);
  ASSERT_EQ(t->Height(), 2u);
  // The top row is stored last, so pixel (0, 0) comes from the bytes 21 22 23. They are in blue,
  // green, red order and give 0xFF232221.
  EXPECT_EQ(t->At(0, 0), 0xFF232221u);
  EXPECT_EQ(t->At(1, 0), 0xFF333231u);
  EXPECT_EQ(t->At(0, 1), 0xFF030201u);
  EXPECT_EQ(t->At(1, 1), 0xFF131211u);
}

TEST(BmpWriter, HeaderFieldsAsTheFormatFixesThem) {
  TexPtr src = picture(2, 1, [](uint32_t x, uint32_t) { return x ? 0x80445566u : 0xFF112233u; });
  Bytes b = saved([&](const char* p) { return SaveBmpFile(src.get(), p); });
  // The whole file is compared, so a change in any header byte shows up. Numbers are
  // little-endian: 3780 is 0x0EC4 and is stored as C4 0E, and the pixel 0x80445566 becomes 66 55
  // 44 80.
  const Bytes want = {
      'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                          // file size 2 * 1 * 4 + 54, offset 54
      40, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 32, 0, 0, 0, 0, 0, // width 2, height -1, 32 bits, BI_RGB
      0, 0, 0, 0, 0xC4, 0x0E, 0, 0, 0xC4, 0x0E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // image size 0, 3780 per metre
      0x33, 0x22, 0x11, 0xFF, 0x66, 0x55, 0x44, 0x80,                           // the row, BGRA
  };
  EXPECT_EQ(b, want);
}

TEST(TgaReader, BothOriginsAndTheWriterHeader) {
  // The fixture stores the same picture in either row order, so both files must read back
  // identically; a reader that ignored the origin bit would return one of them upside down.
  for (bool top : {true, false}) {
    TexPtr t = read(LoadTga, make_tga(4, 3, top, test_pixel));
    expect_pixels(t.get(), 4, 3, test_pixel, false, top ? "top-left" : "bottom-left");
  }
  TexPtr src = picture(4, 3);
  Bytes b = saved([&](const char* p) { return SaveTgaFile(src.get(), p); });
  // An 18-byte header and 48 bytes of pixels, 66 in all, so the writer may add no footer.
  ASSERT_EQ(b.size(), 18u + 4 * 3 * 4);
  EXPECT_EQ(b[2], 2);
  EXPECT_EQ(b[16], 32);
  // 0x20 marks the first stored row as the top one, and the low bits give 8 bits of alpha.
  EXPECT_EQ(b[17], 0x28);
}

TEST(PngReader, ColourTypesBecomeBgra) {
  // The largest value on a 4 x 3 picture is 3 * 60 + 2 * 20 = 220, so the mask never wraps a level
  // here.
  auto grey = [](uint32_t x, uint32_t y) { uint32_t g = (x * 60 + y * 20) & 0xFF; return 0xFF000000u | g << 16 | g << 8 | g; };
  // Types without alpha must come back with 255. Palette entry 0 is the transparent one: it keeps
  // its colour with alpha 0, while the other entries become opaque. The 16-bit case must come down
  // to the same 8-bit values.
  struct Case { const char* what; PngSpec spec; PixelFn want; } cases[] = {
      {"rgba", {4, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8}, test_pixel},
      {"rgb", {4, 3, PNG_COLOR_TYPE_RGB, 8}, [](uint32_t x, uint32_t y) { return test_pixel(x, y) | 0xFF000000u; }},
      {"rgb16", {4, 3, PNG_COLOR_TYPE_RGB, 16}, [](uint32_t x, uint32_t y) { return test_pixel(x, y) | 0xFF000000u; }},
      {"grey8", {4, 3, PNG_COLOR_TYPE_GRAY, 8}, grey},
      {"palette+tRNS", {4, 2, PNG_COLOR_TYPE_PALETTE, 8, false, true},
       [](uint32_t x, uint32_t) { uint32_t p = test_pixel(x % 4, 0) & 0xFFFFFF; return x % 4 == 0 ? p : p | 0xFF000000u; }},
  };
  for (const Case& c : cases) {
    Bytes file = make_png(c.spec, c.spec.colourType == PNG_COLOR_TYPE_GRAY ? PixelFn(grey) : PixelFn(test_pixel));
    ASSERT_FALSE(file.empty()) << c.what;
    TexPtr t = read(LoadPng, file);
    expect_pixels(t.get(), c.spec.width, c.spec.height, c.want, false, c.what);
  }
  // Two-bit grey expands its levels to 8 bits.
  TexPtr g2 = read(LoadPng, make_png({4, 1, PNG_COLOR_TYPE_GRAY, 2}, grey));
  ASSERT_NE(g2, nullptr);
  // Only the two end pixels are checked: grey 0 is level 0 and stays black. The four levels spread
  // evenly over 0, 0x55, 0xAA and 0xFF.
  EXPECT_EQ(g2->At(0, 0), 0xFF000000u);
  EXPECT_EQ(g2->At(3, 0), 0xFFAAAAAAu);           // grey 180 -> level 2 of 3 -> 0xAA
  // Interlaced images are refused.
  EXPECT_EQ(read(LoadPng, make_png({4, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8, true}, test_pixel)), nullptr);
}

TEST(JpegReader, GreyIsOpaqueGreyAndCmykIsRefused) {
  auto grey = [](uint32_t, uint32_t) { return 0xFF808080u; };
  TexPtr t = read(LoadJpeg, make_jpeg(8, 8, 1, grey));
  ASSERT_NE(t, nullptr);
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 8; ++x) {
      uint32_t p = t->At(x, y);
      EXPECT_EQ(p >> 24, 0xFFu);
      // The three channels must be exactly equal, since one grey sample feeds them all; only the
      // level itself may drift, by up to 3.
      EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF);
      EXPECT_EQ(p & 0xFF, (p >> 16) & 0xFF);
      EXPECT_NEAR(int(p & 0xFF), 0x80, 3);
    }
  EXPECT_EQ(read(LoadJpeg, make_jpeg(8, 8, 4, grey)), nullptr);
}

// Covers three kinds of failure: a path that cannot be opened, a null texture, and a device that
// opens normally but refuses the data. Each has to end in a false return.
TEST(ImageWriters, FailuresAreReportedNotThrown) {
  TexPtr src = picture(64, 64);
  EXPECT_FALSE(SavePngFile(src.get(), "/nonexistent-dir/x.png"));
  EXPECT_FALSE(SaveBmpFile(nullptr, "/tmp/x.bmp"));
  // A full disk: libpng's and libjpeg's write errors come back as false.
  EXPECT_FALSE(SavePngFile(src.get(), "/dev/full"));
  EXPECT_FALSE(SaveJpegFile(src.get(), "/dev/full"));
  EXPECT_FALSE(SaveBmpFile(src.get(), "/dev/full"));
  EXPECT_FALSE(SaveTgaFile(src.get(), "/dev/full"));
  EXPECT_FALSE(SaveTextureFileByName(src.get(), "/dev/full", 1));
}

// ---- hostile input ------------------------------------------------------------------

namespace {

// Makes a valid 5 x 3 file in the engine's own format; 0 is raw, 1 is zlib and 2 is blank.
Bytes own_file(uint8_t compression) {
  TexPtr src = picture(5, 3);
  return saved([&](const char* p) { return SaveTextureFileByName(src.get(), p, compression); });
}

// Overwrites a field in place without changing the length. There is no bounds check, so the field
// must lie wholly inside the buffer.
void set32(Bytes& b, size_t at, uint32_t v) { write_u32_le(b.data() + at, v); }
void set16(Bytes& b, size_t at, uint32_t v) { write_u16_le(b.data() + at, v); }

// The PNG signature, then an IHDR with the given size and a correct CRC.
Bytes png_header_only(uint32_t w, uint32_t h) {
  // The 13 after the signature is the length of the IHDR data, which counts neither the chunk name
  // nor the CRC.
  Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  // PNG numbers are big-endian, so the high byte goes first, unlike the fields written by set32.
  for (uint32_t v : {w, h}) for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
  // Depth 8 and colour type 6 (RGBA), then the standard compression and filter methods and no
  // interlace, so only the size is unusual.
  for (uint8_t v : {8, 6, 0, 0, 0}) b.push_back(v);
  // The CRC covers the chunk name and its data, 4 + 13 = 17 bytes from offset 12. It has to be
  // right, or the reader could reject the file for the CRC and never get to the size.
  uint32_t crc = uint32_t(crc32(0, b.data() + 12, 17));
  for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(crc >> s));
  return b;
}

}  // namespace

// Tries each length from 0 up to one byte less than the whole file, so a cut falls inside every
// header field and every row.
TEST(HostileImages, TruncationAtEveryLengthFailsCleanly) {
  struct Case { const char* what; Bytes file; Reader reader; bool partial_ok; } cases[] = {
      {"own raw", own_file(0), LoadTextureFile, false},
      {"own zlib", own_file(1), LoadTextureFile, false},
      {"bmp24 bottom-up", make_bmp(3, 4, 24, test_pixel), LoadBmp, false},
      {"bmp32 top-down", make_bmp(3, -4, 32, test_pixel), LoadBmp, false},
      {"tga", make_tga(4, 3, true, test_pixel), LoadTga, false},
      {"png", make_png({9, 7, PNG_COLOR_TYPE_RGB_ALPHA, 8}, test_pixel), LoadPng, false},
      {"jpeg", make_jpeg(16, 16, 3, test_pixel), LoadJpeg, true},   // the reader ends a short stream itself
  };
  for (const Case& c : cases) {
    // The uncut file must load first; otherwise the nulls expected below would prove nothing.
    ASSERT_NE(read(c.reader, c.file), nullptr) << c.what;
    for (size_t n = 0; n < c.file.size(); ++n) {
      // A heap copy of exactly n bytes, so any over-read is caught by the sanitizer.
      std::unique_ptr<uint8_t[]> cut(new uint8_t[n ? n : 1]);
      std::copy(c.file.begin(), c.file.begin() + long(n), cut.get());
      // An empty cut is passed as a null pointer with length 0. Holding the result in a TexPtr
      // frees a picture that comes back from a shortened JPEG.
      TexPtr t(c.reader(n ? cut.get() : nullptr, n));
      // For JPEG both a picture and null are accepted; those runs only show that the reader
      // returns without touching memory outside the cut.
      if (!c.partial_ok) {
        EXPECT_EQ(t, nullptr) << c.what << " cut at " << n;
      }
    }
  }
}

TEST(HostileImages, LyingHeadersGiveNull) {
  // Each call tweaks a fresh file, so changes never add up between cases. In the huge blank case
  // 100000 x 100000 is 10^10 pixels, more than 32 bits hold, and blank mode has no payload whose
  // length could limit it. The zlib garbage case merely relabels raw pixels as compressed.
  auto own = [](std::function<void(Bytes&)> tweak) { Bytes b = own_file(0); tweak(b); return b; };
  // The base file has 54 header bytes and 4 rows of 12, 102 in all. The row-short case drops 12
  // bytes and corrects the file size, leaving the missing row as the only lie. The offset 20 case
  // sets the image size to 82 so that it still ends at the file's end. A height of INT_MIN has no
  // positive counterpart in 32 bits, and a width of 2^30 times 4 bytes wraps to 0.
  auto bmp = [](std::function<void(Bytes&)> tweak) { Bytes b = make_bmp(3, 4, 24, test_pixel); tweak(b); return b; };
  // With both sides at 0xFFFF the pixels would need about 17 billion bytes, beyond 32-bit
  // arithmetic, while the file holds 48.
  auto tga = [](std::function<void(Bytes&)> tweak) { Bytes b = make_tga(4, 3, true, test_pixel); tweak(b); return b; };
  struct Case { const char* what; Bytes file; Reader reader; } cases[] = {
      {"own: exactly 48 bytes", own([](Bytes& b) { b.resize(48); set32(b, 36, 0); b[34] = 2; }), LoadTextureFile},
      {"own: bad magic", own([](Bytes& b) { b[1] = 'X'; }), LoadTextureFile},
      {"own: bad version", own([](Bytes& b) { set32(b, 4, 0x020004B9); }), LoadTextureFile},
      {"own: header size", own([](Bytes& b) { set32(b, 16, 44); }), LoadTextureFile},
      {"own: zero width", own([](Bytes& b) { set32(b, 20, 0); }), LoadTextureFile},
      {"own: width above pitch", own([](Bytes& b) { set32(b, 20, 100); }), LoadTextureFile},
      {"own: payload past end", own([](Bytes& b) { set32(b, 36, uint32_t(b.size())); }), LoadTextureFile},
      {"own: huge blank", own([](Bytes& b) { set32(b, 20, 100000); set32(b, 24, 100000); set32(b, 28, 0xFFFFFFFF); b[34] = 2; }), LoadTextureFile},
      {"own: zlib garbage", own([](Bytes& b) { b[34] = 1; }), LoadTextureFile},
      {"bmp: no info header", Bytes{'B', 'M', 0, 0, 0, 0}, LoadBmp},
      {"bmp: offset past end", bmp([](Bytes& b) { set32(b, 10, uint32_t(b.size()) + 10); }), LoadBmp},
      {"bmp: offset inside headers", bmp([](Bytes& b) { set32(b, 10, 20); set32(b, 34, uint32_t(b.size()) - 20); }), LoadBmp},
      {"bmp: image size 0, a row short", bmp([](Bytes& b) { set32(b, 34, 0); b.resize(b.size() - 12); set32(b, 2, uint32_t(b.size())); }), LoadBmp},
      {"bmp: image size 0, compressed", bmp([](Bytes& b) { set32(b, 34, 0); set32(b, 30, 1); }), LoadBmp},
      {"bmp: 16 bits", bmp([](Bytes& b) { set16(b, 28, 16); }), LoadBmp},
      {"bmp: negative width", bmp([](Bytes& b) { set32(b, 18, uint32_t(-3)); }), LoadBmp},
      {"bmp: height INT_MIN", bmp([](Bytes& b) { set32(b, 22, 0x80000000u); }), LoadBmp},
      {"bmp: more rows than bytes", bmp([](Bytes& b) { set32(b, 22, 400); }), LoadBmp},
      {"bmp: huge width", bmp([](Bytes& b) { set32(b, 18, 1u << 30); }), LoadBmp},
      {"tga: depth 24", tga([](Bytes& b) { b[16] = 24; }), LoadTga},
      {"tga: rle type", tga([](Bytes& b) { b[2] = 10; }), LoadTga},
      {"tga: zero height", tga([](Bytes& b) { set16(b, 14, 0); }), LoadTga},
      {"tga: larger than data", tga([](Bytes& b) { set16(b, 12, 0xFFFF); set16(b, 14, 0xFFFF); }), LoadTga},
      {"png: huge, no data", png_header_only(1u << 30, 1u << 30), LoadPng},
      {"png: wide, no data", png_header_only(100000, 1), LoadPng},
      {"png: bad signature", Bytes{0x89, 'P', 'N', 'G', 0, 0, 0, 0, 1, 2, 3}, LoadPng},
      {"jpeg: marker only", Bytes{0xFF, 0xD8}, LoadJpeg},
      {"jpeg: garbage", Bytes{0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 0x12, 0x34, 0x56}, LoadJpeg},
  };
  for (const Case& c : cases) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[c.file.size() + 1]);
    std::copy(c.file.begin(), c.file.end(), copy.get());
    // The TexPtr frees a texture that was returned against expectation, so a failure here does not
    // also show up as a leak.
    EXPECT_EQ(TexPtr(c.reader(copy.get(), c.file.size())), nullptr) << c.what;
  }
  // No reader may look at a byte before checking the length: null with 0, a valid pointer with 0,
  // and a single byte that is too short for any of the headers.
  for (Reader r : {LoadTextureFile, LoadPng, LoadJpeg, LoadBmp, LoadTga}) {
    uint8_t one = 0;
    EXPECT_EQ(TexPtr(r(nullptr, 0)), nullptr);
    EXPECT_EQ(TexPtr(r(&one, 0)), nullptr);
    EXPECT_EQ(TexPtr(r(&one, 1)), nullptr);
  }
}

// TGA has no magic bytes at its start, so that case shows it is still told apart from unknown data
// such as the GIF header below, which must give handle 0.
TEST(LoadTexture, PicksTheReaderBySignature) {
  struct Case { const char* what; Bytes file; } cases[] = {
      {"own", own_file(1)},
      {"png", make_png({5, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8}, test_pixel)},
      {"bmp", make_bmp(5, -3, 32, test_pixel)},
      {"tga", make_tga(5, 3, true, test_pixel)},
  };
  for (const Case& c : cases) {
    HTEXTURE h = LoadTexture(c.file.data(), uint32_t(c.file.size()));
    ASSERT_NE(h, 0u) << c.what;
    // The handle keeps the texture, so the pointer from GetTexture is only borrowed and must not
    // be used after FreeTexture.
    expect_pixels(GetTexture(h), 5, 3, test_pixel, false, c.what);
    FreeTexture(h);
  }
  Bytes jpeg = make_jpeg(4, 4, 3, test_pixel);
  HTEXTURE j = LoadTexture(jpeg.data(), uint32_t(jpeg.size()));
  // Only the handle is checked because JPEG pixels are not exact.
  EXPECT_NE(j, 0u);
  FreeTexture(j);
  Bytes unknown = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
  EXPECT_EQ(LoadTexture(unknown.data(), uint32_t(unknown.size())), 0u);
}

TEST(LoadTexture, ByNameFromAPackThroughTheFileLoader) {
  TempDir dir;
  PackWriter w(MainPackPassword());
  ASSERT_TRUE(w.Add("img/card.png", make_png({5, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8}, test_pixel)));
  ASSERT_TRUE(w.WriteFile(dir.file("resource.dat").c_str()));
  FileLoader& loader = GetFileLoader();
  // Held as a copy, because the loader's directory is changed on the next line and the old value
  // is needed at the end.
  const std::string old_dir = loader.WorkDirectory();
  loader.SetWorkDirectory(dir.path());
  // Lets LoadTexture find names through the file loader; the null set at the end takes this hook
  // away again.
  InstallGraphicsFileLoader();
  ASSERT_TRUE(OpenPack("resource.dat", MainPackPassword()));
  // A size of 0 marks the first argument as a name and not as image bytes. Case and slash differ
  // from the stored "img/card.png" on purpose: the lookup must treat both as the same entry.
  HTEXTURE h = LoadTexture("IMG\\Card.png", 0);
  EXPECT_NE(h, 0u);
  if (h) expect_pixels(GetTexture(h), 5, 3, test_pixel, false, "from pack");
  FreeTexture(h);
  EXPECT_EQ(LoadTexture("img\\missing.png", 0), 0u);
  // Packs are closed while the temporary folder still exists; its destructor runs only after this
  // clean-up.
  CloseAllPacks();
  SetGraphicsFileLoader(nullptr);
  loader.SetWorkDirectory(old_dir);
}
