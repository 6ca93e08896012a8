// SoftRenderer: draw lists, queueing, flush and presentation.
#include "engine/graphics/soft_renderer.h"

#include "engine/graphics/handle_pool.h"
#include "engine/graphics/image_io.h"
#include "engine/graphics/scene_changes.h"
#include "engine/graphics/xfont.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// (x, y, w, h) as a rectangle, saturated to the i32 range.
plat::RECT RectOf(int32_t x, int32_t y, int64_t w, int64_t h) {
  int64_t r = std::min<int64_t>(int64_t(x) + w, INT32_MAX), b = std::min<int64_t>(int64_t(y) + h, INT32_MAX);
  return {x, y, int32_t(r), int32_t(b)};
}

// Bounds for commands whose extent is not known when queued; the quick bounds test in DrawCommands
// never rejects them.
constexpr plat::RECT kEverywhere{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};

// Record lists grow in whole blocks (1024 records, 10240 text bytes).
template <typename V>
void ReserveBlocks(V& v, size_t extra, size_t block) {
  // A full list of 1024 needs 1025 for one more, which gives 1025 / 1024 + 1 = 2 blocks, so room
  // for 2048.
  size_t need = v.size() + extra;
  if (need > v.capacity()) v.reserve((need / block + 1) * block);
}

}  // namespace

// ---- construction and size --------------------------------------------------------------

SoftRenderer::SoftRenderer(plat::HWND) {
  try {
    commands_.reserve(1024);
    params_.reserve(1024);
    sprites_.reserve(1024);
    texts_.reserve(1024);
    textBytes_.reserve(10240);
  } catch (const std::bad_alloc&) {
    // The lists grow when the first commands are queued instead.
  }
}

SoftRenderer::~SoftRenderer() {
  // The handle leaves the pool before the texture is deleted, so that the pool is not left holding
  // a dangling pointer.
  if (ownSprite_.texture) GlobalHandlePools().texture.Remove(ownSprite_.texture);
  delete backBuffer_;
}

bool SoftRenderer::Resize(uint32_t w, uint32_t h) {
  if (w == 0 || h == 0) return false;
  if (backBuffer_ && uint32_t(bounds_.right) == w && uint32_t(bounds_.bottom) == h) return true;
  HandlePool& pool = GlobalHandlePools().texture;
  if (ownSprite_.texture) pool.Remove(ownSprite_.texture);
  ownSprite_.texture = 0;
  // The buffer is replaced only when a side is too small. Going from 800x600 to 640x480 keeps the
  // larger buffer and shrinks bounds_, so bounds_ and not the texture's size tells how large the
  // picture is.
  if (!backBuffer_ || backBuffer_->Width() < w || backBuffer_->Height() < h) {
    delete backBuffer_;
    backBuffer_ = Texture::Create(w, h, 0);
  }
  if (!backBuffer_) {
    // Empty bounds keep later marks from making anything dirty, and the null buffer makes Flush
    // return and the queueing calls refuse.
    bounds_ = dirty_ = plat::RECT{};
    return false;
  }
  uint32_t handle = pool.Add(backBuffer_);
  // Without a handle the renderer can still be drawn on and presented; only DrawInto fails,
  // because QueueSprite refuses texture 0.
  ownSprite_.texture = handle == HandlePool::kRefused ? 0 : handle;
  bounds_ = plat::RECT{0, 0, int32_t(w), int32_t(h)};
  dirty_ = bounds_;
  NoteDrawChange();
  return true;
}

// ---- state ----------------------------------------------------------------------------------

void SoftRenderer::MarkDirty(const plat::RECT* r) {
  if (MarkDirtyPresentedNow(r)) NoteDrawChange();
}

