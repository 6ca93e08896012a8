// The HTML target's input: a stream of operations, each an op byte (its low
// four bits pick the operation) and the bytes it takes. Shared by the target
// and the seed writer, so the seeds follow the vocabulary.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz_html {

inline const char* const kTags[] = {"font", "b", "i", "u", "a", "div", "p", "span", "table", "tr", "td", "ul", "ol",
                                    "li", "br", "img", "h1", "pre", "center", "style", "script", "title", "html",
                                    "head", "body", "big", "small", "sub", "sup", "s", "hr", "th", "tbody", "!--"};
inline const char* const kEntities[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&nbsp;", "&#20013;", "&#x6587;", "&#0;",
                                        "&#99999999;", "&#x110000;", "&bogus;", "&am", "&#", "&"};
inline const char* const kAttrs[] = {
    " color=\"#ff0000\"", " COLOR=\"#%06x\"", " color=red", " size=7", " size=-99", " face=\"\xCB\xCE\xCC\xE5\"",
    " href=\"app:12\"", " href=\"http://example.com/\"", " href=\"file:///etc/passwd\"", " src=\"missing.png\"",
    " src=\"../x.png\"", " style=\"font-size:300px\"", " style=\"width:-5px;margin:-100px\"",
    " style=\"background-image:url(x.bmp)\"", " style=\"white-space:pre;line-height:0\"",
    " style=\"float:left;position:absolute;left:-9999px\"", " style=\"list-style-type:upper-roman\"", " colspan=0",
    " rowspan=99999", " width=100%", " bgcolor=#00ff00", " class=\"a b\"", " style=\"display:table-cell\"",
    " style=\"border:99px solid red\""};
// Whole GBK characters.
inline const char* const kGbk[] = {"\xD6\xD0", "\xCE\xC4", "\xA3\xAC", "\xA1\xA3", "\x81\x40", "\xFE\xFE", "\xA1\xA1"};

enum Op : uint8_t {
  kWrite = 0,        // write the piece gathered so far
  kOpen = 1,         // <tag>; takes a tag index
  kClose = 2,        // </tag>; takes a tag index
  kTagAttr = 3,      // <tag attr>; takes a tag and an attribute (and a second with 0x80; "/>" with 0x40)
  kEntity = 4,       // takes an entity index
  kGbkChar = 5,      // takes a character index
  kLeadByte = 6,     // a lead byte alone (a cut character); takes its offset from 0x81
  kLess = 7,         // a bare '<'
  kDocument = 8,     // opens the document again; with 0x10 closes it
  kWidth = 9,        // takes the width / 3
  kDraw = 10,        // takes the scroll offset / 4; the text is read back too
  kClick = 11,       // takes x and y / 8
  kRaw = 12,         // 12..15: 3, 6, 9 or 12 raw bytes follow
};

}  // namespace fuzz_html
