/*
 * Runs one particle emitter. Fire or FireAt starts emission, Update ages and moves the live
 * particles before spawning new ones, and Render draws those still on screen through the painter.
 * Live particles fill the front of a fixed array; a removal copies the last one into the gap, so
 * array order says nothing about age. The emitter keeps its previous position beside the current
 * one until Update ends, which lets Spawn spread new particles along the path travelled.
 */
#include "engine/graphics/particles.h"

#include "engine/graphics/painter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

float (*g_random)(float, float) = nullptr;

float Random(float lo, float hi) { return g_random ? g_random(lo, hi) : lo; }

uint32_t Channel(float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f); }

}  // namespace

void SetParticleRandom(float (*random)(float lo, float hi)) { g_random = random; }

uint32_t PackColour(float r, float g, float b, float a) {
  return Channel(a) << 24 | Channel(r) << 16 | Channel(g) << 8 | Channel(b);
}

// Shifting the bits right halves the exponent and the subtraction negates it; for 4 the guess is
// about 0.483 and the step gives about 0.499. For 0 the result is huge but finite, so a zero
// offset times it is still 0 in Update.
float ApproxInverseSqrt(float v) {
  uint32_t i = 0x5F3759DFu - (std::bit_cast<uint32_t>(v) >> 1);
  float y = std::bit_cast<float>(i);
  return (1.5f - v * y * y * 0.4999f) * y;
}

ParticleEmitter::ParticleEmitter(Painter* painter, const ParticleInfo* info, uint32_t size, const SpriteDesc& sprite,
                                 int32_t hotX, int32_t hotY)
    : painter_(painter), sprite_(sprite), hotX_(hotX), hotY_(hotY) {
  std::memset(&info_, 0, sizeof info_);
  if (info) std::memcpy(&info_, info, std::min<size_t>(size, sizeof info_));
}

ParticleEmitter::~ParticleEmitter() = default;

void ParticleEmitter::MarkParticleDirty(const Particle& p) {
  if (!painter_) return;
  plat::RECT r{p.screenX, p.screenY, p.screenX + p.sprite.w, p.screenY + p.sprite.h};
  painter_->MarkDirty(&r);
}

void ParticleEmitter::Stop(bool kill) {
  age_ = kStopped;
  if (!kill) return;
  for (int32_t i = 0; i < alive_; ++i) MarkParticleDirty(particles_[i]);
  alive_ = 0;
}

void ParticleEmitter::MoveTo(float x, float y, bool moveParticles) {
  if (moveParticles) {
    const float dx = x - x_, dy = y - y_;
    for (int32_t i = 0; i < alive_; ++i) {
      particles_[i].x += dx;
      particles_[i].y += dy;
    }
    // Shifting the previous position too keeps the jump out of the path that Spawn fills.
    prevX_ += dx;
    prevY_ += dy;
  } else if (age_ == kStopped) {
    prevX_ = x;
    prevY_ = y;
  } else {
    // While emitting, the path runs from the old place to the new; a second move before Update
    // keeps only its own stretch.
    prevX_ = x_;
    prevY_ = y_;
  }
  x_ = x;
  y_ = y;
}

void ParticleEmitter::Fire() { age_ = info_.lifetime == kForever ? kForever : 0.0f; }

void ParticleEmitter::FireAt(float x, float y) {
  // Stopping first makes MoveTo collapse the path to the new point, so nothing spawns on the way
  // there. Live particles carry on.
  Stop(false);
  MoveTo(x, y, false);
  Fire();
}

