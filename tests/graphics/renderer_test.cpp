// SoftRenderer: queueing rules, the flush within the dirty rectangle,
// presentation through the headless window, resize.
#include "engine/graphics/handle_pool.h"
#include "engine/graphics/soft_renderer.h"
#include "graphics_test_util.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using plat::RECT;

// A renderer of w x h whose first (all-dirty) frame is already presented, so
// every test starts with an empty dirty rectangle and a known picture.
struct Fixture {
  plat::HWND window;
  SoftRenderer r;
  // Order matters here. Resize marks everything dirty, Flush draws the clear colour over that
  // area, Present takes the dirty rectangle away, and ResetDrawLists empties the queue for the
  // test.
  Fixture(int w = 32, int h = 24, uint32_t bg = 0xFF101010u) : window(gfxtest::MakeWindow(w, h)) {
    EXPECT_TRUE(r.Resize(uint32_t(w), uint32_t(h)));
    r.SetClearColour(bg);
    r.Flush();
    r.Present(window);
    r.ResetDrawLists();
  }
  ~Fixture() { plat::DestroyWindow(window); }
  uint32_t At(int x, int y) { return r.BackBuffer()->At(uint32_t(x), uint32_t(y)); }
  uint32_t Shown(int x, int y) {
    int w = 0, h = 0;
    const auto& px = plat::headless::Presented(window, &w, &h);
    return px[size_t(y) * size_t(w) + size_t(x)];
  }
  // Flush reads the queue and the dirty rectangle, Present uses that rectangle and then empties
  // it, and the queue is dropped last.
  void Frame() { r.Flush(); r.Present(window); r.ResetDrawLists(); }
};

struct Tex {
  HTEXTURE h;
  // The comma expression starts the engine before the texture is added, as some tests build a Tex
  // before any Fixture. release hands the texture to the handle, which the destructor frees.
  explicit Tex(std::unique_ptr<Texture> t) : h((gfxtest::EnsureEngine(), AddTexture(t.release()))) {}
  ~Tex() { FreeTexture(h); }
  Texture* operator->() { return GetTexture(h); }
};

TEST(SoftRenderer, QueueRejectsAndClipMisses) {
  Fixture f;
  Tex t(gfxtest::Solid(8, 8, 0xFFFFFFFFu));
  SpriteDesc ok;
  ok.Set(t.h, 0, 0, 8, 8, 255);
  // Five rows copy ok and spoil one field. The last three keep it whole and fail by place: at x -8
  // a width of 8 ends at 0, y 24 is the buffer's height, and 40 lies beyond its width of 32.
  struct Case { const char* what; SpriteDesc s; int32_t x, y, aw, ah; } bad[] = {
      {"texture 0", [] { SpriteDesc s; s.Set(0, 0, 0, 8, 8, 255); return s; }(), 0, 0, 0, 0},
      {"alpha 0", [&] { SpriteDesc s = ok; s.alpha = 0; return s; }(), 0, 0, 0, 0},
      {"negative source x", [&] { SpriteDesc s = ok; s.x = -1; return s; }(), 0, 0, 0, 0},
      {"negative source y", [&] { SpriteDesc s = ok; s.y = -1; return s; }(), 0, 0, 0, 0},
      {"zero width", [&] { SpriteDesc s = ok; s.w = 0; return s; }(), 0, 0, 0, 0},
      {"zero height", [&] { SpriteDesc s = ok; s.h = 0; return s; }(), 0, 0, 0, 0},
      {"left of the buffer", ok, -8, 0, 0, 0},
      {"below the buffer", ok, 0, 24, 0, 0},
      {"tiled area outside", ok, 40, 0, 10, 10},
  };
  for (const Case& c : bad) EXPECT_FALSE(f.r.QueueSprite(nullptr, c.x, c.y, c.aw, c.ah, 0, &c.s)) << c.what;
  EXPECT_FALSE(f.r.QueueSprite(nullptr, 0, 0, 0, 0, 0, nullptr));
  EXPECT_FALSE(f.r.QueueFill(nullptr, 32, 0, 5, 5, 0xFFFFFFFFu));
  EXPECT_FALSE(f.r.QueueText(nullptr, 0, 0, 0, 0, 0xFFFFFFFFu, "text", 0)) << "font 0";
  EXPECT_FALSE(f.r.QueueText(nullptr, 0, 0, 0, 0, 0xFFFFFFFFu, "text", 77)) << "font not valid";
  EXPECT_EQ(f.r.QueuedCommands(), 0u);

  // A clip argument that misses the renderer's clip: accepted, nothing queued,
  // even for a sprite that would be refused.
  RECT rc{0, 0, 10, 10}, miss{20, 20, 30, 30};
  f.r.SetClip(&rc);
  EXPECT_TRUE(f.r.QueueSprite(&miss, 0, 0, 0, 0, 0, &ok));
  // This sprite has alpha 0 and was refused above; it passes here because the clip is tested
  // before the sprite.
  EXPECT_TRUE(f.r.QueueSprite(&miss, 0, 0, 0, 0, 0, &bad[1].s));
  EXPECT_TRUE(f.r.QueueLine(&miss, 0, 0, 5, 5, 0xFFFFFFFFu));
  EXPECT_EQ(f.r.QueuedCommands(), 0u);
  EXPECT_TRUE(f.r.QueueSprite(nullptr, 0, 0, 0, 0, 0, &ok));
  EXPECT_TRUE(f.r.QueueFill(nullptr, 0, 0, 0, 0, 0xFFFFFFFFu)) << "a zero side reaches the edge";
  EXPECT_EQ(f.r.QueuedCommands(), 2u);
  f.r.ResetDrawLists();
  EXPECT_EQ(f.r.QueuedCommands(), 0u);
  // Dropping the lists has removed the clip set above too.
  EXPECT_TRUE(RectEmpty(f.r.GetClip()));
}

