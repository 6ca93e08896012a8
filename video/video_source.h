// VideoSource: where the own camera's pictures come from. No camera is
// captured here: NoCameraSource is a player without a camera, whose camera
// stays closed; TestPictureSource draws a moving test picture, for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class VideoSource {
 public:
  virtual ~VideoSource() = default;
  virtual bool Present() const = 0;              // a camera exists
  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // The picture at tick `ms`: 32 bits a pixel (0xAARRGGBB), rows bottom-up
  // and packed. False when closed.
  virtual bool Frame(uint32_t ms, std::vector<uint32_t>* pixels, uint32_t* width, uint32_t* height) = 0;
};

// Eight colour bars over the top three quarters, and beneath them a white
// block that sweeps from left to right once every two seconds.
class TestPictureSource : public VideoSource {
 public:
  static constexpr uint32_t kWidth = 112, kHeight = 84;
  static constexpr uint32_t kBars[8] = {0xFFFFFFFF, 0xFFFFFF00, 0xFF00FFFF, 0xFF00FF00,
                                        0xFFFF00FF, 0xFFFF0000, 0xFF0000FF, 0xFF000000};

  bool Present() const override { return true; }
  bool Open() override { open_ = true; return true; }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  bool Frame(uint32_t ms, std::vector<uint32_t>* pixels, uint32_t* width, uint32_t* height) override;

  // The colour at (x, y) of the picture at tick ms, y counted from the top.
  static uint32_t PixelAt(uint32_t ms, uint32_t x, uint32_t y);

 private:
  bool open_ = false;
};

// A player without a camera: it never opens and gives no picture.
class NoCameraSource : public VideoSource {
 public:
  bool Present() const override { return false; }
  bool Open() override { return false; }
  void Close() override {}
  bool IsOpen() const override { return false; }
  bool Frame(uint32_t, std::vector<uint32_t>*, uint32_t*, uint32_t*) override { return false; }
};

// The own camera as the setting CARD_VIDEO_SOURCE chooses it: "test" the
// moving test picture, anything else (or nothing) no camera.
std::unique_ptr<VideoSource> MakeCameraSource();
