/*
 * Builds page elements that turn old colour and span attributes into values the layout library can
 * use. A factory picks a subclass by tag name, and the library then drives it through the
 * overridden methods. Colours are added while attributes are parsed: the library's own parsing
 * runs first, then the attribute's text is converted and put into the element's style as a hint.
 * Spans are corrected earlier, as the attribute is stored. Along the colour path an empty string
 * means "no colour" and leaves the style alone.
 */
#include "engine/html/html_elements.h"

#include <el_anchor.h>
#include <el_body.h>
#include <el_font.h>
#include <el_table.h>
#include <el_td.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

const char* NamedColour(const std::string& name) {
  // The library's table ends at an entry whose name is null.
  for (const litehtml::def_color* d = litehtml::g_def_colors; d->name; ++d)
    if (strcasecmp(d->name, name.c_str()) == 0) return d->rgb;
  return nullptr;
}

// A hint: lower than anything the page's style sheets say.
void Hint(litehtml::style& style, const char* property, const std::string& value, const litehtml::element* el) {
  if (!value.empty()) style.add_property(property, value.c_str(), nullptr, false, el);
}

std::string ColourAttr(const litehtml::element& el, const char* name) {
  const char* v = el.get_attr(name);
  return v ? LegacyColour(v) : std::string();
}

class Body final : public litehtml::el_body {
 public:
  using el_body::el_body;
  void parse_attributes() override {
    el_body::parse_attributes();
    Hint(m_style, "background-color", ColourAttr(*this, "bgcolor"), this);
    Hint(m_style, "color", ColourAttr(*this, "text"), this);
  }
};

class Table final : public litehtml::el_table {
 public:
  using el_table::el_table;
  void parse_attributes() override {
    el_table::parse_attributes();
    Hint(m_style, "background-color", ColourAttr(*this, "bgcolor"), this);
  }
};

class Cell final : public litehtml::el_td {
 public:
  using el_td::el_td;
  void set_attr(const char* name, const char* value) override {
    if (name && value && (strcasecmp(name, "colspan") == 0 || strcasecmp(name, "rowspan") == 0)) {
      // The number is corrected before the library stores it: colspan="0" is kept as "1".
      el_td::set_attr(name, std::to_string(SaneSpan(name, value)).c_str());
      return;
    }
    el_td::set_attr(name, value);
  }
  void parse_attributes() override {
    el_td::parse_attributes();
    Hint(m_style, "background-color", ColourAttr(*this, "bgcolor"), this);
  }
};

// The library reads a font's colour as a style value: "FF0000" without its '#' is lost.
class Font final : public litehtml::el_font {
 public:
  using el_font::el_font;
  void parse_attributes() override {
    el_font::parse_attributes();
    Hint(m_style, "color", ColourAttr(*this, "color"), this);
  }
};

// A link takes the colour its body's link attribute names.
class Anchor final : public litehtml::el_anchor {
 public:
  using el_anchor::el_anchor;
  void parse_attributes() override {
    el_anchor::parse_attributes();
    // Without href the element is no link and keeps the colour of the text around it.
    if (!get_attr("href")) return;
    // The nearest body above is used, so the parents must already be set when attributes are
    // parsed.
    for (litehtml::element::ptr p = parent(); p; p = p->parent())
      if (p->is_body()) {
        Hint(m_style, "color", ColourAttr(*p, "link"), this);
        return;
      }
  }
};

}  // namespace

long SaneSpan(const char* name, const char* value) {
  // Zero, negative, huge or no number at all: the nearest sane span.
  const long most = strcasecmp(name, "colspan") == 0 ? 1000 : 65534;
  // strtol gives 0 for text without a number and stops at the limits of long on overflow, so the
  // clamp settles every case: "abc" and "-3" become 1, "12px" becomes 12, a colspan of 5000
  // becomes 1000.
  return std::clamp(std::strtol(value, nullptr, 10), 1L, most);
}

std::string LegacyColour(const std::string& value) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
  size_t b = 0, e = value.size();
  while (b < e && space(value[b])) ++b;
  while (e > b && space(value[e - 1])) --e;
  std::string v = value.substr(b, e - b);
  if (v.empty() || strcasecmp(v.c_str(), "transparent") == 0) return {};
  if (const char* rgb = NamedColour(v)) return rgb;
  char out[8];
  // Only the short form with its '#' has its digits doubled: "#fc0" gives "#ffcc00". A bare "fc0"
  // goes on to the general rule below and gives "#0f0c00".
  if (v.size() == 4 && v[0] == '#' && IsHex(v[1]) && IsHex(v[2]) && IsHex(v[3])) {
    std::snprintf(out, sizeof out, "#%c%c%c%c%c%c", v[1], v[1], v[2], v[2], v[3], v[3]);
    for (char* c = out; *c; ++c) *c = char(std::tolower(uint8_t(*c)));
    return out;
  }
  if (v.size() > 128) v.resize(128);
  if (v[0] == '#') v.erase(0, 1);
  // From here on any text yields a colour. "chucknorris" becomes "c00c0000000", is padded to 12
  // digits, splits into "c00c", "0000" and "0000", and ends as "#c00000".
  for (char& c : v) c = IsHex(c) ? char(std::tolower(uint8_t(c))) : '0';
  while (v.empty() || v.size() % 3) v += '0';
  size_t n = v.size() / 3;
  std::string part[3] = {v.substr(0, n), v.substr(n, n), v.substr(2 * n, n)};
  // Of a long part the last eight digits count, not the first.
  if (n > 8) {
    for (std::string& p : part) p.erase(0, n - 8);
    n = 8;
  }
  // A leading zero goes only when all three parts have one, which keeps their lengths equal:
  // "0001", "0002", "0003" become "01", "02", "03".
  while (n > 2 && part[0][0] == '0' && part[1][0] == '0' && part[2][0] == '0') {
    for (std::string& p : part) p.erase(0, 1);
    --n;
  }
  for (std::string& p : part) p.resize(std::min<size_t>(p.size(), 2));
  // A one-digit part gets its zero on the left. The result fills the buffer exactly: '#', six
  // digits and the ending null.
  std::snprintf(out, sizeof out, "#%s%s%s", (part[0].size() < 2 ? "0" + part[0] : part[0]).c_str(),
                (part[1].size() < 2 ? "0" + part[1] : part[1]).c_str(), (part[2].size() < 2 ? "0" + part[2] : part[2]).c_str());
  return out;
}

std::shared_ptr<litehtml::element> CreatePresentationalElement(const char* tag_name,
                                                               const std::shared_ptr<litehtml::document>& doc) {
  if (!tag_name) return nullptr;
  std::shared_ptr<litehtml::element> el;
  if (strcasecmp(tag_name, "body") == 0) el = std::make_shared<Body>(doc);
  else if (strcasecmp(tag_name, "table") == 0) el = std::make_shared<Table>(doc);
  else if (strcasecmp(tag_name, "td") == 0 || strcasecmp(tag_name, "th") == 0) el = std::make_shared<Cell>(doc);
  else if (strcasecmp(tag_name, "a") == 0) el = std::make_shared<Anchor>(doc);
  else if (strcasecmp(tag_name, "font") == 0) el = std::make_shared<Font>(doc);
  return el;
}
