// Text conversion between the program's GBK bytes and the UTF-8 / UTF-32 the
// system libraries speak. Only platform/ converts; the rest of the program is GBK.
#pragma once

#include <string>

namespace plat {

std::string GbkToUtf8(const std::string& gbk);     // invalid bytes become '?'
std::string Utf8ToGbk(const std::string& utf8);    // characters without a GBK form become '?'
std::u32string GbkToUtf32(const std::string& gbk);

}  // namespace plat
