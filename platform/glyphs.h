// Glyph source: one character of a font as an 8-bit coverage bitmap with its
// metrics, in place of GetGlyphOutline. The default source renders with
// FreeType from a face that fontconfig finds; tests can install their own.
//
// Face substitution: "宋体", "新宋体", "SimSun" and "NSimSun" are a Song/Ming
// face (AR PL UMing CN), "黑体" and "SimHei" WenQuanYi Zen Hei; any other
// name is matched by fontconfig with a Chinese language preference, so CJK
// text always has glyphs.
//
// Metrics follow the 12-pixel grid the layouts assume: for a height H (the
// absolute value of the font height) the cell height and the widest character
// are H, the average character is H / 2, and the ascent is the face's at that
// size, at most H. Glyphs are rendered at H pixels per em, from the face's
// bitmap strike when it has one.
//
// Not thread-safe: one source is used by one thread at a time (the font's lock).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

struct GlyphFontSpec {
  std::string face;            // GBK face name
  int32_t height = 12;         // as in the font description; the sign is ignored, 0 = 12
  int32_t weight = 400;        // 700 and above render bold
  bool italic = false;
  bool antialias = false;      // 65 grey levels instead of one bit
};

struct GlyphMetrics {
  int32_t height = 0;          // tmHeight
  int32_t ascent = 0;          // tmAscent
  int32_t aveCharWidth = 0;    // tmAveCharWidth
  int32_t maxCharWidth = 0;    // tmMaxCharWidth
};

struct GlyphBitmap {
  int32_t width = 0, height = 0;    // the black box
  int32_t originX = 0;              // left of the box from the pen
  int32_t originY = 0;              // top of the box above the baseline
  int32_t cellIncX = 0, cellIncY = 0;
  // width * height values, rows top-down: 0..64 when antialiased, else 0 or 1.
  std::vector<uint8_t> coverage;
};

class GlyphSource {
public:
  virtual ~GlyphSource() = default;
  virtual GlyphMetrics Metrics() const = 0;
  // code: a single byte, or lead * 256 + trail of a GBK character. False when the
  // character has no visible glyph (a space, an invalid code, a missing glyph).
  virtual bool Render(uint32_t code, GlyphBitmap* out) = 0;
  // A character GBK does not hold, by its Unicode code point, from the face
  // or, when the face lacks it, from a face of the system that has it.
  // False as for Render; a source without Unicode text renders none.
  virtual bool RenderUnicode(char32_t c, GlyphBitmap* out) {
    (void)c;
    (void)out;
    return false;
  }
};

// A source for the font, or null when no face can be opened or the height is
// above 256 pixels. Uses the installed factory, else FreeType.
std::unique_ptr<GlyphSource> CreateGlyphSource(const GlyphFontSpec& spec);
std::unique_ptr<GlyphSource> CreateFreeTypeGlyphSource(const GlyphFontSpec& spec);

using GlyphSourceFactory = std::function<std::unique_ptr<GlyphSource>(const GlyphFontSpec&)>;
void SetGlyphSourceFactory(GlyphSourceFactory factory);   // empty = FreeType again

// The font file (and face index in it) used for a GBK face name; "" when none.
std::string FindFontFile(const std::string& gbkFace, int* faceIndex);
// A font file (and face index) that has the character, near the GBK face
// name; "" when no face of the system has it.
std::string FindFontFileFor(const std::string& gbkFace, char32_t c, int* faceIndex);
// Starts the lookup of a face on a thread of its own (once), so that the first
// font of that face finds the answer instead of waiting for fontconfig to start.
void PrefetchFontFile(const std::string& gbkFace);
// A font file to use for every face instead of the lookup ("" = look up).
void SetFontFileOverride(const std::string& path);

}  // namespace plat
