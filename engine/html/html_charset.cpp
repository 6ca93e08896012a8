#include "engine/html/html_charset.h"

#include "platform/encoding.h"

#include <cctype>
#include <initializer_list>
#include <set>

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool StartsNoCase(const std::string& s, size_t at, const char* what) {
  for (size_t i = 0; what[i]; ++i)
    if (at + i >= s.size() || Lower(s[at + i]) != what[i]) return false;
  return true;
}

bool OneOf(const std::string& s, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (s == n) return true;
  return false;
}

// One attribute of a tag from at (left after it); false at the tag's end.
bool NextAttribute(const std::string& s, size_t& at, std::string* name, std::string* value) {
  name->clear();
  value->clear();
  while (at < s.size() && (IsSpace(s[at]) || s[at] == '/')) ++at;
  if (at >= s.size() || s[at] == '>') return false;
  while (at < s.size() && !IsSpace(s[at]) && s[at] != '/' && s[at] != '>' && (s[at] != '=' || name->empty()))
    *name += Lower(s[at++]);
  while (at < s.size() && IsSpace(s[at])) ++at;
  if (at >= s.size() || s[at] != '=') return true;
  ++at;
  while (at < s.size() && IsSpace(s[at])) ++at;
  if (at < s.size() && (s[at] == '"' || s[at] == '\'')) {
    const char quote = s[at++];
    while (at < s.size() && s[at] != quote) *value += Lower(s[at++]);
    if (at < s.size()) ++at;
  } else {
    while (at < s.size() && !IsSpace(s[at]) && s[at] != '>') *value += Lower(s[at++]);
  }
  return true;
}

// The charset a Content-Type value names ("text/html; charset=utf-8"), "" when none.
std::string CharsetInContent(const std::string& content) {
  for (size_t at = content.find("charset"); at != std::string::npos; at = content.find("charset", at)) {
    at += 7;
    size_t i = at;
    while (i < content.size() && IsSpace(content[i])) ++i;
    if (i >= content.size() || content[i] != '=') continue;
    ++i;
    while (i < content.size() && IsSpace(content[i])) ++i;
    if (i >= content.size()) return "";
    if (content[i] == '"' || content[i] == '\'') {
      size_t end = content.find(content[i], i + 1);
      return end == std::string::npos ? "" : content.substr(i + 1, end - i - 1);
    }
    size_t end = i;
    while (end < content.size() && !IsSpace(content[end]) && content[end] != ';') ++end;
    return content.substr(i, end - i);
  }
  return "";
}

// One label as a declaration names it; kGbk with known false when no set of the name is known.
PageCharset CharsetOfLabel(const std::string& raw, bool* known) {
  std::string label;
  for (char c : raw)
    if (!IsSpace(c)) label += Lower(c);
  PageCharset cs;
  *known = true;
  if (OneOf(label, {"utf-8", "utf8", "unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "x-unicode20utf8",
                    "utf-16", "utf-16le", "utf-16be", "unicode", "unicodefeff", "unicodefffe", "ucs-2", "csunicode",
                    "iso-10646-ucs-2"})) {
    cs.kind = PageCharset::kUtf8;
  } else if (OneOf(label, {"gbk", "gb2312", "gb_2312", "gb_2312-80", "chinese", "csgb2312", "csiso58gb231280",
                           "iso-ir-58", "x-gbk", "cp936", "windows-936", "ms936"})) {
    cs.kind = PageCharset::kGbk;
  } else if (OneOf(label, {"iso-8859-1", "iso8859-1", "iso_8859-1", "iso88591", "iso_8859-1:1987", "latin1", "l1",
                           "us-ascii", "ascii", "ansi_x3.4-1968", "cp1252", "windows-1252", "x-cp1252", "cp819",
                           "ibm819", "csisolatin1", "iso-ir-100"})) {
    cs.kind = PageCharset::kOther;
    cs.converter = "WINDOWS-1252";
  } else {
    // Any other name the system converter knows, as long as it reads the
    // markup's own characters as they are (a page that declares itself in
    // ASCII is in a set that holds ASCII).
    bool plain = !label.empty();
    for (char c : label) plain = plain && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':');
    const std::string markup = "<meta charset=\"x\">&amp;'/ 09az";
    std::string read;
    if (plain && plat::CharsetToUtf8(markup, label.c_str(), &read) && read == markup) {
      cs.kind = PageCharset::kOther;
      cs.converter = label;
    } else {
      *known = false;
    }
  }
  return cs;
}

}  // namespace

PageCharset DetectCharset(const std::string& s) {
  PageCharset cs;
  if (s.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    cs.kind = PageCharset::kUtf8;
    cs.bom = 3;
    return cs;
  }
  if (s.compare(0, 2, "\xFF\xFE") == 0 || s.compare(0, 2, "\xFE\xFF") == 0) {
    cs.kind = PageCharset::kOther;
    cs.converter = s[0] == '\xFF' ? "UTF-16LE" : "UTF-16BE";
    cs.bom = 2;
    return cs;
  }
  // The markup's declarations as browsers find them before parsing: tags,
  // comments and the rest skipped whole, the first meta that names a set
  // it knows decides.
  std::string name, value;
  for (size_t at = 0; at < s.size(); ++at) {
    if (s[at] != '<') continue;
    if (s.compare(at, 4, "<!--") == 0) {
      size_t end = s.find("-->", at + 2);
      if (end == std::string::npos) break;
      at = end + 2;
    } else if (StartsNoCase(s, at, "<meta") && at + 5 < s.size() && (IsSpace(s[at + 5]) || s[at + 5] == '/')) {
      size_t i = at + 5;
      bool pragma = false, needsPragma = false;
      std::string charset;
      std::set<std::string> seen;   // an attribute named again counts for nothing
      while (NextAttribute(s, i, &name, &value)) {
        if (!seen.insert(name).second) continue;
        if (name == "http-equiv") {
          pragma = pragma || value == "content-type";
        } else if (name == "content" && charset.empty()) {
          charset = CharsetInContent(value);
          needsPragma = !charset.empty();
        } else if (name == "charset") {
          charset = value;
          needsPragma = false;
        }
      }
      at = i;
      if (charset.empty() || (needsPragma && !pragma)) continue;
      bool known = false;
      PageCharset declared = CharsetOfLabel(charset, &known);
      if (known) return declared;
    } else if ((at + 1 < s.size() && std::isalpha(uint8_t(s[at + 1]))) ||
               (at + 2 < s.size() && s[at + 1] == '/' && std::isalpha(uint8_t(s[at + 2])))) {
      size_t i = at + 1;
      while (i < s.size() && !IsSpace(s[i]) && s[i] != '>') ++i;
      while (NextAttribute(s, i, &name, &value)) {
      }
      at = i;
    } else if (at + 1 < s.size() && (s[at + 1] == '!' || s[at + 1] == '/' || s[at + 1] == '?')) {
      size_t end = s.find('>', at);
      if (end == std::string::npos) break;
      at = end;
    }
  }
  return cs;
}
