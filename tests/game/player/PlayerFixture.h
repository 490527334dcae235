/*
 * Gives the player tests a common starting state and the parts to build on. SetUp clears the
 * static events and input, ties physics and animation to the base class's world, fills the
 * registry and attaches the recorder last; TearDown takes these down in an order that respects who
 * uses whom. The builders hold back waking until an object is complete, so its components wake
 * with their references set. The raw pointers to the latest player and its parts are borrowed from
 * the world and are of no use after TearDown.
 */
#pragma once
// A headless world with physics, animators and the content registry, a floor, and builders for the
// player, its guns and a camera; plus a recorder of the player's notifications.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/RegisterEngine.h"
#include "engine/content/Registry.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "game/core/Events.h"
#include "game/core/InputController.h"
#include "game/core/Registration.h"
#include "game/player/PlayerBehaviour.h"
#include "game/player/PlayerWeapon.h"
#include "game/player/Registration.h"
#include "game/player/WeaponPickUp.h"
#include "tests/support/TestWorld.h"

namespace Korvex::test {

using kx::GameObject;
using kx::Vec3;
using Nimbra::Events;

// Records the player's notifications in the order they come.
struct EventRecorder {
  std::vector<std::string> names;
  // Filled in step with `names`: the first entry of `dropped` belongs to the first
  // PlayerDropWeapon there, and `pickedUp` works the same way.
  std::vector<PlayerWeapon*> dropped, pickedUp;
  void Fire() { names.push_back("PlayerFire"); }
  // This one is a request, not an answer from the player, so calls made by the test itself are
  // recorded as well.
  void ReloadRequested() { names.push_back("ReloadRequested"); }
  void Reloaded() { names.push_back("PlayerReloaded"); }
  void Hide() { names.push_back("PlayerHideWeapon"); }
  void Show() { names.push_back("PlayerShowWeapon"); }
  void Drop(PlayerWeapon* w) {
    names.push_back("PlayerDropWeapon");
    dropped.push_back(w);
  }
  void PickUp(PlayerWeapon* w) {
    names.push_back("PlayerPickedUpWeapon");
    pickedUp.push_back(w);
  }
  void ChangedHP() { names.push_back("PlayerChangedHP"); }
  void Died() { names.push_back("PlayerDied"); }
  void BulletHit(EnemyBullet*) { names.push_back("PlayerBulletHit"); }
  void Crouch() { names.push_back("PlayerCrouch"); }
  void Stand() { names.push_back("PlayerStand"); }
  void AimOn() { names.push_back("PlayerAimActivated"); }
  void AimOff() { names.push_back("PlayerAimDeactivated"); }
  void GrenadeStart() { names.push_back("PlayerStartGrenadeThrow"); }

  void Attach() {
    // The events keep this object's address, so the recorder must not move or go away while it is
    // subscribed.
    Events::PlayerFire.Subscribe(this, &EventRecorder::Fire);
    Events::ReloadRequested.Subscribe(this, &EventRecorder::ReloadRequested);
    Events::PlayerReloaded.Subscribe(this, &EventRecorder::Reloaded);
    Events::PlayerHideWeapon.Subscribe(this, &EventRecorder::Hide);
    Events::PlayerShowWeapon.Subscribe(this, &EventRecorder::Show);
    Events::PlayerDropWeapon.Subscribe(this, &EventRecorder::Drop);
    Events::PlayerPickedUpWeapon.Subscribe(this, &EventRecorder::PickUp);
    Events::PlayerChangedHP.Subscribe(this, &EventRecorder::ChangedHP);
    Events::PlayerDied.Subscribe(this, &EventRecorder::Died);
    Events::PlayerBulletHit.Subscribe(this, &EventRecorder::BulletHit);
    Events::PlayerCrouch.Subscribe(this, &EventRecorder::Crouch);
    Events::PlayerStand.Subscribe(this, &EventRecorder::Stand);
    Events::PlayerAimActivated.Subscribe(this, &EventRecorder::AimOn);
    Events::PlayerAimDeactivated.Subscribe(this, &EventRecorder::AimOff);
    Events::PlayerStartGrenadeThrow.Subscribe(this, &EventRecorder::GrenadeStart);
  }
  int Count(const std::string& name) const {
    int n = 0;
    // The comparison adds 1 or 0. A name that was never recorded, even a misspelt one, simply
    // counts as 0.
    for (auto& s : names) n += s == name;
    return n;
  }
};

class PlayerWorld : public kx::test::TestWorld {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;