TEST(SoftRenderer, CommandClipIsTheArgumentWithinTheRendererClip) {
  Fixture f;
  RECT rc{2, 2, 20, 20}, arg{10, 0, 30, 8};
  f.r.SetClip(&rc);
  // Visible part: x from 10 to 20 and y from 2 to 8, the overlap of rc and arg with exclusive far
  // edges.
  f.r.QueueFill(&arg, 0, 0, 32, 24, 0xFFFF0000u);
  f.r.SetClip(nullptr);
  // The fill starts at y 12 and arg ends at y 8, so no green may appear anywhere.
  f.r.QueueFill(&arg, 0, 12, 32, 12, 0xFF00FF00u);   // no renderer clip: the argument alone
  f.r.MarkDirty(nullptr);
  f.Frame();
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x) {
      uint32_t want = 0xFF101010u;
      if (x >= 10 && x < 20 && y >= 2 && y < 8) want = 0xFFFF0000u;
      ASSERT_EQ(f.At(x, y), want) << x << "," << y;
    }
}

TEST(SoftRenderer, TiledSpriteIgnoresModeAndTint) {
  Fixture f(320, 60);
  Tex t(gfxtest::Numbered(64, 64));
  SpriteDesc s;
  s.Set(t.h, 0, 0, 64, 64, 255);
  f.r.SetBlendMode(BLEND_ADD);
  // The additive mode and the red tint would both change the colours if they counted. The area is
  // 300 x 40 and the source 64 x 64, so columns repeat, x 69 showing source column 0 again, while
  // rows do not.
  ASSERT_TRUE(f.r.QueueSprite(nullptr, 5, 10, 300, 40, 0xFFFF0000u, &s));
  f.r.MarkDirty(nullptr);
  f.Frame();
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 320; ++x) {
      bool in = x >= 5 && x < 305 && y >= 10 && y < 50;
      uint32_t want = in ? t->At(uint32_t((x - 5) % 64), uint32_t(y - 10)) : 0xFF101010u;
      ASSERT_EQ(f.At(x, y), want) << x << "," << y;
    }
}

