/*
 * Finds out which character set a page's bytes are in. DetectCharset looks for a byte-order mark
 * and, failing that, walks the page's tokens for a meta tag that names a set. Each label goes to
 * CharsetOfLabel, which looks it up in a constant table; a label buried in a content attribute is
 * first cut out by CharsetInContent. Nothing is kept between calls, and a page that settles
 * nothing comes out as GBK.
 */
#include "engine/html/html_charset.h"

#include "engine/html/html_markup.h"

#include <set>

namespace {

// The labels of every set browsers read that the system converter here
// decodes, by the converter's name of the set. "" is UTF-8, "GBK" the
// program's own set, "-" the sets read as one replacement character.
struct Encoding {
  const char* converter;
  // In lower case, since the lookup lowers the page's label before it compares.
  const char* labels;      // separated by single spaces
};
const Encoding kEncodings[] = {
    {"", "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8"},
    {"IBM866", "866 cp866 csibm866 ibm866"},
    {"ISO-8859-2", "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2"},
    {"ISO-8859-3", "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 latin3"},
    {"ISO-8859-4", "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 latin4"},
    {"ISO-8859-5", "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 iso_8859-5:1988"},
    {"ISO-8859-6",
     "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 iso-8859-6-e iso-8859-6-i "
     "iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    {"ISO-8859-7",
     "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 iso_8859-7 "
     "iso_8859-7:1987 sun_eu_greek"},
    {"ISO-8859-8",
     "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 iso88598 iso_8859-8 "
     "iso_8859-8:1988 visual csiso88598i iso-8859-8-i logical"},
    {"ISO-8859-10", "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6"},
    {"ISO-8859-13", "iso-8859-13 iso8859-13 iso885913"},
    {"ISO-8859-14", "iso-8859-14 iso8859-14 iso885914"},
    {"ISO-8859-15", "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {"ISO-8859-16", "iso-8859-16"},
    {"KOI8-R", "cskoi8r koi koi8 koi8-r koi8_r"},
    {"KOI8-U", "koi8-ru koi8-u"},
    {"MACINTOSH", "csmacintosh mac macintosh x-mac-roman"},
    {"CP874", "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {"CP1250", "cp1250 windows-1250 x-cp1250"},
    {"CP1251", "cp1251 windows-1251 x-cp1251"},
    {"CP1252",
     "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 iso88591 iso_8859-1 "
     "iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252 x-user-defined"},
    {"CP1253", "cp1253 windows-1253 x-cp1253"},
    {"CP1254",
     "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 latin5 "
     "windows-1254 x-cp1254"},
    {"CP1255", "cp1255 windows-1255 x-cp1255"},
    {"CP1256", "cp1256 windows-1256 x-cp1256"},
    {"CP1257", "cp1257 windows-1257 x-cp1257"},
    {"CP1258", "cp1258 windows-1258 x-cp1258"},
    {"MAC-CYRILLIC", "x-mac-cyrillic x-mac-ukrainian"},
    {"GBK", "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk"},
    {"GB18030", "gb18030"},
    {"BIG5-HKSCS", "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {"EUC-JP", "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {"ISO-2022-JP", "csiso2022jp iso-2022-jp"},
    {"CP932", "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {"CP949",
     "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 ksc_5601 windows-949"},
    {"-", "csiso2022kr hz-gb-2312 iso-2022-cn iso-2022-cn-ext iso-2022-kr replacement"},
    // UTF-16 named by a declaration that could be read as ASCII: the page is not UTF-16.
    {"", "unicodefffe utf-16be csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff utf-16 utf-16le"},
};

// The set a label names; false when the table holds no such label.
bool CharsetOfLabel(const std::string& raw, PageCharset* out) {
  // The blanks at both ends are stepped over by index; a label of blanks alone leaves from equal
  // to to, and so an empty label, which is refused below.
  size_t from = 0, to = raw.size();
  while (from < to && markup::IsSpace(raw[from])) ++from;
  while (to > from && markup::IsSpace(raw[to - 1])) --to;
  std::string label;
  for (size_t i = from; i < to; ++i) label += markup::Lower(raw[i]);
  // A blank inside must be refused here: the search below would otherwise take "cp866 csibm866",
  // two neighbours in one row, for a single label.
  if (label.empty() || label.find(' ') != std::string::npos) return false;
  for (const Encoding& e : kEncodings) {
    // With a blank on each side only whole labels match: "latin1" is not found inside
    // "csisolatin1", nor "866" inside "cp866".
    const std::string labels = std::string(" ") + e.labels + " ";
    if (labels.find(" " + label + " ") == std::string::npos) continue;
    const std::string converter = e.converter;
    // Nothing is written to out before a row matches, so a false result leaves the caller's value
    // as it was. The name is cleared because out may still hold one from an earlier label of the
    // same tag.
    out->converter.clear();
    if (converter.empty()) {
      out->kind = PageCharset::kUtf8;
    } else if (converter == "GBK") {
      out->kind = PageCharset::kGbk;
    } else if (converter == "-") {
      out->kind = PageCharset::kReplacement;
    } else {
      out->kind = PageCharset::kOther;
      out->converter = converter;
    }
    return true;
  }
  return false;
}

// The label a Content-Type value names ("text/html; charset=utf-8"), "" when none.
std::string CharsetInContent(const std::string& content) {
  for (size_t at = markup::FindNoCase(content, "charset", 0); at != std::string::npos;
       at = markup::FindNoCase(content, "charset", at)) {
    // Steps past the seven letters of the word, so that the next search cannot find the same place
    // again.
    at += 7;
    size_t i = at;
    while (i < content.size() && markup::IsSpace(content[i])) ++i;
    // The word without an equals sign after it declares nothing; the search goes on behind it.
    if (i >= content.size() || content[i] != '=') continue;
    ++i;
    while (i < content.size() && markup::IsSpace(content[i])) ++i;
    if (i >= content.size()) return "";
    if (content[i] == '"' || content[i] == '\'') {
      size_t end = content.find(content[i], i + 1);
      // A quote that is never closed gives no label, rather than the rest of the text.
      return end == std::string::npos ? "" : content.substr(i + 1, end - i - 1);
    }
    // An unquoted label runs to a blank, a semicolon or the end: "charset=big5; x" gives "big5".
    size_t end = i;
    while (end < content.size() && !markup::IsSpace(content[end]) && content[end] != ';') ++end;
    return content.substr(i, end - i);
  }
  return "";
}

}  // namespace

PageCharset DetectCharset(const std::string& s) {
  PageCharset cs;
  // On a page shorter than the mark, compare sees just the bytes there are and finds them unequal,
  // so short and empty pages need no check of their own.
  if (s.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    cs.kind = PageCharset::kUtf8;
    cs.bom = 3;
    return cs;
  }
  if (s.compare(0, 2, "\xFF\xFE") == 0 || s.compare(0, 2, "\xFE\xFF") == 0) {
    cs.kind = PageCharset::kOther;
    // The order of the mark's two bytes tells the byte order: FF FE is little-endian, FE FF
    // big-endian.
    cs.converter = s[0] == '\xFF' ? "UTF-16LE" : "UTF-16BE";
    cs.bom = 2;
    return cs;
  }
  // The first meta that names a known set decides; the markup's other
  // tags, comments and raw text are passed over.
  PageCharset found;
  bool decided = false;
  // The callback returns true to go on to the next token and false to stop at the tag that
  // decided.
  markup::Tokenize(s, [&](const markup::Token& t) {
    if (t.kind != markup::Token::kStart || t.name != "meta") return true;
    bool pragma = false, needsPragma = false, named = false;
    PageCharset declared;
    std::set<std::string> seen;   // an attribute named again counts for nothing
    markup::ForEachAttribute(s, t, [&](const std::string& name, const std::string& value) {
      if (!seen.insert(name).second) return;
      if (name == "http-equiv") {
        std::string v;
        for (char c : value) v += markup::Lower(c);
        // Only noted here and weighed after the last attribute, so http-equiv may stand before or
        // after content.
        pragma = pragma || v == "content-type";
      } else if (name == "content" && !named) {
        // A label in content counts only while no other attribute has named a set, and it needs
        // the http-equiv that makes the tag a Content-Type.
        PageCharset inContent;
        if (CharsetOfLabel(CharsetInContent(value), &inContent)) {
          declared = inContent;
          named = needsPragma = true;
        }
      } else if (name == "charset") {
        // A charset attribute overrides what content gave, even when its label is unknown:
        // content="text/html; charset=big5" followed by charset="foo" leaves named false, and the
        // tag is passed over.
        named = CharsetOfLabel(value, &declared);
        needsPragma = false;
      }
    });
    // Keeps a description whose content happens to hold "charset=utf-8" from deciding the page's
    // set.
    if (!named || (needsPragma && !pragma)) return true;
    found = declared;
    decided = true;
    return false;
  });
  // Without a decision cs still has its defaults: GBK and no mark to skip.
  return decided ? found : cs;
}
