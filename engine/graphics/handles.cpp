// The handle API over the four pools, and the hooks the layers above install.
#include "engine/graphics/handles.h"

#include "engine/graphics/byte_order.h"
#include "engine/graphics/handle_pool.h"
#include "engine/graphics/image_io.h"
#include "engine/graphics/soft_renderer.h"
#include "engine/graphics/whole_file.h"
#include "platform/base/log.h"
#include "engine/graphics/xfont.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Connects callers, who hold plain numbers, to the textures, fonts, shows and scenes stored in the
// global pools. Creation builds an object, adds it to its pool and returns the handle, or 0 on
// failure; freeing takes the handle out of the pool and then deletes the object. Image data comes
// from memory or through the installed loader, and is decoded according to its first bytes. The
// loader, show factory and screenshot directory share one mutex. InitHandlePools has to run before
// handles can be created.
struct Hooks {
  std::mutex lock;
  GraphicsFileLoader loader;
  ShowFactory showFactory;
  std::string screenshotDir;
};

Hooks& TheHooks() {
  // Constructed on first use, so a hook can be installed even from another file's static
  // initialiser.
  static Hooks h;
  return h;
}

bool ReadPlainFile(const char* name, std::vector<uint8_t>* bytes) {
  uint32_t size = 0;
  void* buf = ReadWholeFile(name, &size);
  if (!buf) return false;
  const uint8_t* p = static_cast<const uint8_t*>(buf);
  bytes->assign(p, p + size);
  std::free(buf);
  return true;
}

// Picks the reader by the first bytes; each test first checks that the bytes it looks at exist.
Texture* DecodeImage(const uint8_t* p, size_t size) {
  if (size >= 4 && p[0] == 0x89 && p[1] == 'Q' && p[2] == 'T' && p[3] == 'X') return LoadTextureFile(p, size);
  // The PNG signature as two little-endian words: bytes 89 50 4E 47 read as 0x474E5089.
  if (size >= 8 && read_u32_le(p) == 0x474E5089u && read_u32_le(p + 4) == 0x0A1A0A0Du) return LoadPng(p, size);
  if (size >= 2 && read_u16_le(p) == 0xD8FFu) return LoadJpeg(p, size);
  if (size >= 2 && read_u16_le(p) == 0x4D42u) return LoadBmp(p, size);
  // TGA has no signature at its start, so only one header form is accepted: bytes 00 00 02 00,
  // meaning no ID field, no colour map and uncompressed true colour.
  if (size >= 4 && read_u32_le(p) == 0x00020000u) return LoadTga(p, size);
  return nullptr;
}

// Show support: turned on by LoadFlashModule. The player is our own code
// registered through SetShowFactory, so no library is loaded by name.
bool g_showSupport = false;

}  // namespace

// ---- start ------------------------------------------------------------------------

bool InitHandlePools() { return GlobalHandlePools().Init(); }

// The pools do not delete what they hold, so objects should be freed by handle first; afterwards
// their handles no longer lead to them.
void ReleaseHandlePools() { GlobalHandlePools().Release(); }

// ---- textures -----------------------------------------------------------------------

HTEXTURE AddTexture(Texture* texture) {
  // Takes ownership of the texture, deleting it if the pool refuses it. Null is accepted so that a
  // failed decode or creation can be passed straight in and become handle 0.
  if (!texture) return 0;
  uint32_t h = GlobalHandlePools().texture.Add(texture);
  if (h == HandlePool::kRefused) {
    delete texture;
    return 0;
  }
  return h;
}

HTEXTURE CreateTexture(uint32_t width, uint32_t height, uint32_t fillArgb) {
  if (width == 0 || height == 0) return 0;
  return AddTexture(Texture::Create(width, height, fillArgb));
}

bool ReadTextureFile(const char* name, std::vector<uint8_t>* bytes) {
  if (!name || !bytes) return false;
  GraphicsFileLoader loader;
  {
    // Only the copy is made under the lock. The loader runs after it is released, so a slow read
    // blocks no other hook user and a loader that installs another one does not deadlock on this
    // non-recursive mutex.
    std::lock_guard<std::mutex> hold(TheHooks().lock);
    loader = TheHooks().loader;
  }
  bool ok = loader ? loader(name, bytes) : ReadPlainFile(name, bytes);
  // An empty file counts as a failure, even when the loader reports success.
  return ok && !bytes->empty();
}

Texture* DecodeTextureBytes(const uint8_t* data, size_t size) { return data ? DecodeImage(data, size) : nullptr; }

HTEXTURE LoadTexture(const void* source, uint32_t size) {
  if (!source) return 0;
  // Size 0 means that source is a file name; otherwise it points to size bytes of image data.
  if (size == 0) {
    std::vector<uint8_t> bytes;
    if (!ReadTextureFile(static_cast<const char*>(source), &bytes)) return 0;
    return AddTexture(DecodeImage(bytes.data(), bytes.size()));
  }
  return AddTexture(DecodeImage(static_cast<const uint8_t*>(source), size));
}

void FreeTexture(HTEXTURE tex) {
  HandlePool& pool = GlobalHandlePools().texture;
  Texture* t = static_cast<Texture*>(pool.Get(tex));
  // The slot is emptied before the delete, so lookups that start during destruction get null
  // instead of the dying object.
  if (t && pool.Remove(tex)) delete t;
}

