// The particle emitter on a real painter with the engine's random generator
// at a fixed seed: the emission carry, stopping, the cap, the emitter's
// lifetime, culling, colour packing and the creation record.
#include "engine/core/engine_module.h"
#include "engine/graphics/handle_pool.h"
#include "engine/graphics/handles.h"
#include "engine/graphics/painter.h"
#include "engine/graphics/particles.h"
#include "platform/plat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Gives each test a 200 by 100 painter on a headless window and a sprite that covers a 4 by 4
// white texture. The tests delete their emitters themselves, before TearDown takes the painter
// away.
struct Particles : ::testing::Test {
  plat::HWND window = nullptr;
  Painter* painter = nullptr;
  HTEXTURE texture = 0;
  SpriteDesc sprite;

  void SetUp() override {
    ASSERT_TRUE(plat::Init("headless"));
    plat::RegisterClass("ParticleTestWindow", plat::DefWindowProc, 0);
    window = plat::CreateWindowEx(0, "ParticleTestWindow", "particles", plat::WS_POPUP, 0, 0, 200, 100, nullptr,
                                  nullptr);
    painter = CreatePainter(window, 200, 100);
    ASSERT_NE(painter, nullptr);
    texture = CreateTexture(4, 4, 0xFFFFFFFF);
    ASSERT_NE(texture, 0u);
    sprite.Set(texture, 0, 0, 4, 4, 255);
    // Seeding again for every test gives it the same random sequence whichever tests ran before
    // it.
    SetRandomSeed(20240601);
    SetParticleRandom(RandomFloat);
  }
  // Undoes SetUp from the inside out: the texture goes before the painter, the painter before its
  // window, and the platform last.
  void TearDown() override {
    SetParticleRandom(nullptr);
    FreeTexture(texture);
    DestroyPainter(&painter);
    plat::DestroyWindow(window);
    plat::Shutdown();   // the next test's backend starts anew, with its own clock
  }

  // Fields not set here stay zero. A negative lifetime means an emitter that does not stop by
  // itself, and equal life limits give every particle exactly that life, which the tests count on
  // for their numbers.
  static ParticleInfo Info(int emission, float lifetime, float lifeMin, float lifeMax) {
    ParticleInfo i{};
    i.emission = emission;
    i.lifetime = lifetime;
    i.lifeMin = lifeMin;
    i.lifeMax = lifeMax;
    i.spread = 1.0f;
    i.speedMin = 0.5f;
    i.speedMax = 1.0f;
    i.startR = i.startG = i.startB = i.startA = 1.0f;
    i.endA = 0.0f;
    return i;
  }
  ParticleEmitter* Make(const ParticleInfo& info) {
    return painter->CreateParticleEmitter(&info, sizeof info, &sprite, 2, 2);
  }
  // Draws an empty scene to use up the marks made so far, so that a later Dirty() tells only of
  // what happened since.
  void ClearDirty() {
    painter->BeginScene(0);
    painter->EndScene(true);
    plat::RECT r;
    painter->GetDirtyRect(&r);
    ASSERT_TRUE(r.right <= r.left || r.bottom <= r.top);
  }
  bool Dirty() {
    plat::RECT r;
    painter->GetDirtyRect(&r);
    return r.right > r.left && r.bottom > r.top;
  }
};

// At 30 a second, 0.02 s is worth 0.6 of a particle: none appears and 0.6 is carried. The second
// update brings the sum to 1.2, which spawns one and leaves 0.2. Without the carry, short frames
// would never emit anything.
TEST_F(Particles, EmissionCarriesFractionsFromUpdateToUpdate) {
  ParticleEmitter* e = Make(Info(30, -1.0f, 10.0f, 10.0f));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetAge(), ParticleEmitter::kStopped);
  e->FireAt(100, 50);
  e->Update(0.02f);
  EXPECT_EQ(e->GetParticlesAlive(), 0);
  EXPECT_NEAR(e->Carry(), 0.6f, 1e-5f);
  e->Update(0.02f);
  EXPECT_EQ(e->GetParticlesAlive(), 1);
  EXPECT_NEAR(e->Carry(), 0.2f, 1e-5f);
  // A new particle starts within the jitter around the emitter, with a life from its range.
  const Particle& p = e->ParticleAt(0);
  EXPECT_NEAR(p.x, 100.0f, 2.0f);
  EXPECT_NEAR(p.y, 50.0f, 2.0f);
  EXPECT_EQ(p.screenX, int32_t(p.x) - 2);
  EXPECT_FLOAT_EQ(p.life, 10.0f);
  // Alpha runs from its start value to the end value 0 over the particle's life, so its rate is
  // the whole of it divided by 10 seconds.
  EXPECT_FLOAT_EQ(p.da, -p.a / 10.0f);
  delete e;
}