TEST(SoftRenderer, EffectiveTintSelectsTheBlit) {
  // Sprite: opaque white with a transparent column at x = 3.
  auto img = gfxtest::Solid(4, 1, 0xFFFFFFFFu);
  img->Row(0)[3] = 0x00FFFFFFu;
  Tex t(std::move(img));
  struct Case { const char* what; uint32_t tint; uint8_t alpha; uint32_t mode; uint32_t want; } cases[] = {
      {"tint 0: the sprite's colours", 0, 255, BLEND_ALPHA, 0xFFFFFFFFu},
      {"tint 0x01000000 at alpha 100 is untinted", 0x01000000u, 100, BLEND_ALPHA, 0xFF6D6D6Du},
      {"green tint", 0xFF00FF00u, 255, BLEND_ALPHA, 0xFF00FF00u},
      {"tint scaled by the sprite alpha", 0xFF00FF00u, 128, BLEND_ALPHA, 0xFF078707u},
      {"tint of alpha 0 with colour hides the sprite", 0x00FF0000u, 255, BLEND_ALPHA, 0xFF101010u},
      {"additive tint", 0xFF202020u, 255, BLEND_ADD, 0xFF2F2F2Fu},
      {"subtractive, untinted", 0, 255, BLEND_SUBTRACT, 0xFF000000u},
      {"grey tint blends as mode 0", 0xFFFF0000u, 255, BLEND_GREY, 0xFFFF0000u},
  };
  // The tint's alpha is scaled by the sprite's alpha, and the whole word is then tested.
  // 0x01000000 at alpha 100 scales to 0 and leaves the sprite untinted, giving 0x10 + 239 * 100 /
  // 255, or 0x6D. 0x00FF0000 is not 0 as a word, so it tints with alpha 0 and nothing shows. Green
  // at alpha 128 gives 0x10 + 239 * 128 / 255, or 0x87, in the green channel.
  for (const Case& c : cases) {
    Fixture f(8, 2);
    SpriteDesc s;
    s.Set(t.h, 0, 0, 4, 1, c.alpha);
    f.r.SetBlendMode(c.mode);
    ASSERT_TRUE(f.r.QueueSprite(nullptr, 1, 0, 0, 0, c.tint, &s)) << c.what;
    f.r.MarkDirty(nullptr);
    f.Frame();
    EXPECT_EQ(f.At(1, 0), c.want) << c.what;
    EXPECT_EQ(f.At(4, 0), 0xFF101010u) << c.what << ": transparent pixel";
    EXPECT_EQ(f.At(0, 0), 0xFF101010u) << c.what;
  }
}

TEST(SoftRenderer, BlendModeIsStampedAtQueueTime) {
  Fixture f(4, 1);
  Tex t(gfxtest::Solid(1, 1, 0xFF202020u));
  SpriteDesc s;
  s.Set(t.h, 0, 0, 1, 1, 255);
  EXPECT_EQ(f.r.SetBlendMode(BLEND_ADD), uint32_t(BLEND_ALPHA));
  f.r.QueueSprite(nullptr, 0, 0, 0, 0, 0, &s);
  // The first sprite was queued as additive and is flushed after the mode has gone back to 0; this
  // change must not reach it.
  EXPECT_EQ(f.r.SetBlendMode(9), uint32_t(BLEND_ADD));
  EXPECT_EQ(f.r.GetBlendMode(), uint32_t(BLEND_ALPHA)) << "out of range selects 0";
  f.r.QueueSprite(nullptr, 1, 0, 0, 0, 0, &s);
  f.r.MarkDirty(nullptr);
  f.Frame();
  EXPECT_EQ(f.At(0, 0), 0xFF2F2F2Fu);
  EXPECT_EQ(f.At(1, 0), 0xFF202020u);
}