void ParticleEmitter::Update(float dt) {
  // Both negative marks skip the ageing, so an endless emitter never runs out here.
  if (age_ >= 0.0f) {
    age_ += dt;
    if (age_ >= info_.lifetime) age_ = kStopped;
  }
  for (int32_t i = 0; i < alive_;) {
    Particle& p = particles_[i];
    // Marks the place last drawn, before the move changes it; Render marks the new one.
    MarkParticleDirty(p);
    p.age += dt;
    if (p.age >= p.life) {
      // The last one takes the dead one's place and is updated in this pass.
      p = particles_[--alive_];
      continue;
    }
    const float dx = p.x - x_, dy = p.y - y_;
    const float inv = ApproxInverseSqrt(dx * dx + dy * dy);
    // The unit vector away from the emitter; tangential acceleration uses it turned a quarter, (1,
    // 0) becoming (0, 1).
    const float ux = dx * inv, uy = dy * inv;
    p.vx += (ux * p.radial - uy * p.tangential) * dt;
    p.vy += (uy * p.radial + ux * p.tangential) * dt;
    p.vy += p.gravity * dt;
    // The velocity is per update, not per second.
    p.x += p.vx;
    p.y += p.vy;
    p.r += p.dr * dt;
    p.g += p.dg * dt;
    p.b += p.db * dt;
    p.a += p.da * dt;
    p.screenX = int32_t(p.x) - hotX_;
    p.screenY = int32_t(p.y) - hotY_;
    ++i;
  }
  if (age_ != kStopped) {
    // At 30 a second and dt 0.05 this wants 1.5: one spawns and 0.5 is carried, so the next update
    // spawns 2. Particles beyond the cap are dropped, not carried.
    const float want = float(info_.emission) * dt + carry_;
    const int32_t n = int32_t(want);
    carry_ = want - float(n);
    for (int32_t k = 0; k < n && alive_ < kMaxParticles; ++k) Spawn();
  }
  prevX_ = x_;
  prevY_ = y_;
}

void ParticleEmitter::Spawn() {
  Particle& p = particles_[alive_++];
  p.life = Random(info_.lifeMin, info_.lifeMax);
  p.age = 0.0f;
  const float t = Random(0.0f, 1.0f);
  p.x = prevX_ + (x_ - prevX_) * t;
  p.y = prevY_ + (y_ - prevY_) * t;
  p.x += Random(-2.0f, 2.0f);
  p.y += Random(-2.0f, 2.0f);
  // Angle 0 of cos and sin points right, hence the quarter turn back to up. A spread of 0.5 gives
  // offsets from -0.25 to 0.25.
  float angle = info_.direction - float(M_PI) / 2.0f + Random(0.0f, info_.spread) - info_.spread / 2.0f;
  // The vector points back along the path and the quarter turns cancel, so direction 0 trails
  // behind a moving emitter.
  if (info_.relative) angle += std::atan2(prevY_ - y_, prevX_ - x_) + float(M_PI) / 2.0f;
  const float speed = Random(info_.speedMin, info_.speedMax);
  p.vx = std::cos(angle) * speed;
  p.vy = std::sin(angle) * speed;
  p.gravity = Random(info_.gravityMin, info_.gravityMax);
  p.radial = Random(info_.radialMin, info_.radialMax);
  p.tangential = Random(info_.tangentialMin, info_.tangentialMax);
  p.r = Random(info_.startR, info_.startR + (info_.endR - info_.startR) * info_.colourVariation);
  p.g = Random(info_.startG, info_.startG + (info_.endG - info_.startG) * info_.colourVariation);
  p.b = Random(info_.startB, info_.startB + (info_.endB - info_.startB) * info_.colourVariation);
  p.a = Random(info_.startA, info_.startA + (info_.endA - info_.startA) * info_.alphaVariation);
  // A life of 0 dies in its first update; the change is then never applied.
  const float life = p.life > 0.0f ? p.life : 1.0f;
  p.dr = (info_.endR - p.r) / life;
  p.dg = (info_.endG - p.g) / life;
  p.db = (info_.endB - p.b) / life;
  p.da = (info_.endA - p.a) / life;
  p.sprite = sprite_;
  p.screenX = int32_t(p.x) - hotX_;
  p.screenY = int32_t(p.y) - hotY_;
}

void ParticleEmitter::Render() {
  if (!painter_) return;
  const uint32_t previous = painter_->SetBlendMode(blendMode_);
  const int32_t width = int32_t(painter_->Width()), height = int32_t(painter_->Height());
  for (int32_t i = 0; i < alive_;) {
    Particle& p = particles_[i];
    if (p.screenX < -p.sprite.w || p.screenY < -p.sprite.h || p.screenX > width || p.screenY > height) {
      p = particles_[--alive_];
      continue;
    }
    MarkParticleDirty(p);
    painter_->DrawTexture(nullptr, p.screenX, p.screenY, 0, 0, PackColour(p.r, p.g, p.b, p.a), &p.sprite);
    ++i;
  }
  painter_->SetBlendMode(previous);
}

void ParticleEmitter::SetBlendMode(uint8_t mode) { blendMode_ = mode; }
void ParticleEmitter::SetUserData(uint32_t value) { user_ = value; }
ParticleInfo* ParticleEmitter::GetInfo() { return &info_; }
int32_t ParticleEmitter::GetParticlesAlive() { return alive_; }
float ParticleEmitter::GetAge() { return age_; }
