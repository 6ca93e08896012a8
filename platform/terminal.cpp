/*
 * Converts GBK text to UTF-8 and writes it to stderr as one flushed line.
 */
#include "platform/terminal.h"

#include "platform/encoding.h"

#include <cstdio>

namespace plat {

void TerminalLine(const std::string& gbk) {
  const std::string line = GbkToUtf8(gbk) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace plat
