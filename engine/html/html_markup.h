// The one reading of markup before the layout library parses it: a walk over
// its tokens (text, start and end tags, comments and declarations) and the
// attributes of a tag. Markup bytes are ASCII, and the trail bytes of GBK
// are 0x40 and above, so the walk reads bytes: it serves GBK, UTF-8 and the
// other sets that keep ASCII as it is.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <type_traits>

namespace markup {

inline char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }
inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

inline bool NameIs(const std::string& name, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

// Elements whose content is text up to their end tag.
inline bool IsRawText(const std::string& n) {
  return NameIs(n, {"script", "style", "textarea", "title", "xmp", "noscript"});
}

// The first place of `what` (lower case) in s from `from`, in any case.
inline size_t FindNoCase(const std::string& s, const char* what, size_t from) {
  size_t n = std::strlen(what);
  for (size_t i = from; i + n <= s.size(); ++i) {
    size_t k = 0;
    while (k < n && Lower(s[i + k]) == what[k]) ++k;
    if (k == n) return i;
  }
  return std::string::npos;
}

// Where a tag read from `from` ends: at its '>' (quoted values may hold
// one), or at `to` when it does not end before it.
inline size_t TagClose(const std::string& s, size_t from, size_t to) {
  for (char quote = 0; from < to && (quote || s[from] != '>'); ++from) {
    if (quote) {
      if (s[from] == quote) quote = 0;
    } else if (s[from] == '"' || s[from] == '\'') {
      quote = s[from];
    }
  }
  return from;
}

struct Token {
  enum Kind { kText, kStart, kEnd, kOther } kind = kText;
  size_t begin = 0, end = 0;        // the bytes of the token
  std::string name;                 // tags: the lower-case name
  bool selfClosing = false;
};

// Walks markup token by token (a raw-text element's content belongs to its
// start tag). fn may answer false to end the walk there. False when the
// markup ends inside a tag, comment, raw-text element or entity (the rest
// is handed over as text) or the walk was ended.
template <class Fn>
bool Tokenize(const std::string& s, Fn fn) {
  auto give = [&fn](const Token& t) {
    if constexpr (std::is_same_v<decltype(fn(t)), bool>) {
      return fn(t);
    } else {
      fn(t);
      return true;
    }
  };
  size_t i = 0, n = s.size();
  while (i < n) {
    Token t;
    t.begin = i;
    if (s[i] != '<') {
      while (i < n && s[i] != '<') {
        if (s[i] == '&') {
          size_t j = i + 1;
          while (j < n && (std::isalnum(uint8_t(s[j])) || s[j] == '#')) ++j;
          if (j == n && j > i + 1) {   // an entity cut at the end
            t.end = n;
            give(t);
            return false;
          }
          i = j;
        } else {
          ++i;
        }
      }
      t.end = i;
      if (!give(t)) return false;
      continue;
    }
    auto unfinished = [&] {
      t.kind = Token::kText;
      t.end = n;
      give(t);
      return false;
    };
    if (i + 1 >= n) return unfinished();
    const char d = s[i + 1];
    if (s.compare(i, 4, "<!--") == 0) {
      size_t e = s.find("-->", i + 4);
      if (e == std::string::npos) return unfinished();
      t.kind = Token::kOther;
      i = t.end = e + 3;
      if (!give(t)) return false;
      continue;
    }
    if (d == '!' || d == '?') {
      size_t e = s.find('>', i);
      if (e == std::string::npos) return unfinished();
      t.kind = Token::kOther;
      i = t.end = e + 1;
      if (!give(t)) return false;
      continue;
    }
    const bool end = d == '/';
    size_t j = i + (end ? 2 : 1);
    if (j >= n || !std::isalpha(uint8_t(s[j]))) {
      // A '<' that opens no tag is text; an unfinished "</" waits for more.
      if (end && j >= n) return unfinished();
      t.end = i = j;
      if (!give(t)) return false;
      continue;
    }
    while (j < n && (std::isalnum(uint8_t(s[j])) || s[j] == '-' || s[j] == ':')) t.name += Lower(s[j++]);
    // Attributes: quoted values may hold '>'.
    j = TagClose(s, j, n);
    if (j >= n) return unfinished();
    t.selfClosing = s[j - 1] == '/';
    t.kind = end ? Token::kEnd : Token::kStart;
    i = j + 1;
    if (!end && IsRawText(t.name) && !t.selfClosing) {
      std::string close = "</" + t.name;
      size_t e = FindNoCase(s, close.c_str(), i);
      size_t g = e == std::string::npos ? e : s.find('>', e);
      if (g == std::string::npos) return unfinished();
      i = g + 1;
    }
    t.end = i;
    if (!give(t)) return false;
  }
  return true;
}

// The attributes of a start tag the walk gave, in their order: fn(name,
// value), the name in lower case, the value as written (without its quotes;
// empty for a bare name).
template <class Fn>
void ForEachAttribute(const std::string& s, const Token& t, Fn fn) {
  if (t.kind != Token::kStart && t.kind != Token::kEnd) return;
  size_t at = t.begin + (t.kind == Token::kEnd ? 2 : 1) + t.name.size();
  // The tag ends at its '>' (a raw-text element's content follows it).
  const size_t stop = TagClose(s, at, t.end);
  std::string name, value;
  while (true) {
    while (at < stop && (IsSpace(s[at]) || s[at] == '/')) ++at;
    if (at >= stop) return;
    name.clear();
    value.clear();
    while (at < stop && !IsSpace(s[at]) && s[at] != '/' && (s[at] != '=' || name.empty())) name += Lower(s[at++]);
    size_t k = at;
    while (k < stop && IsSpace(s[k])) ++k;
    if (k < stop && s[k] == '=') {
      at = k + 1;
      while (at < stop && IsSpace(s[at])) ++at;
      if (at < stop && (s[at] == '"' || s[at] == '\'')) {
        const char quote = s[at++];
        while (at < stop && s[at] != quote) value += s[at++];
        if (at < stop) ++at;
      } else {
        while (at < stop && !IsSpace(s[at])) value += s[at++];
      }
    }
    fn(name, value);
  }
}

}  // namespace markup
