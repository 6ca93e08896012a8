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

bool SetCipherSettingsHex(const char* defaultKeyHex, const char* ivHex) {
  CipherSettings next = g_settings;
  if (defaultKeyHex && !ParseHex(defaultKeyHex, next.defaultKey, sizeof next.defaultKey)) return false;
  if (ivHex && !ParseHex(ivHex, next.iv, sizeof next.iv)) return false;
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

// One context per thread, kept from body to body: making a context and looking
// up its cipher for every packet cost more than ciphering the packet. Each body
// starts it afresh from the IV at stream position 0; the key schedule is made
// again only when the key changes (CFB uses the same schedule both ways).
// After a failure the context is dropped and the next body makes a new one.
class ThreadContext {
 public:
  ~ThreadContext() { Drop(); }

  EVP_CIPHER_CTX* Start(const EVP_CIPHER* type, const uint8_t* key, uint16_t keyLength, const uint8_t* iv,
                        bool encrypt) {
    if (!ctx_) {
      ctx_ = EVP_CIPHER_CTX_new();
      type_ = nullptr;
      if (!ctx_) return nullptr;
    }
    const bool sameType = type == type_;
    const bool sameKey = sameType && std::memcmp(key, key_, keyLength) == 0;
    type_ = nullptr;
    if (EVP_CipherInit_ex(ctx_, sameType ? nullptr : type, nullptr, sameKey ? nullptr : key, iv,
                          encrypt ? 1 : 0) != 1) {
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

bool SessionCipher::Run(const uint8_t* in, uint8_t* out, uint32_t length, const uint8_t iv[16],
                        int32_t startPosition, bool encrypt) const {
  if (startPosition != 0) return false;
  if (length == 0) return true;
  const EVP_CIPHER* type = keyLength_ == 16   ? EVP_aes_128_cfb128()
                           : keyLength_ == 24 ? EVP_aes_192_cfb128()
                                              : EVP_aes_256_cfb128();
  static thread_local ThreadContext context;
  uint8_t localIv[16];
  std::memcpy(localIv, iv, 16);
  EVP_CIPHER_CTX* ctx = context.Start(type, key_, keyLength_, localIv, encrypt);
  bool ok = ctx != nullptr;
  // EVP takes int lengths; bodies are at most 64 KiB, but stay exact for any size.
  uint32_t done = 0;
  while (ok && done < length) {
    int chunk = int(length - done > (1u << 30) ? (1u << 30) : length - done);
    int written = 0;
    ok = EVP_CipherUpdate(ctx, out + done, &written, in + done, chunk) == 1 && written == chunk;
    done += uint32_t(chunk);
  }
  if (ctx && !ok) context.Drop();
  return ok;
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
