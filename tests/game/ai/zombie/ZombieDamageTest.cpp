// Hurting zombies: hit zones and headshots, the health bar, grenades and vehicles, death and
// removal.
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Graphics.h"
#include "game/ai/zombie/ZombieDamagable.h"
#include "game/ai/zombie/ZombieHealthBar.h"
#include "game/core/CustomExtensions.h"
#include "game/projectiles/PlayerBullet.h"
#include "tests/game/ai/zombie/ZombieFixture.h"

namespace Korvex::test {
namespace {

using Z = ZombieBehaviour;

// Adds hit zones, a health bar and bullets to the yard. Target fills body and head with the zones
// of the zombie it built last, so a second call redirects both pointers.
class ZombieUnderFire : public ZombieYard {
 protected:
  // A zombie looking away from the player, with a body zone, a head zone (factor 3) and a bar.
  ZombieBehaviour* Target(Vec3 feet = {0, 0, 0}) {
    PlacePlayer({0, 0, -12});
    return MakeZombie(feet, 180.0f + 0.0f * feet.x, [&](Z* z) {
      // Configure runs after MakeZombie has applied its yaw, so this heading wins: the zombie
      // faces +z, with the player behind it at z = -12.
      z->transform()->SetEulerAngles({0, 0, 0});
      body = Zone<ZombieDamagable>(z, "Body", {0, 1.0f, 0}, {0.5f, 1.3f, 0.3f}, 1.0f);
      // The head box spans heights 1.6 to 1.9 m and the body box 0.35 to 1.65 m. They overlap
      // slightly, so shots aim at 1.75 for the head and 1.0 for the body, where one zone alone is
      // in the way.
      head = Zone<ZombieDamagableHead>(z, "Head", {0, 1.75f, 0}, {0.3f, 0.3f, 0.3f}, 3.0f);
      GameObject* holder = Create("HealthBar");
      holder->transform()->SetParent(z->transform(), false);
      holder->transform()->SetLocalPosition({0, 2.2f, 0});
      GameObject* fill = Create("Fill");
      fill->transform()->SetParent(holder->transform(), false);
      auto* bar = z->gameObject()->AddComponent<ZombieHealthBar>();
      bar->holder = holder;
      bar->fillImage = fill->AddComponent<kx::Image>();
      GameObject* blood = Create("Blood");
      blood->transform()->SetParent(z->transform(), false);
      z->bloodEffect = blood->AddComponent<kx::ParticleSystem>();
      // The removal test steps to just before and just after this one second.
      z->dieTime = 1.0f;
    });
  }
  template <class T>
  T* Zone(Z* z, const char* name, Vec3 at, Vec3 size, float factor) {
    GameObject* go = Create(name);
    // The same layer that Shoot puts into the bullet's mask. The zombie's own capsule is on
    // IgnoreRaycast, so bullets pass it and strike the zones.
    go->SetLayer(kx::Layers::EnemyDamagable);
    go->transform()->SetParent(z->transform(), false);
    go->transform()->SetLocalPosition(at);
    go->AddComponent<kx::BoxCollider>()->size = size;
    T* zone = go->AddComponent<T>();
    zone->_damageMultiplier = factor;
    return zone;
  }
  // A player bullet flying at `aim` from 4 m in front of it.
  void Shoot(Vec3 aim, float damage) {
    world->HoldAwake();
    GameObject* go = Create("Bullet");
    go->transform()->SetPosition(aim + Vec3(0, 0, -4));
    go->transform()->SetRotation(kx::Quat::LookRotation({0, 0, 1}));
    auto* b = go->AddComponent<PlayerBullet>();
    // 200 m/s is 3.3 m a frame, so the 4 m take two frames and the three stepped below leave one
    // to spare.
    b->speed = 200.0f;
    b->lifeTime = 1.0f;
    b->damage = damage;
    // A mask of layer bits, not a layer number, hence the shift.
    b->hitLayers = 1u << kx::Layers::EnemyDamagable;
    world->ReleaseAwake();
    Frames(3);
  }
  float Fill(Z* z) { return z->GetComponent<ZombieHealthBar>()->fillImage.Get()->fillAmount(); }

