// Pictures bound to controls: where and how they are drawn, how they play
// per update, and sounds through the root.
#include "tests/ui/ui_fixture.h"

namespace {

// Each test gets its controls from AddControl and reads pixels back from the buffer Draw returns,
// so positions in the checks are control position plus picture offset.
class BindingTest : public UiTest {
 protected:
  GUI* AddControl(const char* name, int x, int y, int w = 10, int h = 10) {
    auto* c = new GUI;
    c->Create(name, w, h);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this helper
    // returns a pointer.
    EXPECT_TRUE(listener->AddChild(c, x, y));
    return c;
  }
};

TEST_F(BindingTest, BoundTexturesAndFramesArePaintedAtTheirOffsets) {
  GUI* t = AddControl("t", 50, 20);
  ASSERT_TRUE(t->SetTexture("cells", 10, 0, 10, 10, 3, 4, 255, true));
  EXPECT_EQ(t->BoundType(), kBoundTexture);
  EXPECT_STREQ(t->BoundName(), "cells");
  GUI* a = AddControl("a", 100, 20);
  ASSERT_TRUE(a->SetAnimation("button", 0, 0, true));
  EXPECT_EQ(a->BoundType(), kBoundAnimation);
  Texture* bb = Draw();
  // The control is at 50,20 and the picture's offset is 3,4, so the 10 x 10 picture covers 53..62
  // by 24..33. The control itself ends at 59,29, so this also shows that the picture is not cut at
  // the control's edge.
  EXPECT_EQ(bb->At(53, 24), kCell[1]);
  EXPECT_EQ(bb->At(62, 33), kCell[1]);
  EXPECT_NE(bb->At(52, 24), kCell[1]);
  EXPECT_NE(bb->At(63, 24), kCell[1]);
  EXPECT_EQ(bb->At(100, 20), kCell[0]);
  a->SetFrame(2, true, false);
  bb = Draw();
  EXPECT_EQ(bb->At(105, 25), kCell[2]);
  // Nothing of that name: the binding fails and the control keeps what it had.
  EXPECT_FALSE(a->SetAnimation("nothing", 0, 0, true));
  // The count checked next is still that of the "button" animation, so neither failed call has
  // replaced the binding.
  EXPECT_FALSE(a->SetTexture("nothing", 0, 0, 0, 0, 0, 0, 255, true));
  EXPECT_EQ(a->FrameCount(), 4);
}

TEST_F(BindingTest, AFramesBlendMethodIsUsedAndThePaintersModeRestored) {
  std::vector<AnimFrame> frames = {MakeAnimFrame("PUBLIC.cells", 10, 0, 10, 10),   // green, added
                                   MakeAnimFrame("PUBLIC.cells", 10, 0, 10, 10)};  // green, unknown method
  frames[0].method = 1;
  frames[1].method = 7;
  AddAnimation("PUBLIC.add", frames);
  // Red under each of: the adding frame, then a plain picture drawn after it.
  for (int x : {0, 20}) ASSERT_TRUE(AddControl("under", x, 0)->SetTexture("cells", 0, 0, 10, 10, 0, 0, 255, true));
  // Added after the red control at the same place, so its frame is blended onto red.
  GUI* over = AddControl("over", 0, 0);
  ASSERT_TRUE(over->SetAnimation("add", 0, 0, true));
  ASSERT_TRUE(AddControl("plain", 20, 0)->SetTexture("cells", 10, 0, 10, 10, 0, 0, 255, true));
  Painter* p = root->GetPainter();
  Texture* bb = Draw();
  uint32_t added = bb->At(5, 5);
  // The bounds leave one level of rounding in the blend, so 0xFE passes as well as 0xFF.
  EXPECT_GE((added >> 16) & 0xFF, 0xFEu);   // red + green
  EXPECT_GE((added >> 8) & 0xFF, 0xFEu);
  EXPECT_EQ(added & 0xFF, 0u);
  // If the adding mode leaked out of the frame before it, this pixel would be red plus green
  // instead of plain green.
  EXPECT_EQ(bb->At(25, 5), kCell[1]);        // drawn after it, in mode 0 again
  EXPECT_EQ(p->GetBlendMode(), uint32_t(BLEND_ALPHA));
  over->SetFrame(1, true, false);
  bb = Draw();
  EXPECT_EQ(bb->At(5, 5), kCell[1]);         // any other method is mode 0
}

TEST_F(BindingTest, StretchTilesTheFrameOverTheWholeControl) {
  // The width of 45 is no multiple of the 20-pixel picture: tiles start at 0, 20 and 40, and the
  // last one is cut after 5 pixels.
  GUI* c = AddControl("c", 0, 50, 45, 10);
  ASSERT_TRUE(c->SetTexture("cells", 0, 0, 20, 10, 0, 0, 255, false));   // red | green
  c->SetStretch(true);
  Texture* bb = Draw();
  for (int x = 0; x < 45; ++x) EXPECT_EQ(bb->At(uint32_t(x), 55), (x % 20) < 10 ? kCell[0] : kCell[1]) << x;
  // An uncut third tile would still be red here, since 45 % 20 is 5.
  EXPECT_NE(bb->At(45, 55), kCell[0]);
  c->SetStretch(false);
  bb = Draw();
  // Unstretched, the picture is drawn once over 0..19; x 25 was red while it was tiled.
  EXPECT_NE(bb->At(25, 55), kCell[0]);
}

TEST_F(BindingTest, HiddenControlsAnimateInactiveOnesFreezeAndTheEndIsReported) {
  GUI* hidden = AddControl("hidden", 0, 0);
  GUI* frozen = AddControl("frozen", 20, 0);
  for (GUI* c : {hidden, frozen}) {
    ASSERT_TRUE(c->SetAnimation("button", 0, 0, true));
    ASSERT_TRUE(c->Play(1, 1, true));
    c->SlideTo(c->X() + 9, 0, 3, false);
  }
  hidden->Show(false);
  frozen->SetActive(false);
  std::vector<int> looks;
  for (int i = 0; i < 4; ++i) {
    Frame();
    looks.push_back(Look(hidden));
  }
  // The animation has four frames, so one step per update gives 1, 2, 3 and then stays on the
  // last. The fourth update also shows that the end is reported once, not again on each later
  // update.
  EXPECT_EQ(looks, (std::vector<int>{1, 2, 3, 3}));
  EXPECT_EQ(hidden->X(), 9);
  EXPECT_EQ(Look(frozen), 0);
  EXPECT_EQ(frozen->X(), 20);
  EXPECT_EQ(listener->Codes(kNotifyAnimationEnd), (std::vector<Note>{{"hidden", kNotifyAnimationEnd, 0}}));
  EXPECT_EQ(listener->Codes(kNotifyMoveQueueEmpty), (std::vector<Note>{{"hidden", kNotifyMoveQueueEmpty, 0}}));
  // A step of 0 neither divides nor moves.
  ASSERT_TRUE(hidden->Play(2, 0, true));
  Frame();
  EXPECT_EQ(Look(hidden), 3);
}

TEST_F(BindingTest, SoundsPlayUnlessTheRootIsMuted) {
  GUI* c = AddControl("c", 0, 0);
  std::vector<const SoundData*> played;
  SetEffectPlayer([&](const SoundData* s, int volume, int, float, bool) {
    played.push_back(s);
    // The result depends on the volume, so getting 7 back proves both that the volume arrives and
    // that the player's result is returned.
    return volume == 100 ? 7 : 0;
  });
  EXPECT_EQ(c->PlaySound("click", 100, 0, 1.0f, false), 7);
  EXPECT_EQ(c->PlaySound("nothing", 100, 0, 1.0f, false), 0);
  root->EnableSound(false);
  EXPECT_EQ(c->PlaySound("click", 100, 0, 1.0f, false), 0);
  // Neither the unknown name nor the muted call reached the player.
  EXPECT_EQ(played.size(), 1u);
  // Frame sounds follow the root's muted flag as well.
  ASSERT_TRUE(c->SetAnimation("button", 0, 0, true));
  c->Play(1, 1, false);
  Frame();
  EXPECT_TRUE(sounds.empty());
  root->EnableSound(true);
  // Back to frame 0, so that the second Play takes the same step as the muted one and the root's
  // flag is the one difference.
  c->SetFrame(0, true, false);
  c->Play(1, 1, false);
  Frame();
  EXPECT_EQ(sounds.size(), 1u);
}

}  // namespace
