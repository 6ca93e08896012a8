// The effects and voices of plays at the table over the generated assets:
// which picture shows, where it starts and how it ends, which sound and voice
// play, and the knife movie in its control.
#include "engine/movie/flash_show.h"
#include "engine/graphics/image_io.h"
#include "engine/ui/ui_flash_ctrl.h"
#include "tests/table/table_fixture.h"

#include <cstdlib>

namespace {

// Sends plays to the table as encoded messages and compares what it then shows and plays with
// fixed expectations. The table reports sound names through the observer set up by the base
// fixture, which collects them in `sounds`, while the pictures are read straight from the table's
// controls. Time passes only when a test calls Frames, so positions on the way and at the end can
// be checked exactly. The random source for voices is replaced by `draw`, and the base SetUp must
// run first because seating people needs the table.
class TableEffects : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    InstallMoviePlayer();
    LoadFlashModule(nullptr);
    Sit(1, "东家");            // a man
    Sit(2, "北家", 1, 0);      // a woman
    Sit(3, "西家");
    // The hook reads `draw` at the time of the call, so a test can change the value between two
    // plays.
    GameTable::VoiceRandom() = [this] { return draw; };
    // Forgets whatever was recorded while the table was built and the seats were filled.
    sounds.clear();
  }
  void TearDown() override {
    // The hook is static and captures this fixture, so it must not outlive the test.
    GameTable::VoiceRandom() = nullptr;
    TableTest::TearDown();
    // Unloaded after the base teardown has destroyed the roots. The test that unloads the module
    // itself reaches this call a second time.
    UnloadFlashModule();
  }
  // The platform clock and the tick move by the same 33 ms, so effects see one time whichever of
  // the two they use. Thirty frames are 0.99 s.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      plat::headless::AdvanceTime(33);
      root->Tick(0.033f);
    }
  }
  bool Heard(const std::string& s) const { return Sounds(s) > 0; }
  // The pictures that a play can show. Visible reports them in this order, and a picture left out
  // here would go unnoticed by the checks.
  std::vector<GUI*> Effects() const {
    return {table->m_pPlaneAnim, table->m_pRocketAnim, table->m_pJiefengAnim, table->m_pChickAnim,
            table->m_pBombChainAnim, table->m_pSwingAnim, table->m_pBombAnim, table->m_pBomb2Anim,
            table->m_p510kAnim, table->m_pDaoAnim, table->m_pHemaAnim, table->m_pDaoFlash};
  }
  std::vector<GUI*> Visible() const {
    std::vector<GUI*> v;
    for (GUI* g : Effects())
      if (g->IsVisible()) v.push_back(g);
    return v;
  }
  // What the voice hook returns. It stays at 3 unless a test changes it to steer how a following
  // play sounds.
  int draw = 3;
};

