// Lines for the person at the terminal (standard error), apart from the log.
#pragma once

#include <string>

namespace plat {

// Writes one line of the program's GBK text to standard error, with its line
// end. The terminal gets UTF-8.
void TerminalLine(const std::string& gbk);

}  // namespace plat