  void SetUp() override {
    TestWorld::SetUp();
    // Some tests call TearDown and SetUp again on the same fixture, so the pointers of the
    // previous world are cleared. A leftover bulletTemplate would make MakeGun skip creating a new
    // one and hand out the old object.
    player = nullptr;
    cc = nullptr;
    animator = nullptr;
    hand = nullptr;
    bulletTemplate = nullptr;
    recorder = EventRecorder{};
    // Must come before the recorder attaches at the end, or its subscriptions would be lost.
    Events::ResetAllForTests();
    InputController::Reset();
    physics = std::make_unique<kx::PhysicsWorld>();
    physics->Attach(*world);
    anim = std::make_unique<kx::AnimationSystem>(*world);
    registry = std::make_unique<kx::content::Registry>();
    kx::content::RegisterEngineTypes(*registry);
    Nimbra::Core::RegisterCoreTypes(*registry);
    RegisterPlayerTypes(*registry);
    // Installed once the engine, core and player types are all in it.
    registry->Install();
    recorder.Attach();
  }
  void TearDown() override {
    // Done first, so that nothing raised while the world comes down reaches the recorder or a
    // test's own subscriber.
    Events::ResetAllForTests();
    // The animation system was built on a reference to the world, so it goes before the world
    // does.
    anim.reset();
    // The world was attached to the physics, which therefore outlives it, as does the registry.
    TestWorld::TearDown();
    registry.reset();
    physics.reset();
    InputController::Reset();
  }

  // Parameters only, one still state: events come only when a test calls them.
  static std::shared_ptr<kx::AnimatorController> QuietGraph();
  // The game's own player graph, whose clips call the animation events.
  static std::shared_ptr<kx::AnimatorController> ContentGraph();

  // `center` becomes the object's position and `size` is the full extent. The collider is
  // returned, through which a caller can reach the object.
  kx::BoxCollider* Box(Vec3 center, Vec3 size, int layer = kx::Layers::Default, const char* name = "Box") {
    GameObject* go = Create(name);
    go->SetLayer(layer);
    go->transform()->SetPosition(center);
    auto* b = go->AddComponent<kx::BoxCollider>();
    b->size = size;
    return b;
  }
  // Half a unit below zero and one unit thick, so the top is at y = 0; it reaches 100 units each
  // way from the origin.
  void Floor() { Box({0, -0.5f, 0}, {200, 1, 200}, kx::Layers::Default, "Floor"); }

  // A player whose feet are at `feet`; `configure` runs before it wakes (as level data would).
  PlayerBehaviour* MakePlayer(Vec3 feet = {}, const std::function<void(PlayerBehaviour*)>& configure = {},
                              int layer = kx::Layers::Player,
                              std::shared_ptr<kx::AnimatorController> graph = nullptr) {
    world->HoldAwake();
    GameObject* go = Create("Player");
    go->SetLayer(layer);
    go->SetTag("Player");
    go->transform()->SetPosition(feet);
    cc = go->AddComponent<kx::CharacterController>();
    // A capsule 2 high centred at 1 runs from 0 to 2 above the object's origin, which makes the
    // player's position the position of its feet. Feet() relies on this.
    cc->center = {0, 1, 0};
    cc->height = 2.0f;
    cc->radius = 0.4f;
    animator = go->AddComponent<kx::Animator>();
    animator->SetController(graph ? graph : QuietGraph());
    player = go->AddComponent<PlayerBehaviour>();
    GameObject* handObject = Create("RightHand");
    handObject->transform()->SetParent(go->transform(), false);
    handObject->transform()->SetLocalPosition({0.3f, 1.2f, 0.4f});
    hand = handObject->transform();
    GameObject* look = Create("LookAt");
    look->transform()->SetParent(go->transform(), false);
    look->transform()->SetLocalPosition({0, 1.5f, 20});
    // Set before `configure` runs, so a test can still replace the target.
    player->IkSettings.LookAt = look->transform();
    // By now `cc`, `animator`, `player` and `hand` are all set, so the callback may use them;
    // MakeArmedPlayer hangs its guns on `hand` this way.
    if (configure) configure(player);
    // The player wakes here. Settings it reads only on waking have to be made in `configure`, not
    // on the returned pointer.
    world->ReleaseAwake();
    return player;
  }

