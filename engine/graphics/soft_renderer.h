// SoftRenderer: the software 2D renderer behind a Painter. It owns a back
// buffer and draws deferred: during a frame only commands are queued; Flush
// draws, in queue order, the commands whose clip meets the dirty rectangle,
// clipped to it, and Present copies only the dirty rectangle to the window
// (through the platform layer's presenter). Pixels outside the dirty
// rectangle are never touched by a flush.
//
// Main thread only (under the root's drawing lock during a frame).
#pragma once

#include "engine/graphics/handles.h"
#include "engine/graphics/rect.h"
#include "engine/graphics/texture.h"
#include "platform/plat.h"

#include <cstdint>
#include <vector>

// Kinds of queued commands.
enum DrawKind : uint16_t {
  DRAW_SPRITE = 0, DRAW_TEXT = 1, DRAW_FILL = 3, DRAW_SHOW = 4, DRAW_OUTLINE = 5, DRAW_LINE = 6,
};

// One queued command. Indexes are 32-bit, so no frame is too large for them.
struct DrawCommand {
  uint16_t kind = 0;                       // DrawKind
  uint16_t blend = 0;                      // BlendMode at the time of queueing
  uint32_t firstParam = 0;                 // index of the first parameter record
  uint32_t paramCount = 0;                 // 2, or 1 for a show
  plat::RECT clip;                         // empty = no clip
  uint32_t value = 0;                      // sprite index, text index, HSHOW, else 0
  uint32_t valueSize = 0;                  // 24 sprite, 16 text, else 0
  plat::RECT bounds;                       // every pixel the command can touch lies inside
};

struct DrawParam {
  int32_t a = 0, b = 0;
  uint32_t c = 0;
};

struct DrawTextRecord {
  HXFONT font = 0;
  uint32_t offset = 0;                     // into the text bytes
  uint32_t length = 0;                     // including the terminating zero
  uint32_t reserved = 0;
};

// Presentation states.
enum : uint32_t { PRESENT_ON = 0, PRESENT_OFF = 1, PRESENT_LAST = 2 };

class SoftRenderer {
 public:
  explicit SoftRenderer(plat::HWND window = nullptr);  // the window is not kept; no back buffer until Resize
  ~SoftRenderer();
  SoftRenderer(const SoftRenderer&) = delete;
  SoftRenderer& operator=(const SoftRenderer&) = delete;

  // ---- size ---------------------------------------------------------------------
  bool Resize(uint32_t w, uint32_t h);     // false for a zero side or no memory (then draws nothing)
  uint32_t Width() const { return uint32_t(bounds_.right); }
  uint32_t Height() const { return uint32_t(bounds_.bottom); }
  Texture* BackBuffer() { return backBuffer_; }
  HTEXTURE BackBufferHandle() const { return ownSprite_.texture; }
  SpriteDesc& OwnSprite() { return ownSprite_; }  // how this picture is drawn into another renderer

  // ---- state ---------------------------------------------------------------------
  plat::RECT GetDirtyRect() const { return dirty_; }
  plat::RECT GetClip() const { return clip_; }
  void MarkDirty(const plat::RECT* r);     // union with r ∩ bounds; null = everything
  // The same, for an area that the open scene presents when it ends: nothing
  // is left for a later frame, so it is not counted as a change of the scene.
  // True when the area met the bounds.
  bool MarkDirtyPresentedNow(const plat::RECT* r);
  void SetClip(const plat::RECT* r);       // null = no clip
  uint32_t SetBlendMode(uint32_t mode);    // previous; values above 3 store 0
  uint32_t GetBlendMode() const { return blend_; }
  void SetClearColour(uint32_t argb) { clear_ = argb; }  // 0 = none; used by the next flush
  uint32_t GetClearColour() const { return clear_; }
  void SetPresentation(bool on);           // off: one more present; on: everything dirty
  uint32_t PresentationState() const { return presentation_; }

  // ---- the frame ----------------------------------------------------------------------
  void ResetDrawLists();                   // clip gone, queue empty
  void Flush();                            // draws the queue into the dirty rectangle
  bool Present(plat::HWND window);         // the dirty rectangle to the window, then dirty empty
  bool PresentTo(plat::HWND window, const plat::POINT* dest, const plat::RECT* source);  // repaint; dirty kept
  bool SaveImage(const char* path, uint8_t format);  // the picture within the bounds

  // ---- queueing: true also when the clip hides the command; false when refused --------
  bool QueueSprite(const plat::RECT* clip, int32_t x, int32_t y, int32_t areaW, int32_t areaH, uint32_t tint,
                   const SpriteDesc* sprite);
  bool QueueText(const plat::RECT* clip, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour,
                 const char* text, HXFONT font);
  bool QueueFill(const plat::RECT* clip, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
  bool QueueRect(const plat::RECT* clip, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
  bool QueueLine(const plat::RECT* clip, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
  bool QueueShow(const plat::RECT* clip, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t extra, HSHOW show);
  bool DrawInto(SoftRenderer* target, int32_t x, int32_t y);  // own sprite queued on target

  size_t QueuedCommands() const { return commands_.size(); }

 private:
  bool CommandClip(const plat::RECT* arg, plat::RECT* out) const;
  bool Queue(DrawKind kind, const plat::RECT& clip, const plat::RECT& bounds, const DrawParam* params,
             uint32_t paramCount, const SpriteDesc* sprite, const char* text, HXFONT font, uint32_t value);
  void DrawCommands(const plat::RECT& area);
  void DrawSprite(const DrawCommand& cmd, const plat::RECT& C);
  void DrawTextCommand(const DrawCommand& cmd, const plat::RECT& C);

  Texture* backBuffer_ = nullptr;          // may be larger than the renderer's bounds
  plat::RECT bounds_;
  plat::RECT dirty_;
  plat::RECT clip_;
  uint32_t presentation_ = PRESENT_ON;
  uint32_t blend_ = BLEND_ALPHA;
  uint32_t clear_ = 0;
  SpriteDesc ownSprite_;
  std::vector<DrawCommand> commands_;
  std::vector<DrawParam> params_;
  std::vector<SpriteDesc> sprites_;
  std::vector<DrawTextRecord> texts_;
  std::vector<char> textBytes_;
};

