/*
 * Checks AES in CFB-128 mode, through calls that take an explicit IV and body calls that use the
 * configured one. Known ciphertexts pin the output for each key size and for the default settings.
 * The default key and IV are settings that outlive a single test, and a new cipher starts with the
 * default key. Tests that rely on the defaults therefore reset them first, and the one that
 * changes them resets them again at its end.
 */
#include "net/session_cipher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes two digits at a time, so "6af7" gives 0x6a, 0xf7; an odd last digit is dropped.
std::vector<uint8_t> Hex(const std::string& h) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < h.size(); i += 2) out.push_back(uint8_t(std::stoi(h.substr(i, 2), nullptr, 16)));
  return out;
}

const std::string kPlain =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";

// Known answers of CFB-128 (the published AES mode vectors, confirmed with the
// OpenSSL command line), for each key size the cipher accepts.
TEST(SessionCipher, MatchesTheKnownAnswersForEveryKeySize) {
  struct Case { const char* key; const char* cipher; };
  const Case cases[] = {
      {"2b7e151628aed2a6abf7158809cf4f3c",
       "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b"
       "26751f67a3cbb140b1808cf187a4f4dfc04b05357c5d1c0eeac4c66f9ff7f2e6"},
      {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
       "cdc80d6fddf18cab34c25909c99a417467ce7f7f81173621961a2b70171d3d7a"
       "2e1e8a1dd59b88b1c8e60fed1efac4c9c05f9f9ca9834fa042ae8fba584b09ff"},
      {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
       "dc7e84bfda79164b7ecd8486985d386039ffed143b28b1c832113c6331e5407b"
       "df10132415e54b92a13ed0a8267ae2f975a385741ab9cef82031623d55b1e471"},
  };
  const std::vector<uint8_t> iv = Hex("009e604a6e419cd6a010ed980eea3d8a");
  for (const Case& c : cases) {
    SessionCipher cipher;
    std::vector<uint8_t> key = Hex(c.key);
    ASSERT_TRUE(cipher.SetKey(key.data(), uint16_t(key.size())));
    std::vector<uint8_t> data = Hex(kPlain);
    ASSERT_TRUE(cipher.Encrypt(data.data(), data.data(), uint32_t(data.size()), iv.data(), 0));  // in place
    EXPECT_EQ(data, Hex(c.cipher)) << c.key;
    // A body that is not a whole number of blocks is a prefix of the same stream.
    std::vector<uint8_t> shortBody = Hex(kPlain.substr(0, 2 * 21)), out(21);
    // 21 bytes are one block of 16 and 5 more. CFB needs no padding, so the output is as long as
    // the input.
    cipher.Encrypt(shortBody.data(), out.data(), 21, iv.data(), 0);
    EXPECT_EQ(out, std::vector<uint8_t>(data.begin(), data.begin() + 21));
    ASSERT_TRUE(cipher.Decrypt(data.data(), data.data(), uint32_t(data.size()), iv.data(), 0));
    EXPECT_EQ(data, Hex(kPlain));
  }
}

TEST(SessionCipher, DefaultKeyAndIvGiveTheWireBytes) {
  ResetCipherSettings();
  SessionCipher cipher;
  EXPECT_EQ(cipher.KeyLength(), 32);
  // Computed with the OpenSSL command line from the default key and the packet IV.
  struct Case { std::vector<uint8_t> plain; const char* expected; };
  // Both bodies start from the same key and IV and so meet the same key stream, which opens with
  // 02 92 d4 17: 'h' is 0x68 and gives 0x68 ^ 0x02 = 0x6a, and the hello body's 1 gives 1 ^ 0x02 =
  // 0x03.
  const Case cases[] = {
      {{'h', 'e', 'l', 'l', 'o', ' ', 'l', 'o', 'b', 'b', 'y'}, "6af7b87b5b9999c255efb4"},
      {{1, 0, 0, 0}, "0392d417"},  // the hello body
  };
  for (const Case& c : cases) {
    for (int round = 0; round < 2; ++round) {  // no state carries from one body to the next
      std::vector<uint8_t> body = c.plain;
      cipher.EncryptBody(body.data(), uint32_t(body.size()));
      EXPECT_EQ(body, Hex(c.expected));
      cipher.DecryptBody(body.data(), uint32_t(body.size()));
      EXPECT_EQ(body, c.plain);
    }
  }
}