TEST(SoftRenderer, FlushLeavesEverythingOutsideTheDirtyRectangleUntouched) {
  Fixture f(40, 30);
  Tex t(gfxtest::Numbered(16, 16));
  SpriteDesc s;
  s.Set(t.h, 0, 0, 16, 16, 200);
  // The sprite at 6, 4, the outlines and the lines all cross or lie beyond these edges, so the
  // drawing has to be cut to them.
  RECT dirty{11, 7, 23, 19};
  std::vector<uint32_t> first;
  // Three frames over the same dirty rectangle with translucent lines and
  // outlines: outside it nothing may change, inside each frame is the same.
  for (int frame = 0; frame < 3; ++frame) {
    // The opaque fill wipes the frame before; without it the translucent drawing would pile up and
    // the frames would differ.
    f.r.QueueFill(nullptr, 0, 0, 40, 30, 0xFF202020u);
    f.r.QueueSprite(nullptr, 6, 4, 0, 0, 0, &s);
    f.r.QueueSprite(nullptr, 0, 0, 40, 30, 0, &s);
    f.r.QueueRect(nullptr, 1, 1, 38, 28, 0x80FFFFFFu);
    f.r.QueueRect(nullptr, 9, 9, 6, 6, 0x80FF0000u);
    f.r.QueueLine(nullptr, 0, 0, 39, 29, 0x800000FFu);
    f.r.QueueLine(nullptr, 39, 0, 0, 29, 0x8000FF00u);
    f.r.MarkDirty(&dirty);
    f.r.Flush();
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        bool in = x >= dirty.left && x < dirty.right && y >= dirty.top && y < dirty.bottom;
        if (!in) {
          ASSERT_EQ(f.At(x, y), 0xFF101010u) << "frame " << frame << " at " << x << "," << y;
        }
      }
    std::vector<uint32_t> inside;
    for (int y = dirty.top; y < dirty.bottom; ++y)
      for (int x = dirty.left; x < dirty.right; ++x) inside.push_back(f.At(x, y));
    if (frame == 0) {
      first = inside;
    } else {
      EXPECT_EQ(inside, first) << "frame " << frame << " drew differently";
    }
    f.r.Present(f.window);
    f.r.ResetDrawLists();
  }
  // A line whose clip meets the dirty rectangle is still limited to its clip.
  RECT clip{0, 0, 5, 5}, d2{0, 0, 40, 30};
  // The line passes through 1, 1 and close to 20, 15: at x 20 it is at 20 * 29 / 39, about 14.9.
  // The second point lies outside clip, so it must stay unpainted even though the whole buffer is
  // dirty.
  f.r.QueueLine(&clip, 0, 0, 39, 29, 0xFFFFFFFFu);
  f.r.MarkDirty(&d2);
  f.r.Flush();
  EXPECT_EQ(f.At(1, 1), 0xFFFFFFFFu);
  EXPECT_NE(f.At(20, 15), 0xFFFFFFFFu);
}

TEST(SoftRenderer, CommandsBeyondSixteenBitIndexesKeepTheirParameters) {
  Fixture f(300, 300, 0xFF000000u);
  // 70000 one-pixel fills: their parameter records pass index 65535 twice over.
  for (int i = 0; i < 70000; ++i) ASSERT_TRUE(f.r.QueueFill(nullptr, i % 300, i / 300, 1, 1, 0xFF000000u | uint32_t(i)));
  f.r.MarkDirty(nullptr);
  f.r.Flush();
  // Each fill has its own pixel and its number as colour. Fill 65536 goes to x 136, y 218 with
  // 0xFF010000; an index cut to 16 bits would lead it to another fill's parameters and leave that
  // pixel black. The samples sit on both sides of 32768 and 65536.
  for (int i : {0, 32767, 32768, 65535, 65536, 69999}) EXPECT_EQ(f.At(i % 300, i / 300), 0xFF000000u | uint32_t(i)) << i;
}

TEST(SoftRenderer, FreedTextureAndInvalidShowAreSkipped) {
  Fixture f(8, 8);
  HTEXTURE h = CreateTexture(4, 4, 0xFFFFFFFFu);
  SpriteDesc s;
  s.Set(h, 0, 0, 4, 4, 255);
  ASSERT_TRUE(f.r.QueueSprite(nullptr, 0, 0, 0, 0, 0, &s));
  ASSERT_TRUE(f.r.QueueShow(nullptr, 5, 5, 0, 0, 0, 200));
  // The texture was alive when the sprite was queued. The queue keeps its handle, so the lookup at
  // the flush finds nothing and the command is skipped, as is the show 200.
  FreeTexture(h);
  f.r.MarkDirty(nullptr);
  f.Frame();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(f.At(x, y), 0xFF101010u);
}

