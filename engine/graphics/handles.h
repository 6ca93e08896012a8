// The handle API: game code holds textures, fonts, shows and scenes as small
// integer handles (u32, 0 never valid) and reaches the objects only through
// the functions below. One process-wide pool per kind; see handle_pool.h.
//
// Handles are given out in rising order from 1, wrap round, and a freed handle
// is given out again first, so a handle may name a new object after its old
// one was freed: holders drop handles they freed. Invalid handles (0, out of
// range, freed) are accepted everywhere: getters answer 0 or null and the free
// functions do nothing. Creation functions answer 0 on any failure and never
// leave a half-built object in a pool.
//
// Thread: creation and freeing may happen on any thread (the pools lock);
// a handle must not be freed while another thread still uses its object.
#pragma once

#include "engine/graphics/texture.h"
#include "platform/plat.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using HSCENE = uint32_t;                   // off-screen renderer (no way to create one exists)
using HXFONT = uint32_t;                   // bitmap font
using HSHOW = uint32_t;                    // Flash show

class XFont;
class SoftRenderer;
class FlashShowBase;

// ---- start ---------------------------------------------------------------------
// Sizes the four pools (texture 65536, scene 256, font 256, show 256). On the
// first failure logs "ERROR: POOL_HTEXTURE." (or HSCENE, HXFONT, HSHOW) at
// level 0 and answers false. The engine start fails on false.
bool InitHandlePools();
// Unsizes the four pools as they are before InitHandlePools, so that a process
// can start the engine again (test programs do). The pools do not own their
// objects: whatever is still in them stays with its owner. No thread may use
// a handle meanwhile.
void ReleaseHandlePools();

// ---- textures --------------------------------------------------------------------
HTEXTURE CreateTexture(uint32_t width, uint32_t height, uint32_t fillArgb);  // 0 for a zero side or no memory
// size 0: source is a file name read through the file loader (see
// SetGraphicsFileLoader); else source points to size bytes. The reader is
// chosen by the first bytes (own format, PNG, JPEG, BMP, TGA); 0 on failure.
HTEXTURE LoadTexture(const void* source, uint32_t size);
HTEXTURE AddTexture(Texture* texture);      // takes ownership; 0 (texture deleted) when refused
// LoadTexture(name, 0) in two steps, for loading many pictures at once: the
// file's bytes read as LoadTexture reads them (UI thread), then decoded into a
// texture that is not yet registered (any thread; null when unreadable).
bool ReadTextureFile(const char* name, std::vector<uint8_t>* bytes);
Texture* DecodeTextureBytes(const uint8_t* data, size_t size);
void FreeTexture(HTEXTURE tex);            // removes and deletes
uint32_t GetTextureWidth(HTEXTURE tex, bool exact);  // exact: the width; else the pitch in pixels
uint32_t GetTextureHeight(HTEXTURE tex);
uint32_t* GetTexturePixels(HTEXTURE tex);  // first pixel, rows GetTextureWidth(tex, false) apart
Texture* GetTexture(HTEXTURE tex);         // the object, null when invalid

// ---- fonts -------------------------------------------------------------------------
// The font's description, in the engine's own form. Face names are GBK.
struct LogFont {
  int32_t height = 12;
  int32_t width = 0, escapement = 0, orientation = 0;
  int32_t weight = 400;
  uint8_t italic = 0, underline = 0, strikeOut = 0;
  uint8_t charSet = 1;                     // DEFAULT_CHARSET
  uint8_t outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
  char faceName[32] = {};                  // at most 31 bytes and the terminator
};

// Style bits of CreateXFont / XFont::Create.
enum XFontStyle : uint32_t {
  XFONT_LIGHT = 0x1, XFONT_BOLD = 0x2, XFONT_HEAVY = 0x4, XFONT_ITALIC = 0x8,
  XFONT_UNDERLINE = 0x10, XFONT_ANTIALIAS = 0x10000000u,
};

HXFONT CreateXFont(const char* face, int32_t height, uint32_t style, uint32_t reserved);  // 0 on failure
HXFONT CreateXFontIndirect(const LogFont* font, uint32_t style, uint32_t reserved);
void FreeXFont(HXFONT font);
const LogFont* GetXFontLogFont(HXFONT font);  // null when invalid
int32_t GetXFontHeight(HXFONT font);          // tmHeight, 0 when invalid
plat::SIZE MeasureText(HXFONT font, const char* text);  // {0, 0} when invalid, null or empty
XFont* GetXFont(HXFONT font);                 // the object, null when invalid

// ---- shows ---------------------------------------------------------------------------
// What a Flash show is to the graphics core: the player (a higher layer)
// derives from this and registers a factory with SetShowFactory.
class FlashShowBase {
 public:
  virtual ~FlashShowBase() = default;
  virtual bool Init(void* module) = 0;     // false fails CreateShow
  virtual void Shutdown() = 0;
  virtual void Draw(Texture* target, int32_t x, int32_t y, uint32_t extra) = 0;  // into the back buffer
};
using ShowFactory = std::function<FlashShowBase*()>;
void SetShowFactory(ShowFactory factory);     // empty = no player

bool LoadFlashModule(const char* path);       // turns show support on (no library is loaded); true always
bool UnloadFlashModule();                     // turns it off; true
HSHOW CreateShow();                           // 0 (and a log line) without support or player
void FreeShow(HSHOW show);                    // removes, shuts down, deletes
FlashShowBase* GetShow(HSHOW show);

// ---- scenes ----------------------------------------------------------------------------
SoftRenderer* GetScene(HSCENE scene);         // always null in this program

// ---- what the graphics core needs from the layers above ---------------------------------
// Log lines go to the graphics channel of the program's log (platform/base/log.h).
void GraphicsLog(int level, const char* text);
// Whole-file reads for LoadTexture by name (disk and packs); by default the
// plain file. Answers false when the file cannot be read.
using GraphicsFileLoader = std::function<bool(const char* name, std::vector<uint8_t>* bytes)>;
void SetGraphicsFileLoader(GraphicsFileLoader fn);
// The folder screenshots without a path go to; by default the current folder.
void SetScreenshotDirectory(const std::string& dir);
const std::string& GetScreenshotDirectory();
