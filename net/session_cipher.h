// SessionCipher: AES in 128-bit cipher-feedback mode (CFB-128) over packet
// bodies, through OpenSSL's EVP interface.
//
// Wire contract (the server does exactly the same): every body is its own
// CFB-128 stream, started from the packet IV at position 0 under the current
// key; the ciphertext has the body's length and the 4-byte packet header stays
// clear. The key is the default session key until the server sends its own
// (lobby code 12), and the default again on every connect. This gives no real
// confidentiality: the default key is known to every client, the server's key
// travels under it, the IV never changes and nothing authenticates a packet.
// It is kept because the peer speaks it; nothing here logs a key or a body.
#pragma once

#include <cstdint>

// The two settings of the cipher. Defaults are built in; the program may
// replace them from its configuration (both sides must use the same values).
struct CipherSettings {
  uint8_t defaultKey[32];                      // AES-256 default session key
  uint8_t iv[16];                              // packet IV
};
const CipherSettings& GetCipherSettings();     // process-wide, UI thread
void ResetCipherSettings();                    // back to the built-in defaults
// The settings, for naming the one that was refused.
enum class CipherSetting { kNone, kDefaultKey, kIv };
// Replaces the settings from hex texts (64 and 32 hex digits); a null text
// keeps that setting. false (and nothing changed) for malformed text, with
// the first malformed setting in *refused when given.
bool SetCipherSettingsHex(const char* defaultKeyHex, const char* ivHex, CipherSetting* refused = nullptr);

class SessionCipher {
 public:
  SessionCipher();                             // seeds rand(), installs the default key

  bool SetKey(const uint8_t* key, uint16_t length);   // 16, 24 or 32 bytes, else false and unchanged
  bool SetDefaultKey();                        // the default session key; always true
  uint16_t KeyLength() const { return keyLength_; }

  // CFB-128 of length bytes from a copy of iv; in and out may be the same
  // buffer. Only start position 0 is used by the protocol; others are refused.
  bool Encrypt(const uint8_t* in, uint8_t* out, uint32_t length, const uint8_t iv[16], int32_t startPosition) const;
  bool Decrypt(const uint8_t* in, uint8_t* out, uint32_t length, const uint8_t iv[16], int32_t startPosition) const;

  // The same with the packet IV of the settings and position 0.
  bool EncryptBody(uint8_t* body, uint32_t length) const;
  bool DecryptBody(uint8_t* body, uint32_t length) const;

 private:
  bool Run(const uint8_t* in, uint8_t* out, uint32_t length, const uint8_t iv[16], int32_t startPosition,
           bool encrypt) const;

  uint8_t key_[32] = {};
  uint16_t keyLength_ = 0;
};
