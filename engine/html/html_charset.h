// The character set a page is written in: what its byte-order mark says,
// else what its first declaration says (<meta charset> or a meta
// Content-Type with a charset), else GBK, the program's own. The labels
// are read as browsers read them: GB2312 and the other names of GBK are
// GBK, Latin-1 and ASCII are Windows-1252, a UTF-16 label in a page that
// could be read as ASCII is UTF-8; any other label the system converter
// knows is read through it, and one it does not know counts for nothing.
#pragma once

#include <cstddef>
#include <string>

struct PageCharset {
  enum Kind { kGbk, kUtf8, kOther } kind = kGbk;
  std::string converter;   // kOther: the system converter's name of the set
  size_t bom = 0;          // the bytes of the byte-order mark that opens the page
};

PageCharset DetectCharset(const std::string& page);
