// Text conversion between the program's GBK bytes and the UTF-8 / UTF-32 the
// system libraries speak. Only platform/ converts; the rest of the program is GBK.
#pragma once

#include <cstddef>
#include <string>

namespace plat {

std::string GbkToUtf8(const std::string& gbk);     // invalid bytes become '?'
// A character without a GBK form becomes its nearest form (a no-break space
// a space, an accented letter its letter) or is left out; bytes that are
// no UTF-8 become '?'.
std::string Utf8ToGbk(const std::string& utf8);
// Text in a character set the system converter knows, by the name it knows
// it by, as UTF-8 (bytes that are no character there become '?'); false,
// and nothing converted, when the converter does not know the set.
bool CharsetToUtf8(const std::string& text, const char* charset, std::string* utf8);
std::u32string GbkToUtf32(const std::string& gbk);
// One well-formed UTF-8 character at p: its length, 0 when the bytes there
// are none (a broken or overlong sequence, a surrogate, past U+10FFFF).
size_t DecodeUtf8(const unsigned char* p, size_t left, char32_t* out);

}  // namespace plat
