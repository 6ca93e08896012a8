// VideoSource: where the own camera's pictures come from. No camera is
// captured here; TestPictureSource draws a moving test picture instead.
#pragma once

#include <cstddef>
#include <cstdint>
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
