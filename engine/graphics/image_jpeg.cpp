// JPEG through the libjpeg 6b interface. Greyscale and colour images are read
// (always opaque); other component layouts (CMYK) are refused. libjpeg reports
// errors by longjmp, so the frames that call it hold no objects with
// destructors.
#include "engine/graphics/image_codecs.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// The struct passed to libjpeg as its error manager. mgr must stay the first member: JpegErrorExit
// gets only the jpeg_error_mgr pointer and casts it back to ErrorJump to find jump.
struct ErrorJump {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

// The error exit: back into the reader or writer, which then destroys its libjpeg object and fails.
void JpegErrorExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<ErrorJump*>(cinfo->err)->jump, 1); }
// Stands in for libjpeg's message printer, which would write warnings to stderr; the readers and
// writers report by their result alone.
void no_output(j_common_ptr) {}

// Memory source: the whole data at the first fill; once it is used up, each fill
// warns of the premature end and supplies a fake end-of-image marker.
struct MemorySource {
  // Must stay first, as the callbacks cast cinfo->src back to MemorySource.
  jpeg_source_mgr pub;
  const JOCTET* data;
  size_t size;
  // True until the first fill; it tells the one real delivery of the data from the end markers
  // that follow.
  bool start;
};

const JOCTET kFakeEoi[2] = {0xFF, JPEG_EOI};

void init_source(j_decompress_ptr cinfo) { reinterpret_cast<MemorySource*>(cinfo->src)->start = true; }

// Never answers FALSE, so libjpeg never suspends and decode needs no retry loop. A file cut inside
// its picture data only raises a warning and still gives a texture; one cut before any picture
// data reaches the end marker in jpeg_read_header and fails there.
boolean fill_input_buffer(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<MemorySource*>(cinfo->src);
  if (src->start && src->size > 0) {
    src->pub.next_input_byte = src->data;
    src->pub.bytes_in_buffer = src->size;
  } else {
    if (src->start) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->pub.next_input_byte = kFakeEoi;
    src->pub.bytes_in_buffer = 2;
  }
  src->start = false;
  return TRUE;
}

// A skip may run past the data. With 4 bytes left and n = 10, n falls to 6, then 4, then 2 as each
// fill supplies the 2 marker bytes; the last 2 are then stepped over and the next read fills
// again.
void skip_input_data(j_decompress_ptr cinfo, long n) {
  auto* src = reinterpret_cast<MemorySource*>(cinfo->src);
  if (n <= 0) return;
  while (size_t(n) > src->pub.bytes_in_buffer) {
    n -= long(src->pub.bytes_in_buffer);
    fill_input_buffer(cinfo);
  }
  src->pub.next_input_byte += n;
  src->pub.bytes_in_buffer -= size_t(n);
}

void term_source(j_decompress_ptr) {}

// Call after jpeg_create_decompress, which clears cinfo->src. The zeroed bytes_in_buffer makes
// libjpeg's first read call fill_input_buffer. The data is not copied, so it and src must outlive
// the decoding.
void JpegMemorySource(j_decompress_ptr cinfo, MemorySource* src, const void* data, size_t size) {
  std::memset(src, 0, sizeof *src);
  src->pub.init_source = init_source;
  src->pub.fill_input_buffer = fill_input_buffer;
  src->pub.skip_input_data = skip_input_data;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = term_source;
  src->data = static_cast<const JOCTET*>(data);
  src->size = size;
  cinfo->src = &src->pub;
}