TEST(SoftRenderer, PresentationOnAndOff) {
  Fixture f(16, 16);
  int base = plat::headless::PresentCount(f.window);
  EXPECT_EQ(f.Shown(3, 3), 0xFF101010u);

  // A frame without commands or clear colour presents nothing.
  f.Frame();
  EXPECT_EQ(plat::headless::PresentCount(f.window), base);

  RECT d{0, 0, 4, 4};
  // The fill covers the whole buffer, but the flush and the presentation keep to d, so 3, 3
  // changes and 4, 4 does not.
  f.r.QueueFill(nullptr, 0, 0, 16, 16, 0xFFAA0000u);
  f.r.MarkDirty(&d);
  f.Frame();
  EXPECT_EQ(plat::headless::PresentCount(f.window), base + 1);
  EXPECT_EQ(f.Shown(3, 3), 0xFFAA0000u);
  EXPECT_EQ(f.Shown(4, 4), 0xFF101010u) << "only the dirty rectangle is presented";

  // Off: exactly one more presentation, then none.
  f.r.SetPresentation(false);
  EXPECT_EQ(f.r.PresentationState(), uint32_t(PRESENT_LAST));
  for (int frame = 0; frame < 3; ++frame) {
    f.r.QueueFill(nullptr, 0, 0, 16, 16, 0xFF00BB00u + uint32_t(frame));
    f.r.MarkDirty(nullptr);
    f.Frame();
  }
  // One presentation before the switch and the PRESENT_LAST frame, which moved the state to
  // PRESENT_OFF.
  EXPECT_EQ(plat::headless::PresentCount(f.window), base + 2);
  EXPECT_EQ(f.r.PresentationState(), uint32_t(PRESENT_OFF));
  EXPECT_EQ(f.Shown(8, 8), 0xFF00BB00u);
  // Empty although every frame marked the whole buffer: what is marked while presentation is off
  // does not pile up.
  EXPECT_TRUE(RectEmpty(f.r.GetDirtyRect()));

  // On again: everything is dirty and drawn.
  f.r.SetPresentation(true);
  EXPECT_EQ(f.r.PresentationState(), uint32_t(PRESENT_ON));
  f.r.QueueFill(nullptr, 0, 0, 16, 16, 0xFF0000CCu);
  f.Frame();
  EXPECT_EQ(plat::headless::PresentCount(f.window), base + 3);
  EXPECT_EQ(f.Shown(15, 15), 0xFF0000CCu);

  // A clear colour alone presents the whole buffer.
  f.r.SetClearColour(0xFF123456u);
  f.Frame();
  EXPECT_EQ(plat::headless::PresentCount(f.window), base + 4);
  EXPECT_EQ(f.Shown(0, 15), 0xFF123456u);

  // A repaint presents the source rectangle where it is asked for, dirty untouched.
  f.r.BackBuffer()->FillRect(0, 0, 2, 2, 0xFFEEEEEEu);
  // The white square was written straight into the buffer, past the queue and the dirty rectangle;
  // the window learns of it through PresentTo. The 2 x 2 pixels land on x 10 to 11 and y 12 to 13,
  // and 0, 0 in the window keeps the clear colour.
  plat::POINT to{10, 12};
  RECT from{0, 0, 2, 2};
  EXPECT_TRUE(f.r.PresentTo(f.window, &to, &from));
  EXPECT_EQ(f.Shown(10, 12), 0xFFEEEEEEu);
  EXPECT_EQ(f.Shown(11, 13), 0xFFEEEEEEu);
  EXPECT_EQ(f.Shown(0, 0), 0xFF123456u);
}

