#pragma once
// Particle effects (muzzle flashes, blood, explosions, sparks), simulated on the CPU with their own
// seeded random source so a run repeats exactly; drawn as camera-facing quads when there is a window.
#include <string_view>
#include <vector>

#include "engine/math/Random.h"
#include "engine/render/Material.h"
#include "engine/render/RenderComponent.h"

namespace kx {

// A value picked uniformly between min and max for each particle.
struct ParticleRange {
  float min = 1.0f, max = 1.0f;
  ParticleRange() = default;
  ParticleRange(float v) : min(v), max(v) {}
  ParticleRange(float lo, float hi) : min(lo), max(hi) {}
};

enum class ParticleSpace { Local, World };

struct ParticleMainModule {
  float duration = 5.0f;
  bool loop = true;
  float startDelay = 0.0f;
  ParticleRange startLifetime{5.0f};
  ParticleRange startSpeed{5.0f};
  ParticleRange startSize{1.0f};
  Color startColor = Color::White();
  float gravityModifier = 0.0f;
  int maxParticles = 1000;
  bool playOnAwake = true;
  ParticleSpace simulationSpace = ParticleSpace::Local;
};

struct ParticleBurst {
  float time = 0.0f;  // seconds into each cycle
  int count = 10;
  int cycles = 1;
  float interval = 0.01f;
};

struct ParticleEmissionModule {
  bool enabled = true;
  float rateOverTime = 10.0f;
  std::vector<ParticleBurst> bursts;
};

enum class ParticleShapeType { Cone, Sphere };

struct ParticleShapeModule {
  bool enabled = true;
  ParticleShapeType shapeType = ParticleShapeType::Cone;
  float angle = 25.0f;  // cone half-angle about the object's forward axis
  float radius = 1.0f;
};

struct ParticleColorOverLifetime {
  bool enabled = false;
  Color start = Color::White();
  Color end{1.0f, 1.0f, 1.0f, 0.0f};
};

struct ParticleSizeOverLifetime {
  bool enabled = false;
  float start = 1.0f;  // multipliers of the start size
  float end = 0.0f;
};

struct Particle {
  Vec3 position;  // in the simulation space
  Vec3 velocity;
  float age = 0.0f;
  float lifetime = 1.0f;
  float startSize = 1.0f;
  Color startColor;
  float size = 1.0f;
  Color color;
};

enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

class ParticleSystem : public RenderComponent {
 public:
  std::string_view TypeName() const override { return "ParticleSystem"; }

  // Limits every emitter is held to, whatever its settings say.
  static constexpr int kMaxParticles = 100000;
  static constexpr float kMaxRateOverTime = 100000.0f;  // particles per second
  static constexpr int kMaxBurstCycles = 10000;
  // Names each setting past the limits (as the log's errors); they are held at the limits anyway.
  void OnValidate() override;
  RenderKind Kind() const override { return RenderKind::Particles; }

  ParticleMainModule main;
  ParticleEmissionModule emission;
  ParticleShapeModule shape;
  ParticleColorOverLifetime colorOverLifetime;
  ParticleSizeOverLifetime sizeOverLifetime;
  MaterialPtr material;     // none: a soft white dot
  uint64_t randomSeed = 0;  // 0: derived from the object's identity
  bool additive = false;

  // Each also acts on the particle systems below this object unless told not to.
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
  void Clear(bool withChildren = true);
  void Restart(bool withChildren = true);
  // Emits now, whether playing or not.
  void Emit(int count);

  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_; }
  bool isStopped() const { return !playing_ && particles_.empty(); }
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  float time() const { return time_; }
  const std::vector<Particle>& Particles() const { return particles_; }
  // The particle's position in world space.
  Vec3 WorldPosition(const Particle& p) const;

  // Advances by dt seconds of scaled time; the render system calls it once per frame.
  void Simulate(float dt);

 private:
  void EmitOne();
  // How many more particles fit under the limit.
  int Room() const;
  void ResetCycle();
  template <class Fn>
  void ForSelfAndChildren(bool withChildren, Fn&& fn);

  std::vector<Particle> particles_;
  std::vector<int> burstsDone_;
  Random rng_;
  bool seeded_ = false;
  bool playing_ = false;
  bool everControlled_ = false;
  float time_ = 0.0f;  // into the current cycle, after the start delay
  float delayLeft_ = 0.0f;
  double emitCarry_ = 0.0;
};

// Gravity the particles fall with, scaled by each system's gravity modifier.
inline constexpr Vec3 kParticleGravity{0.0f, -9.81f, 0.0f};

}  // namespace kx