  ZombieDamagable* body = nullptr;
  ZombieDamagableHead* head = nullptr;
};

TEST_F(ZombieUnderFire, BulletsOnTheBodyWearItDownAndTheBarFollowsUntilItVanishesAtDeath) {
  ZombieNotices notices;
  notices.Attach();
  ZombieBehaviour* z = Target();
  Frames();
  EXPECT_FLOAT_EQ(Fill(z), 1.0f);
  // The bar turns to the player below it and to its left without tipping.
  PlacePlayer({-6, -3, -6});
  Frames();
  kx::Vec3 e = z->GetComponent<ZombieHealthBar>()->holder.Get()->transform()->EulerAngles();
  EXPECT_NEAR(e.x, 0.0f, 1e-3f);
  EXPECT_NEAR(e.z, 0.0f, 1e-3f);
  // Seen from the zombie the player is at x = -6, z = -6, which is a yaw of -135 degrees.
  // WrapAngle makes 225 and -135 compare as the same heading.
  EXPECT_NEAR(CustomExtensions::WrapAngle(e.y), -135.0f, 1.0f);
  PlacePlayer({0, 0, -12});
  Shoot({0, 1.0f, 0}, 60.0f);
  EXPECT_FLOAT_EQ(z->GetHP(), 40.0f);
  // 60 of 100 points are gone, so the bar shows 40 / 100.
  EXPECT_FLOAT_EQ(Fill(z), 0.4f);
  EXPECT_TRUE(z->IsAlive());
  Shoot({0, 1.0f, 0}, 60.0f);
  EXPECT_FALSE(z->IsAlive());
  EXPECT_EQ(z->CurrentStateName(), "DeathState");
  EXPECT_FALSE(z->GetComponent<ZombieHealthBar>()->holder.Get()->activeSelf());
  EXPECT_EQ(notices.killed, (std::vector<ZombieBehaviour*>{z}));
  EXPECT_EQ(notices.headshots, 0);
}

TEST_F(ZombieUnderFire, AHeadshotTakesThreeTimesTheDamageAndIsAnnouncedAsAZombieHeadshotOnly) {
  ZombieNotices notices;
  notices.Attach();
  ZombieBehaviour* z = Target();
  Frames();
  Shoot({0, 1.75f, 0}, 40.0f);
  // 40 times the head factor of 3 is 120, and 100 - 120 = -20: health is not clamped at zero.
  EXPECT_FLOAT_EQ(z->GetHP(), -20.0f);
  EXPECT_FALSE(z->IsAlive());
  EXPECT_EQ(notices.headshots, 1);
  EXPECT_EQ(notices.enemyHeadshots, 0);
  // The dead take no more damage, but a head hit is still announced.
  head->OnBulletHit(nullptr);
  Shoot({0, 1.75f, 0}, 40.0f);
  EXPECT_FLOAT_EQ(z->GetHP(), -20.0f);
  // One notice from the killing shot, one from the direct call without a bullet and one from the
  // last shot. The dead zombie's head zone therefore still stops bullets.
  EXPECT_EQ(notices.headshots, 3);
  EXPECT_EQ(notices.killed.size(), 1u);
}

TEST_F(ZombieUnderFire, ADeadZombieStopsItsBodyAndIsRemovedAfterItsDieTime) {
  ZombieNotices notices;
  notices.Attach();
  ZombieBehaviour* z = Target();
  Frames();
  // A handle, because the zombie is destroyed during the test and z must not be read after that.
  kx::Handle<GameObject> object(z->gameObject());
  z->OnGrenadeHit(nullptr);
  EXPECT_EQ(z->CurrentStateName(), "DeathState");
  EXPECT_FALSE(z->Controller()->enabled());
  EXPECT_FALSE(z->Agent()->enabled());
  z->OnGrenadeHit(nullptr);  // a second blast changes nothing
  EXPECT_EQ(notices.killed.size(), 1u);
  // 0.9 s is short of the die time of 1 s; the 0.2 s that follow carry it to 1.1 s.
  Seconds(0.9f);
  EXPECT_TRUE(object);
  Seconds(0.2f);
  EXPECT_FALSE(object);
}

TEST_F(ZombieUnderFire, AVehicleKillsAZombieOnlyWhileThePlayerDrivesIt) {
  ZombieBehaviour* z = Target();
  Frames();
  z->OnVehicleCollision();
  EXPECT_TRUE(z->IsAlive());
  player->SetIsDrivingVehicle(true);
  z->OnVehicleCollision();
  EXPECT_FALSE(z->IsAlive());
}

TEST_F(ZombieYard, NegativeDetectionRadiusAndDieTimeAreRaisedToZeroWhenEdited) {
  ZombieBehaviour* z = MakeZombie({0, 0, 0}, 0, [](Z* s) {
    s->playerDetectionRadius = -3.0f;
    s->dieTime = -1.0f;
    s->fov = -5.0f;
  });
  // Called by hand, as an editor would after a change. The two fields are clamped without an
  // error, while the negative fov is left as it was.
  z->OnValidate();
  EXPECT_EQ(z->playerDetectionRadius, 0.0f);
  EXPECT_EQ(z->dieTime, 0.0f);
  EXPECT_EQ(z->fov, -5.0f);
  EXPECT_EQ(ZombieErrors(), 0);
}

}  // namespace
}  // namespace Korvex::test
