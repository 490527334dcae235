#pragma once
// The melee AI: scans for opponents by tag, follows and strikes them, or walks a patrol route of
// named points. It turns a little towards its goal each frame and steps along its own forward
// direction (through its capsule mover when it has one).
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "game/ai/melee/Character.h"

namespace kx {
class CharacterController;
}

namespace Orvane::AI {

class BasicAIController : public Character {
 public:
  kx::Handle<kx::GameObject> Target;
  bool enemyFound = false;
  int patrolCount = 0;
  bool pointReached = false;
  kx::Handle<kx::GameObject> patrolTarget;
  kx::Handle<kx::GameObject> headLookTarget;  // set in the level data

  void Start() override;
  void Update() override;
  void OnCollisionEnter(const kx::Collision& collision) override;
  void OnAnimatorIK(int layer) override;

  void ScanForObjects(kx::Vec3 center, float radius);
  void FollowTarget();
  void Patrol();
  void PatrolFollow();
  void ResetToIDLE();
  void LookAt(kx::GameObject* target);
  // Animation event: the moment of a blow.
  void Attack();

 private:
  void StepForward();
  bool IsEnemyTag(const std::string& tag) const;

  kx::Handle<kx::CharacterController> mover_;
  bool emptyRouteReported_ = false;
  // Reused query results: scanning and striking allocate nothing once warm.
  std::vector<kx::Collider*> overlaps_;
  std::vector<kx::RaycastHit> hits_;
  std::vector<kx::Collider*> struck_;
  std::vector<kx::Handle<kx::GameObject>> receivers_;
};

}  // namespace Orvane::AI