TEST(SoftRenderer, ResizeKeepsALargeEnoughBufferUnderANewRegistration) {
  gfxtest::EnsureEngine();
  SoftRenderer r;
  EXPECT_FALSE(r.Resize(0, 10));
  EXPECT_FALSE(r.QueueFill(nullptr, 0, 0, 1, 1, 0xFFFFFFFFu)) << "no back buffer yet";
  ASSERT_TRUE(r.Resize(64, 48));
  Texture* buffer = r.BackBuffer();
  HTEXTURE h = r.BackBufferHandle();
  EXPECT_EQ(GetTexture(h), buffer);
  // Without a window this still takes the dirty rectangle of the first Resize away, so that the
  // check after the second one means something.
  r.Present(nullptr);
  EXPECT_TRUE(r.Resize(64, 48));
  EXPECT_TRUE(RectEmpty(r.GetDirtyRect())) << "same size: nothing changes";

  ASSERT_TRUE(r.Resize(30, 20));
  EXPECT_EQ(r.BackBuffer(), buffer) << "a smaller size keeps the buffer";
  EXPECT_EQ(r.Width(), 30u);
  EXPECT_EQ(r.Height(), 20u);
  EXPECT_NE(r.BackBufferHandle(), 0u);
  EXPECT_EQ(GetTexture(r.BackBufferHandle()), buffer);
  RECT d = r.GetDirtyRect();
  EXPECT_EQ(d.right, 30);
  EXPECT_EQ(d.bottom, 20);
  // Drawing stays within the new bounds although the buffer is larger.
  buffer->Fill(0);
  r.QueueFill(nullptr, 0, 0, 64, 48, 0xFFFFFFFFu);
  // The shrinking Resize left 30 x 20 dirty, so no MarkDirty is needed; 29, 19 is the last pixel
  // inside, and the other two lie one step beyond the right and bottom sides.
  r.Flush();
  EXPECT_EQ(buffer->At(29, 19), 0xFFFFFFFFu);
  EXPECT_EQ(buffer->At(30, 0), 0u);
  EXPECT_EQ(buffer->At(0, 20), 0u);

  ASSERT_TRUE(r.Resize(100, 20));
  EXPECT_GE(r.BackBuffer()->Width(), 100u);
  EXPECT_EQ(GetTexture(r.BackBufferHandle()), r.BackBuffer());
  uint32_t before = GlobalHandlePools().texture.Count();
  {
    SoftRenderer other;
    other.Resize(8, 8);
    EXPECT_EQ(GlobalHandlePools().texture.Count(), before + 1);
  }
  EXPECT_EQ(GlobalHandlePools().texture.Count(), before) << "destruction releases the handle";
}

TEST(SoftRenderer, MarkDirtyIsAUnionWithinTheBounds) {
  gfxtest::EnsureEngine();
  SoftRenderer r;
  r.Resize(50, 40);
  r.Present(nullptr);
  RECT a{-10, -10, 5, 5}, b{40, 30, 90, 90}, out{60, 60, 70, 70};
  // out misses the 50 x 40 bounds and must add nothing. a is cut to 0, 0, 5, 5 and b to 40, 30,
  // 50, 40; the union is one rectangle round both, here the whole buffer.
  r.MarkDirty(&out);
  EXPECT_TRUE(RectEmpty(r.GetDirtyRect()));
  r.MarkDirty(&a);
  r.MarkDirty(&b);
  RECT d = r.GetDirtyRect();
  EXPECT_EQ(d.left, 0); EXPECT_EQ(d.top, 0); EXPECT_EQ(d.right, 50); EXPECT_EQ(d.bottom, 40);
}

struct DotShow : FlashShowBase {
  bool Init(void*) override { return true; }
  void Shutdown() override {}
  // extra ends up in the colour of the pixel and x, y in its place, so the test can see that the
  // queued values arrive: 0x00ABCD at 2, 3 gives 0xFF00ABCD.
  void Draw(Texture* t, int32_t x, int32_t y, uint32_t extra) override { t->FillRect(x, y, 1, 1, 0xFF000000u | extra); }
};

TEST(SoftRenderer, ShowDrawsItselfIntoTheBackBuffer) {
  Fixture f(8, 8);
  LoadFlashModule(nullptr);
  SetShowFactory([] { return new DotShow; });
  HSHOW s = CreateShow();
  ASSERT_NE(s, 0u);
  f.r.QueueShow(nullptr, 2, 3, 0, 0, 0x00ABCDu, s);
  f.r.MarkDirty(nullptr);
  // The show must live until the flush, as its handle is looked up there.
  f.Frame();
  EXPECT_EQ(f.At(2, 3), 0xFF00ABCDu);
  FreeShow(s);
  SetShowFactory(nullptr);
  UnloadFlashModule();
}

}  // namespace

