#pragma once
// How an AI body perceives a target: a sight cone, a line of sight and hearing. The two costly
// tests are cached by frame number, so several transition tests in one frame share one answer.
#include <cstdint>

#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Korvex::Perception {

// One boolean answer per frame.
struct FrameCache {
  bool value = false;
  int frame = -1;
  bool Fresh(int currentFrame) const { return frame == currentFrame; }
  void Store(int currentFrame, bool v) {
    frame = currentFrame;
    value = v;
  }
};

// The angle between the direction to the target and `forward` is at most `halfAngle` degrees.
// Height differences are part of the direction.
bool InSightCone(kx::Vec3 from, kx::Vec3 forward, kx::Vec3 target, float halfAngle);

// The first thing on the line from `eye` to `target` among `mask`; false when nothing is hit.
bool FirstHitOnLine(kx::Vec3 eye, kx::Vec3 target, uint32_t mask, kx::RaycastHit& hit);

// Heard only strictly inside the noise radius.
inline bool Heard(float noiseRadius, float distance) { return noiseRadius > distance; }

// Whether the hit collider's object, or an ancestor, carries a component of type T.
template <class T>
T* HitCarries(const kx::RaycastHit& hit) {
  if (!hit.collider) return nullptr;
  kx::GameObject* go = hit.collider->gameObject();
  return go ? go->GetComponentInParent<T>() : nullptr;
}

// Whether the hit collider's object or an ancestor carries a component registered as `typeName`.
bool HitCarriesType(const kx::RaycastHit& hit, std::string_view typeName);

// What one AI body senses of the player: the sight line from its eye and its sight cone, each
// worked out at most once a frame, and hearing. The soldier and the zombie both keep one.
// `Player` needs transform(), IsDrivingVehicle() and GetNoise().
struct PlayerSenses {
  FrameCache line, cone;
  kx::RaycastHit hit;       // the first hit of the last sight line
  kx::Vec3 eyePos, aimPos;  // where the last sight line started and ended

  // The line from `eye` to the player's position + (0, 1, 0) first meets a collider under the
  // player, or under a vehicle while the player drives one. No distance limit.
  template <class Player>
  bool LineOfSight(int frame, const kx::Transform* eye, const Player* player, uint32_t mask) {
    if (line.Fresh(frame)) return line.value;
    line.Store(frame, false);
    if (!player || !eye) return false;
    aimPos = player->transform()->Position() + kx::Vec3(0.0f, 1.0f, 0.0f);
    eyePos = eye->Position();
    hit = kx::RaycastHit{};
    if (!FirstHitOnLine(eyePos, aimPos, mask, hit)) return false;
    line.value =
        HitCarries<Player>(hit) != nullptr || (player->IsDrivingVehicle() && HitCarriesType(hit, "Vehicle"));
    return line.value;
  }

  // The angle between the body's forward direction and the direction to the player is at most
  // `fov` degrees.
  template <class Player>
  bool InCone(int frame, const kx::Transform* body, const Player* player, float fov) {
    if (cone.Fresh(frame)) return cone.value;
    bool in = player && InSightCone(body->Position(), body->Forward(), player->transform()->Position(), fov);
    cone.Store(frame, in);
    return in;
  }

  // The player's noise reaches `distance`. Not cached: the noise changes within a frame.
  template <class Player>
  static bool Hears(const Player* player, float distance) {
    return player && Heard(player->GetNoise(), distance);
  }
};

}  // namespace Korvex::Perception
