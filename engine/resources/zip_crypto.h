// Traditional zip encryption ("ZipCrypto"), the scheme that `zip -P` writes.
// It obscures pack contents; it is not a security boundary.
//
// Three 32-bit keys start at 305419896, 591751049, 878082192 and are stirred
// by every password byte and then by every plain byte. Each entry's data
// starts with a 12-byte header; its last plain byte must equal the high byte
// of the entry's CRC (or, when the entry has a data descriptor, flag bit 3,
// the high byte of its DOS time), which is how a wrong password shows.
#pragma once

#include <cstddef>
#include <cstdint>

namespace res {

class ZipCipher {
public:
  explicit ZipCipher(const char* password);  // null = empty password
  uint8_t Decrypt(uint8_t c);                // one byte of cipher text to plain text
  uint8_t Encrypt(uint8_t p);                // one byte of plain text to cipher text
  void Decrypt(uint8_t* data, size_t n);

private:
  uint8_t stream_byte() const;
  void update(uint8_t plain);
  uint32_t k0_, k1_, k2_;
};

constexpr size_t kZipCryptHeader = 12;

// Deciphers an entry's 12-byte header in place and checks its last byte.
bool CheckZipCryptHeader(ZipCipher& cipher, uint8_t* header, uint8_t expected);

}  // namespace res
