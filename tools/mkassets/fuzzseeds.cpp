// Starting inputs for the fuzz targets: one small file of every image format
// and variant the readers accept (and a few they refuse past the signature),
// packs, INI and XML documents, animations in both forms and resource
// descriptions, plus every small file the other generators staged. They go
// to PROGRAM/fuzz-seeds/<target>/, outside the pack; a fuzz target started
// from them gets past the signatures at once.
#include "tools/mkassets/mkassets.h"

#include "engine/graphics/image_codecs.h"
#include "engine/resources/animation.h"
#include "engine/resources/file_loader.h"
#include "engine/resources/pack_writer.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

namespace fs = std::filesystem;

namespace mkassets {

namespace {

using Bytes = std::vector<uint8_t>;

struct Seeds {
  std::string root;   // PROGRAM/fuzz-seeds/, ends with '/'
  bool ok = true;
  std::set<std::string> made;   // target folders emptied by this run (other tools write the other folders)

  void Put(const std::string& target, const std::string& name, const Bytes& bytes) {
    std::error_code ec;
    if (made.insert(target).second) fs::remove_all(root + target, ec);
    fs::create_directories(root + target, ec);
    std::ofstream f(root + target + "/" + name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!f.good()) ok = Fail("cannot write the fuzz seed %s/%s", target.c_str(), name.c_str());
  }
  void Put(const std::string& target, const std::string& name, const std::string& text) {
    Put(target, name, Bytes(text.begin(), text.end()));
  }
};

// A small picture with every channel varying, alpha included.
std::unique_ptr<Texture> Picture(uint32_t w, uint32_t h) {
  std::unique_ptr<Texture> t(Texture::Create(w, h, 0));
  if (!t) return t;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      t->Row(y)[x] = uint32_t(0x40 + 0x30 * ((x + y) & 3)) << 24 | (x * 50u & 0xFF) << 16 | (y * 70u & 0xFF) << 8 |
                     ((x ^ y) * 33u & 0xFF);
  return t;
}

// A writer of image_codecs.h into memory.
template <class F>
Bytes Encoded(F write) {
  char* buf = nullptr;
  size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  if (!f) return {};
  bool ok = write(f);
  ok = std::fclose(f) == 0 && ok;
  Bytes out;
  if (ok) out.assign(buf, buf + len);
  std::free(buf);
  return out;
}

void put16(Bytes& b, size_t at, uint32_t v) { b[at] = uint8_t(v); b[at + 1] = uint8_t(v >> 8); }
void put32(Bytes& b, size_t at, uint32_t v) { put16(b, at, v & 0xFFFF); put16(b, at + 2, v >> 16); }

// A bitmap of the given depth, bottom-up (the usual form) or top-down.
Bytes Bmp(const Texture* t, uint32_t bits, bool bottomUp) {
  const uint32_t w = t->Width(), h = t->Height();
  const uint32_t stride = (bits * w + 31) / 32 * 4;
  Bytes b(54 + size_t(stride) * h, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, uint32_t(b.size()));
  put32(b, 10, 54);
  put32(b, 14, 40);
  put32(b, 18, w);
  put32(b, 22, bottomUp ? h : uint32_t(-int32_t(h)));
  put16(b, 26, 1);
  put16(b, 28, bits);
  put32(b, 34, stride * h);
  for (uint32_t r = 0; r < h; ++r) {
    const uint32_t* row = t->Row(bottomUp ? h - 1 - r : r);
    uint8_t* out = b.data() + 54 + size_t(r) * stride;
    for (uint32_t x = 0; x < w; ++x, out += bits / 8) std::memcpy(out, &row[x], bits / 8);
  }
  return b;
}

// PNG of any colour type and depth through libpng, rows of made-up samples.
struct PngOut {
  Bytes bytes;
  static void Write(png_structp png, png_bytep data, png_size_t n) {
    auto* o = static_cast<PngOut*>(png_get_io_ptr(png));
    o->bytes.insert(o->bytes.end(), data, data + n);
  }
  static void Flush(png_structp) {}
};

Bytes Png(uint32_t w, uint32_t h, int colour, int depth, int interlace, bool trns) {
  PngOut out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return {};
  }
  std::vector<Bytes> rows;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, &out, PngOut::Write, PngOut::Flush);
    png_set_IHDR(png, info, w, h, depth, colour, interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colour == PNG_COLOR_TYPE_PALETTE) {
      png_color palette[16];
      for (int i = 0; i < 16; ++i) palette[i] = {png_byte(i * 16), png_byte(255 - i * 16), png_byte(i * 5)};
      png_set_PLTE(png, info, palette, 1 << std::min(depth, 4));
    }
    if (trns) {
      png_byte alphas[4] = {0, 64, 128, 255};
      png_color_16 key = {};
      key.gray = 1;
      key.red = 1;
      if (colour == PNG_COLOR_TYPE_PALETTE) png_set_tRNS(png, info, alphas, 4, nullptr);
      else png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    for (uint32_t y = 0; y < h; ++y) {
      Bytes row(rowBytes);
      for (size_t i = 0; i < rowBytes; ++i) row[i] = uint8_t(y * 31 + i * 17);
      if (colour == PNG_COLOR_TYPE_PALETTE)   // indices inside the palette
        for (auto& v : row) v &= depth == 8 ? 0x0F : 0xFF;
      rows.push_back(std::move(row));
    }
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
  } else {
    out.bytes.clear();
  }
  png_destroy_write_struct(&png, &info);
  return out.bytes;
}