TEST_F(Particles, AStoppedEmitterMovesAndDrawsItsParticlesButSpawnsNone) {
  ParticleEmitter* e = Make(Info(100, -1.0f, 10.0f, 10.0f));
  e->FireAt(100, 50);
  e->Update(0.1f);
  const int32_t alive = e->GetParticlesAlive();
  ASSERT_EQ(alive, 10);
  // Copied as values, because ParticleAt returns a reference to the live particle, which the next
  // update moves.
  const float x = e->ParticleAt(0).x, y = e->ParticleAt(0).y;
  e->Stop(false);
  EXPECT_EQ(e->GetAge(), ParticleEmitter::kStopped);
  ClearDirty();
  e->Update(0.1f);
  EXPECT_EQ(e->GetParticlesAlive(), alive);
  // The velocity is added once per update, whatever the step.
  EXPECT_FLOAT_EQ(e->ParticleAt(0).x, x + e->ParticleAt(0).vx);
  EXPECT_FLOAT_EQ(e->ParticleAt(0).y, y + e->ParticleAt(0).vy);
  EXPECT_TRUE(Dirty());
  // Cleared once more, so that the marks found next come from Render and not from the update
  // before it.
  ClearDirty();
  painter->BeginScene(0);
  e->Render();
  EXPECT_TRUE(Dirty());
  painter->EndScene(true);

  // Stop with kill removes them all at once, marking where they were.
  ClearDirty();
  e->Stop(true);
  EXPECT_EQ(e->GetParticlesAlive(), 0);
  EXPECT_TRUE(Dirty());
  delete e;
}

// 100000 a second for 0.1 s asks for 10000 particles, and the cap leaves 500. They start at age 0,
// reach 0.1 in the second update and pass their life of 0.15 in the third, which removes the dead
// before it spawns; otherwise the places would stay empty for a frame.
TEST_F(Particles, AtMostFiveHundredLiveAndSpawningResumesWhenTheyDie) {
  ParticleEmitter* e = Make(Info(100000, -1.0f, 0.15f, 0.15f));
  e->FireAt(100, 50);
  e->Update(0.1f);
  EXPECT_EQ(e->GetParticlesAlive(), ParticleEmitter::kMaxParticles);
  e->Update(0.1f);   // all still alive at 0.1 s: no 501st
  EXPECT_EQ(e->GetParticlesAlive(), ParticleEmitter::kMaxParticles);
  EXPECT_FLOAT_EQ(e->ParticleAt(0).age, 0.1f);
  e->Update(0.1f);   // all die, and a new generation fills the places
  EXPECT_EQ(e->GetParticlesAlive(), ParticleEmitter::kMaxParticles);
  for (int32_t i = 0; i < ParticleEmitter::kMaxParticles; i += 50) EXPECT_EQ(e->ParticleAt(i).age, 0.0f) << i;
  delete e;
}

TEST_F(Particles, ADeadParticleMakesRoomForTheLastOneWhichIsStillUpdated) {
  ParticleEmitter* e = Make(Info(1000, -1.0f, 0.05f, 0.3f));
  e->FireAt(100, 50);
  e->Update(0.1f);
  ASSERT_EQ(e->GetParticlesAlive(), 100);
  int32_t survivors = 0;
  // Lives are drawn between 0.05 and 0.3, so the next 0.1 s ends some and not others. The two
  // assertions below make sure that both kinds are present, or the test would prove nothing.
  for (int32_t i = 0; i < 100; ++i) survivors += e->ParticleAt(i).life > 0.1f ? 1 : 0;
  ASSERT_GT(survivors, 0);
  ASSERT_LT(survivors, 100);
  // Stopped so that no new particles mix with the survivors.
  e->Stop(false);
  e->Update(0.1f);
  // The survivors fill the first places, and every one of them aged once.
  ASSERT_EQ(e->GetParticlesAlive(), survivors);
  for (int32_t i = 0; i < survivors; ++i) {
    // A particle moved into a dead one's place must be updated there in the same pass. If the loop
    // went on past that place, its age would still be 0.
    EXPECT_FLOAT_EQ(e->ParticleAt(i).age, 0.1f) << i;
    EXPECT_GT(e->ParticleAt(i).life, 0.1f) << i;
  }
  delete e;
}

