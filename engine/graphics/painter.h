// Painter: the drawing interface of one window. Every control draws through
// it; the root begins and ends one scene per frame. Drawing calls queue
// commands on the current target (the back buffer, or a scene between
// BeginScene(scene) and EndScene); EndScene draws them and presents the dirty
// rectangle to the window.
//
// The drawing calls answer true also when the clip made the command
// invisible, and false when it was refused (bad arguments, wholly outside the
// back buffer, no memory, or no back buffer yet).
//
// Main thread only; the root holds its drawing lock from BeginScene to EndScene.
#pragma once

#include "engine/graphics/handles.h"
#include "engine/graphics/texture.h"
#include "platform/plat.h"

#include <cstdint>

class SoftRenderer;
struct ParticleInfo;
class ParticleEmitter;

class Painter {
 public:
  virtual ~Painter();

  // ---- frame and presentation ----------------------------------------------------------
  virtual void SetClearColour(uint32_t argb);            // target cleared by the next flush; 0 = none
  virtual bool BeginScene(HSCENE scene);                 // false (and a warning) when one is begun
  virtual void EndScene(bool present);                   // flush; present when the target is the back buffer
  virtual bool PresentTo(plat::HWND window, const plat::POINT* dest, const plat::RECT* source);  // repaint; null window = own
  virtual void DrawScene(HSCENE scene, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w, int32_t h);
  virtual bool SaveScreenshot(const char* path, uint8_t format);  // null path: the next free ShotNNN name
  virtual bool Resize(uint32_t w, uint32_t h);           // false for a zero side
  virtual uint32_t Width();
  virtual uint32_t Height();
  virtual void MarkAllDirty();                           // back buffer: everything
  virtual void MarkDirty(const plat::RECT* r);           // target
  // An area a control's picture left or now covers, marked as the control is
  // drawn: within a scene of the back buffer it is not counted as a change of
  // the scene, since the scene's present shows it (scene_changes.h).
  void MarkPainted(const plat::RECT& r);
  virtual void GetDirtyRect(plat::RECT* out);
  virtual void SetClip(int32_t x, int32_t y, int32_t w, int32_t h);  // a zero side removes the clip
  virtual void GetClip(plat::RECT* out);
  virtual void SetPresentation(bool on);                 // off while minimised or hidden
  virtual uint32_t SetBlendMode(uint32_t mode);          // previous; outside 0..3 selects 0
  virtual uint32_t GetBlendMode();

  // ---- drawing (queued on the target) ----------------------------------------------------
  // areaW and areaH both non-zero tile the sprite over that area; tint 0 keeps its colours.
  virtual bool DrawTexture(const plat::RECT* clip, int32_t x, int32_t y, int32_t areaW, int32_t areaH,
                           uint32_t tint, const SpriteDesc* sprite);
  virtual bool DrawShow(const plat::RECT* clip, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t extra,
                        HSHOW show);
  virtual bool DrawText(const plat::RECT* clip, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour,
                        const char* text);                // current font; w and h unused (measured)
  virtual bool FillRect(const plat::RECT* clip, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
  virtual bool DrawRect(const plat::RECT* clip, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
  virtual bool DrawLine(const plat::RECT* clip, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
  // printf-formatted text (at most 10239 bytes); with markDirty its measured rectangle is marked dirty first.
  virtual bool DrawTextF(const plat::RECT* clip, int32_t x, int32_t y, bool markDirty, uint32_t colour,
                         const char* format, ...) __attribute__((format(printf, 7, 8)));

  // ---- fonts ---------------------------------------------------------------------------------
  virtual HXFONT SetFont(HXFONT font);                   // 0 = the default; answers the value stored before
  virtual HXFONT GetDefaultFont();
  virtual HXFONT GetFont();                              // current font, else the default

  // ---- particles, life ---------------------------------------------------------------------
  virtual ParticleEmitter* CreateParticleEmitter(const ParticleInfo* info, uint32_t size, const SpriteDesc* sprite,
                                                 int32_t hotX, int32_t hotY);
  virtual bool Init(plat::HWND window, uint32_t w, uint32_t h);
  virtual bool Shutdown();

  // ---- for tests and the root ------------------------------------------------------------
  SoftRenderer* BackBuffer() { return backBuffer_; }
  SoftRenderer* Target() { return target_; }
  bool InScene() const { return inScene_ != 0; }
  plat::HWND Window() const { return window_; }

 private:
  friend Painter* CreatePainter(plat::HWND window, uint32_t w, uint32_t h);
  Painter() = default;

  plat::HWND window_ = nullptr;
  HXFONT defaultFont_ = 0;
  HXFONT font_ = 0;
  uint32_t inScene_ = 0;
  SoftRenderer* backBuffer_ = nullptr;
  SoftRenderer* target_ = nullptr;
};

Painter* CreatePainter(plat::HWND window, uint32_t w, uint32_t h);  // null on failure
void DestroyPainter(Painter** painter);                               // shuts down, deletes, nulls
