// The character set of a page the view reads itself (a file): what its
// byte-order mark says, else what its first declaration with a known label
// says (<meta charset> or a meta Content-Type with a charset), else GBK, the
// program's own. Labels are read by the table browsers read them by:
// trimmed of blanks at their ends, in any case; a label the table does not
// hold counts for nothing. In a declaration a UTF-16 label means UTF-8 (the
// declaration itself was read as ASCII) and x-user-defined windows-1252; the
// sets whose escapes could hide markup decode as one replacement character.
// Text given through the browser's interface is GBK and never read here.
#pragma once

#include <cstddef>
#include <string>

struct PageCharset {
  enum Kind { kGbk, kUtf8, kOther, kReplacement } kind = kGbk;
  std::string converter;   // kOther: the system converter's name of the set
  size_t bom = 0;          // the bytes of the byte-order mark that opens the page
};

PageCharset DetectCharset(const std::string& page);
