// Painter over the back-buffer renderer.
#include "engine/graphics/painter.h"

#include "engine/graphics/particles.h"

#include "engine/graphics/image_io.h"
#include "engine/graphics/scene_changes.h"
#include "engine/graphics/soft_renderer.h"
#include "platform/gbk.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <dirent.h>
#include <string>
#include <sys/stat.h>

namespace {

// Screenshot numbers already used in `dir` for the extension (any case, as
// names of the other system match): the highest and a map of the taken ones.
int NextScreenshotNumber(const std::string& dir, const char* ext) {
  // One slot for each three-digit number, 000 to 999. A folder that cannot be opened leaves the
  // map empty and the answer 0.
  bool taken[1000] = {};
  int highest = -1;
  if (DIR* d = opendir(dir.empty() ? "." : dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const char* n = e->d_name;
      // "Shot" + three digits + "." + ext, without regard to case.
      if (std::strlen(n) != 8 + std::strlen(ext)) continue;
      // The length test above keeps n[7] and n + 8 inside the name. "shot042.bmp" passes for "BMP"
      // and gives 0 * 100 + 4 * 10 + 2 = 42.
      if (strncasecmp(n, "shot", 4) != 0 || n[7] != '.' || strcasecmp(n + 8, ext) != 0) continue;
      if (!std::isdigit((unsigned char)n[4]) || !std::isdigit((unsigned char)n[5]) ||
          !std::isdigit((unsigned char)n[6]))
        continue;
      int v = (n[4] - '0') * 100 + (n[5] - '0') * 10 + (n[6] - '0');
      taken[v] = true;
      highest = std::max(highest, v);
    }
    closedir(d);
  }
  // After the highest, so numbers keep their order; else the first gap.
  if (highest < 999) return highest + 1;
  // Reached only when 999 is taken: with 000 to 004 and 999 present, the answer is 5.
  for (int v = 0; v < 1000; ++v)
    if (!taken[v]) return v;
  // All 1000 numbers are used; SaveScreenshot then fails rather than overwrite a picture.
  return -1;
}

}  // namespace

// Does not free the back buffer or the default font: Shutdown does, and has to run before the
// delete.
Painter::~Painter() = default;

// Gives a painter that is ready to draw or null. A failed Init has already released what it made,
// so a plain delete is enough here.
Painter* CreatePainter(plat::HWND window, uint32_t w, uint32_t h) {
  Painter* p = new (std::nothrow) Painter();
  if (!p) return nullptr;
  if (!p->Init(window, w, h)) {
    delete p;
    return nullptr;
  }
  return p;
}

// Takes the address of the caller's pointer and nulls it, so a second call through the same
// pointer does nothing.
void DestroyPainter(Painter** painter) {
  if (!painter || !*painter) return;
  (*painter)->Shutdown();
  delete *painter;
  *painter = nullptr;
}

// ---- life ------------------------------------------------------------------------------

bool Painter::Init(plat::HWND window, uint32_t w, uint32_t h) {
  if (!window) return false;
  // Stored before Resize, which hands it to the new renderer, and before any failure, since
  // Shutdown returns early without a window.
  window_ = window;
  bool ok = w != 0 && h != 0 && !backBuffer_;
  if (ok) {
    defaultFont_ = CreateXFont("宋体", 12, 0, 0);
    ok = defaultFont_ != 0;
  }
  if (ok) {
    // Zero selects the default font through GetFont, so text can be drawn before a font is chosen.
    SetFont(0);
    ok = Resize(w, h);
  }
  if (!ok) Shutdown();
  return ok;
}

// May be called repeatedly: each pointer and handle is cleared once released. window_ stays set.
// Fonts chosen with SetFont are not freed, only the default font made by Init.
bool Painter::Shutdown() {
  if (!window_) return true;
  delete backBuffer_;
  backBuffer_ = nullptr;
  // Cleared with the back buffer, which it normally points to; the drawing calls test target_ and
  // then answer false.
  target_ = nullptr;
  inScene_ = 0;
  if (defaultFont_) FreeXFont(defaultFont_);
  defaultFont_ = 0;
  font_ = 0;
  return true;
}

// ---- frame and presentation --------------------------------------------------------------

void Painter::SetClearColour(uint32_t argb) {
  if (target_) target_->SetClearColour(argb);
}

// Opens a frame on the scene's renderer, or on the back buffer when the handle names none. Scenes
// do not nest: a second call leaves the open one as it is. True means that the scene is open, even
// with no target, in which case the draw calls answer false.
bool Painter::BeginScene(HSCENE scene) {
  if (inScene_) {
    GraphicsLog(1, "Can't begin scene!");
    return false;
  }
  inScene_ = 1;
  SoftRenderer* s = GetScene(scene);
  target_ = s ? s : backBuffer_;
  // Starts the frame with fresh draw lists, so whatever was queued outside a scene and not flushed
  // is not carried into it.
  if (target_) target_->ResetDrawLists();
  return true;
}

