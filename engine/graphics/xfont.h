// XFont: the engine's text font, glyphs rendered once into small textures
// (colour 0, coverage in alpha) and blitted tinted from that cache. Game code
// holds fonts as HXFONT handles (handles.h). The layout is a fixed grid of two
// widths: codes up to 128 advance by the average width, others (GBK double-byte
// characters and single bytes 129..255) by the maximum width.
//
// The graphics core calls only the members below; the font's own source
// file defines them and keeps its state behind `impl_`.
#pragma once

#include "engine/graphics/handles.h"
#include "engine/graphics/texture.h"
#include "platform/plat.h"

#include <cstdint>
#include <memory>

class XFont {
 public:
  XFont();
  ~XFont();
  XFont(const XFont&) = delete;
  XFont& operator=(const XFont&) = delete;

  bool Create(const LogFont* font, uint32_t style, uint32_t reserved);  // null font = the default description
  void SetColour(uint32_t argb);                 // colour of the next draw
  const LogFont* GetLogFont() const;
  int32_t GetHeight() const;                     // tmHeight
  plat::SIZE MeasureText(const char* text) const;
  // Renders the glyph of one code (a byte, or lead * 256 + trail) into the
  // cache, under the font's lock; nothing for a cached code or one >= 65535.
  // Drawing calls it for every code it meets uncached.
  void CacheGlyph(uint32_t code);

  // Draw routines, one per blend mode, clipped to `clip` (null = the target).
  void DrawTextBlend(Texture* target, int32_t x, int32_t y, const char* text, const plat::RECT* clip);     // mode 0
  void DrawTextAdd(Texture* target, int32_t x, int32_t y, const char* text, const plat::RECT* clip);       // mode 1
  void DrawTextSubtract(Texture* target, int32_t x, int32_t y, const char* text, const plat::RECT* clip);  // mode 2
  void DrawText(Texture* target, int32_t x, int32_t y, const char* text, const plat::RECT* clip);          // mode 3 (blends as 0)

  // Text GBK does not hold, by its Unicode code points (0-terminated), from
  // the font's face or a face of the system that has the character. East
  // Asian wide characters advance as GBK's double-byte ones, the others as
  // single bytes, and one that no face has takes no room. Drawn as
  // DrawTextBlend draws; measuring renders the glyphs it has not cached.
  plat::SIZE MeasureUnicode(const char32_t* text) const;
  void DrawUnicodeBlend(Texture* target, int32_t x, int32_t y, const char32_t* text, const plat::RECT* clip);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
