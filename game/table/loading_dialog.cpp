#include "game/table/loading_dialog.h"

#include "engine/core/engine_module.h"
#include "engine/graphics/image_io.h"
#include "engine/graphics/soft_renderer.h"
#include "engine/resources/file_loader.h"

#include <cmath>

using namespace plat;

namespace {
const char* const kClassName = "LoadingDialog";
const char* const kText = "正在加载资源...";
}  // namespace

LoadingDialog& LoadingDialog::Instance() {
  static LoadingDialog dialog;
  return dialog;
}

HWND LoadingDialog::Create(bool evenHeadless) {
  if (window_) return window_;
  if (IsHeadless() && !evenHeadless) return nullptr;
  // The class is registered again after a restart of the platform; a second registration is refused harmlessly.
  RegisterClass(kClassName, DialogProc, 0);
  // Made hidden at its final size; Init (at creation) keeps it so.
  HWND w = CreateWindowEx(0, kClassName, "", WS_POPUP | WS_SYSMENU, 0, 0, kWidth, kHeight, nullptr, this);
  if (w && !window_) Init(w);
  return window_;
}

void LoadingDialog::Destroy() {
  HWND w = window_;
  window_ = nullptr;
  wordsShown_ = false;
  surface_.reset();
  picture_.reset();
  if (font_) FreeXFont(font_);
  font_ = 0;
  if (w) DestroyWindow(w);
}

LRESULT LoadingDialog::DialogProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  LoadingDialog& d = Instance();
  switch (msg) {
    case WM_CREATE: d.Init(w); return 0;
    case WM_PAINT:
      if (w == d.window_) d.PaintPicture();
      return 0;
    case kProgressMessage:
    case kProgressMessage2:
      if (w == d.window_) d.ShowProgress(int16_t(uint32_t(lp) >> 16), int16_t(uint32_t(lp) & 0xFFFF));
      return 0;
    default: return DefWindowProc(w, msg, wp, lp);
  }
}

std::unique_ptr<Texture> LoadingDialog::BuiltInPicture() {
  std::unique_ptr<Texture> t(Texture::Create(kWidth, kHeight, 0xFF000000));
  if (!t) return t;
  // A green baize with a light rim and two cards, the foot darkened for the words.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      double dx = (x - kWidth / 2.0) / kWidth, dy = (y - kHeight / 2.0) / kHeight;
      double shade = 1.0 - 0.9 * (dx * dx + dy * dy) - (y > 100 ? 0.25 : 0.0);
      uint32_t g = uint32_t(std::lround(std::clamp(120 * shade, 0.0, 255.0)));
      t->Row(uint32_t(y))[x] = 0xFF000000u | (g / 4) << 16 | g << 8 | (g / 3);
    }
  t->DrawRect(0, 0, kWidth, kHeight, 0xFFC8B060);
  for (int c = 0; c < 2; ++c) {
    int x = 38 + c * 26, y = 22 + c * 8;
    t->FillRect(x, y, 36, 50, 0xFFF8F8F0);
    t->DrawRect(x, y, 36, 50, 0xFF404040);
    t->FillRect(x + 14, y + 20, 8, 10, c ? 0xFFC02020 : 0xFF202020);
  }
  return t;
}

bool LoadingDialog::Init(HWND w) {
  window_ = w;
  if (!font_) font_ = CreateXFont("宋体", 12, 0, 0);
  uint32_t size = 0;
  void* bytes = LoadFile(GetFullPath("dlg_loading.bmp"), &size, true);
  Texture* file = bytes ? LoadBmp(bytes, size) : nullptr;
  FreeFileBuffer(bytes);
  fromFile_ = file != nullptr;
  picture_.reset(file);
  if (!picture_) picture_ = BuiltInPicture();
  surface_ = std::make_unique<SoftRenderer>(w);
  surface_->Resize(kWidth, kHeight);
  RECT r;
  GetWindowRect(w, &r);
  SetWindowPos(w, nullptr, r.left, r.top, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
  return true;
}

void LoadingDialog::PaintPicture() {
  if (!surface_ || !surface_->BackBuffer() || !picture_) return;
  surface_->BackBuffer()->Blit(0, 0, picture_.get(), 0, 0, kWidth, kHeight);
  surface_->ResetDrawLists();
  surface_->MarkDirty(nullptr);
  // Once the preload has begun the words belong to the picture, so a repaint
  // (which the progress asks for) keeps them instead of wiping them out.
  if (wordsShown_) QueueWords();
  surface_->Flush();
  surface_->Present(window_);
}

void LoadingDialog::QueueWords() {
  SIZE s = MeasureText(font_, kText);
  int x = (kWidth - s.cx) / 2;
  RECT shadow{0, 107, kWidth, 130}, face{-1, 106, kWidth - 1, 129};
  surface_->MarkDirty(&shadow);
  surface_->MarkDirty(&face);
  surface_->QueueText(&shadow, x, 107, 0, 0, 0xFF000000, kText, font_);
  surface_->QueueText(&face, x - 1, 106, 0, 0, 0xFFFFFFFF, kText, font_);
}

void LoadingDialog::ShowProgress(int, int) {
  if (!surface_ || !window_) return;
  wordsShown_ = true;
  // A pending repaint first, so the words are drawn over the picture only.
  UpdateWindow(window_);
  surface_->ResetDrawLists();
  QueueWords();
  surface_->Flush();
  surface_->Present(window_);
  // The next update repaints the picture under the words.
  InvalidateWindow(window_);
  Sleep(1);
}