// Card ids: suit 1 is 1..13 (A..K), suit 2 14..26, hearts 27..39, spades 40..52.
TEST_F(TableEffects, EachSpecialPlayShowsItsPictureAndPlaysItsSounds) {
  // One play and what it must cause. A null `sound` means that no effect sound is looked for; it
  // does not assert silence.
  struct Case {
    const char* name;
    std::vector<uint8_t> cards;
    PlayType type;
    const char* sound;           // the effect's own sound, or null
    const char* voice;
    // A pointer to member, so a row names the control without reading it from the table.
    GUI* GameTable::*picture;    // null: none shows
  };
  // Cards of one rank lie 13 apart: 3, 16, 29 and 42 are the four threes. For the hearts, 31, 36
  // and 39 less 26 give 5, 10 and 13, the king. The bomb of five is the four eights, 8, 21, 34 and
  // 47, with joker 53.
  const Case cases[] = {
      {"a nine-card run of triples", {3, 16, 29, 4, 17, 30, 5, 18, 31}, PlayType::TripleRun, "game.snd_plane",
       "game.snd_m_2_threestr_2", &GameTable::m_pPlaneAnim},
      {"a six-card run of triples", {3, 16, 29, 4, 17, 30}, PlayType::TripleRun, "game.snd_hema",
       "game.snd_m_2_threestr_1", &GameTable::m_pHemaAnim},
      {"four jokers", {53, 53, 54, 54}, PlayType::FourJokers, "game.snd_rocket", "game.snd_m_2_bomb_kingbomb",
       &GameTable::m_pRocketAnim},
      {"a bomb chain", {3, 16, 29, 42, 4, 17, 30, 43}, PlayType::BombChain, "game.snd_lianzha",
       "game.snd_m_2_bomb_str", &GameTable::m_pBombChainAnim},
      {"five-ten-king of hearts", {31, 36, 39}, PlayType::FiveTenKing, "game.snd_510k",
       "game.snd_m_2_bomb_hongk105", &GameTable::m_p510kAnim},
      {"a bomb of five", {8, 21, 34, 47, 53}, PlayType::Bomb, "game.snd_bomb1", "game.snd_m_2_bomb_normal",
       &GameTable::m_pBombAnim},
      {"a bomb of four", {8, 21, 34, 47}, PlayType::Bomb, nullptr, "game.snd_m_2_bomb_normal", nullptr},
      {"a run of pairs up to five: the knife movie", {3, 16, 4, 17, 5, 18}, PlayType::PairRun, nullptr,
       "game.snd_m_2_twostr_normal", nullptr},
      {"K-K-A-A: its own voice, no knife", {13, 26, 1, 14}, PlayType::PairRun, nullptr, "game.snd_m_2_twostr_ka",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No frames run between the cases, so the picture of the case before would still be showing.
    for (GUI* g : Effects()) g->Show(false);
    sounds.clear();
    ASSERT_EQ(Play(1, c.cards, c.type), 1);
    if (c.sound) { EXPECT_TRUE(Heard(c.sound)); }
    EXPECT_TRUE(Heard(c.voice));
    std::vector<GUI*> want;
    if (c.picture) want.push_back(table->*c.picture);
    // The knife control is held as a uiFlashCtrl pointer, and a pointer to such a member does not
    // convert to the `picture` type. The row with six cards is therefore recognised here; the
    // K-K-A-A row has four cards and expects nothing.
    if (c.picture == nullptr && c.type == PlayType::PairRun && c.cards.size() == 6) want.push_back(table->m_pDaoFlash);
    // The whole list is compared, so an extra picture fails the case just as a missing one does.
    EXPECT_EQ(Visible(), want);
  }
}

TEST_F(TableEffects, MovingEffectsCrossTheTableAndHideAtTheEnd) {
  const int w = table->Width(), h = table->Height();
  GUI* plane = table->m_pPlaneAnim;
  ASSERT_EQ(Play(1, {3, 16, 29, 4, 17, 30, 5, 18, 31}, PlayType::TripleRun), 1);
  // The start is just outside the right edge, with the plane centred in height.
  EXPECT_EQ(plane->X(), w);
  EXPECT_EQ(plane->Y(), (h - plane->Height()) / 2);
  // 25 frames are 825 ms, a point on the way. The 30 after them bring the total to 1815 ms, past
  // the end of the flight.
  Frames(25);
  EXPECT_LT(plane->X(), w);
  EXPECT_TRUE(plane->IsVisible());
  Frames(30);
  // The flight ends with the whole picture 20 pixels beyond the left edge.
  EXPECT_EQ(plane->X(), -20 - plane->Width());
  EXPECT_FALSE(plane->IsVisible());

  // The chain falls to the two-thirds line, then the swing plays there.
  GUI* chain = table->m_pBombChainAnim;
  GUI* swing = table->m_pSwingAnim;
  ASSERT_EQ(Play(2, {3, 16, 29, 42, 4, 17, 30, 43}, PlayType::BombChain), 1);
  EXPECT_EQ(chain->Y(), -chain->Height());
  // 31 frames are 1023 ms, enough for the chain to finish its fall and hand over to the swing.
  Frames(31);
  EXPECT_FALSE(chain->IsVisible());
  EXPECT_TRUE(swing->IsVisible());
  // The swing is centred on the line: with a table 768 high, 2 * 768 / 3 is 512, less half the
  // height of the swing.
  EXPECT_EQ(swing->Y(), 2 * h / 3 - swing->Height() / 2);
}

// The rocket rises and the jiefeng banner crosses: start, a point on the way,
// the end, then hidden.
TEST_F(TableEffects, TheRocketAndTheJiefengBannerMoveAcrossAndHide) {
  const int w = table->Width(), h = table->Height();
  struct Case {
    const char* name;
    GUI* picture;
    // The lambdas return nothing because ASSERT_EQ needs a void function. A failure inside leaves
    // only the lambda, and the checks after it still run.
    std::function<void()> start;
    POINT from, to;
  };
  GUI* rocket = table->m_pRocketAnim;
  GUI* banner = table->m_pJiefengAnim;
  // The rocket keeps its x and goes from the bottom edge to 20 pixels above the top; the banner
  // keeps its y and goes from beyond the left edge to 20 pixels past the right.
  const Case cases[] = {
      {"rocket", rocket, [this] { ASSERT_EQ(Play(1, {53, 53, 54, 54}, PlayType::FourJokers), 1); },
       {(w - rocket->Width()) / 2, h}, {(w - rocket->Width()) / 2, -20 - rocket->Height()}},
      {"jiefeng", banner, [this] { ASSERT_EQ(Raw(32, {4, 2}), 1); },
       {-banner->Width(), (h - banner->Height()) / 2}, {w + 20, (h - banner->Height()) / 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so after the loop `sounds` holds what the last row, the banner,
    // caused.
    sounds.clear();
    c.start();
    EXPECT_TRUE(c.picture->IsVisible());
    EXPECT_EQ(std::make_pair(c.picture->X(), c.picture->Y()), std::make_pair(c.from.x, c.from.y));
    Frames(25);
    EXPECT_TRUE(c.picture->IsVisible());
    EXPECT_NE(std::make_pair(c.picture->X(), c.picture->Y()), std::make_pair(c.from.x, c.from.y));
    Frames(30);
    EXPECT_EQ(std::make_pair(c.picture->X(), c.picture->Y()), std::make_pair(c.to.x, c.to.y));
    EXPECT_FALSE(c.picture->IsVisible());
  }
  // These two checks depend on the banner being the last case. The voice is that of seat 2: `g`
  // for the woman and 3 for her seat plus one.
  EXPECT_TRUE(Heard("game.snd_jiefeng"));
  EXPECT_TRUE(Heard("game.snd_g_3_jiefeng"));
}

// A bomb of five plays where it stands; when it ends the second bomb shows
// centred and plays once, then hides. The chain's swing hides when it ends too.
TEST_F(TableEffects, TheBombChainsIntoTheSecondBombAndTheSwingEnds) {
  const int w = table->Width(), h = table->Height();
  GUI* bomb = table->m_pBombAnim;
  GUI* bomb2 = table->m_pBomb2Anim;
  // Moved off its place first, so the centring check below can't pass merely because the control
  // already stood there.
  bomb2->MoveTo(1, 1);
  ASSERT_EQ(Play(1, {8, 21, 34, 47, 53}, PlayType::Bomb), 1);
  EXPECT_TRUE(bomb->IsVisible());
  EXPECT_FALSE(bomb2->IsVisible());
  // The limit of 600 frames, 19.8 s, makes an effect that never ends fail the test instead of
  // hanging it.
  int frames = 0;
  while (bomb->IsVisible() && frames < 600) Frames(1), ++frames;
  ASSERT_FALSE(bomb->IsVisible()) << "the bomb ends";
  EXPECT_TRUE(bomb2->IsVisible());
  EXPECT_EQ(std::make_pair(bomb2->X(), bomb2->Y()), std::make_pair((w - bomb2->Width()) / 2, (h - bomb2->Height()) / 2));
  frames = 0;
  while (bomb2->IsVisible() && frames < 600) Frames(1), ++frames;
  EXPECT_FALSE(bomb2->IsVisible()) << "the second bomb ends";
  EXPECT_FALSE(bomb->IsVisible()) << "and does not start the first again";

  GUI* swing = table->m_pSwingAnim;
  ASSERT_EQ(Play(2, {3, 16, 29, 42, 4, 17, 30, 43}, PlayType::BombChain), 1);
  // The swing starts when the chain has fallen, so the fall has to run out before there is a swing
  // to check.
  Frames(31);
  ASSERT_TRUE(swing->IsVisible());
  EXPECT_EQ(swing->X(), (w - swing->Width()) / 2);
  frames = 0;
  while (swing->IsVisible() && frames < 600) Frames(1), ++frames;
  EXPECT_FALSE(swing->IsVisible());
}

TEST_F(TableEffects, TheKnifeMoviePlaysInItsControlAndEndsByItself) {
  uiFlashCtrl* movie = table->m_pDaoFlash;
  EXPECT_FALSE(movie->IsVisible());
  ASSERT_EQ(Play(1, {3, 16, 4, 17, 5, 18}, PlayType::PairRun), 1);
  EXPECT_TRUE(movie->IsVisible());
  // Leaves 200 pixels between the right edge of the movie and that of the table.
  EXPECT_EQ(movie->X(), table->Width() - 200 - movie->Width());
  EXPECT_FALSE(movie->IsEnabled());   // clicks on the table go through it
  // The movie draws over the table: some pixels in its rectangle change.
  for (GUI* g : {static_cast<GUI*>(movie)}) g->Show(false);
  Texture* back = Draw();
  // The samples are copied because Draw returns the painter's own back buffer, which the next Draw
  // paints again.
  std::vector<uint32_t> before;
  // Every fourth pixel of a 500 x 400 area gives 125 * 100 = 12500 samples.
  for (int y = 0; y < 400; y += 4)
    for (int x = 0; x < 500; x += 4) before.push_back(back->At(uint32_t(movie->AbsX() + x), uint32_t(movie->AbsY() + y)));
  movie->Show(true);
  Frames(4);
  back = Draw();
  int changed = 0;
  // Walks `before` in step with the loops, which must therefore visit the pixels in the same order
  // as those that filled it.
  size_t k = 0;
  for (int y = 0; y < 400; y += 4)
    for (int x = 0; x < 500; x += 4) changed += back->At(uint32_t(movie->AbsX() + x), uint32_t(movie->AbsY() + y)) != before[k++];
  // 200 of the 12500 samples is 1.6 percent, enough to rule out a few stray pixels.
  EXPECT_GT(changed, 200);
  // CARD_TABLE_SHOT=path saves this frame (the knife over the table) to look at.
  if (const char* shot = std::getenv("CARD_TABLE_SHOT")) SavePngFile(back, shot);
  // The movie's last frame ends the play: hidden within its 17 frames at 12 a second.
  for (int i = 0; i < 60 && movie->IsVisible(); ++i) {
    // 17 movie frames at 12 a second last about 1.42 s, or 43 of these 33 ms frames, so the limit
    // of 60 leaves room.
    Frames(1);
    Draw();
  }
  EXPECT_FALSE(movie->IsVisible());
  // The drawn knife animation is the substitute and must not have run beside the movie.
  EXPECT_FALSE(table->m_pDaoAnim->IsVisible());
}

TEST_F(TableEffects, WithoutAMoviePlayerTheKnifeAnimationStandsIn) {
  // SetUp has loaded the module, so it is taken away again before the play is made.
  UnloadFlashModule();
  ASSERT_EQ(Play(1, {3, 16, 4, 17, 5, 18}, PlayType::PairRun), 1);
  EXPECT_FALSE(table->m_pDaoFlash->IsVisible());
  EXPECT_TRUE(table->m_pDaoAnim->IsVisible());
}

TEST_F(TableEffects, FollowPlaysSpeakOneTimeInEightAndSilentPlaysNotAtAll) {
  // Opening a trick speaks the card itself, even with `draw` at 3: `g_3` is the woman in seat 2,
  // and `one_7` a single seven.
  ASSERT_EQ(Play(2, {7}, PlayType::Single), 1);             // opens the trick
  EXPECT_TRUE(Heard("game.snd_g_3_one_7"));
  sounds.clear();
  draw = 8;
  ASSERT_EQ(Play(3, {20}, PlayType::Single), 1);
  // Comparing the whole list shows that the voice replaces the plain card sound. Card 20 is again
  // a seven, 20 - 13.
  EXPECT_EQ(sounds, std::vector<std::string>{"game.snd_m_4_ya"});
  sounds.clear();
  // With 9 the follower does not speak, and the card sound is heard alone.
  draw = 9;
  ASSERT_EQ(Play(1, {33}, PlayType::Single), 1);
  EXPECT_EQ(sounds, std::vector<std::string>{"game.snd_out"});
  sounds.clear();
  // Built by hand because the Play helper has no parameter for the silent flag.
  proto::PlayMsg p;
  p.seat = 2;
  p.count = 1;
  p.silent = 1;
  p.type = int32_t(PlayType::Single);
  p.cards[0] = 13;
  ASSERT_EQ(Send(p), 1);
  // Not even the plain card sound may be heard.
  EXPECT_TRUE(sounds.empty());
}

TEST_F(TableEffects, EveryVoiceAndEffectSoundIsAResource) {
  std::vector<std::string> names = {"game.snd_out", "game.snd_plane", "game.snd_rocket", "game.snd_jiefeng",
                                    "game.snd_lianzha", "game.snd_chick", "game.snd_510k", "game.snd_hema",
                                    "game.snd_bomb1"};
  // A sample of the voice names without their prefix, taken from the different kinds of call.
  const char* voices[] = {"one_1", "two_13", "three_7", "twostr_678", "twostr_normal", "threestr_2",
                          "bomb_k105", "bomb_heik105", "bomb_kingbomb", "ya", "hou", "nohou", "pass", "win",
                          "jiefeng", "chadi", "bomb_king_beep", "bomb_8xi_beep", "bomb_7xi_beep"};
  // Builds names such as game.snd_m_2_ya. Two letters, four seats and 19 voices make 152 names,
  // and with the nine effects 161 are looked up.
  for (char v : {'m', 'g'})
    for (int seat = 1; seat <= 4; ++seat)
      for (const char* n : voices) names.push_back(std::string("game.snd_") + v + "_" + std::to_string(seat) + "_" + n);
  for (const std::string& n : names)
    EXPECT_NE(GetResourceManager()->Find(RES_EFFECT, n.c_str()), nullptr) << n;
}

}  // namespace
