// One image reader on arbitrary bytes (the format is chosen at build time).
// The reader must return a texture or null and never read outside the input.
#include "engine/graphics/image_codecs.h"

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#if FUZZ_FORMAT_QTX
  Texture* (*reader)(const void*, size_t) = LoadTextureFile;
#elif FUZZ_FORMAT_PNG
  Texture* (*reader)(const void*, size_t) = LoadPng;
#elif FUZZ_FORMAT_JPEG
  Texture* (*reader)(const void*, size_t) = LoadJpeg;
#elif FUZZ_FORMAT_BMP
  Texture* (*reader)(const void*, size_t) = LoadBmp;
#else
  Texture* (*reader)(const void*, size_t) = LoadTga;
#endif
  std::unique_ptr<Texture> t(reader(size ? data : nullptr, size));
  if (t) {
    // Touch every pixel so a half-filled texture shows up under the sanitizer.
    volatile uint32_t sum = 0;
    for (uint32_t y = 0; y < t->Height(); ++y)
      for (uint32_t x = 0; x < t->Width(); ++x) sum = sum + t->At(x, y);
  }
  return 0;
}
