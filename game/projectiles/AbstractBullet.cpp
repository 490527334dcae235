/*
 * Flies a bullet along the line given by its start pose and start time, until it hits something or
 * its life is over. Spawn gets the copy from the template's pool; Awake or OnRetrieved notes time
 * and pose, Update tests the stretch to the next position, and a hit leads to decals, the
 * subclass's OnBulletCollision and then Finish. Finish relies on pooled_ and templateId_, which
 * Spawn sets, to choose between pool and destruction.
 */
#include "game/projectiles/AbstractBullet.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace Korvex {

void AbstractBullet::Awake() {
  _startShootTime = kx::Time::GameTime();
  TakeStartPose();
  // A pooled copy has to survive for reuse, so Update watches its lifetime instead.
  if (!pooled_) world()->Destroy(gameObject(), lifeTime);
}

void AbstractBullet::OnRetrieved() {
  hit_ = false;
  _startShootTime = kx::Time::GameTime();
  TakeStartPose();
}

kx::GameObject* AbstractBullet::Spawn(kx::GameObject* bulletTemplate, kx::Vec3 position, kx::Quat rotation) {
  if (!bulletTemplate) return nullptr;
  auto* prefab = bulletTemplate->GetComponent<AbstractBullet>();
  if (!prefab) return kx::Instantiate(bulletTemplate, position, rotation);
  using Nimbra::Pool::PoolsManager;
  PoolsManager::Pool& pool = PoolsManager::ForTemplate(prefab);
  struct Place {
    kx::Vec3 position;
    kx::Quat rotation;
    uint64_t id;
  } place{position, rotation, static_cast<uint64_t>(prefab->InstanceId())};
  AbstractBullet* bullet = pool.RetrieveLastElement<AbstractBullet>([&place](AbstractBullet* b) {
    b->pooled_ = true;
    b->templateId_ = place.id;
    b->transform()->SetPosition(place.position);
    b->transform()->SetRotation(place.rotation);
  });
  return bullet ? bullet->gameObject() : nullptr;
}

void AbstractBullet::Finish() {
  if (pooled_)
    Nimbra::Pool::PoolsManager::ReturnToTemplatePool(templateId_, this);
  else
    world()->Destroy(gameObject());
}

// Copying a template wakes the copy before the weapon places it at the muzzle, so the pose is
// read again here; the start time stays the time of creation.
void AbstractBullet::Start() { TakeStartPose(); }

void AbstractBullet::TakeStartPose() {
  kx::Transform* t = transform();
  _startPosition = t->Position();
  _startDirection = t->Forward();
}

kx::Vec3 AbstractBullet::GetNextPosition() const {
  // At speed 100, half a second after the start, this is 50 units along the start direction,
  // whatever the frame rate was.
  return _startPosition + _startDirection * (speed * (kx::Time::GameTime() - _startShootTime));
}

void AbstractBullet::Update() {
  if (hit_) return;
  // With the default lifeTime of 0 a pooled bullet ends in its first Update.
  if (pooled_ && kx::Time::GameTime() - _startShootTime >= lifeTime) {
    Finish();
    return;
  }
  kx::Transform* t = transform();
  kx::Vec3 from = t->Position();
  kx::Vec3 next = GetNextPosition();
  kx::RaycastHit hit;
  if (!kx::Physics::Linecast(from, next, hit, hitLayers.value)) {
    t->SetPosition(next);
    return;
  }
  // Keeps Update idle from here until OnRetrieved clears it for the next flight.
  hit_ = true;
  InstantiateDecals(hit);
  OnBulletCollision(hit);
  Finish();
}

void AbstractBullet::InstantiateDecals(const kx::RaycastHit& hit) {
  if (!decals || !hit.collider) return;
  kx::GameObject* hitObject = hit.hitObject();
  kx::Transform* parent = hitObject ? hitObject->transform() : nullptr;
  const std::string& surface = hit.SurfaceMaterial();
  // Turns the decal's up axis onto the surface normal.
  kx::Quat rotation = kx::Quat::FromToRotation(kx::Vec3::Up(), hit.normal);
  for (const BulletDecals::DecalProperty& entry : decals->decalProperties) {
    // The loop goes on after a match: a surface "MetalGrate" gets the decals of both a "Metal" and
    // a "Grate" entry.
    if (!BulletDecals::Matches(entry, surface)) continue;
    for (const auto& prefab : entry.decalPrefabs) {
      if (!prefab) continue;
      kx::GameObject* decal = kx::Instantiate(prefab.Get(), hit.point, rotation, parent);
      if (!decal) continue;
      auto* particles = decal->GetComponent<kx::ParticleSystem>();
      world()->Destroy(decal, particles ? particles->main.duration : decals->destroyTime);
    }
  }
}

void AbstractBullet::OnValidate() {
  if (lifeTime < 0.0f) lifeTime = 0.0f;
  if (decals)
    for (const std::string& problem : decals->Problems()) kx::Log::Error(problem);
}

}  // namespace Korvex
