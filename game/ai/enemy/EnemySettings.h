#pragma once
// The soldier's editable records: sight, patrol route, gun and aim delay, death, spine aim and how
// it attacks and searches; plus the fixed animator parameter names.
#include <string>
#include <vector>

#include "engine/content/Registry.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"

namespace kx {
class GameObject;
class Transform;
}  // namespace kx

namespace Korvex {

class EnemyWeapon;

struct EnemyVisionSettings {
  float fov = 80.0f;  // half-angle of the sight cone, degrees
  kx::Handle<kx::Transform> VisionPosition;
  kx::LayerMask VisionLayers{1u};
};

struct WaypointBase {
  kx::Handle<kx::Transform> Destination;
  float WaitTime = 0.0f;
};

struct EnemyPatrollingSettings {
  std::vector<WaypointBase> Waypoints;
};

struct EnemyWeaponSettings {
  kx::Handle<EnemyWeapon> Weapon;
  // How long before each shot the aim stops following the player.
  float TimeBeforeShot = 0.1f;
};

struct EnemyDeathSettings {
  bool IsRagdolled = false;
  float EnemyDieTime = 20.0f;
  std::vector<kx::Handle<kx::GameObject>> Items;  // carried items with rigid bodies, dropped on death
};

struct EnemySettingsIK {
  kx::Handle<kx::Transform> Spine;
  kx::Vec3 SpineRotation;
};

enum class AttackMotion { None = 0, Strafe = 1 };
enum class SearchSettings { None = 0, Search = 1 };

struct EnemyAIBehaviour {
  Korvex::AttackMotion AttackMotion = Korvex::AttackMotion::None;
  Korvex::SearchSettings SearchSettings = Korvex::SearchSettings::Search;
};

struct EnemyAnimationParameters {
  std::string ForwardHash = "Forward";
  std::string StrafeHash = "Strafe";
  std::string DieHash = "Die";
};

}  // namespace Korvex
