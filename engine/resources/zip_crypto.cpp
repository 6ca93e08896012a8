/*
 * Enciphers and deciphers by XOR with a key stream. Each byte takes stream_byte() from the current
 * keys, then its plain value goes through update(), so bytes must pass in order, the entry's
 * header first.
 */
#include "engine/resources/zip_crypto.h"

#include <zlib.h>

namespace res {
namespace {

const z_crc_t* crc_table() {
  static const z_crc_t* t = get_crc_table();
  return t;
}

uint32_t crc_step(uint32_t crc, uint8_t b) { return crc_table()[(crc ^ b) & 0xFF] ^ (crc >> 8); }

}  // namespace

ZipCipher::ZipCipher(const char* password) : k0_(305419896u), k1_(591751049u), k2_(878082192u) {
  if (password)
    for (const char* p = password; *p; ++p) update(uint8_t(*p));
}

// With the starting keys, before any password byte, the low half of k2_ is 30864, t is 30866, and
// 30866 * 30867 >> 8 has the low byte 171.
uint8_t ZipCipher::stream_byte() const {
  uint32_t t = (k2_ | 2u) & 0xFFFFu;
  return uint8_t((t * (t ^ 1u)) >> 8);
}

void ZipCipher::update(uint8_t plain) {
  k0_ = crc_step(k0_, plain);
  k1_ = (k1_ + (k0_ & 0xFFu)) * 134775813u + 1u;
  k2_ = crc_step(k2_, uint8_t(k1_ >> 24));
}

uint8_t ZipCipher::Decrypt(uint8_t c) {
  uint8_t p = c ^ stream_byte();
  update(p);
  return p;
}

uint8_t ZipCipher::Encrypt(uint8_t p) {
  uint8_t c = p ^ stream_byte();
  update(p);
  return c;
}

void ZipCipher::Decrypt(uint8_t* data, size_t n) {
  for (size_t i = 0; i < n; ++i) data[i] = Decrypt(data[i]);
}

bool CheckZipCryptHeader(ZipCipher& cipher, uint8_t* header, uint8_t expected) {
  cipher.Decrypt(header, kZipCryptHeader);
  return header[kZipCryptHeader - 1] == expected;
}

}  // namespace res
