// Writers of both animation forms, for the asset generator and the tests.
#include "engine/resources/animation.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The low byte goes out first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
// Signed fields come through here cast to uint32_t, so -1 is written as four FF bytes.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// The byte count goes ahead of the text and no terminator follows, so a reader has to rely on the
// count. An empty name is four zero bytes.
void PutName(std::vector<uint8_t>& out, const char* s) {
  size_t n = strnlen(s, kAnimNameField - 1);
  PutU32(out, uint32_t(n));
  out.insert(out.end(), s, s + n);
}

// A name as an attribute value: the characters XML gives a meaning to are
// written as entities, so any name the reader took in reads back the same.
std::string Attribute(const char* s) {
  std::string out;
  for (; *s; ++s) {
    // Testing single bytes works for GBK text too: the second byte of a GBK pair is 0x40 or above,
    // and these four characters all lie below that.
    switch (*s) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += *s;
    }
  }
  return out;
}

}  // namespace

AnimFrame MakeAnimFrame(const char* texture, int32_t x, int32_t y, int32_t w, int32_t h) {
  AnimFrame f;
  std::snprintf(f.texture, sizeof f.texture, "%s", texture ? texture : "");
  f.x = x;
  f.y = y;
  f.w = w;
  f.h = h;
  f.alpha = 255;
  return f;
}

std::vector<uint8_t> PackAnimation(uint32_t width, uint32_t height, bool clip, const std::vector<AnimFrame>& frames) {
  std::vector<uint8_t> out;
  PutU32(out, kAnimMagic);
  PutU32(out, kAnimVersion);
  PutU32(out, 1);
  PutU32(out, 56);
  PutU32(out, width);
  PutU32(out, height);
  PutU32(out, clip ? 1 : 0);
  PutU32(out, uint32_t(frames.size()));
  for (const AnimFrame& f : frames) {
    // The length precedes its record, so it is worked out before the names are written. Names of
    // 4, 10 and 0 bytes give kAnimRecordFixedSize + 14. A field added to the record below must be
    // counted here as well.
    uint32_t length = kAnimRecordFixedSize + uint32_t(strnlen(f.keyword, 63) + strnlen(f.texture, 63) +
                                                      strnlen(f.effect, 63));
    PutU32(out, length);
    PutName(out, f.keyword);
    PutName(out, f.texture);
    PutU32(out, f.reserved);
    PutU32(out, uint32_t(f.x));
    PutU32(out, uint32_t(f.y));
    PutU32(out, uint32_t(f.w));
    PutU32(out, uint32_t(f.h));
    out.push_back(f.alpha);
    PutU32(out, uint32_t(f.offsetX));
    PutU32(out, uint32_t(f.offsetY));
    PutU32(out, uint32_t(f.method));
    PutU32(out, uint32_t(f.sleep));
    PutName(out, f.effect);
  }
  return out;
}

std::string AnimationScript(uint32_t width, uint32_t height, bool clip, const std::vector<AnimFrame>& frames) {
  std::string out = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n";
  char line[512];
  std::snprintf(line, sizeof line, "<animation size=\"%u,%u\" clip=\"%d\">\n", width, height, clip ? 1 : 0);
  out += line;
  for (const AnimFrame& f : frames) {
    out += "  <aniframe";
    // An empty keyword or effect leaves its attribute out, while texture is written even when
    // empty. Names are appended as strings, so entities that lengthen them can't overrun or be cut
    // by the fixed line buffer, which takes only numbers.
    if (f.keyword[0]) out += " keyword=\"" + Attribute(f.keyword) + "\"";
    out += " texture=\"" + Attribute(f.texture) + "\"";
    std::snprintf(line, sizeof line,
                  " bounds=\"%d,%d,%d,%d\" alpha=\"%u\" offset=\"%d,%d\" method=\"%d\" sleep=\"%d\"",
                  f.x, f.y, f.w, f.h, unsigned(f.alpha), f.offsetX, f.offsetY, f.method, f.sleep);
    out += line;
    if (f.effect[0]) out += " effect=\"" + Attribute(f.effect) + "\"";
    out += "/>\n";
  }
  out += "</animation>\n";
  return out;
}
