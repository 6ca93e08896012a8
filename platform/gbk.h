// GBK text helpers. Program text is GBK bytes: a lead byte 0x81..0xFE takes the
// following byte as its trail. A lead byte right before the terminator (or the
// end of a counted text) stands alone as one byte, so nothing reads past the end.
// Whole-text conversions are in platform/encoding.h; CodeToUnicode converts
// one character strictly (iconv "GBK", which maps 0x80 to the euro sign as
// CP936 does).
#pragma once

#include "platform/base/gbk_bytes.h"   // IsLeadByte, IsTrailByte

#include <cstddef>
#include <cstdint>

namespace plat::gbk {

size_t CharLength(const char* p);                         // 0 at the terminator, else 1 or 2
const char* Next(const char* p);                          // the next character (never past the terminator)
size_t CharLength(const char* p, size_t left);            // counted form: 0 when left is 0
const char* Prev(const char* start, const char* p);       // the character before p, scanning from start
size_t CutAtBoundary(const char* s, size_t len, size_t n);  // the longest prefix <= n bytes ending on a boundary
// The longest prefix of s[0..len) made of whole characters: a lead byte whose
// trail was cut off (the last byte of a text cut to a field) is left out.
size_t WholeLength(const char* s, size_t len);
// Copies text into a fixed field of `size` bytes: the text ends at its first
// zero byte or after `len` bytes, at most size-1 bytes are kept, cut after a
// whole character, and the rest of the field is zeroed. Returns the bytes
// copied. The one bounded copy for wire and file fields.
size_t CopyBounded(char* out, size_t size, const char* text, size_t len);

// Character code as the fonts index it: the byte, or lead * 256 + trail.
uint32_t CodeAt(const char* p, size_t* length);

bool CodeToUnicode(uint32_t code, char32_t* out);             // one GBK code; false when it is not a character

}  // namespace plat::gbk
