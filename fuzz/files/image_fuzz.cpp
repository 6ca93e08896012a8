// One image reader on arbitrary bytes (the format is chosen at build time).
// The reader must return a texture or null and never read outside the input.
// A texture it answers is written back with the engine's writer of the same
// format and read again: the lossless formats must give the same pixels, the
// lossy one the same size.
#include "engine/graphics/image_codecs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

#if FUZZ_FORMAT_QTX
constexpr bool kLossless = true;
Texture* Read(const void* p, size_t n) { return LoadTextureFile(p, n); }
bool Write(const Texture* t, FILE* f, const uint8_t* input) {
  // The same compression as the input (raw, zlib or blank).
  return SaveTextureFile(t, f, input[34] == 1 ? 1 : input[34] == 2 ? 2 : 0);
}
bool Comparable(const uint8_t* input) { return input[34] != 2; }  // blank keeps no pixels
#elif FUZZ_FORMAT_PNG
constexpr bool kLossless = true;
Texture* Read(const void* p, size_t n) { return LoadPng(p, n); }
bool Write(const Texture* t, FILE* f, const uint8_t*) { return SavePng(t, f, true); }
bool Comparable(const uint8_t*) { return true; }
#elif FUZZ_FORMAT_JPEG
constexpr bool kLossless = false;
Texture* Read(const void* p, size_t n) { return LoadJpeg(p, n); }
bool Write(const Texture* t, FILE* f, const uint8_t*) { return SaveJpeg(t, f); }
bool Comparable(const uint8_t*) { return true; }
#elif FUZZ_FORMAT_BMP
constexpr bool kLossless = true;
Texture* Read(const void* p, size_t n) { return LoadBmp(p, n); }
bool Write(const Texture* t, FILE* f, const uint8_t*) { return SaveBmp(t, f); }
bool Comparable(const uint8_t*) { return true; }
#else
constexpr bool kLossless = true;
Texture* Read(const void* p, size_t n) { return LoadTga(p, n); }
bool Write(const Texture* t, FILE* f, const uint8_t*) { return SaveTga(t, f); }
bool Comparable(const uint8_t*) { return true; }
#endif

// The texture through the writer into memory; empty when the writer fails.
std::vector<uint8_t> Encode(const Texture* t, const uint8_t* input) {
  char* buf = nullptr;
  size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  if (!f) return {};
  bool ok = Write(t, f, input);
  ok = std::fclose(f) == 0 && ok;
  std::vector<uint8_t> out;
  if (ok) out.assign(buf, buf + len);
  std::free(buf);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so the sanitizer sees any read past the input.
  std::vector<uint8_t> input(data, data + size);
  std::unique_ptr<Texture> t(Read(size ? input.data() : nullptr, size));
  if (!t) return 0;
  // Touch every pixel so a half-filled texture shows up under the sanitizer.
  volatile uint32_t sum = 0;
  for (uint32_t y = 0; y < t->Height(); ++y)
    for (uint32_t x = 0; x < t->Width(); ++x) sum = sum + t->At(x, y);
  // Large pictures (a small zlib payload can claim millions of pixels) are
  // not written back: it would only slow the search.
  if (uint64_t(t->Width()) * t->Height() > (1u << 16)) return 0;
  std::vector<uint8_t> again = Encode(t.get(), input.data());
  if (again.empty()) std::abort();  // every texture a reader answers can be written
  std::unique_ptr<Texture> u(Read(again.data(), again.size()));
  if (!u || u->Width() != t->Width() || u->Height() != t->Height()) std::abort();
  if (kLossless && Comparable(input.data()))
    for (uint32_t y = 0; y < t->Height(); ++y)
      if (std::memcmp(t->Row(y), u->Row(y), size_t(t->Width()) * 4) != 0) std::abort();
  return 0;
}