  // A gun with a muzzle, a bullet template and optionally a pick-up with its trigger.
  PlayerWeapon* MakeGun(const std::string& tag, bool pickUp = false, Vec3 at = {}) {
    world->HoldAwake();
    GameObject* go = Create("Gun." + tag);
    go->SetTag(tag);
    go->transform()->SetPosition(at);
    auto* gun = go->AddComponent<PlayerWeapon>();
    GameObject* muzzle = Create("Muzzle");
    muzzle->transform()->SetParent(go->transform(), false);
    muzzle->transform()->SetLocalPosition({0, 0, 0.5f});
    gun->BulletPosition = muzzle->transform();
    GameObject* grip = Create("Grip");
    grip->transform()->SetParent(go->transform(), false);
    grip->transform()->SetLocalPosition({0, 0, 0.3f});
    gun->LeftHandIk = grip->transform();
    // Made once per world and shared by its guns. It stays inactive, so the template itself never
    // takes part in a test.
    if (!bulletTemplate) {
      bulletTemplate = Create("Bullet");
      bulletTemplate->SetActive(false);
    }
    gun->BulletPrefab = bulletTemplate;
    if (pickUp) {
      auto* trigger = go->AddComponent<kx::SphereCollider>();
      trigger->radius = 0.5f;
      go->AddComponent<WeaponPickUp>();
    }
    world->ReleaseAwake();
    return gun;
  }

  // Puts the guns into the first slots and, when `start` is given, starts with it in hand.
  PlayerBehaviour* MakeArmedPlayer(std::vector<PlayerWeapon*> guns, PlayerWeapon* start) {
    MakePlayer({}, [&](PlayerBehaviour* p) {
      for (size_t i = 0; i < guns.size(); ++i) {
        // The position in the list becomes the weapon index that swap requests and
        // CurrentWeaponIndex use, so the list must fit the slots.
        p->weaponSettings.AllWeapons[i] = guns[i];
        // Keeps the gun's local pose under the hand; the zero offset below then places it exactly
        // there.
        guns[i]->transform()->SetParent(hand, false);
        guns[i]->transform()->SetLocalPosition({});
      }
      p->weaponSettings.CurrentWeapon = start;
    });
    // Finish the change the start selected, as the change animation would.
    player->StartChangingWeapon();
    player->UnequipEvent();
    player->FinishChangingWeapon();
    return player;
  }

  kx::Camera* MakeCamera(Vec3 position, Vec3 euler = {}) {
    GameObject* go = Create("MainCamera");
    go->SetTag("MainCamera");
    go->transform()->SetPosition(position);
    // With the default zero angles the camera looks along +z.
    go->transform()->SetEulerAngles(euler);
    return go->AddComponent<kx::Camera>();
  }

  static kx::AudioClipPtr Clip(const char* name) {
    // Sixty-four zero samples make a silent clip; tests identify it by its name.
    return kx::AudioClip::Create(name, std::vector<float>(64, 0.0f));
  }
  // Gives the player every sound, so a missing clip is never what a test sees in the log.
  void GiveSounds() {
    // Needs a player, so call this after MakePlayer or MakeArmedPlayer.
    auto* src = player->gameObject()->AddComponent<kx::AudioSource>();
    src->playOnAwake = false;
    auto& s = player->sounds;
    s.AudioSource = src;
    s.JumpSound = Clip("jump");
    s.LandSound = Clip("land");
    s.ZoomInSound = Clip("zoomIn");
    s.ZoomOutSound = Clip("zoomOut");
    s.ChangeWeaponSound = Clip("change");
    s.HitSound = Clip("hit");
  }

  float Feet() const { return player->transform()->Position().y; }

  std::unique_ptr<kx::PhysicsWorld> physics;
  std::unique_ptr<kx::AnimationSystem> anim;
  std::unique_ptr<kx::content::Registry> registry;
  EventRecorder recorder;
  PlayerBehaviour* player = nullptr;
  kx::CharacterController* cc = nullptr;
  kx::Animator* animator = nullptr;
  kx::Transform* hand = nullptr;
  GameObject* bulletTemplate = nullptr;
};

}  // namespace Korvex::test