void Painter::EndScene(bool present) {
  if (target_) {
    // Has to come before the present and before the dirty test, as both deal with the finished
    // frame.
    target_->Flush();
    // Only the back buffer goes to the window; another renderer's picture gets there through
    // DrawScene.
    if (target_ == backBuffer_) {
      if (present) target_->Present(window_);
      else if (!RectEmpty(target_->GetDirtyRect())) NoteDrawChange();  // left for a later present
    }
  }
  // Calls made between scenes work on the back buffer again.
  target_ = backBuffer_;
  inScene_ = 0;
}

bool Painter::PresentTo(plat::HWND window, const plat::POINT* dest, const plat::RECT* source) {
  if (!backBuffer_) return false;
  // A null window means the one given to Init.
  return backBuffer_->PresentTo(window ? window : window_, dest, source);
}

void Painter::DrawScene(HSCENE scene, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w, int32_t h) {
  SoftRenderer* s = GetScene(scene);
  if (!s || !backBuffer_) return;
  // The scene's own sprite is pointed at the wanted part of its picture first; DrawInto then
  // places it at x, y.
  s->OwnSprite().Set(s->BackBufferHandle(), sx, sy, w, h, 255);
  s->DrawInto(backBuffer_, x, y);
}

// With a path, the format goes on unchanged. Without one, the name is built from the screenshot
// folder and the next free number: folder "shots", number 7 and IMAGE_PNG give
// "shots/Shot007.PNG". False without a back buffer, a free number or a successful write.
bool Painter::SaveScreenshot(const char* path, uint8_t format) {
  if (!backBuffer_) return false;
  if (path) return backBuffer_->SaveImage(path, format);
  const char* ext;
  switch (format) {
    case IMAGE_BMP: ext = "BMP"; break;
    case IMAGE_PNG: ext = "PNG"; break;
    case IMAGE_JPEG: ext = "JPG"; break;
    case IMAGE_TGA: ext = "TGA"; break;
    // The format is set as well, so that the contents match the QTX extension.
    default: ext = "QTX"; format = IMAGE_QTX; break;
  }
  const std::string& dir = GetScreenshotDirectory();
  int n = NextScreenshotNumber(dir, ext);
  if (n < 0) return false;
  char name[32];
  // %03d keeps the name at the fixed length that NextScreenshotNumber looks for; a changed pattern
  // has to change there too.
  std::snprintf(name, sizeof name, "Shot%03d.%s", n, ext);
  std::string full = dir.empty() ? std::string(name) : dir + "/" + name;
  return backBuffer_->SaveImage(full.c_str(), format);
}

// The first call creates the renderer and makes it the target; later ones resize the same object,
// so target_ stays valid. A zero side is refused before anything changes.
bool Painter::Resize(uint32_t w, uint32_t h) {
  if (w == 0 || h == 0) return false;
  if (!backBuffer_) {
    backBuffer_ = new (std::nothrow) SoftRenderer(window_);
    if (!backBuffer_) return false;
    target_ = backBuffer_;
  }
  return backBuffer_->Resize(w, h);
}

uint32_t Painter::Width() { return backBuffer_ ? backBuffer_->Width() : 0; }
uint32_t Painter::Height() { return backBuffer_ ? backBuffer_->Height() : 0; }

// Marks the back buffer even while a scene on another renderer is open; MarkDirty follows the
// current target instead.
void Painter::MarkAllDirty() {
  if (backBuffer_) backBuffer_->MarkDirty(nullptr);
}

void Painter::MarkDirty(const plat::RECT* r) {
  if (target_) target_->MarkDirty(r);  // null marks the whole target
}

void Painter::MarkPainted(const plat::RECT& r) {
  if (!target_) return;
  // Marked while the back buffer's scene is open, the area is presented when
  // the scene ends: it leaves nothing for a later frame (a scene ended
  // without its present counts it then).
  if (inScene_ && target_ == backBuffer_) target_->MarkDirtyPresentedNow(&r);
  else target_->MarkDirty(&r);
}

// Without a target the caller gets an empty rectangle, so *out is written in every case but a null
// out.
void Painter::GetDirtyRect(plat::RECT* out) {
  if (out) *out = target_ ? target_->GetDirtyRect() : plat::RECT{};
}

