// Text for the terminal: the program's text is GBK bytes, the terminal shows
// the character set of the user's locale. Everything the program writes to
// stdout or stderr for a person goes through WriteTerminalText, one line each;
// the log file keeps its GBK bytes. File-system paths are neither: their bytes
// are the file system's (UTF-8 here), so a line that names a file holds them
// apart (TerminalText::Path) and each reader takes them in its own form. Part
// of the bottom library (the log's stderr lines use it).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace plat {

// The character set of the terminal: the one the environment's locale names
// (LC_ALL, then LC_CTYPE, then LANG, as setlocale(LC_CTYPE, "") takes them,
// read through nl_langinfo(CODESET)). The C locale's ASCII, and a locale that
// is not installed, count as UTF-8: a terminal without a locale of its own
// shows UTF-8, and ASCII alone could show no Chinese at all. Read anew at
// each call; the program's own locale is left as it is.
std::string TerminalCharset();

// GBK text in the given character set; what the set cannot show, and a
// broken GBK sequence, become '?' (one for each character). An unknown set
// gives the text unchanged.
std::string GbkToCharset(const std::string& gbk, const std::string& charset);

// A line of the program's GBK text with file-system paths in it.
class TerminalText {
 public:
  TerminalText() = default;
  TerminalText(std::string gbk);   // NOLINT: program text converts implicitly
  TerminalText(const char* gbk);   // NOLINT
  // A path, kept as the file system's bytes.
  static TerminalText Path(std::string path);

  TerminalText& operator+=(const TerminalText& more);
  friend TerminalText operator+(TerminalText a, const TerminalText& b) { return a += b; }

  // For the terminal: the text in the given set (as GbkToCharset), the paths
  // as they are, which is how the file system's own tools show them.
  std::string InCharset(const std::string& charset) const;
  // For GBK readers (the log file, message boxes): the text as it is, each
  // path through pathToGbk.
  std::string Gbk(std::string (*pathToGbk)(const std::string&)) const;
  bool empty() const { return pieces_.empty(); }

 private:
  struct Piece {
    std::string bytes;
    bool path;
  };
  std::vector<Piece> pieces_;
};

// Writes the line to stream (stdout or stderr) in the terminal's character
// set, ending with one line break (a text that ends with its own gets no
// second), and flushes the stream.
void WriteTerminalText(FILE* stream, const TerminalText& line);

}  // namespace plat
