/*
 * Turns the bytes of small GBK data files into title tables, phrase records and a word list, and
 * applies the chat's text rules to single lines. Each Load function fetches a file's bytes and
 * hands them to the matching Parse function, which works on memory alone. Nothing is remembered
 * between calls: results go into the caller's storage or are returned by value. Cuts are made
 * between whole characters, so half of a double-byte character is not left at the end of a
 * shortened text.
 */
#include "frame/room_data.h"

#include "engine/resources/file_loader.h"
#include "engine/resources/xml_reader.h"
#include "engine/html/web_browser.h"
#include "platform/gbk.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// The file's bytes; false when it cannot be read. These files sit beside the
// program and are small; a file past the cap is not a data file of ours.
bool ReadSmallFile(const char* path, std::string* out) {
  constexpr std::streamoff kMaxBytes = 4 << 20;
  if (!path) return false;
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  f.seekg(0, std::ios::end);
  std::streamoff n = f.tellg();
  // tellg gives -1 on failure, so the negative test has to come before n is used as a size.
  if (n < 0 || n > kMaxBytes) return false;
  f.seekg(0);
  out->assign(size_t(n), '\0');
  f.read(out->data(), n);
  // A short read sets the stream's fail bit and gives false; an empty file is a success with empty
  // text.
  return bool(f) || n == 0;
}

// Releases the XML reader on every way out of a parse. r is null when none could be made, so it is
// tested before use.
struct Reader {
  XmlReader* r = CreateXmlReader();
  ~Reader() {
    if (r) r->Release();
  }
};

void ReadTitles(XmlReader* x, const char* top, const char* valueAttr, LevelTitleTable* table) {
  table->count = 0;
  XmlNode* group = x->FirstChild(nullptr, top);
  if (!group) return;
  for (XmlNode* e = x->FirstChild(group, "lv"); e && table->count < LevelTitleTable::kMaxEntries;
       e = x->NextSibling(e, nullptr)) {
    LevelTitle& t = table->entries[size_t(table->count)];
    // A missing attribute reads as threshold 0. TitleFor can then pick the entry only as the first
    // or the last of its table.
    t.threshold = int64_t(int32_t(std::atoi(x->Attribute(e, valueAttr, ""))));
    plat::gbk::CopyBounded(t.title, sizeof t.title, x->Attribute(e, "dw", ""), SIZE_MAX);
    ++table->count;
  }
}

}  // namespace

// A negative n gives an empty table. With n at 0 or below, from is not read and may be null.
void LevelTitleTable::Assign(const LevelTitle* from, int n) {
  count = std::clamp(n, 0, kMaxEntries);
  for (int i = 0; i < count; ++i) entries[size_t(i)] = from[i];
}

const char* EmoteStyleElement(int style) {
  static const char* const names[kEmoteStyles] = {"fangyan_man", "fangyan_woman", "normal_man", "normal_woman"};
  return style >= 0 && style < kEmoteStyles ? names[style] : "normal_man";
}

bool ParseLevelTables(const std::string& xml, LevelTitleTable* levels, LevelTitleTable* positions) {
  levels->count = 0;
  Reader x;
  if (!x.r || !x.r->ParseMemory(xml.data(), uint32_t(xml.size()), 0)) return false;
  ReadTitles(x.r, "level", "jf", levels);
  ReadTitles(x.r, "zhiwei", "yz", positions);
  return true;
}

bool LoadLevelTables(const char* path, LevelTitleTable* levels, LevelTitleTable* positions) {
  std::string xml;
  levels->count = 0;
  if (!ReadSmallFile(path, &xml)) return false;
  return ParseLevelTables(xml, levels, positions);
}

// The caller's array needs room for kEmotePhrasesPerStyle records; further phrases in the file are
// dropped.
bool ParseEmotePhrases(const std::string& xml, EmoteRecord* records, int* count, int style) {
  *count = 0;
  Reader x;
  if (!x.r || !x.r->ParseMemory(xml.data(), uint32_t(xml.size()), 0)) return false;
  XmlNode* group = x.r->FirstChild(nullptr, EmoteStyleElement(style));
  // A file without this style's element is no error: the result is true with a count of 0.
  if (!group) return true;
  for (XmlNode* e = x.r->FirstChild(group, "words"); e && *count < kEmotePhrasesPerStyle;
       e = x.r->NextSibling(e, nullptr)) {
    EmoteRecord& r = records[*count];
    plat::gbk::CopyBounded(r.say, sizeof r.say, x.r->Attribute(e, "say", ""), SIZE_MAX);
    plat::gbk::CopyBounded(r.ogg_res, sizeof r.ogg_res, x.r->Attribute(e, "ogg_res", ""), SIZE_MAX);
    plat::gbk::CopyBounded(r.ani_res, sizeof r.ani_res, x.r->Attribute(e, "ani_res", ""), SIZE_MAX);
    ++*count;
  }
  return true;
}

bool LoadEmotePhrases(const char* path, EmoteRecord* records, int* count, int style) {
  std::string xml;
  *count = 0;
  if (!ReadSmallFile(path, &xml)) return false;
  return ParseEmotePhrases(xml, records, count, style);
}

