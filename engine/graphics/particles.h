// The particle emitter: a source that spawns up to 500 sprite particles,
// moves them with speed, gravity, radial and tangential acceleration, fades
// their colour from a start to an end value over their life and draws them
// through its Painter as tinted sprites. Made by Painter::CreateParticleEmitter;
// the owner calls Update and Render once a frame and deletes it.
//
// Main thread only, like the painter it draws on.
#pragma once

#include "engine/graphics/texture.h"

#include <cstdint>

class Painter;

// The emitter's parameters, copied at creation. Angles in radians: 0 points
// up and angles grow clockwise on screen.
struct ParticleInfo {
  uint32_t reserved;              // not read
  int32_t emission;               // particles per second
  float lifetime;                 // seconds of emission after Fire; -1 until stopped
  float lifeMin, lifeMax;         // a particle's life in seconds
  float direction;
  float spread;                   // width of the emission cone around the direction
  uint32_t relative;              // direction relative to the emitter's travel
  float speedMin, speedMax;
  float gravityMin, gravityMax;   // added to the vertical velocity per second
  float radialMin, radialMax;     // away from the emitter's position
  float tangentialMin, tangentialMax;
  float startR, startG, startB, startA;
  float endR, endG, endB, endA;   // colours 0..1
  float alphaVariation, colourVariation;  // 0..1
};
static_assert(sizeof(ParticleInfo) == 104, "ParticleInfo is a 104-byte record");

struct Particle {
  SpriteDesc sprite;
  int32_t screenX, screenY;       // position less the hot spot, truncated
  float x, y;
  float vx, vy;
  float gravity, radial, tangential;
  float r, g, b, a;
  float dr, dg, db, da;           // colour change per second
  float age, life;
};
static_assert(sizeof(Particle) == 100, "Particle is a 100-byte record");

class ParticleEmitter {
 public:
  static constexpr int32_t kMaxParticles = 500;
  static constexpr float kStopped = -2.0f;
  static constexpr float kForever = -1.0f;

  // info's first size bytes are copied (at most the whole record), the rest zeroed.
  ParticleEmitter(Painter* painter, const ParticleInfo* info, uint32_t size, const SpriteDesc& sprite, int32_t hotX,
                  int32_t hotY);
  virtual ~ParticleEmitter();

  virtual void Stop(bool kill);                       // no more emission; kill removes every particle
  virtual void MoveTo(float x, float y, bool moveParticles);
  virtual void Fire();
  virtual void FireAt(float x, float y);
  virtual void Update(float dt);                      // dt in seconds
  virtual void Render();
  virtual void SetBlendMode(uint8_t mode);
  virtual void SetUserData(uint32_t value);
  virtual ParticleInfo* GetInfo();
  virtual int32_t GetParticlesAlive();
  virtual float GetAge();                             // -2 stopped, -1 for ever, else seconds since Fire

  // For tests and owners.
  uint32_t UserData() const { return user_; }
  float Carry() const { return carry_; }
  const Particle& ParticleAt(int32_t i) const { return particles_[i]; }

 private:
  void MarkParticleDirty(const Particle& p);
  void Spawn();

  Painter* painter_;
  SpriteDesc sprite_;
  uint32_t user_ = 0;
  int32_t hotX_, hotY_;
  ParticleInfo info_;
  uint8_t blendMode_ = 0;
  float prevX_ = 0, prevY_ = 0, x_ = 0, y_ = 0;
  Particle particles_[kMaxParticles]{};
  int32_t alive_ = 0;
  float carry_ = 0;
  float age_ = kStopped;
};

// ARGB with each channel clamped to 0..1 and truncated from value x 255.
uint32_t PackColour(float r, float g, float b, float a);
// The approximate inverse square root: one Newton step from the bit-level guess.
float ApproxInverseSqrt(float v);
// The random source of every emitter: the engine's generator, set at engine
// start. Without one every draw gives its low end.
void SetParticleRandom(float (*random)(float lo, float hi));