// The decoding steps, apart from the frame that owns the setjmp.
Texture* decode(j_decompress_ptr cinfo, Texture* volatile* out) {
  jpeg_read_header(cinfo, TRUE);
  // Set after jpeg_read_header, which fills in the defaults, and before jpeg_start_decompress,
  // which uses the choice.
  if (cinfo->jpeg_color_space == JCS_GRAYSCALE) cinfo->out_color_space = JCS_GRAYSCALE;
  else if (cinfo->jpeg_color_space == JCS_YCbCr || cinfo->jpeg_color_space == JCS_RGB) cinfo->out_color_space = JCS_RGB;
  else return nullptr;
  // Checked before jpeg_start_decompress, so an oversized header costs no working buffers.
  if (!ImageSizeAllowed(cinfo->image_width, cinfo->image_height)) return nullptr;
  jpeg_start_decompress(cinfo);
  const int comps = cinfo->output_components;
  if (comps != 1 && comps != 3) return nullptr;
  const uint32_t w = cinfo->output_width, h = cinfo->output_height;
  Texture* tex = Texture::Create(w, h, 0);
  if (!tex) return nullptr;
  *out = tex;
  // The row comes from libjpeg's image pool, so it is released with cinfo even when an error jumps
  // out of this frame.
  JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, w * JDIMENSION(comps), 1);
  while (cinfo->output_scanline < h) {
    const uint32_t y = cinfo->output_scanline;
    // From here on a null answer or a jump leaves the texture to LoadJpeg, which deletes it
    // through *out.
    if (jpeg_read_scanlines(cinfo, row, 1) != 1) return nullptr;
    uint32_t* dst = tex->Row(y);
    const JSAMPLE* s = row[0];
    for (uint32_t x = 0; x < w; ++x) {
      if (comps == 1) {
        uint32_t g = s[x];
        dst[x] = 0xFF000000u | g << 16 | g << 8 | g;
      } else {
        // Packs R, G, B bytes as opaque ARGB: 0x12, 0x34, 0x56 become 0xFF123456.
        dst[x] = 0xFF000000u | uint32_t(s[3 * x]) << 16 | uint32_t(s[3 * x + 1]) << 8 | s[3 * x + 2];
      }
    }
  }
  jpeg_finish_decompress(cinfo);
  return tex;
}

// Alpha is dropped, not blended. Write errors surface as a jump to SaveJpeg, so a plain return
// means that libjpeg finished the file.
bool encode(j_compress_ptr cinfo, const Texture* tex, FILE* out) {
  cinfo->image_width = tex->Width();
  cinfo->image_height = tex->Height();
  cinfo->input_components = 3;
  cinfo->in_color_space = JCS_RGB;
  // Needs in_color_space to be set already, and resets the quality, so jpeg_set_quality follows
  // it.
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, 80, TRUE);
  jpeg_stdio_dest(cinfo, out);
  jpeg_start_compress(cinfo, TRUE);
  JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, tex->Width() * 3, 1);
  while (cinfo->next_scanline < cinfo->image_height) {
    const uint32_t* src = tex->Row(cinfo->next_scanline);
    JSAMPLE* d = row[0];
    for (uint32_t x = 0; x < tex->Width(); ++x) {
      d[3 * x] = JSAMPLE(src[x] >> 16);
      d[3 * x + 1] = JSAMPLE(src[x] >> 8);
      d[3 * x + 2] = JSAMPLE(src[x]);
    }
    jpeg_write_scanlines(cinfo, row, 1);
  }
  jpeg_finish_compress(cinfo);
  return true;
}

}  // namespace

Texture* LoadJpeg(const void* data, size_t size) {
  if (!data || size == 0) return nullptr;
  jpeg_decompress_struct cinfo;
  ErrorJump err;
  MemorySource src;
  // Volatile because decode changes it after setjmp: a plain local would have an indeterminate
  // value after the longjmp, and the half-filled texture could not be deleted.
  Texture* volatile made = nullptr;
  Texture* result = nullptr;
  // Zeroed so that jpeg_destroy_decompress finds no memory manager and does nothing if the
  // creation itself fails.
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = jpeg_std_error(&err.mgr);
  // libjpeg's own error_exit ends the process; this must be replaced before the first call that
  // can fail.
  err.mgr.error_exit = JpegErrorExit;
  err.mgr.output_message = no_output;
  if (setjmp(err.jump) == 0) {
    jpeg_create_decompress(&cinfo);
    JpegMemorySource(&cinfo, &src, data, size);
    result = decode(&cinfo, &made);
  } else {
    result = nullptr;
  }
  jpeg_destroy_decompress(&cinfo);
  if (!result) delete made;
  return result;
}

bool SaveJpeg(const Texture* tex, FILE* out) {
  if (!tex || !out || !tex->Pixels()) return false;
  jpeg_compress_struct cinfo;
  ErrorJump err;
  // Becomes true only once encode has returned, so a jump out of it leaves false; volatile keeps
  // the value defined after the jump.
  volatile bool ok = false;
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegErrorExit;
  err.mgr.output_message = no_output;
  if (setjmp(err.jump) == 0) {
    jpeg_create_compress(&cinfo);
    ok = encode(&cinfo, tex, out);
  }
  jpeg_destroy_compress(&cinfo);
  return ok;
}

bool SaveJpegFile(const Texture* tex, const char* path) {
  if (!tex) return false;
  return image_detail::write_file(path, [&](FILE* f) { return SaveJpeg(tex, f); });
}
