// What the resource sources need from the graphics core and the platform
// layer, answered without either: no texture ever loads, no window exists.
#include "engine/graphics/handles.h"
#include "platform/plat.h"

HTEXTURE LoadTexture(const void*, uint32_t) { return 0; }
void FreeTexture(HTEXTURE) {}
uint32_t GetTextureWidth(HTEXTURE, bool) { return 0; }
uint32_t GetTextureHeight(HTEXTURE) { return 0; }
void SetGraphicsFileLoader(GraphicsFileLoader) {}

namespace plat {
bool PostMessage(HWND, UINT, WPARAM, LPARAM) { return false; }
bool PeekMessage(MSG*, HWND, UINT, UINT, UINT) { return false; }
LRESULT DispatchMessage(const MSG*) { return 0; }
std::string ProgramPath() { return "/nonexistent/fuzz"; }
}  // namespace plat
