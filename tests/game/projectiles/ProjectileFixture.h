#pragma once
// A headless world with physics, no gravity, and stand-ins for the components bullets hand their
// hits to (hit zones, targets, the player), installed as the receivers.
#include <string>
#include <vector>

#include "engine/content/RegisterEngine.h"
#include "engine/content/Registry.h"
#include "engine/physics/Physics.h"
#include "game/projectiles/BulletReceivers.h"
#include "game/projectiles/EnemyBullet.h"
#include "game/projectiles/PlayerBullet.h"
#include "game/projectiles/Registration.h"
#include "tests/support/TestWorld.h"

namespace Korvex::test {

struct FakeEnemyZone : kx::Component {
  std::vector<float> damages;
  void OnBulletHit(PlayerBullet* b) { damages.push_back(b->damage); }
};
struct FakeZombieZone : kx::Component {
  std::vector<float> damages;
  void OnBulletHit(PlayerBullet* b) { damages.push_back(b->damage); }
};
struct FakeBox : kx::Component {
  int damage = 0;
  void Damage(int amount) { damage += amount; }
};
struct FakeDrone : kx::Component {
  int damage = 0;
  void Damage(int amount) { damage += amount; }
};
struct FakePlayer : kx::Component {
  float hp = 100.0f;
  int hits = 0;
  void OnBulletHit(EnemyBullet* b) {
    hp -= b->damage;
    ++hits;
  }
};

class ProjectileFixture : public kx::test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    physics.Attach(*world);
    physics.SetGravity(kx::Vec3::Zero());
    BulletReceivers::Reset();
    BulletReceivers::enemyDamagable = BulletReceivers::Calls(&FakeEnemyZone::OnBulletHit);
    BulletReceivers::zombieDamagable = BulletReceivers::Calls(&FakeZombieZone::OnBulletHit);
    BulletReceivers::shootableBox = BulletReceivers::Target(&FakeBox::Damage);
    BulletReceivers::shootableDrone = BulletReceivers::Target(&FakeDrone::Damage);
    BulletReceivers::player = BulletReceivers::Calls(&FakePlayer::OnBulletHit);
  }
  void TearDown() override {
    BulletReceivers::Reset();
    TestWorld::TearDown();
  }

  // A bullet at `position` flying along `direction`, its fields set before it wakes, as a copy of
  // a template would be.
  template <class B>
  B* Fire(kx::Vec3 position, kx::Vec3 direction, float speed = 100.0f, float lifeTime = 5.0f,
          uint32_t hitLayers = 1u) {
    world->HoldAwake();
    kx::GameObject* go = Create("Bullet");
    go->transform()->SetPosition(position);
    go->transform()->SetRotation(kx::Quat::LookRotation(direction));
    B* b = go->AddComponent<B>();
    b->speed = speed;
    b->lifeTime = lifeTime;
    b->hitLayers = hitLayers;
    b->decals = decals;
    world->ReleaseAwake();
    return b;
  }

  kx::BoxCollider* Box(const std::string& name, kx::Vec3 center, kx::Vec3 size,
                       const std::string& material = "", kx::Transform* parent = nullptr) {
    kx::GameObject* go = Create(name);
    if (parent) go->transform()->SetParent(parent, false);
    go->transform()->SetPosition(center);
    auto* c = go->AddComponent<kx::BoxCollider>();
    c->size = size;
    c->surfaceMaterial = material;
    return c;
  }

  // Frames of `dt` until the bullet is gone or `seconds` have passed; the bullet's position is
  // recorded after each frame it survives.
  std::vector<kx::Vec3> FlyOut(AbstractBullet* b, float seconds, float dt = kFrame) {
    std::vector<kx::Vec3> track;
    kx::Handle<AbstractBullet> h(b);
    float start = world->time().unscaledTime;
    while (h && world->time().unscaledTime - start < seconds) {
      world->Step(dt);
      if (h) track.push_back(h->transform()->Position());
    }
    return track;
  }

  kx::PhysicsWorld physics;
  std::shared_ptr<BulletDecals> decals;
};

}  // namespace Korvex::test
