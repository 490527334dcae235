/*
 * Brings the game's subsystems together for the runtime. RegisterGameTypes lets them register
 * their content types and then joins modules through callbacks kept in static members, so that
 * bullets, vehicles, auto-shoot and the hit marker reach soldiers, zombies and the player through
 * this one place. DumpGameState goes the other way: it reads the live objects of a world and the
 * game's pause, finish and player state, and writes them as JSON. The small Dump helpers build one
 * list per kind of object.
 */
#include "game/runtime/GameTypes.h"

#include "engine/scene/World.h"
#include "game/ai/enemy/EnemyBehaviour.h"
#include "game/ai/enemy/Registration.h"
#include "game/ai/melee/Registration.h"
#include "game/ai/zombie/Registration.h"
#include "game/ai/zombie/ZombieBehaviour.h"
#include "game/camera/Registration.h"
#include "game/grenades/Registration.h"
#include "game/input/Registration.h"
#include "game/modes/Registration.h"
#include "game/player/PlayerAutoshoot.h"
#include "game/player/PlayerBehaviour.h"
#include "game/player/PlayerWeapon.h"
#include "game/player/Registration.h"
#include "game/projectiles/BulletReceivers.h"
#include "game/projectiles/EnemyBullet.h"
#include "game/projectiles/Registration.h"
#include "game/ui/hud/PlayerHitMarker.h"
#include "game/ui/hud/Registration.h"
#include "game/ui/main/Registration.h"
#include "game/ui/menu/GameManager.h"
#include "game/ui/menu/Registration.h"
#include "game/ui/mobile/Registration.h"
#include "game/vehicles/Helicopter.h"
#include "game/vehicles/Registration.h"
#include "game/vehicles/Vehicle.h"
#include "game/vehicles/VehicleCollisionReceivers.h"

