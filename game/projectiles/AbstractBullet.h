#pragma once
// A bullet flies straight at constant speed from where it was created. Each frame it tests the
// segment it travels, so no frame time lets it pass through a thin wall; on the first hit it
// leaves decals, hands the hit to its side's rule and is removed. Guns take their bullets from a
// pool per bullet template, so a shot reuses a copy instead of making one.
#include <memory>
#include <string_view>

#include "engine/content/Registry.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "game/core/Pools.h"
#include "game/projectiles/BulletDecals.h"

namespace Korvex {

class AbstractBullet : public Nimbra::Pool::PoolableElement {
 public:
  AbstractBullet() = default;
  std::string_view TypeName() const override { return "AbstractBullet"; }

  float speed = 100.0f;
  float damage = 1.0f;
  float lifeTime = 0.0f;
  kx::LayerMask hitLayers;
  std::shared_ptr<BulletDecals> decals;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnValidate() override;
  // A copy taken from its pool starts again from where it has been placed.
  void OnRetrieved() override;

  // A copy of `bulletTemplate` at the pose, from the template's pool; a template without a bullet
  // component is copied plainly.
  static kx::GameObject* Spawn(kx::GameObject* bulletTemplate, kx::Vec3 position, kx::Quat rotation);

  // Where the bullet is at the current game time, counted from its start so it never drifts.
  kx::Vec3 GetNextPosition() const;
  void InstantiateDecals(const kx::RaycastHit& hit);

  float StartShootTime() const { return _startShootTime; }
  kx::Vec3 StartPosition() const { return _startPosition; }
  kx::Vec3 StartDirection() const { return _startDirection; }
  // Whether the bullet has hit something (it is removed at the end of that frame).
  bool HasHit() const { return hit_; }

 protected:
  virtual void OnBulletCollision(const kx::RaycastHit& hit) = 0;

 private:
  void TakeStartPose();
  // Hit or out of time: back to its pool, or destroyed when it came from none.
  void Finish();

  float _startShootTime = 0.0f;
  kx::Vec3 _startPosition;
  kx::Vec3 _startDirection{0.0f, 0.0f, 1.0f};
  bool hit_ = false;
  bool pooled_ = false;
  uint64_t templateId_ = 0;
};

}  // namespace Korvex