// Does the marking for MarkDirty but leaves the change count alone, for areas that the scene being
// drawn will show itself. Answers false when nothing of the rectangle lies on the picture.
bool SoftRenderer::MarkDirtyPresentedNow(const plat::RECT* r) {
  if (!r) {
    dirty_ = bounds_;
    return true;
  }
  // Cutting to the bounds first keeps dirty_ inside the picture, which Flush and Present rely on
  // when they use it as buffer coordinates.
  plat::RECT in = RectIntersect(*r, bounds_);
  if (RectEmpty(in)) return false;
  // There is one dirty rectangle, not a list: marking (0, 0, 10, 10) and (90, 90, 100, 100) makes
  // the whole 100x100 square dirty.
  dirty_ = RectUnion(dirty_, in);
  return true;
}

void SoftRenderer::SetClip(const plat::RECT* r) { clip_ = r ? *r : plat::RECT{}; }

uint32_t SoftRenderer::SetBlendMode(uint32_t mode) {
  uint32_t prev = blend_ & 0xFF;
  blend_ = mode <= BLEND_GREY ? mode : BLEND_ALPHA;
  return prev;
}

// Switching off still lets one more scene through: PRESENT_LAST draws and presents as usual, and
// Present then moves on to PRESENT_OFF. Switching on marks everything, since Flush threw away the
// dirty areas in between.
void SoftRenderer::SetPresentation(bool on) {
  if (on) {
    presentation_ = PRESENT_ON;
    dirty_ = bounds_;
  } else {
    presentation_ = PRESENT_LAST;
  }
  NoteDrawChange();
}

// The lists are emptied together because commands hold indices into the others. Clearing keeps
// their capacity, so the next scene can queue without allocating. The clip goes as well and must
// be set again.
void SoftRenderer::ResetDrawLists() {
  clip_ = plat::RECT{};
  commands_.clear();
  params_.clear();
  sprites_.clear();
  texts_.clear();
  textBytes_.clear();
}

// ---- queueing ------------------------------------------------------------------------------

bool SoftRenderer::CommandClip(const plat::RECT* arg, plat::RECT* out) const {
  *out = clip_;
  // An empty rectangle means no clip, both here and in DrawCommands. Two clips that do not meet
  // must therefore answer false: passing on their empty intersection would draw the command
  // unclipped.
  if (arg && !RectEmpty(*arg)) {
    if (RectEmpty(clip_)) {
      *out = *arg;
    } else {
      *out = RectIntersect(*arg, clip_);
      if (RectEmpty(*out)) return false;
    }
  }
  return true;
}

