#include "net/session_cipher.h"

#include "platform/base/clock.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr CipherSettings kBuiltInSettings = {
    {0xa7, 0xc9, 0x4e, 0x1b, 0x58, 0xd0, 0x3f, 0x6e, 0x92, 0xb7, 0xc1, 0xd4, 0xe8, 0x5a, 0x3f, 0x06,
     0xb9, 0xd2, 0xe7, 0xa4, 0x1c, 0x58, 0xf3, 0xb6, 0xd0, 0x9e, 0x4a, 0x7c, 0x2b, 0x5f, 0x8e, 0x13},
    {0x6d, 0x3a, 0x9f, 0x0c, 0x2e, 0x8b, 0x51, 0x74, 0xa6, 0xc3, 0xd9, 0xe0, 0xf1, 0xb2, 0x7c, 0x48},
};

CipherSettings g_settings = kBuiltInSettings;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseHex(const char* text, uint8_t* out, size_t bytes) {
  if (std::strlen(text) != bytes * 2) return false;
  for (size_t i = 0; i < bytes; ++i) {
    int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = uint8_t(hi << 4 | lo);
  }
  return true;
}

// A seed that changes every second, from the platform's wall clock.
unsigned SeedFromClock() {
  plat::LocalTime t = plat::GetLocalTime();
  unsigned days = (unsigned(t.year) * 13u + unsigned(t.month)) * 32u + unsigned(t.day);
  return ((days * 24u + unsigned(t.hour)) * 60u + unsigned(t.minute)) * 60u + unsigned(t.second);
}

}  // namespace

const CipherSettings& GetCipherSettings() { return g_settings; }

void ResetCipherSettings() { g_settings = kBuiltInSettings; }

bool SetCipherSettingsHex(const char* defaultKeyHex, const char* ivHex, CipherSetting* refused) {
  CipherSettings next = g_settings;
  CipherSetting bad = CipherSetting::kNone;
  if (defaultKeyHex && !ParseHex(defaultKeyHex, next.defaultKey, sizeof next.defaultKey))
    bad = CipherSetting::kDefaultKey;
  else if (ivHex && !ParseHex(ivHex, next.iv, sizeof next.iv))
    bad = CipherSetting::kIv;
  if (refused) *refused = bad;
  if (bad != CipherSetting::kNone) return false;
  g_settings = next;
  return true;
}

SessionCipher::SessionCipher() {
  // The C library's generator is drawn from by other parts of the program
  // (voices at the table); this is where it gets its seed. The cipher uses none.
  std::srand(SeedFromClock());
  SetDefaultKey();
}

bool SessionCipher::SetKey(const uint8_t* key, uint16_t length) {
  if (length != 16 && length != 24 && length != 32) return false;
  std::memcpy(key_, key, length);
  keyLength_ = length;
  return true;
}

bool SessionCipher::SetDefaultKey() {
  std::memset(key_, 0, sizeof key_);
  std::memcpy(key_, g_settings.defaultKey, 32);
  keyLength_ = 32;
  return true;
}

namespace {

// One block cipher context per thread, kept from body to body: setting up a
// context for every packet (the cipher's lookup, the key schedule, the IV)
// cost more than ciphering the packet. The context holds the key schedule of
// the last key and encrypts single blocks; the CFB stream over it is run here.
// After a failure the context is dropped and the next body makes a new one.
class ThreadContext {
 public:
  ~ThreadContext() { Drop(); }

  EVP_CIPHER_CTX* Start(const EVP_CIPHER* type, const uint8_t* key, uint16_t keyLength) {
    if (ctx_ && type == type_ && std::memcmp(key, key_, keyLength) == 0) return ctx_;
    if (!ctx_) ctx_ = EVP_CIPHER_CTX_new();
    type_ = nullptr;
    if (!ctx_ || EVP_EncryptInit_ex(ctx_, type, nullptr, key, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx_, 0) != 1) {
      Drop();
      return nullptr;
    }
    type_ = type;
    std::memcpy(key_, key, keyLength);
    return ctx_;
  }

  void Drop() {
    EVP_CIPHER_CTX_free(ctx_);
    ctx_ = nullptr;
    type_ = nullptr;
    std::memset(key_, 0, sizeof key_);
  }

 private:
  EVP_CIPHER_CTX* ctx_ = nullptr;
  const EVP_CIPHER* type_ = nullptr;       // what ctx_ was set up with (its key length)
  uint8_t key_[32] = {};                   // the key its schedule was made from
};

}  // namespace

// CFB with 128-bit feedback: each block of the body is XORed with the
// encryption of the previous block of ciphertext (of the IV for the first);
// a short last block uses the front of its keystream. Both directions
// encrypt; in and out may be the same buffer.
bool SessionCipher::Run(const uint8_t* in, uint8_t* out, uint32_t length, const uint8_t iv[16],
                        int32_t startPosition, bool encrypt) const {
  if (startPosition != 0) return false;
  if (length == 0) return true;
  const EVP_CIPHER* type = keyLength_ == 16   ? EVP_aes_128_ecb()
                           : keyLength_ == 24 ? EVP_aes_192_ecb()
                                              : EVP_aes_256_ecb();
  static thread_local ThreadContext context;
  EVP_CIPHER_CTX* ctx = context.Start(type, key_, keyLength_);
  if (!ctx) return false;
  uint8_t feedback[16], stream[16];
  std::memcpy(feedback, iv, 16);
  for (uint32_t done = 0; done < length; done += 16) {
    int written = 0;
    if (EVP_EncryptUpdate(ctx, stream, &written, feedback, 16) != 1 || written != 16) {
      context.Drop();
      return false;
    }
    const uint32_t n = length - done < 16 ? length - done : 16;
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t byte = in[done + i];
      out[done + i] = uint8_t(byte ^ stream[i]);
      feedback[i] = encrypt ? out[done + i] : byte;
    }
  }
  return true;
}

bool SessionCipher::Encrypt(const uint8_t* in, uint8_t* out, uint32_t length, const uint8_t iv[16],
                            int32_t startPosition) const {
  return Run(in, out, length, iv, startPosition, true);
}

bool SessionCipher::Decrypt(const uint8_t* in, uint8_t* out, uint32_t length, const uint8_t iv[16],
                            int32_t startPosition) const {
  return Run(in, out, length, iv, startPosition, false);
}

bool SessionCipher::EncryptBody(uint8_t* body, uint32_t length) const {
  return Encrypt(body, body, length, g_settings.iv, 0);
}

bool SessionCipher::DecryptBody(uint8_t* body, uint32_t length) const {
  return Decrypt(body, body, length, g_settings.iv, 0);
}