namespace Korvex {

// The callbacks are process-wide, not part of the registry passed in, so a second call with
// another registry installs the same ones again. Of the bullet receivers only the player's is set
// in this function.
void RegisterGameTypes(kx::content::Registry& registry) {
  RegisterPlayerTypes(registry);
  RegisterCameraTypes(registry);
  RegisterProjectileTypes(registry);
  RegisterGrenadeTypes(registry);
  RegisterMenuTypes(registry);
  RegisterInputTypes(registry);
  RegisterMainMenuTypes(registry);
  RegisterEnemyTypes(registry);
  RegisterZombieTypes(registry);
  RegisterMeleeTypes(registry);
  RegisterVehicleTypes(registry);
  RegisterHUDTypes(registry);
  RegisterMobileTypes(registry);
  RegisterModeTypes(registry);
  // Enemy bullets reach the player through its damage entry point.
  BulletReceivers::player =
      BulletReceivers::Calls<PlayerBehaviour, EnemyBullet>(&PlayerBehaviour::OnBulletHit);
  // A car that runs into a soldier or a zombie tells it; each decides what the contact does.
  VehicleCollisionReceivers::enemy = VehicleCollisionReceivers::Calls<EnemyBehaviour>();
  // Soldiers and zombies have separate slots, so replacing one handler leaves the other in place.
  VehicleCollisionReceivers::zombie = VehicleCollisionReceivers::Calls<ZombieBehaviour>();
  // Auto-shoot fires at living soldiers only.
  PlayerAutoshoot::isLivingEnemy = [](kx::GameObject* root) {
    // A null root or one without an EnemyBehaviour counts as no living enemy, so the caller need
    // not check first.
    EnemyBehaviour* e = root ? root->GetComponent<EnemyBehaviour>() : nullptr;
    return e && e->IsAlive();
  };
  // A zombie's blow turns a hit marker towards where it stands.
  UI::PlayerHitMarker::zombiePosition = [](const ZombieBehaviour* z) { return z->transform()->Position(); };
}

namespace {
// Braces around three numbers make a JSON array, so (1, 2, 3) becomes [1.0, 2.0, 3.0]. In the
// dumps below the inner braces are pairs that start with a string, which the JSON library turns
// into an object instead.
nlohmann::json Vec(kx::Vec3 v) { return {v.x, v.y, v.z}; }

// Every soldier in creation order: where it is, what it is doing, how hurt it is.
nlohmann::json DumpSoldiers(const kx::World& world) {
  // Starting from an explicit array makes a scene without soldiers give [] where a default-made
  // value would give null.
  nlohmann::json list = nlohmann::json::array();
  for (EnemyBehaviour* e : world.FindObjectsOfType<EnemyBehaviour>()) {
    list.push_back({{"name", e->gameObject()->Name()},
                    {"position", Vec(e->transform()->Position())},
                    {"state", std::string(e->CurrentStateName())},
                    {"hp", e->GetHP()},
                    {"alive", e->IsAlive()}});
  }
  return list;
}

// Every zombie in creation order, as the soldiers.
nlohmann::json DumpZombies(const kx::World& world) {
  nlohmann::json list = nlohmann::json::array();
  for (ZombieBehaviour* z : world.FindObjectsOfType<ZombieBehaviour>()) {
    list.push_back({{"name", z->gameObject()->Name()},
                    {"position", Vec(z->transform()->Position())},
                    {"state", std::string(z->CurrentStateName())},
                    {"hp", z->GetHP()},
                    {"alive", z->IsAlive()}});
  }
  return list;
}
// Every car and helicopter in creation order: where it is and whether someone drives it.
nlohmann::json DumpVehicles(const kx::World& world) {
  // Cars fill the list first and helicopters follow, so creation order holds only within each
  // kind. Their keys differ: a car has "rotation" and "driven", a helicopter has "legs", taken
  // from nextPointIndex.
  nlohmann::json list = nlohmann::json::array();
  for (Vehicle* v : world.FindObjectsOfType<Vehicle>())
    list.push_back({{"name", v->gameObject()->Name()},
                    {"position", Vec(v->transform()->Position())},
                    {"rotation", Vec(v->transform()->EulerAngles())},
                    {"driven", v->IsPlayerIn()}});
  for (Helicopter* h : world.FindObjectsOfType<Helicopter>())
    list.push_back({{"name", h->gameObject()->Name()},
                    {"position", Vec(h->transform()->Position())},
                    {"legs", h->nextPointIndex}});
  return list;
}

}  // namespace

// Sets its own keys in the caller's object and leaves the rest alone. What does not depend on a
// player is written first, so it is there even when the function returns early.
void DumpGameState(const kx::World& world, nlohmann::json& out) {
  out["soldiers"] = DumpSoldiers(world);
  out["zombies"] = DumpZombies(world);
  out["vehicles"] = DumpVehicles(world);
  out["isGamePaused"] = GameManager::IsGamePaused();
  out["isGameFinished"] = GameManager::IsGameFinished();
  PlayerBehaviour* player = PlayerBehaviour::GetInstance();
  if (!player) {
    // The key is present without a player too, so a reader tests its value for null and not
    // whether it exists.
    out["player"] = nullptr;
    return;
  }
  nlohmann::json p;
  p["position"] = Vec(player->transform()->Position());
  p["rotation"] = Vec(player->transform()->EulerAngles());
  p["hp"] = player->GetCurrentHP();
  p["alive"] = player->IsAlive();
  p["grounded"] = player->IsGrounded();
  p["crouching"] = player->IsCrouching();
  p["running"] = player->IsRunning();
  p["aiming"] = player->IsAiming();
  p["weaponIndex"] = player->CurrentWeaponIndex();
  // A player without a current weapon still gets the full entry, with "weapon" set to null.
  if (PlayerWeapon* w = player->CurrentWeaponBehaviour()) {
    p["weapon"] = {{"name", w->gameObject()->Name()},
                   {"tag", w->gameObject()->Tag()},
                   {"bulletsInMag", w->BulletsInMag},
                   {"bulletsAmount", w->BulletsAmount},
                   {"reloading", w->IsReloading()}};
  } else {
    p["weapon"] = nullptr;
  }
  out["player"] = p;
  // Scores join the dump with their subsystem.
}

}  // namespace Korvex