bool SoftRenderer::Queue(DrawKind kind, const plat::RECT& clip, const plat::RECT& bounds, const DrawParam* params,
                         uint32_t paramCount, const SpriteDesc* sprite, const char* text, HXFONT font,
                         uint32_t value) {
  // The closing zero is stored too, since DrawTextCommand hands the bytes to the font as a C
  // string.
  size_t textLen = text ? std::strlen(text) + 1 : 0;
  // Commands keep their positions in these lists as 32-bit numbers, so the lists may not outgrow
  // that range.
  if (params_.size() + paramCount > UINT32_MAX || textBytes_.size() + textLen > UINT32_MAX) return false;
  try {
    // Make room in every list first, so a failure leaves the queue as it was.
    ReserveBlocks(commands_, 1, 1024);
    ReserveBlocks(params_, paramCount, 1024);
    if (sprite) ReserveBlocks(sprites_, 1, 1024);
    if (text) {
      ReserveBlocks(texts_, 1, 1024);
      ReserveBlocks(textBytes_, textLen, 10240);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  DrawCommand cmd;
  cmd.kind = kind;
  cmd.blend = uint16_t(blend_);
  cmd.firstParam = uint32_t(params_.size());
  cmd.paramCount = paramCount;
  cmd.clip = clip;
  cmd.value = value;
  cmd.bounds = bounds;
  if (sprite) {
    // For sprites and texts the value is an index into their list and replaces the argument; a
    // show keeps its handle there. The index is taken before the push, so it names the new record.
    cmd.value = uint32_t(sprites_.size());
    cmd.valueSize = sizeof(SpriteDesc);
    sprites_.push_back(*sprite);
  } else if (text) {
    cmd.value = uint32_t(texts_.size());
    cmd.valueSize = sizeof(DrawTextRecord);
    texts_.push_back(DrawTextRecord{font, uint32_t(textBytes_.size()), uint32_t(textLen), 0});
    textBytes_.insert(textBytes_.end(), text, text + textLen);
  }
  params_.insert(params_.end(), params, params + paramCount);
  commands_.push_back(cmd);
  return true;
}

bool SoftRenderer::QueueSprite(const plat::RECT* clip, int32_t x, int32_t y, int32_t areaW, int32_t areaH,
                               uint32_t tint, const SpriteDesc* sprite) {
  plat::RECT c;
  if (!CommandClip(clip, &c)) return true;
  if (!backBuffer_ || !sprite || sprite->texture == 0 || sprite->alpha == 0) return false;
  if (sprite->x < 0 || sprite->y < 0 || sprite->w < 1 || sprite->h < 1) return false;
  bool tiled = areaW != 0 && areaH != 0;
  if (!backBuffer_->Intersects(x, y, tiled ? areaW : sprite->w, tiled ? areaH : sprite->h)) return false;
  // Scales the tint's alpha by the sprite's: 0x80 with sprite alpha 255 gives 129 * 255 >> 8 =
  // 128. Adding 1 lets 255 with 255 stay 255. A tint of 0 stays 0 for sprite alphas up to 255,
  // which DrawSprite needs to choose its untinted calls.
  uint32_t effTint = ((((tint >> 24) + 1) * sprite->alpha) >> 8) << 24 | (tint & 0x00FFFFFFu);
  DrawParam p[2] = {{x, y, effTint}, {areaW, areaH, tint}};
  plat::RECT bounds = RectOf(x, y, tiled ? areaW : sprite->w, tiled ? areaH : sprite->h);
  return Queue(DRAW_SPRITE, c, bounds, p, 2, sprite, nullptr, 0, 0);
}

bool SoftRenderer::QueueText(const plat::RECT* clip, int32_t x, int32_t y, int32_t, int32_t, uint32_t colour,
                             const char* text, HXFONT font) {
  plat::RECT c;
  if (!CommandClip(clip, &c)) return true;
  if (!backBuffer_ || colour == 0 || font == 0 || !text || !*text || !GetXFont(font)) return false;
  // The size measured here travels with the command as its second parameter, so the flush clips to
  // it without measuring again.
  plat::SIZE size = MeasureText(font, text);
  // A text of control characters only ("\t") measures 0 wide; it is still
  // queued when its place lies on the buffer, so a side of 0 counts as 1 here.
  if (!backBuffer_->Intersects(x, y, std::max<int32_t>(size.cx, 1), std::max<int32_t>(size.cy, 1))) return false;
  DrawParam p[2] = {{x, y, colour}, {size.cx, size.cy, colour}};
  return Queue(DRAW_TEXT, c, RectOf(x, y, size.cx, size.cy), p, 2, nullptr, text, font, 0);
}

bool SoftRenderer::QueueFill(const plat::RECT* clip, int32_t x, int32_t y, int32_t w, int32_t h,
                             uint32_t colour) {
  plat::RECT c;
  if (!CommandClip(clip, &c)) return true;
  if (!backBuffer_ || !backBuffer_->Intersects(x, y, w, h)) return false;
  DrawParam p[2] = {{x, y, colour}, {w, h, colour}};
  return Queue(DRAW_FILL, c, RectOf(x, y, w, h), p, 2, nullptr, nullptr, 0, 0);
}

bool SoftRenderer::QueueRect(const plat::RECT* clip, int32_t x, int32_t y, int32_t w, int32_t h,
                             uint32_t colour) {
  plat::RECT c;
  if (!CommandClip(clip, &c)) return true;
  if (!backBuffer_) return false;
  DrawParam p[2] = {{x, y, colour}, {w, h, colour}};
  // A side of 0 or less reaches the buffer's edge once clipped: bounds unknown.
  plat::RECT bounds = w > 0 && h > 0 ? RectOf(x, y, w, h) : kEverywhere;
  return Queue(DRAW_OUTLINE, c, bounds, p, 2, nullptr, nullptr, 0, 0);
}

bool SoftRenderer::QueueLine(const plat::RECT* clip, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                             uint32_t colour) {
  plat::RECT c;
  if (!CommandClip(clip, &c)) return true;
  if (!backBuffer_) return false;
  DrawParam p[2] = {{x1, y1, colour}, {x2, y2, colour}};
  // Both end points belong to the line, so the exclusive right and bottom are one further: a
  // vertical line at x = 5 has bounds from 5 to 6. The sum is made in 64 bits because adding 1 to
  // INT32_MAX would overflow.
  plat::RECT bounds{std::min(x1, x2), std::min(y1, y2), int32_t(std::min<int64_t>(int64_t(std::max(x1, x2)) + 1, INT32_MAX)),
                    int32_t(std::min<int64_t>(int64_t(std::max(y1, y2)) + 1, INT32_MAX))};
  return Queue(DRAW_LINE, c, bounds, p, 2, nullptr, nullptr, 0, 0);
}

bool SoftRenderer::QueueShow(const plat::RECT* clip, int32_t x, int32_t y, int32_t, int32_t, uint32_t extra,
                             HSHOW show) {
  plat::RECT c;
  if (!CommandClip(clip, &c)) return true;
  if (!backBuffer_) return false;
  DrawParam p[1] = {{x, y, extra}};
  return Queue(DRAW_SHOW, c, kEverywhere, p, 1, nullptr, nullptr, 0, show);
}

bool SoftRenderer::DrawInto(SoftRenderer* target, int32_t x, int32_t y) {
  // A renderer may not draw into itself, as its buffer would be source and destination at once.
  // The picture is queued by handle, not copied, so the target shows the pixels this buffer holds
  // when the target is flushed.
  if (!target || target == this) return false;
  return target->QueueSprite(nullptr, x, y, 0, 0, 0, &ownSprite_);
}

// ---- flush -------------------------------------------------------------------------------------

void SoftRenderer::DrawSprite(const DrawCommand& cmd, const plat::RECT& C) {
  const SpriteDesc& s = sprites_[cmd.value];
  const DrawParam& p0 = params_[cmd.firstParam];
  const DrawParam& p1 = params_[cmd.firstParam + 1];
  HandlePool& pool = GlobalHandlePools().texture;
  const Texture* tex = static_cast<const Texture*>(pool.Get(s.texture));
  if (!tex) return;  // freed since it was queued
  // The flag is held while the texture is being read and taken off at the end. Nothing between the
  // two may return early, or it would stay set.
  pool.SetFlags(s.texture, pool.Flags(s.texture) | HandlePool::kFlagDrawing);
  int32_t x = p0.a, y = p0.b;
  uint32_t tint = p0.c;
  if (p1.a != 0 && p1.b != 0) {
    plat::RECT I = RectIntersect(RectOf(x, y, p1.a, p1.b), C);
    // Tiling passes on only the sprite's alpha; tint and blend mode play no part.
    if (!RectEmpty(I)) TiledBlit(backBuffer_, x, y, p1.a, p1.b, tex, s.x, s.y, s.w, s.h, s.alpha, &I);
  } else {
    plat::RECT T = RectOf(x, y, s.w, s.h);
    plat::RECT I = RectIntersect(T, C);
    if (!RectEmpty(I)) {
      // Moves the source by as much as the clip cut off at the left and top. A sprite with s.x =
      // 32 drawn at x = -10 and clipped at 0 is read from 32 + 10 = 42.
      int32_t sx = s.x + (I.left - T.left), sy = s.y + (I.top - T.top);
      int32_t w = I.right - I.left, h = I.bottom - I.top;
      Texture* bb = backBuffer_;
      if (tint != 0) {
        switch (cmd.blend) {
          case BLEND_ADD: bb->TintAddBlit(I.left, I.top, tex, sx, sy, w, h, tint); break;
          case BLEND_SUBTRACT: bb->TintSubtractBlit(I.left, I.top, tex, sx, sy, w, h, tint); break;
          case BLEND_GREY: bb->TintGreyBlit(I.left, I.top, tex, sx, sy, w, h, tint); break;
          default: bb->TintBlit(I.left, I.top, tex, sx, sy, w, h, tint); break;
        }
      } else {
        switch (cmd.blend) {
          case BLEND_ADD: bb->AddBlit(I.left, I.top, tex, sx, sy, w, h, s.alpha); break;
          case BLEND_SUBTRACT: bb->SubtractBlit(I.left, I.top, tex, sx, sy, w, h, s.alpha); break;
          case BLEND_GREY: bb->GreyBlit(I.left, I.top, tex, sx, sy, w, h, s.alpha); break;
          default:
            // Blit takes no alpha, so it serves only sprites at full alpha.
            if (s.alpha == 255) bb->Blit(I.left, I.top, tex, sx, sy, w, h);
            else bb->BlendBlit(I.left, I.top, tex, sx, sy, w, h, s.alpha);
            break;
        }
      }
    }
  }
  pool.SetFlags(s.texture, pool.Flags(s.texture) & ~HandlePool::kFlagDrawing);
}

void SoftRenderer::DrawTextCommand(const DrawCommand& cmd, const plat::RECT& C) {
  const DrawParam& p0 = params_[cmd.firstParam];
  const DrawParam& p1 = params_[cmd.firstParam + 1];
  // Text that measured 0 wide may have been queued, but it has nothing to draw.
  if (p1.a < 1 || p1.b < 1) return;
  plat::RECT I = RectIntersect(RectOf(p0.a, p0.b, p1.a, p1.b), C);
  if (RectEmpty(I)) return;
  const DrawTextRecord& t = texts_[cmd.value];
  XFont* font = GetXFont(t.font);
  if (!font) return;
  const char* text = textBytes_.data() + t.offset;
  // The colour is state of the font, which several commands may share, so it is set again before
  // each text.
  font->SetColour(p0.c);
  switch (cmd.blend) {
    case BLEND_ADD: font->DrawTextAdd(backBuffer_, p0.a, p0.b, text, &I); break;
    case BLEND_SUBTRACT: font->DrawTextSubtract(backBuffer_, p0.a, p0.b, text, &I); break;
    case BLEND_GREY: font->DrawText(backBuffer_, p0.a, p0.b, text, &I); break;
    default: font->DrawTextBlend(backBuffer_, p0.a, p0.b, text, &I); break;
  }
}

// Brings the dirty part of the buffer up to date from the queued commands. It leaves dirty_ for
// Present, which needs it to know what to show, and the lists for ResetDrawLists.
void SoftRenderer::Flush() {
  if (!backBuffer_) return;
  if (presentation_ == PRESENT_OFF) {
    dirty_ = plat::RECT{};
    return;
  }
  if (clear_ != 0) {
    // Filling wipes the whole picture, so all of it must be dirty or commands outside the old
    // dirty area would not be drawn again. The colour is used once and then reset.
    dirty_ = bounds_;
    backBuffer_->Fill(clear_);
    clear_ = 0;
  }
  if (RectEmpty(dirty_) || commands_.empty()) return;
  DrawCommands(dirty_);
}

// Draws every queued command that meets `area` (within the dirty rectangle), clipped to it.
void SoftRenderer::DrawCommands(const plat::RECT& area) {
  // Commands run in the order they were queued, so later ones cover earlier ones.
  for (const DrawCommand& cmd : commands_) {
    // Right and bottom are exclusive, so rectangles that only share an edge do not meet. This
    // cheap test spares the clip work and the lookups of textures and fonts.
    if (cmd.bounds.bottom <= area.top || cmd.bounds.top >= area.bottom || cmd.bounds.right <= area.left ||
        cmd.bounds.left >= area.right)
      continue;
    plat::RECT C = RectEmpty(cmd.clip) ? area : RectIntersect(cmd.clip, area);
    if (RectEmpty(C)) continue;
    const DrawParam& p0 = params_[cmd.firstParam];
    switch (cmd.kind) {
      case DRAW_SPRITE: DrawSprite(cmd, C); break;
      case DRAW_TEXT: DrawTextCommand(cmd, C); break;
      case DRAW_FILL: {
        const DrawParam& p1 = params_[cmd.firstParam + 1];
        // A fill can be cut to the clip beforehand, because any part of a solid rectangle looks
        // the same as the whole drawn through a clip.
        plat::RECT I = RectIntersect(RectOf(p0.a, p0.b, p1.a, p1.b), C);
        if (!RectEmpty(I)) backBuffer_->FillRect(I.left, I.top, I.right - I.left, I.bottom - I.top, p0.c);
        break;
      }
      case DRAW_SHOW: {
        FlashShowBase* show = GetShow(cmd.value);
        if (show) show->Draw(backBuffer_, p0.a, p0.b, p0.c);
        break;
      }
      case DRAW_OUTLINE: {
        const DrawParam& p1 = params_[cmd.firstParam + 1];
        // The outline keeps its full size and is given the clip separately; cutting the rectangle
        // first would draw false borders along the clip's edges.
        backBuffer_->DrawRect(p0.a, p0.b, p1.a, p1.b, p0.c, &C);
        break;
      }
      case DRAW_LINE: {
        const DrawParam& p1 = params_[cmd.firstParam + 1];
        // The line keeps its real end points for the same reason: moving them to the clip could
        // change its slope.
        backBuffer_->DrawLine(p0.a, p0.b, p1.a, p1.b, p0.c, &C);
        break;
      }
      default: break;
    }
  }
}

// ---- presentation ---------------------------------------------------------------------------------

bool SoftRenderer::Present(plat::HWND window) {
  bool shown = false;
  if (backBuffer_ && !RectEmpty(dirty_)) {
    // Source and destination are the same position, since buffer and window coordinates agree
    // here.
    shown = PresentToWindow(window, backBuffer_, dirty_.left, dirty_.top, dirty_.left, dirty_.top,
                            dirty_.right - dirty_.left, dirty_.bottom - dirty_.top);
    dirty_ = plat::RECT{};
  }
  // Changes state even when nothing was dirty, so the one scene allowed after switching off is
  // used up by any call.
  if (presentation_ == PRESENT_LAST) presentation_ = PRESENT_OFF;
  return shown;
}

bool SoftRenderer::PresentTo(plat::HWND window, const plat::POINT* dest, const plat::RECT* source) {
  if (!backBuffer_) return false;
  plat::RECT s = source ? RectIntersect(*source, bounds_) : bounds_;
  if (RectEmpty(s)) return false;
  // Without a destination the part lands where it lies in the buffer: a source starting at (10,
  // 20) goes to (10, 20). dirty_ is left alone, because this only repeats pixels already drawn and
  // the next Present still has its own area to show.
  int32_t dx = dest ? dest->x : s.left, dy = dest ? dest->y : s.top;
  return PresentToWindow(window, backBuffer_, dx, dy, s.left, s.top, s.right - s.left, s.bottom - s.top);
}

bool SoftRenderer::SaveImage(const char* path, uint8_t format) {
  if (!backBuffer_ || !path || RectEmpty(bounds_)) return false;
  // The buffer may be larger than the bounds: write only the picture.
  Texture view(uint32_t(bounds_.right), uint32_t(bounds_.bottom), backBuffer_->Pixels(), backBuffer_->Pitch());
  switch (format) {
    case IMAGE_BMP: return SaveBmpFile(&view, path);
    case IMAGE_PNG: return SavePngFile(&view, path);
    case IMAGE_JPEG: return SaveJpegFile(&view, path);
    case IMAGE_TGA: return SaveTgaFile(&view, path);
    default: return SaveTextureFileByName(&view, path, 1);
  }
}
