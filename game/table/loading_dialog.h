// LoadingDialog: the small window shown while the engine preloads the
// resources. A borderless popup of 136 x 130 with a picture ("dlg_loading.bmp"
// beside the program, else one drawn into the program) and the words
// "正在加载资源..." in white with a black shadow at its foot once the preload
// has begun. The preload posts its progress (WM_USER+100, also WM_USER+101)
// to the window; each message repaints the picture under the words first, so
// the words never thicken.
// The values of the progress are not shown. One process-wide dialog; UI
// thread only.
#pragma once

#include "engine/graphics/handles.h"
#include "engine/graphics/texture.h"
#include "platform/plat.h"

#include <memory>

class SoftRenderer;

class LoadingDialog {
 public:
  static constexpr int kWidth = 136, kHeight = 130;
  static constexpr plat::UINT kProgressMessage = plat::WM_USER + 100;   // wParam 0 start, 1 step, 2 done, 3 failed
  static constexpr plat::UINT kProgressMessage2 = plat::WM_USER + 101;

  static LoadingDialog& Instance();

  // Makes the hidden window (once); null without a display (the headless
  // backend) unless evenHeadless, and when the window cannot be made.
  plat::HWND Create(bool evenHeadless = false);
  void Destroy();
  plat::HWND Window() const { return window_; }

  static plat::LRESULT DialogProc(plat::HWND w, plat::UINT msg, plat::WPARAM wp, plat::LPARAM lp);
  bool Init(plat::HWND w);                 // the font, the picture, the size
  void PaintPicture();
  void ShowProgress(int done, int total);  // the values are not used

  const Texture* Picture() const { return picture_.get(); }
  bool PictureFromFile() const { return fromFile_; }
  // The picture drawn into the program, used when the file is missing.
  static std::unique_ptr<Texture> BuiltInPicture();

 private:
  LoadingDialog() = default;
  void QueueWords();
  plat::HWND window_ = nullptr;
  HXFONT font_ = 0;
  std::unique_ptr<Texture> picture_;
  std::unique_ptr<SoftRenderer> surface_;   // what the window shows
  bool fromFile_ = false;
  bool wordsShown_ = false;                 // the preload has begun
};
