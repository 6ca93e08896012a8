// Text for the terminal: the program's text is GBK bytes, the terminal shows
// the character set of the user's locale. Everything the program writes to
// stdout or stderr for a person goes through WriteTerminalText, one line each;
// the log file keeps its GBK bytes. Part of the bottom library (the log's
// stderr lines use it).
#pragma once

#include <cstdio>
#include <string>

namespace plat {

// The character set of the terminal: the one the environment's locale names
// (LC_ALL, then LC_CTYPE, then LANG, as setlocale(LC_CTYPE, "") takes them,
// read through nl_langinfo(CODESET)). The C locale's ASCII, and a locale that
// is not installed, count as UTF-8: a terminal without a locale of its own
// shows UTF-8, and ASCII alone could show no Chinese at all. Read anew at
// each call; the program's own locale is left as it is.
std::string TerminalCharset();

// GBK text in the given character set; what the set cannot show, and a
// broken GBK sequence, become '?'. An unknown set gives the text unchanged.
std::string GbkToCharset(const std::string& gbk, const std::string& charset);

// Writes GBK text to stream (stdout or stderr) in the terminal's character
// set, ending with one line break (a text that ends with its own gets no
// second), and flushes the stream.
void WriteTerminalText(FILE* stream, const std::string& gbk);

}  // namespace plat
