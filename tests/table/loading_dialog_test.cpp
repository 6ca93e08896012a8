// The loading dialog on the headless backend: its picture from the file or
// the built-in one, and progress messages that always leave the same pixels.
#include "engine/core/engine_module.h"
#include "engine/graphics/handle_pool.h"
#include "engine/graphics/handles.h"
#include "engine/resources/file_loader.h"
#include "game/table/loading_dialog.h"
#include "platform/headless.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class LoadingDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::Init("headless"));
    // TearDown leaves the handle pools in place, so only the first test in the process creates
    // them; a capacity of zero means that has not happened yet.
    if (GlobalHandlePools().texture.Capacity() == 0) { ASSERT_TRUE(InitHandlePools()); }
    InitModuleInfo(nullptr);
  }
  void TearDown() override {
    // The dialog is a single shared instance, so its window has to go while the platform still
    // runs, and the next test can then create it anew. The work directories are put back because
    // one test redirects them.
    LoadingDialog::Instance().Destroy();
    SetWorkDirectory(nullptr);
    GetFileLoader().SetWorkDirectory(GetModuleDirectory());
    plat::Shutdown();
  }
  // Posted messages do nothing until dispatched. The loop stops when the queue is empty, so it
  // never waits for input.
  void Pump() {
    plat::MSG m;
    while (plat::PeekMessage(&m, nullptr, 0, 0, plat::PM_REMOVE)) plat::DispatchMessage(&m);
  }
  // Returns a copy, so a frame kept for comparison is not altered by later drawing. The size
  // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
  std::vector<uint32_t> Shown(plat::HWND w) {
    int width = 0, height = 0;
    const std::vector<uint32_t>& px = plat::headless::Presented(w, &width, &height);
    EXPECT_EQ(width, LoadingDialog::kWidth);
    EXPECT_EQ(height, LoadingDialog::kHeight);
    return px;
  }
};

TEST_F(LoadingDialogTest, ProgressAlwaysDrawsTheSameWordsOverTheSamePicture) {
  LoadingDialog& d = LoadingDialog::Instance();
  plat::HWND w = d.Create(true);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(plat::IsWindowVisible(w));
  plat::RECT r;
  plat::GetClientRect(w, &r);
  EXPECT_EQ(r.right - r.left, 136);
  EXPECT_EQ(r.bottom - r.top, 130);
  plat::ShowWindow(w, plat::SW_SHOW);
  Pump();
  std::vector<std::vector<uint32_t>> frames;
  // Varied commands and values, -1 among them, are drawn one after another; words drawn over
  // earlier words without restoring the picture could change the pixels.
  for (auto [wp, lp] : {std::pair{0, 0}, {1, (1 << 16) | 40}, {1, (39 << 16) | 40}, {2, 0}, {3, 0}, {1, -1}}) {
    plat::PostMessage(w, LoadingDialog::kProgressMessage, plat::WPARAM(wp), plat::LPARAM(lp));
    Pump();
    frames.push_back(Shown(w));
  }
  plat::PostMessage(w, LoadingDialog::kProgressMessage2, 1, 7);
  Pump();
  frames.push_back(Shown(w));
  for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i], frames[0]) << "message " << i;
  // White words with a black shadow at the foot; the picture above unchanged.
  const std::vector<uint32_t>& px = frames[0];
  int white = 0, black = 0;
  for (int y = 106; y < 130; ++y)
    for (int x = 0; x < 136; ++x) {
      // The mask drops the top byte, so only the colour counts.
      uint32_t p = px[size_t(y) * 136 + x] & 0xFFFFFF;
      white += p == 0xFFFFFF;
      black += p == 0;
    }
  EXPECT_GT(white, 40);
  EXPECT_GT(black, 40);
  // Samples every seventh pixel, stopping short of row 106 where the words are counted.
  for (int y = 0; y < 100; y += 7)
    for (int x = 0; x < 136; x += 7) EXPECT_EQ(px[size_t(y) * 136 + x] & 0xFFFFFF, d.Picture()->At(x, y) & 0xFFFFFF);
}

TEST_F(LoadingDialogTest, WithoutThePictureFileTheBuiltInOneIsShown) {
  // The process id keeps test runs at the same time out of each other's directory.
  std::string empty = (std::filesystem::temp_directory_path() / ("loading_" + std::to_string(::getpid()))).string() + "/";
  std::filesystem::create_directories(empty);
  // Both the module's and the file loader's directory must point at the empty one before Create
  // looks for the picture.
  SetWorkDirectory(empty.c_str());
  GetFileLoader().SetWorkDirectory(empty);
  LoadingDialog& d = LoadingDialog::Instance();
  ASSERT_NE(d.Create(true), nullptr);
  EXPECT_FALSE(d.PictureFromFile());
  auto builtIn = LoadingDialog::BuiltInPicture();
  for (int y = 0; y < 130; ++y)
    for (int x = 0; x < 136; ++x) ASSERT_EQ(d.Picture()->At(x, y), builtIn->At(x, y));
  std::filesystem::remove_all(empty);
}


TEST_F(LoadingDialogTest, ThePictureFileBesideTheProgramIsPreferred) {
  LoadingDialog& d = LoadingDialog::Instance();
  ASSERT_NE(d.Create(true), nullptr);
  EXPECT_TRUE(d.PictureFromFile());          // written by the asset generator
  EXPECT_EQ(d.Picture()->Width(), 136u);
  EXPECT_EQ(d.Picture()->Height(), 130u);
}

TEST_F(LoadingDialogTest, NoWindowWithoutADisplay) {
  // Create without the true argument yields no window on the headless backend, so callers must
  // expect null.
  EXPECT_EQ(LoadingDialog::Instance().Create(), nullptr);
}

}  // namespace