TEST_F(Particles, TheEmitterStopsAfterItsLifetimeUnlessItIsForever) {
  ParticleEmitter* timed = Make(Info(10, 0.5f, 5.0f, 5.0f));
  timed->Fire();
  EXPECT_EQ(timed->GetAge(), 0.0f);
  timed->Update(0.3f);
  EXPECT_FLOAT_EQ(timed->GetAge(), 0.3f);
  // The age would reach 0.6, past the lifetime of 0.5, so this update stops the emitter.
  timed->Update(0.3f);
  EXPECT_EQ(timed->GetAge(), ParticleEmitter::kStopped);
  // The particles live 5 seconds, so none dies in the next update, and an equal count means that
  // none was spawned.
  const int32_t alive = timed->GetParticlesAlive();
  timed->Update(0.3f);
  EXPECT_EQ(timed->GetParticlesAlive(), alive);

  ParticleEmitter* forever = Make(Info(10, -1.0f, 100.0f, 100.0f));
  forever->Fire();
  // Ten seconds at 10 a second make 100 particles, below the cap and with lives too long for any
  // to die. The age keeps its special value instead of counting up.
  for (int i = 0; i < 100; ++i) forever->Update(0.1f);
  EXPECT_EQ(forever->GetAge(), ParticleEmitter::kForever);
  EXPECT_EQ(forever->GetParticlesAlive(), 100);
  delete timed;
  delete forever;
}

TEST_F(Particles, ParticlesLeavingThePainterAreDroppedWhenDrawn) {
  ParticleInfo info = Info(50, -1.0f, 10.0f, 10.0f);
  ParticleEmitter* e = Make(info);
  e->FireAt(100, 50);
  e->Update(0.2f);
  ASSERT_EQ(e->GetParticlesAlive(), 10);
  // The shift of 900 takes particles from around 100 to around 1000, far beyond the painter's
  // width of 200.
  e->MoveTo(1000, 50, true);   // the particles go along
  EXPECT_GT(e->ParticleAt(0).x, 890.0f);
  // A step of zero emits nothing new, so the ten moved particles are the only ones Render finds.
  e->Update(0.0f);
  painter->BeginScene(0);
  e->Render();
  painter->EndScene(true);
  EXPECT_EQ(e->GetParticlesAlive(), 0);
  delete e;
}

TEST(ParticleMaths, ColoursAreClampedBeforePackingAndTheInverseRootIsClose) {
  struct Case {
    float r, g, b, a;
    uint32_t argb;
  } cases[] = {
      {1.0f, 0.5f, 0.0f, 1.0f, 0xFFFF7F00u},
      {1.5f, -0.2f, 2.0f, 0.5f, 0x7FFF00FFu},   // out of range never carries into the next channel
      {0.0f, 0.0f, 0.0f, -3.0f, 0x00000000u},
  };
  for (const Case& c : cases) EXPECT_EQ(PackColour(c.r, c.g, c.b, c.a), c.argb) << c.r << " " << c.a;
  for (float v : {0.25f, 1.0f, 4.0f, 1000.0f}) EXPECT_NEAR(ApproxInverseSqrt(v) * std::sqrt(v), 1.0f, 2e-3f) << v;
}

TEST_F(Particles, CreationCopiesOnlyTheGivenBytesAndZeroesTheRest) {
  ParticleInfo info;
  // Fills every byte with a nonzero pattern, so a field copied from beyond the given size would
  // show up as something other than zero.
  std::memset(&info, 0x41, sizeof info);
  // Eight bytes take in the emission, while the lifetime and the fields after it lie beyond them
  // and must read as zero.
  ParticleEmitter* e = painter->CreateParticleEmitter(&info, 8, &sprite, 0, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetInfo()->emission, 0x41414141);
  EXPECT_EQ(e->GetInfo()->lifetime, 0.0f);
  EXPECT_EQ(e->GetInfo()->alphaVariation, 0.0f);
  EXPECT_EQ(e->UserData(), 0u);
  EXPECT_EQ(e->GetParticlesAlive(), 0);
  delete e;
  SpriteDesc none;
  // A record of zero bytes and a sprite that was never given a texture are both refused with null.
  EXPECT_EQ(painter->CreateParticleEmitter(&info, 0, &sprite, 0, 0), nullptr);
  EXPECT_EQ(painter->CreateParticleEmitter(&info, sizeof info, &none, 0, 0), nullptr);
}

}  // namespace
