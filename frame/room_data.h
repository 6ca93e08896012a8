// The room's data files and the text rules of its chat: the level and
// position titles (GameLevel.xml), the quick phrases of the four voices
// (Emote.xml), the forbidden-word list, the title rule, the chat line's cut
// and the chat view's line fragment. Pure functions over GBK bytes; the files
// are read from the program folder only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One title: the entry covers values below its threshold.
struct LevelTitle {
  int64_t threshold = 0;
  char title[104] = "";              // at most 103 bytes, whole characters
};
static_assert(sizeof(LevelTitle) == 112, "a title entry is 112 bytes");

struct LevelTitleTable {
  static constexpr int kMaxEntries = 100;
  std::array<LevelTitle, kMaxEntries> entries{};
  int count = 0;
  void Assign(const LevelTitle* from, int n);   // the first n entries, at most 100
};

// One quick phrase: its text, its sound resource and its movie file.
struct EmoteRecord {
  char say[256] = "";
  char ogg_res[256] = "";
  char ani_res[256] = "";
};
static_assert(sizeof(EmoteRecord) == 768, "a phrase record is 768 bytes");

constexpr int kEmoteStyles = 4;                 // 0 dialect man, 1 dialect woman, 2 Mandarin man, 3 Mandarin woman
constexpr int kEmotePhrasesPerStyle = 100;
// The element of a style; any other style reads the Mandarin man's.
const char* EmoteStyleElement(int style);

// Reads both title tables from an XML file (several top-level elements:
// "level" with jf/dw entries, "zhiwei" with yz/dw). Each table's first "lv"
// child and every element after it, whatever its name, is an entry. Both
// counts are 0 when the file cannot be read. False then.
bool LoadLevelTables(const char* path, LevelTitleTable* levels, LevelTitleTable* positions);
bool ParseLevelTables(const std::string& xml, LevelTitleTable* levels, LevelTitleTable* positions);

// Reads one style's phrases ("words" and the elements after it) into
// records[0..100); *count the number read. False when the file cannot be read.
bool LoadEmotePhrases(const char* path, EmoteRecord* records, int* count, int style);
bool ParseEmotePhrases(const std::string& xml, EmoteRecord* records, int* count, int style);

// The title of a value: empty for an empty table; the first entry's for a
// value of 0 or less; else the first entry whose threshold is above the
// value; the last entry's when none is.
const char* TitleFor(const LevelTitleTable& table, int64_t value);

// The forbidden words of a word file's bytes: text up to the first zero
// byte, line breaks removed, the full-width comma taken as a comma, words
// between commas. Empty words are skipped (an empty word would refuse every
// line) and a last word without a comma after it is kept.
using ForbiddenWordList = std::vector<std::string>;
ForbiddenWordList ParseForbiddenWords(const char* data, size_t size);
ForbiddenWordList LoadForbiddenWords(const char* path);   // empty when the file is missing
// Whether a word occurs in the text starting at a character start (a match
// across the trail byte of one character and the lead of the next is none).
bool ContainsForbiddenWord(const ForbiddenWordList& words, const std::string& text);

// The chat line as sent: a line of 255 bytes or more is cut to at most 254,
// on a character boundary.
constexpr size_t kChatTextMax = 254;
std::string CutChatText(const char* text);

// The chat view's fragment of one line: the text escaped (& < > ") inside a
// FONT of the colour's low 24 bits in lower-case hex. A line is cut at a
// character boundary so that the whole fragment, closing tag included, stays
// within 1023 bytes; an entity is never split.
constexpr size_t kFragmentMax = 1023;
std::string BuildChatFragment(const char* text, uint32_t argb);

// A phrase as the emote panel shows it: whole characters while they fit the
// limit (a single byte while the bytes so far plus one stay below it, a
// double byte while the bytes so far plus two do not pass it), then "..."
// when something was cut.
std::string ShortenText(const char* text, size_t limit = 26);

// What a navigation the chat view refuses shows: the part before the first
// colon (at most 31 bytes) as the caption, the part after it up to the first
// white space (at most 259 bytes) as the text.
void SplitRefusedUrl(const char* url, std::string* caption, std::string* text);