namespace {

// The flushed picture of a wide frame is the one the commands give when drawn
// straight into a texture in queue order, each cut to what is visible.
TEST(SoftRenderer, WideFrameEqualsDirectDrawingInQueueOrder) {
  gfxtest::EnsureEngine();
  const int W = 1024, H = 200;
  SoftRenderer r;
  ASSERT_TRUE(r.Resize(W, H));
  Texture ref(W, H, 0);
  r.BackBuffer()->Fill(0);
  auto spriteImg = gfxtest::Numbered(90, 90);
  for (uint32_t y = 0; y < 90; ++y)
    for (uint32_t x = 0; x < 90; ++x)
      if ((x + y) % 7 == 0) spriteImg->Row(y)[x] &= 0x7FFFFFFFu;   // some translucent pixels
  Tex sprite(std::move(spriteImg));
  SpriteDesc s;
  s.Set(sprite.h, 3, 5, 80, 80, 255);
  SpriteDesc half = s;
  half.alpha = 140;
  for (int i = 0; i < 12; ++i) {
    // For i = 0 the sprite lies at -20, -15. Its visible part starts at 0, 0, reads the source
    // from 23, 20 and is 60 x 65 pixels. The left and top cuts are worked out here; what hangs
    // over the bottom is left to the texture's own bounds.
    int x = i * 83 - 20, y = (i * 37) % 170 - 15;
    r.QueueSprite(nullptr, x, y, 0, 0, 0, i % 3 ? &s : &half);
    // Reference: the visible part with the matching source start.
    int cx = std::max(0, x), cy = std::max(0, y);
    if (i % 3) ref.Blit(cx, cy, GetTexture(sprite.h), 3 + cx - x, 5 + cy - y, 80 - (cx - x), 80 - (cy - y));
    else ref.BlendBlit(cx, cy, GetTexture(sprite.h), 3 + cx - x, 5 + cy - y, 80 - (cx - x), 80 - (cy - y), 140);
  }
  // From here on the drawing is translucent and overlaps, so a change of order would show in the
  // result.
  r.QueueSprite(nullptr, 100, 20, 700, 170, 0, &half);
  TiledBlit(&ref, 100, 20, 700, 170, GetTexture(sprite.h), 3, 5, 80, 80, 140, nullptr);
  r.QueueRect(nullptr, 50, 10, 900, 180, 0x80FFFFFFu);
  ref.DrawRect(50, 10, 900, 180, 0x80FFFFFFu);
  r.QueueLine(nullptr, 0, 199, 1023, 0, 0x80FF00FFu);
  ref.DrawLine(0, 199, 1023, 0, 0x80FF00FFu);
  r.QueueFill(nullptr, 500, 60, 30, 100, 0x40102030u);
  ref.FillRect(500, 60, 30, 100, 0x40102030u);
  r.MarkDirty(nullptr);
  r.Flush();
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      ASSERT_EQ(r.BackBuffer()->At(uint32_t(x), uint32_t(y)), ref.At(uint32_t(x), uint32_t(y))) << x << "," << y;
}

}  // namespace

namespace {

TEST(SoftRenderer, TextIsDrawnWithinItsMeasuredRectangleAndClip) {
  gfxtest::EnsureEngine();
  HXFONT font = CreateXFont("宋体", 12, 0, 0);
  if (!font) GTEST_SKIP() << "no font on this machine";
  const char* text = "HELLO 牌";
  plat::SIZE size = MeasureText(font, text);
  ASSERT_GT(size.cx, 0);
  ASSERT_GT(size.cy, 0);
  for (bool clipped : {false, true}) {
    Fixture f(100, 30, 0xFF000000u);
    // The text starts at x 10, so this clip leaves 12 columns of it.
    RECT clip{0, 0, 22, 30};
    ASSERT_TRUE(f.r.QueueText(clipped ? &clip : nullptr, 10, 5, 0, 0, 0xFFFFFFFFu, text, font));
    f.r.MarkDirty(nullptr);
    f.Frame();
    int inside = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 100; ++x) {
        bool in = x >= 10 && x < 10 + size.cx && y >= 5 && y < 5 + size.cy && (!clipped || x < 22);
        if (f.At(x, y) != 0xFF000000u) {
          ++inside;
          ASSERT_TRUE(in) << (clipped ? "clipped " : "") << "text drawn at " << x << "," << y;
        }
      }
    EXPECT_GT(inside, 0) << "the text drew something";
  }
  Fixture f(100, 30);
  // At x -cx the right edge is at 0, which is exclusive, so no column is left on the buffer.
  EXPECT_FALSE(f.r.QueueText(nullptr, -size.cx, 0, 0, 0, 0xFFFFFFFFu, text, font)) << "wholly left of the buffer";
  EXPECT_FALSE(f.r.QueueText(nullptr, 0, 0, 0, 0, 0, text, font)) << "colour 0";
  EXPECT_FALSE(f.r.QueueText(nullptr, 0, 0, 0, 0, 0xFFFFFFFFu, "", font)) << "empty text";
  FreeXFont(font);
}

}  // namespace