TEST(SessionCipher, KeyChangesAndRefusals) {
  ResetCipherSettings();
  SessionCipher cipher;
  const uint8_t iv[16] = {};
  std::vector<uint8_t> key = Hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  uint8_t plain[8] = {1, 2, 3, 4, 5, 6, 7, 8}, a[8], b[8], c[8];
  cipher.Encrypt(plain, a, 8, iv, 0);
  // 20 is not an AES key size. The buffer holds 32 bytes, so it is the stated length that is
  // refused.
  EXPECT_FALSE(cipher.SetKey(key.data(), 20));  // refused: the key stays
  EXPECT_FALSE(cipher.SetKey(key.data(), 0));
  // The plaintext and IV are those of the first call, so equal output shows that the old key is
  // still in use.
  cipher.Encrypt(plain, b, 8, iv, 0);
  EXPECT_EQ(0, memcmp(a, b, 8));
  EXPECT_TRUE(cipher.SetKey(key.data(), 16));   // AES-128 over the first 16 bytes
  cipher.Encrypt(plain, c, 8, iv, 0);
  EXPECT_NE(0, memcmp(a, c, 8));
  EXPECT_EQ(cipher.KeyLength(), 16);
  cipher.SetDefaultKey();
  cipher.Encrypt(plain, c, 8, iv, 0);
  EXPECT_EQ(0, memcmp(a, c, 8));
  // Zero length writes nothing; other start positions are refused.
  uint8_t untouched[4] = {9, 9, 9, 9};
  EXPECT_TRUE(cipher.Encrypt(plain, untouched, 0, iv, 0));
  EXPECT_FALSE(cipher.Encrypt(plain, untouched, 4, iv, 3));
  EXPECT_EQ(untouched[0], 9);
}

TEST(SessionCipher, SettingsComeFromHexAndRefuseMalformedText) {
  ResetCipherSettings();
  const CipherSettings before = GetCipherSettings();
  EXPECT_EQ(before.iv[0], 0x6d);
  EXPECT_EQ(before.defaultKey[31], 0x13);
  // One byte where 16 are needed, then 16 pairs of which the first is not hex, then 17 bytes.
  const char* bad[] = {"00", "zz3a9f0c2e8b5174a6c3d9e0f1b27c48", "6d3a9f0c2e8b5174a6c3d9e0f1b27c4800"};
  for (const char* iv : bad) {
    CipherSetting refused = CipherSetting::kNone;
    EXPECT_FALSE(SetCipherSettingsHex(nullptr, iv, &refused)) << iv;
    EXPECT_EQ(refused, CipherSetting::kIv) << iv;
  }
  CipherSetting refused = CipherSetting::kNone;
  // The IV is well formed but the key has only 4 bytes. Had the IV been stored, its first byte
  // would now be 0x00, so finding 0x6d shows that the good half was not taken either.
  EXPECT_FALSE(SetCipherSettingsHex("00112233", "009e604a6e419cd6a010ed980eea3d8a", &refused));  // both or nothing
  EXPECT_EQ(refused, CipherSetting::kDefaultKey);
  EXPECT_EQ(GetCipherSettings().iv[0], 0x6d);
  // Upper-case digits are accepted. These are the 256-bit key and the IV of the known answers
  // above, so the block enciphered below must equal the first 16 bytes of that ciphertext.
  ASSERT_TRUE(SetCipherSettingsHex("603DEB1015CA71BE2B73AEF0857D77811F352C073B6108D72D9810A30914DFF4",
                                   "009e604a6e419cd6a010ed980eea3d8a"));
  SessionCipher cipher;  // the default key is the setting
  std::vector<uint8_t> data = Hex(kPlain.substr(0, 32));
  cipher.EncryptBody(data.data(), 16);
  EXPECT_EQ(data, Hex("dc7e84bfda79164b7ecd8486985d3860"));
  ResetCipherSettings();
}

}  // namespace
