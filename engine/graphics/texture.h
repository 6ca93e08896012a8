// Texture: the engine's only image type, a 32-bit ARGB pixel buffer (bytes
// B, G, R, A in memory), top row first, rows `Pitch()` pixels apart.
//
// Pitch rule for buffers a texture allocates (and for the back buffer):
// pitch = (width + 3) / 4 * 4 + 4, so every row has at least 4 spare pixels
// (width 1024 gives 1028, width 1 gives 8). The spare columns belong to the
// buffer, not to the image: only Fill() writes them.
//
// Blits take (destination x, y, source texture, source x, y, w, h). Both
// rectangles are clipped together: whatever is cut from one side of either
// rectangle is cut from the same side of the other, so the pixel that lands
// at (x, y) is always the source's (sx, sy). Every blit returns false when
// nothing of the pair remains, else true (also when its alpha or tint made
// it draw nothing). A source pixel of alpha 0 never changes the destination.
// Except where a whole pixel is copied, only B, G and R of the destination
// change; its alpha byte is kept.
//
// Not thread-safe; a texture is drawn from one thread at a time.
#pragma once

#include "platform/plat.h"

#include <cstddef>
#include <cstdint>

using HTEXTURE = uint32_t;                 // texture handle (0 = none), see handles.h

// Largest width or height a texture may have; larger requests fail.
constexpr uint32_t kMaxTextureSide = 16384;

// Row length in pixels of a buffer of that width under the pitch rule.
constexpr uint32_t TexturePitchFor(uint32_t width) { return (width + 3) / 4 * 4 + 4; }

// The draw modes of the renderer and of the mode blits.
enum BlendMode : uint32_t {
  BLEND_ALPHA = 0,                         // alpha blend (mode 0)
  BLEND_ADD = 1,                           // saturating add (mode 1)
  BLEND_SUBTRACT = 2,                      // saturating subtract (mode 2)
  BLEND_GREY = 3,                          // greyscale, then alpha blend (mode 3)
};

// A rectangle of a texture plus a draw alpha: the cell of sprite drawing,
// animation frames and video surfaces. 24 bytes, handle kept as u32.
struct SpriteDesc {
  HTEXTURE texture = 0;                    // source texture
  int32_t x = 0, y = 0, w = 0, h = 0;      // source rectangle in it
  uint8_t alpha = 0;                       // draw alpha, 255 opaque

  SpriteDesc() = default;
  void Set(HTEXTURE tex, int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint8_t a) {
    texture = tex; x = sx; y = sy; w = sw; h = sh; alpha = a;
  }
};
static_assert(sizeof(SpriteDesc) == 24, "SpriteDesc is a 24-byte record");

// Clips (x, y, w, h) to an image of W x H in place. A w or h of 0 means "up to
// the right / bottom edge". False when nothing of the rectangle is in the image.
bool ClipRect(int32_t W, int32_t H, int32_t& x, int32_t& y, int32_t& w, int32_t& h);

// One pixel blended by its source alpha: 0 leaves it, 255 replaces it.
void BlendPixel(uint32_t* pixel, uint32_t colour);

class Texture {
 public:
  // ---- construction (both throw int 0 on a zero or oversized side) --------
  Texture(uint32_t width, uint32_t height, uint32_t fill);          // owns a pitch-rule buffer, all set to fill
  Texture(uint32_t width, uint32_t height, uint32_t* pixels, uint32_t pitch);  // wraps a caller's buffer
  ~Texture();                              // frees the pixels only when owned
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Non-throwing factory: null for a zero or oversized side or no memory.
  static Texture* Create(uint32_t width, uint32_t height, uint32_t fill);

