// The byte rules of the program's text, for the bottom library and every
// layer above it (platform/gbk.h adds the character helpers). GBK is the
// two-byte part of GB18030: a lead byte 0x81..0xFE with a trail byte, or,
// in GB18030 only, a four-byte character of a lead, a digit, a lead and a digit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::gbk {

inline bool IsLeadByte(uint8_t b) { return b >= 0x81 && b <= 0xFE; }
// A byte that can follow a lead byte: 0x40..0x7E or 0x80..0xFE.
inline bool IsTrailByte(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE); }
inline bool IsFourByteDigit(uint8_t b) { return b >= 0x30 && b <= 0x39; }

// The bytes of the GB18030 character at p: 2 for a lead and trail pair, 4 for
// a four-byte character, else 1 (an ASCII byte, and a lead byte whose
// character is broken off: what follows it starts the next character).
inline size_t Gb18030Length(const unsigned char* p, size_t left) {
  if (left >= 2 && IsLeadByte(p[0])) {
    if (IsTrailByte(p[1])) return 2;
    if (left >= 4 && IsFourByteDigit(p[1]) && IsLeadByte(p[2]) && IsFourByteDigit(p[3])) return 4;
  }
  return left ? 1 : 0;
}

}  // namespace plat::gbk