void Painter::SetClip(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!target_) return;
  // A zero width or height lifts the clip; it does not hide everything.
  if (w != 0 && h != 0) {
    // Turns a size into right and bottom edges: x = 10, w = 100 gives 110. The sum is made in 64
    // bits because a signed 32-bit overflow would be undefined.
    plat::RECT r{x, y, int32_t(int64_t(x) + w), int32_t(int64_t(y) + h)};
    target_->SetClip(&r);
  } else {
    target_->SetClip(nullptr);
  }
}

void Painter::GetClip(plat::RECT* out) {
  if (out) *out = target_ ? target_->GetClip() : plat::RECT{};
}

void Painter::SetPresentation(bool on) {
  if (target_) target_->SetPresentation(on);
}

// The mode belongs to the current target, so one set inside a scene on another renderer does not
// change the back buffer's. Without a target both calls answer 0.
uint32_t Painter::SetBlendMode(uint32_t mode) { return target_ ? target_->SetBlendMode(mode) : 0; }
uint32_t Painter::GetBlendMode() { return target_ ? target_->GetBlendMode() : 0; }

// ---- drawing --------------------------------------------------------------------------------

bool Painter::DrawTexture(const plat::RECT* clip, int32_t x, int32_t y, int32_t areaW, int32_t areaH,
                          uint32_t tint, const SpriteDesc* sprite) {
  // Like the draw calls below, this only queues: the target works its queue off in Flush, at
  // EndScene. False means no target or a refused entry.
  return target_ && target_->QueueSprite(clip, x, y, areaW, areaH, tint, sprite);
}

bool Painter::DrawShow(const plat::RECT* clip, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t extra,
                       HSHOW show) {
  return target_ && target_->QueueShow(clip, x, y, w, h, extra, show);
}

bool Painter::DrawText(const plat::RECT* clip, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour,
                       const char* text) {
  // The font is looked up now, so a later SetFont does not affect text already queued.
  return target_ && target_->QueueText(clip, x, y, w, h, colour, text, GetFont());
}

bool Painter::FillRect(const plat::RECT* clip, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  return target_ && target_->QueueFill(clip, x, y, w, h, colour);
}

bool Painter::DrawRect(const plat::RECT* clip, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  return target_ && target_->QueueRect(clip, x, y, w, h, colour);
}

bool Painter::DrawLine(const plat::RECT* clip, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
  return target_ && target_->QueueLine(clip, x1, y1, x2, y2, colour);
}

// Formats into a fixed buffer, so at most 10239 bytes are drawn. False for a null format, an
// invalid font or text that cannot be queued.
bool Painter::DrawTextF(const plat::RECT* clip, int32_t x, int32_t y, bool markDirty, uint32_t colour,
                        const char* format, ...) {
  if (!format) return false;
  // Zero-filled, so the text is still terminated if vsnprintf fails.
  char buffer[10240] = {};
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // A text cut to fit the buffer may end in a lead byte: that byte goes too.
  if (n >= int(sizeof buffer)) buffer[plat::gbk::WholeLength(buffer, std::strlen(buffer))] = 0;
  HXFONT font = GetFont();
  // Tested before measuring, since MeasureText answers {0, 0} for an invalid font and the marked
  // area would be empty.
  if (!GetXFont(font)) return false;
  if (markDirty) {
    plat::SIZE size = MeasureText(font, buffer);
    // The area is the measured text placed at x, y: x = 100 with a width of 48 ends at 148. It is
    // not cut to clip.
    plat::RECT r{x, y, int32_t(int64_t(x) + size.cx), int32_t(int64_t(y) + size.cy)};
    MarkDirty(&r);
  }
  return DrawText(clip, x, y, 0, 0, colour, buffer);
}

// ---- fonts ------------------------------------------------------------------------------------

HXFONT Painter::SetFont(HXFONT font) {
  HXFONT prev = font_;
  font_ = font;
  return prev;
}

HXFONT Painter::GetDefaultFont() { return defaultFont_; }
HXFONT Painter::GetFont() { return font_ ? font_ : defaultFont_; }

// ---- particles ----------------------------------------------------------------------------------

ParticleEmitter* Painter::CreateParticleEmitter(const ParticleInfo* info, uint32_t size, const SpriteDesc* sprite,
                                                int32_t hotX, int32_t hotY) {
  // Refuses an empty sprite or a zero texture handle; a handle that is not zero is not looked up
  // here.
  if (!info || size == 0 || !sprite || sprite->texture == 0 || sprite->w < 1 || sprite->h < 1) return nullptr;
  // The painter keeps no pointer to the emitter, so the caller owns it and deletes it. Null also
  // when memory runs out.
  return new (std::nothrow) ParticleEmitter(this, info, size, *sprite, hotX, hotY);
}
