/*
 * Free functions that each hand one call to the painter layer, converting sizes to unsigned and
 * dropping empty rectangles on the way. DestroyPainterFor accepts null; the others that take a
 * painter use it unchecked.
 */
#include "engine/ui/gui_paint_glue.h"

#include "engine/graphics/painter.h"

Painter* CreatePainterFor(plat::HWND window, int width, int height) {
  return CreatePainter(window, uint32_t(width), uint32_t(height));
}
void DestroyPainterFor(Painter* p) {
  // DestroyPainter gets the address of the local parameter, so the caller's own pointer is left
  // unchanged and must not be used again.
  if (p) DestroyPainter(&p);
}
bool PainterBeginScene(Painter* p) { return p->BeginScene(0); }
void PainterSetClearColour(Painter* p, uint32_t argb) { p->SetClearColour(argb); }
void PainterEndScene(Painter* p, bool present) { p->EndScene(present); }
bool PainterHasDirty(Painter* p) {
  plat::RECT r;
  p->GetDirtyRect(&r);
  return r.left < r.right && r.top < r.bottom;
}
bool PainterResize(Painter* p, int width, int height) {
  // The sign tests come before the casts, since a height of -1 would become 4294967295 as
  // uint32_t.
  return width > 0 && height > 0 && p->Resize(uint32_t(width), uint32_t(height));
}
void PainterMarkAllDirty(Painter* p) { p->MarkAllDirty(); }
void PainterMarkDirty(Painter* p, const plat::RECT& r) {
  if (r.left < r.right && r.top < r.bottom) p->MarkDirty(&r);
}
void PainterMarkPainted(Painter* p, const plat::RECT& r) {
  if (r.left < r.right && r.top < r.bottom) p->MarkPainted(r);
}
plat::RECT PainterClip(Painter* p) {
  plat::RECT r;
  p->GetClip(&r);
  return r;
}
void PainterSetClip(Painter* p, int x, int y, int width, int height) { p->SetClip(x, y, width, height); }
void PainterSetPresentation(Painter* p, bool on) { p->SetPresentation(on); }
bool PainterPresentWindow(Painter* p) { return p->PresentTo(nullptr, nullptr, nullptr); }