Texture* GetTexture(HTEXTURE tex) { return static_cast<Texture*>(GlobalHandlePools().texture.Get(tex)); }

uint32_t GetTextureWidth(HTEXTURE tex, bool exact) {
  Texture* t = GetTexture(tex);
  return t ? (exact ? t->Width() : t->Pitch()) : 0;
}

uint32_t GetTextureHeight(HTEXTURE tex) {
  Texture* t = GetTexture(tex);
  return t ? t->Height() : 0;
}

uint32_t* GetTexturePixels(HTEXTURE tex) {
  Texture* t = GetTexture(tex);
  return t ? t->Pixels() : nullptr;
}

// ---- fonts --------------------------------------------------------------------------

HXFONT CreateXFont(const char* face, int32_t height, uint32_t style, uint32_t reserved) {
  if (!face) return 0;
  LogFont lf;
  lf.height = height;
  std::strncpy(lf.faceName, face, sizeof lf.faceName - 1);
  // strncpy writes no terminator when the name fills the space it is given, so the last byte is
  // set by hand.
  lf.faceName[sizeof lf.faceName - 1] = 0;
  return CreateXFontIndirect(&lf, style, reserved);
}

HXFONT CreateXFontIndirect(const LogFont* font, uint32_t style, uint32_t reserved) {
  if (!font) return 0;
  XFont* f = new (std::nothrow) XFont();
  if (!f) return 0;
  // Create may fail after construction, so the font enters the pool only once it is usable.
  if (!f->Create(font, style, reserved)) { delete f; return 0; }
  uint32_t h = GlobalHandlePools().font.Add(f);
  if (h == HandlePool::kRefused) { delete f; return 0; }
  return h;
}

void FreeXFont(HXFONT font) {
  HandlePool& pool = GlobalHandlePools().font;
  XFont* f = static_cast<XFont*>(pool.Get(font));
  if (f && pool.Remove(font)) delete f;
}

XFont* GetXFont(HXFONT font) { return static_cast<XFont*>(GlobalHandlePools().font.Get(font)); }

const LogFont* GetXFontLogFont(HXFONT font) {
  XFont* f = GetXFont(font);
  return f ? f->GetLogFont() : nullptr;
}

int32_t GetXFontHeight(HXFONT font) {
  XFont* f = GetXFont(font);
  return f ? f->GetHeight() : 0;
}

plat::SIZE MeasureText(HXFONT font, const char* text) {
  XFont* f = GetXFont(font);
  if (!f || !text || !*text) return {};
  return f->MeasureText(text);
}

// ---- shows ----------------------------------------------------------------------------

void SetShowFactory(ShowFactory factory) {
  std::lock_guard<std::mutex> hold(TheHooks().lock);
  TheHooks().showFactory = std::move(factory);
}

bool LoadFlashModule(const char*) {
  g_showSupport = true;
  return true;
}

bool UnloadFlashModule() {
  g_showSupport = false;
  return true;
}

HSHOW CreateShow() {
  if (!g_showSupport) {
    GraphicsLog(0, "Can't support show!");
    return 0;
  }
  ShowFactory factory;
  {
    // The factory is copied out for the same reason as the loader in ReadTextureFile: it runs
    // without the lock held.
    std::lock_guard<std::mutex> hold(TheHooks().lock);
    factory = TheHooks().showFactory;
  }
  FlashShowBase* show = factory ? factory() : nullptr;
  if (!show || !show->Init(nullptr)) {
    // Shutdown is called even when Init failed, so an implementation must cope with being shut
    // down half initialised.
    if (show) { show->Shutdown(); delete show; }
    GraphicsLog(0, "Can't create or init show!");
    return 0;
  }
  uint32_t h = GlobalHandlePools().show.Add(show);
  if (h == HandlePool::kRefused) {
    show->Shutdown();
    delete show;
    return 0;
  }
  return h;
}

void FreeShow(HSHOW show) {
  HandlePool& pool = GlobalHandlePools().show;
  // The pool stores void*, so the cast must name the exact type CreateShow added, FlashShowBase; a
  // pointer stored as another class could come back with the wrong address.
  FlashShowBase* s = static_cast<FlashShowBase*>(pool.Get(show));
  if (s && pool.Remove(show)) {
    s->Shutdown();
    delete s;
  }
}

FlashShowBase* GetShow(HSHOW show) { return static_cast<FlashShowBase*>(GlobalHandlePools().show.Get(show)); }

// ---- scenes ------------------------------------------------------------------------------

SoftRenderer* GetScene(HSCENE scene) { return static_cast<SoftRenderer*>(GlobalHandlePools().scene.Get(scene)); }

// ---- hooks ---------------------------------------------------------------------------------

void GraphicsLog(int level, const char* text) { plat::LogText(plat::LogChannel::kGraphics, level, text); }

void SetGraphicsFileLoader(GraphicsFileLoader fn) {
  std::lock_guard<std::mutex> hold(TheHooks().lock);
  // Installing an empty function brings back plain file reading, because ReadTextureFile tests the
  // loader before calling it.
  TheHooks().loader = std::move(fn);
}

void SetScreenshotDirectory(const std::string& dir) {
  std::lock_guard<std::mutex> hold(TheHooks().lock);
  TheHooks().screenshotDir = dir;
}

const std::string& GetScreenshotDirectory() { return TheHooks().screenshotDir; }
