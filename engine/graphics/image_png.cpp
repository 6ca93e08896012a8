// PNG through libpng. Every image becomes 8-bit BGRA, opaque where the file has
// no alpha. libpng reports errors by longjmp, so the frames that call it hold
// no objects with destructors; what they allocate is released by hand.
#include "engine/graphics/image_codecs.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace {

struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t at;
};

// Reads from the memory cursor; a read past the end is a libpng error.
void PngReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (!r || n > r->size - r->at) png_error(png, "read past the end of the data");
  std::memcpy(out, r->data + r->at, n);
  r->at += n;
}

void silent_warning(png_structp, png_const_charp) {}
void error_to_jump(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// The decoding steps, apart from the frame that owns the setjmp.
Texture* decode(png_structp png, png_infop info, Texture* volatile* out) {
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
  if (w == 0 || h == 0 || interlace != PNG_INTERLACE_NONE || !ImageSizeAllowed(w, h)) return nullptr;

  png_set_strip_16(png);
  png_set_packing(png);
  if (colour == PNG_COLOR_TYPE_PALETTE && depth <= 8) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
  if (png_get_rowbytes(png, info) != size_t(w) * 4) return nullptr;

  Texture* tex = Texture::Create(w, h, 0);
  if (!tex) return nullptr;
  *out = tex;
  // Rows go straight into the texture.
  for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, reinterpret_cast<png_bytep>(tex->Row(y)), nullptr);
  png_read_end(png, nullptr);
  return tex;
}

}  // namespace

Texture* LoadPng(const void* data, size_t size) {
  if (!data || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0) return nullptr;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, error_to_jump, silent_warning);
  if (!png) return nullptr;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return nullptr;
  }
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  MemoryReader reader{static_cast<const uint8_t*>(data), size, 0};
  Texture* volatile made = nullptr;
  Texture* result = nullptr;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &reader, PngReadFromMemory);
    result = decode(png, info, &made);
  } else {
    result = nullptr;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!result) delete made;
  return result;
}

namespace {

bool encode(png_structp png, png_infop info, const Texture* tex, FILE* out, bool alpha) {
  png_init_io(png, out);
  png_set_IHDR(png, info, tex->Width(), tex->Height(), 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  if (!alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
  png_set_bgr(png);
  for (uint32_t y = 0; y < tex->Height(); ++y)
    png_write_row(png, reinterpret_cast<png_const_bytep>(tex->Row(y)));
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

// A libpng error (a full disk, for one) jumps back here and fails the write;
// nothing is thrown through libpng's C frames.
bool SavePng(const Texture* tex, FILE* out, bool withAlpha) {
  if (!tex || !out || !tex->Pixels()) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, error_to_jump, silent_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  volatile bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) ok = encode(png, info, tex, out, withAlpha);
  png_destroy_write_struct(&png, &info);
  return ok;
}

bool SavePngFile(const Texture* tex, const char* path) {
  if (!tex) return false;
  return image_detail::write_file(path, [&](FILE* f) { return SavePng(tex, f, true); });
}