  // ---- queries --------------------------------------------------------------
  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }
  uint32_t Pitch() const { return pitch_; }            // row length in pixels
  uint32_t PitchBytes() const { return pitchBytes_; }  // row length in bytes
  bool OwnsPixels() const { return ownsPixels_ != 0; }
  uint32_t* Pixels() { return pixels_; }
  const uint32_t* Pixels() const { return pixels_; }
  uint32_t* Row(uint32_t y) { return pixels_ + size_t(y) * pitch_; }
  const uint32_t* Row(uint32_t y) const { return pixels_ + size_t(y) * pitch_; }
  uint32_t At(uint32_t x, uint32_t y) const { return Row(y)[x]; }
  bool Intersects(int32_t x, int32_t y, int32_t w, int32_t h) const;  // any part inside the image

  // ---- primitives (no blend mode applies) -----------------------------------
  void Fill(uint32_t colour);                                          // every pixel, an own buffer's padding too
  bool FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);  // set, no blending
  // Bresenham line, both ends included, each pixel through BlendPixel; pixels
  // outside the image or outside `clip` (when given) are skipped.
  bool DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour,
                const plat::RECT* clip = nullptr);
  // Outline of the rectangle clipped to the image (and to `clip`): four lines,
  // the corners blended twice. False when nothing remains.
  bool DrawRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour,
                const plat::RECT* clip = nullptr);

  // ---- blits (source alpha, or a draw alpha D, or a tint colour C) ----------
  bool Blit(int32_t x, int32_t y, const Texture* src, int32_t sx, int32_t sy, int32_t w, int32_t h);
  bool BlendBlit(int32_t x, int32_t y, const Texture* src, int32_t sx, int32_t sy, int32_t w, int32_t h, uint8_t D);
  bool AddBlit(int32_t x, int32_t y, const Texture* src, int32_t sx, int32_t sy, int32_t w, int32_t h, uint8_t D);
  bool SubtractBlit(int32_t x, int32_t y, const Texture* src, int32_t sx, int32_t sy, int32_t w, int32_t h, uint8_t D);
  bool GreyBlit(int32_t x, int32_t y, const Texture* src, int32_t sx, int32_t sy, int32_t w, int32_t h, uint8_t D);
  // Tinted: the source gives only coverage (its alpha); colour from C, draw alpha = C's alpha.
  bool TintBlit(int32_t x, int32_t y, const Texture* src, int32_t sx, int32_t sy, int32_t w, int32_t h, uint32_t C);
  bool TintAddBlit(int32_t x, int32_t y, const Texture* src, int32_t sx, int32_t sy, int32_t w, int32_t h, uint32_t C);
  bool TintSubtractBlit(int32_t x, int32_t y, const Texture* src, int32_t sx, int32_t sy, int32_t w, int32_t h, uint32_t C);
  bool TintGreyBlit(int32_t x, int32_t y, const Texture* src, int32_t sx, int32_t sy, int32_t w, int32_t h, uint32_t C);  // blends as mode 0

  // ---- filling from raw image data (the image readers) ----------------------
  // Copies min(|h|, Height()) rows of w pixels from a 24-bit (B, G, R; stored
  // opaque) or 32-bit (B, G, R, A) buffer of sourceBytes bytes whose rows are
  // sourcePitchBytes apart; with flip the source's last row becomes the
  // texture's first. The source is never written. False when the source is
  // missing or too short, w < 1 or w > Width(), |h| > Height(), or bpp is
  // neither 24 nor 32.
  bool LoadPixels(const void* source, size_t sourceBytes, uint32_t sourcePitchBytes,
                  int32_t w, int32_t h, uint32_t bitsPerPixel, bool flip);

 private:
  uint8_t ownsPixels_ = 0;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  uint32_t pitch_ = 0;
  uint32_t pitchBytes_ = 0;
  uint32_t* pixels_ = nullptr;
};

// Covers the area (x, y, areaW, areaH) of dst with copies of the source
// rectangle, starting at the area's top-left, cut (never scaled) at the area's
// right and bottom edges and at `clip`. Always the mode-0 rule with `alpha`
// (source alpha when 255), never a tint. Returns false always.
bool TiledBlit(Texture* dst, int32_t x, int32_t y, int32_t areaW, int32_t areaH, const Texture* src,
               int32_t sx, int32_t sy, int32_t tileW, int32_t tileH, uint8_t alpha,
               const plat::RECT* clip);

// Copies the rectangle (sx, sy, w, h) of the texture to the window's client
// area at (dx, dy); both clipped to the texture's size. False when nothing is
// left or the window refuses it.
bool PresentToWindow(plat::HWND window, const Texture* tex, int32_t dx, int32_t dy,
                     int32_t sx, int32_t sy, int32_t w, int32_t h);