const char* TitleFor(const LevelTitleTable& table, int64_t value) {
  if (table.count <= 0) return "";
  if (value <= 0) return table.entries[0].title;
  // The first match wins, so thresholds have to ascend. With 100, 500 and 1000, the value 100 gets
  // the second title, because the comparison is strict, and 1000 falls through to the last.
  for (int i = 0; i < table.count; ++i)
    if (table.entries[size_t(i)].threshold > value) return table.entries[size_t(i)].title;
  return table.entries[size_t(table.count - 1)].title;
}

ForbiddenWordList ParseForbiddenWords(const char* data, size_t size) {
  std::vector<std::string> words;
  if (!data) return words;
  size = strnlen(data, size);
  std::string text;
  text.reserve(size);
  for (size_t i = 0; i < size; ++i) {
    uint8_t b = uint8_t(data[i]);
    // Dropping the break joins its two sides: a word split over two lines becomes one word.
    if (b == '\n' || b == '\r') continue;
    // Only character starts reach this test, so the same two bytes straddling two neighbouring
    // characters are not taken for a comma.
    if (b == 0xA3 && i + 1 < size && uint8_t(data[i + 1]) == 0xAC) {
      text.push_back(',');
      ++i;
      continue;
    }
    // A double-byte character is copied whole, so its trail is never read as a comma.
    text.push_back(char(b));
    // A lead byte just before a line break is copied alone, so that the break is still removed.
    if (plat::gbk::IsLeadByte(b) && i + 1 < size && data[i + 1] != '\n' && data[i + 1] != '\r')
      text.push_back(data[++i]);
  }
  size_t start = 0;
  // After a trailing comma start equals the size; that pass finds an empty word and ends the loop.
  // "a,,b" gives "a" and "b".
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    size_t end = comma == std::string::npos ? text.size() : comma;
    if (end > start) words.push_back(text.substr(start, end - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return words;
}

ForbiddenWordList LoadForbiddenWords(const char* path) {
  uint32_t size = 0;
  void* data = LoadFile(path, &size);
  ForbiddenWordList words = ParseForbiddenWords(static_cast<const char*>(data), data ? size : 0);
  // The words are copies, so the file's buffer can go before they are returned.
  FreeFileBuffer(data);
  return words;
}

bool ContainsForbiddenWord(const ForbiddenWordList& words, const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    for (const std::string& w : words)
      if (!w.empty() && text.compare(i, w.size(), w) == 0) return true;
    size_t step = plat::gbk::CharLength(text.data() + i, text.size() - i);
    // A length of 0 still moves on by one byte; without that the loop would not end.
    i += step ? step : 1;
  }
  return false;
}

std::string CutChatText(const char* text) {
  if (!text) return {};
  size_t len = strlen(text);
  if (len <= kChatTextMax) return std::string(text, len);
  // When byte 254 is the first half of a character, 253 bytes are kept.
  return std::string(text, plat::gbk::CutAtBoundary(text, len, kChatTextMax));
}

std::string BuildChatFragment(const char* text, uint32_t argb) {
  if (!text) text = "";
  char head[32];
  std::snprintf(head, sizeof head, "<FONT COLOR=\"#%06x\">", unsigned(argb & 0xFFFFFFu));
  static const char kTail[] = "</FONT>";
  std::string out = head;
  // The opening tag takes 22 bytes and the closing one 7, so the budget is 1016 and 994 bytes
  // remain for escaped text.
  const size_t budget = kFragmentMax - (sizeof kTail - 1);
  size_t len = strlen(text);
  for (size_t i = 0; i < len;) {
    size_t n = plat::gbk::CharLength(text + i, len - i);
    // Escaping one character at a time lets its entity go in whole or not at all.
    const std::string piece = EscapeHtml(std::string(text + i, n));
    if (out.size() + piece.size() > budget) break;
    out += piece;
    i += n;
  }
  out += kTail;
  return out;
}

std::string ShortenText(const char* text, size_t limit) {
  std::string out;
  if (!text) return out;
  size_t len = strlen(text);
  for (size_t i = 0; i < len;) {
    size_t n = plat::gbk::CharLength(text + i, len - i);
    // With the limit 26, 25 single bytes or 13 double-byte characters fit. The dots are added on
    // top, so the result can reach 29 bytes.
    bool fits = n == 1 ? out.size() + 1 < limit : out.size() + 2 <= limit;
    if (!fits) {
      out += "...";
      break;
    }
    out.append(text + i, n);
    i += n;
  }
  return out;
}

// "http:one two" gives the caption "http" and the text "one". Without a colon the start of the
// whole string is the caption and the text stays empty.
void SplitRefusedUrl(const char* url, std::string* caption, std::string* text) {
  caption->clear();
  text->clear();
  if (!url) return;
  const char* colon = std::strchr(url, ':');
  size_t head = colon ? size_t(colon - url) : strlen(url);
  *caption = std::string(url, plat::gbk::CutAtBoundary(url, head, std::min<size_t>(head, 31)));
  if (!colon) return;
  const char* rest = colon + 1;
  size_t n = 0;
  while (rest[n] && rest[n] != ' ' && rest[n] != '\t' && rest[n] != '\r' && rest[n] != '\n') ++n;
  *text = std::string(rest, plat::gbk::CutAtBoundary(rest, n, std::min<size_t>(n, 259)));
}
