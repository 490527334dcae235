/*
 * Runs particle effects on the CPU. Play, Stop and Clear reach a system and, on request, those
 * below its object; they only set state, and Simulate does the work over time. It first ages and
 * moves the living particles, then spends the elapsed time on emission by rate and by bursts,
 * split where a cycle ends. New particles go through EmitOne, and Room keeps their number under
 * the cap. Positions are stored in the chosen simulation space.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace kx {

// Without an object there is nothing to search, so only this system is handled.
template <class Fn>
void ParticleSystem::ForSelfAndChildren(bool withChildren, Fn&& fn) {
  if (!withChildren || !gameObject()) {
    fn(*this);
    return;
  }
  // Inactive children too: an effect's parts are switched on with it. The list is kept between
  // calls, so restarting a muzzle flash on every shot takes no heap memory; the calls below only
  // change the systems' own state and never come back here.
  static std::vector<ParticleSystem*> systems;
  systems.clear();
  gameObject()->GetComponentsInChildren<ParticleSystem>(systems, true);
  // The search may not return this system, so it is watched for and otherwise handled last.
  bool self = false;
  for (ParticleSystem* s : systems) {
    self = self || s == this;
    fn(*s);
  }
  if (!self) fn(*this);
}

void ParticleSystem::Play(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& s) {
    s.everControlled_ = true;
    // A repeated Play does not rewind a running system; Restart stops it first to get past this.
    if (s.playing_) return;
    // Seeded once in a system's life, so a restart continues the random sequence and does not
    // repeat it. A randomSeed of 0 derives the seed from the instance id, which lets systems
    // differ.
    if (!s.seeded_) {
      uint64_t seed =
          s.randomSeed ? s.randomSeed : 0x51ED270B27ull * static_cast<uint64_t>(s.InstanceId() + 1);
      s.rng_.Seed(seed);
      s.seeded_ = true;
    }
    s.playing_ = true;
    s.time_ = 0.0f;
    s.delayLeft_ = std::max(0.0f, s.main.startDelay);
    s.ResetCycle();
  });
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
  ForSelfAndChildren(withChildren, [behavior](ParticleSystem& s) {
    // Also keeps play-on-awake from starting a system that was stopped before its first frame.
    s.everControlled_ = true;
    s.playing_ = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) s.particles_.clear();
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& s) { s.particles_.clear(); });
}

void ParticleSystem::Restart(bool withChildren) {
  Stop(withChildren, ParticleStopBehavior::StopEmittingAndClear);
  Play(withChildren);
}

// Simulate looks up burstsDone_ by burst index, so it needs one counter for each burst.
void ParticleSystem::ResetCycle() {
  emitCarry_ = 0.0;
  burstsDone_.assign(emission.bursts.size(), 0);
}

// Works without Play, hence the same seeding here. A negative count emits nothing.
void ParticleSystem::Emit(int count) {
  if (!seeded_) {
    rng_.Seed(randomSeed ? randomSeed : 0x51ED270B27ull * static_cast<uint64_t>(InstanceId() + 1));
    seeded_ = true;
  }
  int n = std::min(count, Room());
  for (int i = 0; i < n; ++i) EmitOne();
}

int ParticleSystem::Room() const {
  int cap = std::clamp(main.maxParticles, 0, kMaxParticles);
  return std::max(0, cap - static_cast<int>(particles_.size()));
}

// Only reports. The settings keep their values and are limited where they are used.
void ParticleSystem::OnValidate() {
  std::string who = "ParticleSystem on '" + gameObject()->Name() + "': ";
  if (main.maxParticles > kMaxParticles || main.maxParticles < 0)
    Log::Error(who + "maxParticles " + std::to_string(main.maxParticles) + " is outside 0.." +
               std::to_string(kMaxParticles) + "; it is held there");
  // Written as a negation so that NaN, which fails every comparison, is reported too.
  if (!(emission.rateOverTime <= kMaxRateOverTime))
    Log::Error(who + "rateOverTime " + std::to_string(emission.rateOverTime) + " is more than " +
               std::to_string(static_cast<int>(kMaxRateOverTime)) + " per second; it is held there");
  for (const ParticleBurst& b : emission.bursts) {
    if (b.count > kMaxParticles || b.count < 0)
      Log::Error(who + "a burst of " + std::to_string(b.count) + " particles is outside 0.." +
                 std::to_string(kMaxParticles) + "; it is held there");
    if (b.cycles > kMaxBurstCycles)
      Log::Error(who + "a burst of " + std::to_string(b.cycles) + " cycles is more than " +
                 std::to_string(kMaxBurstCycles) + "; it is held there");
  }
}

// Particles in local space follow the object when it moves; those in world space stay behind.
Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
  const Transform* t = transform();
  if (main.simulationSpace == ParticleSpace::World || !t) return p.position;
  return t->TransformPoint(p.position);
}

void ParticleSystem::EmitOne() {
  if (Room() <= 0) return;
  // Equal ends draw no random number, so turning a fixed value into a range changes the rest of
  // the sequence.
  auto pick = [&](const ParticleRange& r) { return r.min == r.max ? r.min : rng_.Range(r.min, r.max); };
  Vec3 dir = Vec3::Forward();
  Vec3 pos;
  if (shape.enabled) {
    if (shape.shapeType == ParticleShapeType::Cone) {
      // Uniform over the cone's solid angle, starting on its base disc.
      float cosMax = std::cos(Mathf::Clamp(shape.angle, 0.0f, 90.0f) * Mathf::Deg2Rad);
      float cosT = Mathf::LerpUnclamped(1.0f, cosMax, rng_.Value());
      float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
      float phi = rng_.Range(0.0f, 2.0f * Mathf::PI);
      dir = {sinT * std::cos(phi), sinT * std::sin(phi), cosT};
      // The square root spreads the starts evenly over the disc: a draw of 0.25 gives half the
      // radius, and that inner disc has a quarter of the area. Sharing phi with the direction
      // makes particles fly away from the axis.
      float r = shape.radius * std::sqrt(rng_.Value());
      pos = Vec3{std::cos(phi), std::sin(phi), 0.0f} * r;
    } else {
      // An even z with an even angle covers the sphere evenly; two even angles would crowd the
      // poles.
      float z = rng_.Range(-1.0f, 1.0f);
      float phi = rng_.Range(0.0f, 2.0f * Mathf::PI);
      float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
      dir = {s * std::cos(phi), s * std::sin(phi), z};
      // The cube root does the same for volume: a draw of 0.125 gives half the radius, which holds
      // an eighth of the ball.
      pos = dir * (shape.radius * std::cbrt(rng_.Value()));
    }
  }
  Particle p;
  // Simulate divides by the lifetime, so it must not be zero.
  p.lifetime = std::max(1e-4f, pick(main.startLifetime));
  float speed = pick(main.startSpeed);
  p.startSize = pick(main.startSize);
  p.startColor = main.startColor;
  p.size = p.startSize;
  p.color = p.startColor;
  const Transform* t = transform();
  if (main.simulationSpace == ParticleSpace::World && t) {
    p.position = t->TransformPoint(pos);
    p.velocity = t->TransformDirection(dir) * speed;
  } else {
    p.position = pos;
    p.velocity = dir * speed;
  }
  particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
  if (dt < 0.0f) dt = 0.0f;
  // Play-on-awake waits for the first frame so code that adds the system can still configure it.
  if (main.playOnAwake && !everControlled_) Play(false);
  // Age, move and retire what is there; survivors keep their order.
  Vec3 gravity = kParticleGravity * main.gravityModifier;
  // Gravity is a world direction; turned into the object's axes it still pulls down when the
  // object is tilted.
  if (main.simulationSpace == ParticleSpace::Local && transform())
    gravity = transform()->InverseTransformDirection(gravity);
  // Compacts in place. kept never passes i, so no unread particle is overwritten: if the second of
  // three expires, the third moves into its slot.
  size_t kept = 0;
  for (size_t i = 0; i < particles_.size(); ++i) {
    Particle p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    float f = p.age / p.lifetime;
    p.color = p.startColor;
    if (colorOverLifetime.enabled) {
      Color c = Color::Lerp(colorOverLifetime.start, colorOverLifetime.end, f);
      p.color = {p.color.r * c.r, p.color.g * c.g, p.color.b * c.b, p.color.a * c.a};
    }
    p.size = p.startSize *
             (sizeOverLifetime.enabled ? Mathf::Lerp(sizeOverLifetime.start, sizeOverLifetime.end, f) : 1.0f);
    particles_[kept++] = p;
  }
  particles_.resize(kept);

  // Stopping ends emission only; particles already out have been moved above and live on.
  if (!playing_) return;
  if (delayLeft_ > 0.0f) {
    // Time left after the delay still emits: a delay of 0.01 in a step of 0.016 leaves 0.006.
    float used = std::min(delayLeft_, dt);
    delayLeft_ -= used;
    dt -= used;
    if (dt <= 0.0f) return;
  }
  // With a duration of zero a looping system would take steps of zero and never leave the loop.
  float duration = std::max(1e-3f, main.duration);
  while (dt > 0.0f && playing_) {
    // Stops at the end of the cycle. With duration 1, time 0.9 and dt 0.25, it takes 0.1, starts
    // over and takes 0.15.
    float step = std::min(dt, duration - time_);
    float to = time_ + step;
    if (emission.enabled) {
      // An infinite rate becomes the maximum, and NaN becomes 0.
      float rate = std::isfinite(emission.rateOverTime)
                       ? std::clamp(emission.rateOverTime, 0.0f, kMaxRateOverTime)
                       : (emission.rateOverTime > 0.0f ? kMaxRateOverTime : 0.0f);
      emitCarry_ += static_cast<double>(rate) * step;
      // The small slack keeps 10/s for 1 s at 60 steps from landing on 9.
      int n = static_cast<int>(emitCarry_ + 1e-6);
      // The fraction carries over, so 10 per second at 60 steps emits one particle every sixth
      // step. Whole particles are taken off before the cap, so those without room are dropped, not
      // saved up.
      emitCarry_ -= n;
      n = std::min(n, Room());
      for (int i = 0; i < n; ++i) EmitOne();
      for (size_t b = 0; b < emission.bursts.size(); ++b) {
        const ParticleBurst& burst = emission.bursts[b];
        int cycles = std::clamp(burst.cycles, 1, kMaxBurstCycles);
        // One step can hold several cycles: with time 0, interval 0.1 and 3 cycles, a step to 0.25
        // fires at 0, 0.1 and 0.2.
        while (burstsDone_[b] < cycles) {
          float at = burst.time + static_cast<float>(burstsDone_[b]) * std::max(0.0f, burst.interval);
          // A burst exactly at the end of a step waits for the next one, except at the end of the
          // cycle, where it would otherwise be lost.
          bool due = at < to || (to >= duration && at <= to);
          if (!due) break;
          // Counted even when there is no room, so a full system does not fire it late.
          ++burstsDone_[b];
          int count = std::min(burst.count, Room());
          for (int i = 0; i < count; ++i) EmitOne();
        }
      }
    }
    time_ = to;
    dt -= step;
    if (time_ >= duration) {
      if (main.loop) {
        time_ = 0.0f;
        ResetCycle();
      } else {
        time_ = duration;
        playing_ = false;
      }
    }
  }
}

}  // namespace kx