// JPEG through libjpeg: greyscale or colour, baseline or progressive, with or
// without restart markers; or four components (refused by the reader).
struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
  static void Exit(j_common_ptr c) { longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); }
};

Bytes Jpeg(uint32_t w, uint32_t h, int components, bool progressive, int restart) {
  jpeg_compress_struct c;
  JpegError err;
  std::memset(&c, 0, sizeof c);
  c.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegError::Exit;
  unsigned char* buf = nullptr;
  unsigned long len = 0;
  Bytes out;
  if (setjmp(err.jump) == 0) {
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &buf, &len);
    c.image_width = w;
    c.image_height = h;
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 75, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    c.restart_in_rows = restart;
    jpeg_start_compress(&c, TRUE);
    Bytes row(size_t(w) * components);
    while (c.next_scanline < h) {
      for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(c.next_scanline * 40 + i * 23);
      JSAMPROW r = row.data();
      jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    out.assign(buf, buf + len);
  }
  jpeg_destroy_compress(&c);
  std::free(buf);
  return out;
}

void ImageSeeds(Seeds& s) {
  auto odd = Picture(5, 3), even = Picture(4, 2);
  if (!odd || !even) {
    s.ok = Fail("out of memory");
    return;
  }
  // The engine's own format: raw, zlib and blank, with and without row padding.
  const char* const kinds[3] = {"raw", "zlib", "blank"};
  for (uint8_t c = 0; c < 3; ++c) {
    s.Put("fuzz_image_qtx", std::string("odd_") + kinds[c] + ".qtx",
          Encoded([&](FILE* f) { return SaveTextureFile(odd.get(), f, c); }));
    s.Put("fuzz_image_qtx", std::string("even_") + kinds[c] + ".qtx",
          Encoded([&](FILE* f) { return SaveTextureFile(even.get(), f, c); }));
  }
  // Bitmaps: each depth, each row order; the engine's writer's own form too.
  for (uint32_t bits : {24u, 32u}) {
    s.Put("fuzz_image_bmp", std::to_string(bits) + "_bottom_up.bmp", Bmp(odd.get(), bits, true));
    s.Put("fuzz_image_bmp", std::to_string(bits) + "_top_down.bmp", Bmp(odd.get(), bits, false));
  }
  s.Put("fuzz_image_bmp", "written.bmp", Encoded([&](FILE* f) { return SaveBmp(even.get(), f); }));
  // Targa: the writer's top-left origin, and the bottom-left one.
  Bytes tga = Encoded([&](FILE* f) { return SaveTga(odd.get(), f); });
  s.Put("fuzz_image_tga", "top_left.tga", tga);
  if (tga.size() > 17) {
    tga[17] &= uint8_t(~0x20);
    s.Put("fuzz_image_tga", "bottom_left.tga", tga);
  }
  // PNG: the writer's form, then each colour type and depth the reader converts.
  s.Put("fuzz_image_png", "written.png", Encoded([&](FILE* f) { return SavePng(odd.get(), f, true); }));
  s.Put("fuzz_image_png", "written_opaque.png", Encoded([&](FILE* f) { return SavePng(odd.get(), f, false); }));
  struct PngKind { const char* name; int colour, depth, interlace; bool trns; } pngs[] = {
      {"rgb8", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE, false},
      {"rgb16", PNG_COLOR_TYPE_RGB, 16, PNG_INTERLACE_NONE, false},
      {"rgb8_trns", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE, true},
      {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, PNG_INTERLACE_NONE, false},
      {"gray1", PNG_COLOR_TYPE_GRAY, 1, PNG_INTERLACE_NONE, false},
      {"gray4", PNG_COLOR_TYPE_GRAY, 4, PNG_INTERLACE_NONE, false},
      {"gray8_trns", PNG_COLOR_TYPE_GRAY, 8, PNG_INTERLACE_NONE, true},
      {"gray_alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, PNG_INTERLACE_NONE, false},
      {"palette2", PNG_COLOR_TYPE_PALETTE, 2, PNG_INTERLACE_NONE, false},
      {"palette8_trns", PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE, true},
      {"interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_ADAM7, false},
  };
  for (const PngKind& k : pngs) s.Put("fuzz_image_png", std::string(k.name) + ".png", Png(5, 3, k.colour, k.depth, k.interlace, k.trns));
  // JPEG: the writer's form, then greyscale, progressive, restart markers, four components.
  s.Put("fuzz_image_jpeg", "written.jpg", Encoded([&](FILE* f) { return SaveJpeg(odd.get(), f); }));
  s.Put("fuzz_image_jpeg", "gray.jpg", Jpeg(9, 5, 1, false, 0));
  s.Put("fuzz_image_jpeg", "progressive.jpg", Jpeg(9, 5, 3, true, 0));
  s.Put("fuzz_image_jpeg", "restarts.jpg", Jpeg(17, 17, 3, false, 1));
  s.Put("fuzz_image_jpeg", "cmyk.jpg", Jpeg(8, 8, 4, false, 0));
}

const char* const kConfig =
    "; the client's settings\r\n"
    "[GAME]\r\nSND=1\r\nMUSIC=0\r\nVOL=0.75\r\nNAME=player\r\n"
    "[WEB]\r\nADURL=http://localhost/ad\r\nHOME = http://localhost/\r\n"
    "[SERVER]\r\nHOST=127.0.0.1\r\nPORT=9000\r\nPORT=9001\r\n";
const char* const kIniForms =
    "# comments, repeated keys, an empty value and a multi-line value\n"
    "[A]\nkey=1\nkey=2\nempty=\n"
    "text=<<<END\nfirst line\nsecond line\nEND\n"
    "[B]\n  spaced key  =  spaced value  \n[A]\nmore=yes\n";

std::vector<AnimFrame> Frames(int n, bool effects) {
  std::vector<AnimFrame> frames;
  for (int i = 0; i < n; ++i) {
    AnimFrame f = MakeAnimFrame(i % 2 ? "start.check" : "start.button", i * 20, i, 20, 20);
    f.offsetX = i - 1;
    f.offsetY = -i;
    f.method = i % 3;
    f.sleep = i;
    f.alpha = uint8_t(255 - i * 10);
    if (i == 1) std::strcpy(f.keyword, "hover");
    if (effects && i % 2) std::strcpy(f.effect, "PUBLIC.click");
    frames.push_back(f);
  }
  return frames;
}

void AnimationSeeds(Seeds& s) {
  s.Put("fuzz_anim_packed", "one.ani", PackAnimation(20, 20, false, Frames(1, false)));
  s.Put("fuzz_anim_packed", "four_clip.ani", PackAnimation(120, 36, true, Frames(4, true)));
  s.Put("fuzz_anim_packed", "no_size.ani", PackAnimation(0, 0, false, Frames(2, true)));
  s.Put("fuzz_anim_script", "one.xml", AnimationScript(20, 20, false, Frames(1, false)));
  s.Put("fuzz_anim_script", "four_clip.xml", AnimationScript(120, 36, true, Frames(4, true)));
  // The other attribute names and forms the script reader accepts.
  s.Put("fuzz_anim_script", "forms.xml",
        "<?xml version=\"1.0\" encoding=\"GBK\"?>\n"
        "<Animation Size=\"64,32\" Clip=\"1\">\n"
        "  <AniFrame TexResName=\"PUBLIC.back\" TexRange=\"0,0,64,32\" WaitTime=\"3\" Alpha=\"128\"/>\n"
        "  <aniframe keyword=\"end\" texture=\"back\" bounds=\"1 2 3 4\" offset=\"-5,6\" method=\"2\" effect=\"click\"/>\n"
        "</Animation>\n");
}

// The description target's work folder holds img/a.png, ani/a.ani,
// ani/b.xml, snd/click.wav, data.bin and the pack more.dat (password "pw")
// with img/p.png and ani/p.ani.
const char* const kDescription =
    "<?xml version=\"1.0\" encoding=\"GBK\"?>"
    "<resources>"
    "<effect resname=\"click\" filename=\"snd\\click.wav\"/>"
    "<stream resname=\"music\" filename=\"snd/click.wav\"/>"
    "<texture resname=\"a\" filename=\"img\\a.png\"/>"
    "<animation resname=\"a\" filename=\"ani\\a.ani\"/>"
    "<animation resname=\"b\" filename=\"ani\\b.xml\"/>"
    "</resources>"
    "<resources name=\"start\">"
    "<packet filename=\"more.dat\"/>"
    "<resource resname=\"data\" filename=\"data.bin\"/>"
    "<texture resname=\"p\" filename=\"img\\p.png\"/>"
    "<texture resname=\"b\" filename=\"img/a.png\"/>"
    "<animation resname=\"p\" filename=\"ani/p.ani\"/>"
    "<effect resname=\"click\" filename=\"snd\\click.wav\"/>"
    "</resources>";
// Loaded on demand (the target takes an odd first byte, here the carriage
// return, for that) rather than preloaded.
const char* const kDescriptionOnDemand =
    "\r\n<resources><texture resname=\"a\" filename=\"img\\a.png\"/><animation resname=\"b\" filename=\"ani\\b.xml\"/>"
    "<resource resname=\"data\" filename=\"data.bin\"/></resources>";
// Names the reader refuses or skips: a bad name space, bad and repeated
// resource names, missing attributes, a packet without a file.
const char* const kDescriptionFaults =
    "<RESOURCES NAME=\"a.b\"><texture resname=\"x\" filename=\"x.png\"/></RESOURCES>"
    "<Resources Name=\"ok\">"
    "<Packet/>"
    "<Texture ResName=\"a/b\" FileName=\"y.png\"/>"
    "<texture resname=\"same\" filename=\"1.png\"/><texture resname=\"same\" filename=\"2.png\"/>"
    "<animation filename=\"no_name.ani\"/><animation resname=\"after\" filename=\"after.ani\"/>"
    "</Resources>";

void DocumentSeeds(Seeds& s) {
  s.Put("fuzz_ini", "config.ini", kConfig);
  s.Put("fuzz_ini", "forms.ini", kIniForms);
  s.Put("fuzz_resource_description", "description.xml", kDescription);
  s.Put("fuzz_resource_description", "faults.xml", kDescriptionFaults);
  s.Put("fuzz_resource_description", "on_demand.xml", kDescriptionOnDemand);
  s.Put("fuzz_xml", "description.xml", kDescription);
  s.Put("fuzz_xml", "faults.xml", kDescriptionFaults);
  s.Put("fuzz_xml", "animation.xml", AnimationScript(120, 36, true, Frames(4, true)));
  s.Put("fuzz_xml", "nested.xml",
        "<?xml version=\"1.0\"?><!-- a comment --><a x=\"1\" X=\"2\" w=\"3.5\"><b>text<c/></b><B y=\"-4\"/>"
        "<![CDATA[raw]]>&amp;&lt;</a><a/>");

  // File names for the path rules (the target's work folder holds a.txt,
  // Data/File.txt and Data/Sub/Deep.TXT; '@' is the folder above it).
  const char* const paths[] = {"a.txt", "data\\file.TXT", "DATA/SUB/deep.txt", "Data/*.txt", "../outside.txt",
                               "Data/../../outside.txt", "@work/a.txt", "@outside.txt", "@work2/x.txt",
                               "C:outside.txt", "Data\\..\\a.txt", "./Data//File.txt"};
  for (size_t i = 0; i < std::size(paths); ++i) s.Put("fuzz_file_paths", "name_" + std::to_string(i), paths[i]);

  // Packs: encrypted with the main pack's password (as the client's packs
  // are) and in the clear; entries deflated and stored.
  const std::string a = "hello", xml = kDescription;
  for (int encrypted = 0; encrypted < 2; ++encrypted) {
    PackWriter pack(encrypted ? MainPackPassword() : "");
    pack.Add("a.txt", a.data(), a.size(), true);
    pack.Add("resource.xml", xml.data(), xml.size(), true);
    pack.Add("img\\stored.bin", a.data(), a.size(), false);
    pack.Add("empty", nullptr, 0, false);
    s.Put("fuzz_pack", encrypted ? "encrypted.dat" : "clear.dat", pack.Finish());
  }
}

// The small files the other generators staged, as seeds of the reader of their kind.
void StagedSeeds(Seeds& s, const Output& out) {
  for (const std::string& name : out.files) {
    std::string ext = fs::path(name).extension().string();
    std::string target = ext == ".png" ? "fuzz_image_png" : ext == ".bmp" ? "fuzz_image_bmp"
                       : ext == ".qtx" ? "fuzz_image_qtx" : ext == ".tga" ? "fuzz_image_tga"
                       : ext == ".jpg" ? "fuzz_image_jpeg" : ext == ".ani" ? "fuzz_anim_packed"
                       : name.rfind("ani/", 0) == 0 && ext == ".xml" ? "fuzz_anim_script" : "";
    std::error_code ec;
    if (target.empty() || fs::file_size(out.stage + name, ec) > 16384 || ec) continue;
    std::ifstream in(out.stage + name, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string flat = "staged_" + name;
    for (char& c : flat)
      if (c == '/') c = '_';
    s.Put(target, flat, bytes);
  }
}

bool MakeFuzzSeeds(Output& out) {
  Seeds s;
  s.root = out.program + "fuzz-seeds/";
  ImageSeeds(s);
  AnimationSeeds(s);
  DocumentSeeds(s);
  StagedSeeds(s, out);
  return s.ok;
}

}  // namespace

static Generator registered("fuzzseeds", 90, MakeFuzzSeeds);

}  // namespace mkassets
