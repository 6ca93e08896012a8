// The one conversion loop over iconv, for the platform's text conversions and
// the terminal's. Header-only: the bottom library and the platform library
// both use it.
#pragma once

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace plat {

// Converts with iconv (a converter that failed to open gives the input
// unchanged). Where the input cannot be converted (EILSEQ, or EINVAL at a
// truncated tail), onError(src, left, out) appends what stands for it and
// returns how many input bytes that takes (at least one). A stateful set's
// closing sequence ends the output.
template <class OnError>
std::string IconvConvert(iconv_t cd, const std::string& in, OnError onError) {
  if (cd == (iconv_t)-1) return in;
  std::string out;
  std::vector<char> buf(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  while (srcLeft > 0) {
    char* dst = buf.data();
    size_t dstLeft = buf.size();
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buf.data(), size_t(dst - buf.data()));
    if (r != (size_t)-1 || errno == E2BIG) continue;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    size_t skip = std::clamp<size_t>(onError(src, srcLeft, out), 1, srcLeft);
    src += skip;
    srcLeft -= skip;
  }
  char* dst = buf.data();
  size_t dstLeft = buf.size();
  iconv(cd, nullptr, nullptr, &dst, &dstLeft);
  out.append(buf.data(), size_t(dst - buf.data()));
  return out;
}

}  // namespace plat
