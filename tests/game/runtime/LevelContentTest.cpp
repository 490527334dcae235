// The first shooter level as a player meets it: it loads cleanly, its places fit the player's body,
// its surfaces leave marks and its guns can be picked up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/animation/AnimationSystem.h"
#include "engine/content/RegisterEngine.h"
#include "engine/content/SceneManager.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Controls.h"
#include "game/ai/enemy/Registration.h"
#include "game/camera/Registration.h"
#include "game/grenades/Registration.h"
#include "game/camera/TPSCamera.h"
#include "game/core/Events.h"
#include "game/core/Registration.h"
#include "game/input/Registration.h"
#include "game/player/PlayerBehaviour.h"
#include "game/player/PlayerWeapon.h"
#include "game/player/Registration.h"
#include "game/player/WeaponPickUp.h"
#include "game/player/WeaponSway.h"
#include "game/projectiles/AbstractBullet.h"
#include "game/projectiles/BulletDecals.h"
#include "game/projectiles/PlayerBullet.h"
#include "game/projectiles/Registration.h"
#include "game/ui/hud/Registration.h"
#include "game/ui/main/Registration.h"
#include "game/ui/menu/GameManager.h"
#include "game/ui/menu/Registration.h"
#include "game/vehicles/Registration.h"
#include "tests/support/TestWorld.h"

namespace kx::test {
namespace {

// Loads the real ShooterTown scene into a test world with physics, navigation and animation
// attached, so the tests probe the shipped content rather than a mock-up of it. Each test gets a
// freshly loaded town.
class ShooterTownTest : public TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    // The game manager's state is static and outlives a world, so it is reset both before and
    // after each test.
    Korvex::GameManager::ResetForTests();
    content::RegisterEngineTypes(registry);
    Nimbra::Core::RegisterCoreTypes(registry);
    Korvex::RegisterMenuTypes(registry);
    Korvex::RegisterInputTypes(registry);
    Korvex::RegisterPlayerTypes(registry);
    Korvex::RegisterCameraTypes(registry);
    Korvex::RegisterProjectileTypes(registry);
    RegisterMainMenuTypes(registry);
    Korvex::RegisterHUDTypes(registry);
    Korvex::RegisterVehicleTypes(registry);
    Korvex::RegisterEnemyTypes(registry);
    Korvex::RegisterGrenadeTypes(registry);
    // The types have to be registered and installed before the loader reads the scene, since
    // content names its components by type.
    registry.Install();
    physics = std::make_unique<PhysicsWorld>();
    physics->Attach(*world);
    nav = std::make_unique<NavSystem>(*world);
    animation = std::make_unique<AnimationSystem>();
    animation->Attach(*world);
    const char* dir = std::getenv("KORVEX_CONTENT_DIR");
    loader = std::make_unique<SceneLoader>(*world, registry, dir ? dir : "content");
    // A fatal failure here keeps the test body from running, so the tests can take a loaded town
    // for granted. TearDown still runs.
    ASSERT_TRUE(loader->LoadBuildList().empty());
    ASSERT_TRUE(loader->LoadSceneNow("ShooterTown"));
    Step();
  }
  void TearDown() override {
    // The objects go first, while the services their components may use still exist. The services
    // then go in the reverse of the order they were made in.
    world->DestroyAllObjects();
    loader.reset();
    animation.reset();
    nav.reset();
    physics.reset();
    Korvex::GameManager::ResetForTests();
    TestWorld::TearDown();
  }

  // Finds an object by a path whose first part is a root's name: "HUD/Pause/Home Button" looks up
  // the root "HUD", then "Pause/Home Button" below it. A path without a slash names the root
  // itself. Gives null when either part is missing.
  GameObject* At(const std::string& path) const {
    size_t slash = path.find('/');
    GameObject* root = world->Find(path.substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    Transform* t = root->transform()->Find(path.substr(slash + 1));
    return t ? t->gameObject() : nullptr;
  }
  Transform* cameraLens() const {
    GameObject* lens = At("Camera Rig/Pivot/Camera Container/Main Camera");
    return lens ? lens->transform() : nullptr;
  }
  Korvex::PlayerBehaviour* Player() const {
    GameObject* go = world->Find("Player");
    return go ? go->GetComponent<Korvex::PlayerBehaviour>() : nullptr;
  }

  // A bare capsule of the player's size, pushed along `step` each frame for `frames` frames.
  Vec3 WalkCapsule(Vec3 from, Vec3 step, int frames, float height, Vec3 center) {
    GameObject* probe = Create("Probe");
    probe->transform()->SetPosition(from);
    auto* cc = probe->AddComponent<CharacterController>();
    cc->radius = 0.4f;
    cc->height = height;
    cc->center = center;
    // One step lets the new controller start up before it is moved.
    Step();
    for (int i = 0; i < frames; ++i) {
      // The small downward push holds the capsule to the ground, so it follows stairs and slopes
      // down as well as up instead of gliding off level.
      cc->Move(step + Vec3(0.0f, -0.05f, 0.0f));
      Step();
    }
    Vec3 end = probe->transform()->Position();
    // The probe is removed, and a step run to complete that, so that a second walk in the same
    // test does not bump into the first capsule.
    world->Destroy(probe);
    Step();
    return end;
  }

  content::Registry registry;
  std::unique_ptr<PhysicsWorld> physics;
  std::unique_ptr<NavSystem> nav;
  std::unique_ptr<AnimationSystem> animation;
  std::unique_ptr<SceneLoader> loader;
};

TEST_F(ShooterTownTest, TheTownLoadsWithEveryPieceOfPlayInPlace) {
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
  EXPECT_EQ(SceneManager::GetActiveScene().name, "ShooterTown");
  ASSERT_NE(Player(), nullptr);
  EXPECT_EQ(Korvex::PlayerBehaviour::GetInstance(), Player());
  GameObject* rig = world->Find("Camera Rig");
  ASSERT_NE(rig, nullptr);
  auto* cam = rig->GetComponent<Korvex::TPSCamera>();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->target.Get(), Player()->transform());
  ASSERT_NE(cam->cameraTransform.Get(), nullptr);
  EXPECT_EQ(cam->cameraTransform->gameObject()->Tag(), "MainCamera");
  EXPECT_NE(world->Find("Game Manager")->GetComponent<Korvex::GameManager>(), nullptr);
}

TEST_F(ShooterTownTest, ThePlayerHasTheBodyTheAnimatorAndTheCapsuleItNeeds) {
  Korvex::PlayerBehaviour* p = Player();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->gameObject()->Tag(), "Player");
  EXPECT_EQ(Layers::LayerToName(p->gameObject()->Layer()), "Player");
  auto* cc = p->GetComponent<CharacterController>();
  ASSERT_NE(cc, nullptr);
  EXPECT_FLOAT_EQ(cc->height, 2.0f);
  EXPECT_FLOAT_EQ(cc->radius, 0.4f);
  EXPECT_EQ(cc->center, Vec3(0.0f, 1.0f, 0.0f));
  // The bones are searched for by name at any depth, so the skeleton may be rearranged but not
  // renamed.
  for (const char* bone : {"Hips", "Spine", "Head", "LeftArm", "RightArm", "LeftForeArm", "RightForeArm",
                           "LeftLeg", "RightLeg", "LeftHand", "RightHand", "GrenadePosition", "LookAt"})
    EXPECT_NE(p->transform()->FindDeep(bone), nullptr) << bone;
  // Standing on the street, not sunk into it nor floating.
  auto hit = physics->Raycast(p->transform()->Position() + Vec3(0, 0.5f, 0), Vec3::Down(), 5.0f, 1u);
  // The ray starts half a unit above the feet and sees only layer bit 0. The player is on its own
  // layer, so the ray cannot report the player's capsule as the ground.
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->point.y, p->transform()->Position().y, 0.1f);
}

// The player carries one gun of each kind the shooter menu offers, so any choice there can come to hand.
TEST_F(ShooterTownTest, ThePlayerCarriesEveryMenuGunWithTheRifleComingToHandWhenNoneWasChosen) {
  auto& slots = Player()->weaponSettings.AllWeapons;
  // Four guns in a fixed order are followed by four empty slots. Other tests here rely on the
  // order: slot 1 is the rifle and slot 4 the first free one.
  ASSERT_EQ(slots.size(), 8u);
  const char* tags[] = {"Pistol", "AssaultRifle", "Shotgun", "SniperRifle"};
  for (size_t i = 0; i < 4; ++i) {
    ASSERT_NE(slots[i].Get(), nullptr) << i;
    EXPECT_EQ(slots[i]->gameObject()->Tag(), tags[i]);
  }
  for (size_t i = 4; i < slots.size(); ++i) EXPECT_EQ(slots[i].Get(), nullptr) << i;
  // The change animation brings the rifle out; the pistol stays holstered.
  Simulate(1.5f);
  // No menu choice was made, as SetUp reset the game manager, so the rifle in slot 1 has to be the
  // one in hand and the only active gun of the four.
  EXPECT_EQ(Player()->CurrentWeaponBehaviour(), slots[1].Get());
  EXPECT_TRUE(slots[1]->gameObject()->activeSelf());
  for (size_t i : {0u, 2u, 3u}) EXPECT_FALSE(slots[i]->gameObject()->activeSelf()) << i;
}

TEST_F(ShooterTownTest, EveryGunHasItsMuzzleGripScopePointSoundFlashAndBullet) {
  const char* guns[] = {"Pickups/Shotgun Pickup", "Pickups/Sniper Pickup", "Pickups/Pistol Pickup",
                        "Pickups/Rifle Pickup"};
  std::set<std::string> tags;
  for (const char* path : guns) {
    SCOPED_TRACE(path);
    GameObject* go = At(path);
    ASSERT_NE(go, nullptr);
    auto* w = go->GetComponent<Korvex::PlayerWeapon>();
    ASSERT_NE(w, nullptr);
    tags.insert(go->Tag());
    EXPECT_NE(w->BulletPosition.Get(), nullptr);
    EXPECT_NE(w->LeftHandIk.Get(), nullptr);
    EXPECT_NE(w->ScopeSettings.CameraPosition.Get(), nullptr);
    EXPECT_NE(w->FireSound.Get(), nullptr);
    EXPECT_NE(w->FireParticleSystem.Get(), nullptr);
    ASSERT_NE(w->BulletPrefab.Get(), nullptr);
    EXPECT_NE(w->BulletPrefab->GetComponent<Korvex::PlayerBullet>(), nullptr);
    EXPECT_GT(w->MagCapacity, 0);
    // A gun lying in the street starts with a full magazine.
    EXPECT_EQ(w->BulletsInMag, w->MagCapacity);
    auto* pickUp = go->GetComponent<Korvex::WeaponPickUp>();
    ASSERT_NE(pickUp, nullptr);
    // The gun must name a bone of this very player, because that is where it hangs once picked up.
    EXPECT_EQ(pickUp->parentBone.Get(), Player()->transform()->FindDeep("WeaponHolder"));
    ASSERT_NE(pickUp->Trigger(), nullptr);
    EXPECT_TRUE(pickUp->Trigger()->IsTrigger());
  }
  // Four guns giving four different tags means that each kind lies in the town exactly once.
  EXPECT_EQ(tags, (std::set<std::string>{"Pistol", "AssaultRifle", "Shotgun", "SniperRifle"}));
  // Only the scoped rifle goes to a first-person scope, and it has somewhere to go.
  auto* sniper = At("Pickups/Sniper Pickup")->GetComponent<Korvex::PlayerWeapon>();
  EXPECT_TRUE(sniper->ScopeSettings.IsFPS);
  ASSERT_NE(sniper->ScopeSettings.WeaponParent.Get(), nullptr);
  // The scoped gun hangs under the lens from an object that sways with the look input.
  EXPECT_NE(sniper->ScopeSettings.WeaponParent->gameObject()->GetComponent<Korvex::WeaponSway>(), nullptr);
  // Being a direct child of the lens makes the scoped gun's parent follow the camera's view
  // without further code.
  EXPECT_EQ(sniper->ScopeSettings.WeaponParent->Parent(), cameraLens());
  EXPECT_NE(sniper->ScopeSettings.WeaponLocalPositionRotation.Get(), nullptr);
  EXPECT_NE(sniper->ScopeSettings.Hands.Get(), nullptr);
  EXPECT_FALSE(At("Pickups/Shotgun Pickup")->GetComponent<Korvex::PlayerWeapon>()->ScopeSettings.IsFPS);
}

TEST_F(ShooterTownTest, WalkingIntoALyingGunPutsItInTheFirstEmptySlot) {
  GameObject* shotgun = At("Pickups/Shotgun Pickup");
  ASSERT_NE(shotgun, nullptr);
  auto* cc = Player()->GetComponent<CharacterController>();
  // The position is read once, before the walk, because the gun moves to the player's hand when it
  // is picked up.
  Vec3 target = shotgun->transform()->Position();
  // At 0.1 units a frame the walk covers at most 9 units. It stops as soon as the gun is held, so
  // a pickup moved farther away or behind an obstacle fails the checks below.
  for (int i = 0; i < 90 && !Player()->HoldsWeapon(shotgun->GetComponent<Korvex::PlayerWeapon>()); ++i) {
    Vec3 d = target - Player()->transform()->Position();
    // Only the horizontal direction counts. A height difference would otherwise use up part of the
    // step length and tilt the move.
    d.y = 0;
    cc->Move(d.Normalized() * 0.1f);
    Step();
  }
  // Slots 0 to 3 are taken from the start, so the first empty one is slot 4.
  EXPECT_EQ(Player()->weaponSettings.AllWeapons[4].Get(), shotgun->GetComponent<Korvex::PlayerWeapon>());
  EXPECT_EQ(shotgun->transform()->Parent(), Player()->transform()->FindDeep("WeaponHolder"));
}

TEST_F(ShooterTownTest, TheLowPassageLetsACrouchedPlayerThroughButNotAStandingOne) {
  const Korvex::PlayerCrouchSettings& crouch = Player()->crouchSettings;
  Vec3 entrance{6.0f, 0.05f, -26.0f};
  Vec3 step{0.1f, 0.0f, 0.0f};
  // Both walks cover at most 80 * 0.1 = 8 units, from x = 6 to x = 14. The standing capsule has to
  // be held before 8 and the crouched one has to pass 12.5, so the two results cannot be confused.
  Vec3 standing = WalkCapsule(entrance, step, 80, 2.0f, {0.0f, 1.0f, 0.0f});
  Vec3 crouched =
      WalkCapsule(entrance, step, 80, crouch.CharacterHeightCrouching, crouch.CharacterCenterCrouching);
  EXPECT_LT(standing.x, 8.0f);   // stopped at the mouth
  EXPECT_GT(crouched.x, 12.5f);  // out the far side
  // Sideways drift would mean that the capsule slid round the passage instead of going through it.
  EXPECT_NEAR(crouched.z, entrance.z, 0.2f);
}

TEST_F(ShooterTownTest, TheStairsAndTheRampBothClimbToTheThreeUnitLedge) {
  // The ledge's height is measured first, so a failed climb below can be told from a ledge that is
  // at the wrong height.
  auto deck = physics->Raycast({-14.0f, 10.0f, -30.0f}, Vec3::Down(), 20.0f, 1u);
  ASSERT_TRUE(deck.has_value());
  EXPECT_NEAR(deck->point.y, 3.0f, 0.01f);
  // Up the stairs: they start on the street side of the deck.
  Vec3 top = WalkCapsule({-11.5f, 0.05f, -19.5f}, {0.0f, 0.0f, -0.08f}, 150, 2.0f, {0.0f, 1.0f, 0.0f});
  // The walk goes up to 150 * 0.08 = 12 units, from z = -19.5 to at most -31.5, which ends over
  // the deck. The wider tolerance leaves room for the gap a controller keeps to the ground.
  EXPECT_NEAR(top.y, 3.0f, 0.15f);
  // Up the ramp from the west.
  Vec3 ramp = WalkCapsule({-27.5f, 0.05f, -30.0f}, {0.08f, 0.0f, 0.0f}, 150, 2.0f, {0.0f, 1.0f, 0.0f});
  EXPECT_NEAR(ramp.y, 3.0f, 0.15f);
  // The full 12 units would end at x = -15.5. Passing -18 shows that the capsule went on along the
  // slope and did not stick partway.
  EXPECT_GT(ramp.x, -18.0f);
}

TEST_F(ShooterTownTest, TheHillAtTheNorthEndIsSolidDirtThatRisesFromTheStreet) {
  auto top = physics->Raycast({0.0f, 30.0f, 58.0f}, Vec3::Down(), 40.0f, 1u);
  ASSERT_TRUE(top.has_value());
  EXPECT_NEAR(top->point.y, 4.0f, 0.2f);
  EXPECT_EQ(top->SurfaceMaterial(), "Dirt");
  // The hill has to be a terrain collider; a box of the same height and surface would pass the
  // checks above.
  EXPECT_NE(dynamic_cast<TerrainCollider*>(top->collider), nullptr);
  auto foot = physics->Raycast({0.0f, 30.0f, 47.0f}, Vec3::Down(), 40.0f, 1u);
  ASSERT_TRUE(foot.has_value());
  // Nearer the street the ground is already above street level but still below the top, so the
  // hill slopes and is not a sheer block.
  EXPECT_GT(foot->point.y, 0.2f);
  EXPECT_LT(foot->point.y, top->point.y);
}

TEST_F(ShooterTownTest, EverySurfaceThatBulletsCanHitLeavesAMark) {
  // The decal table is read from the bullet of the rifle in slot 1, so it is that table which has
  // to know each surface in the town.
  auto* bullet = Player()->weaponSettings.AllWeapons[1]->BulletPrefab->GetComponent<Korvex::PlayerBullet>();
  ASSERT_NE(bullet, nullptr);
  ASSERT_TRUE(bullet->decals);
  std::set<std::string> surfaces;
  for (GameObject* root : world->Roots())
    for (Collider* c : root->GetComponentsInChildren<Collider>(true)) {
      // Triggers and character controllers are no part of the scenery, so they need no surface
      // name. Inactive objects are included, because they may be switched on during play.
      if (c->IsTrigger() || dynamic_cast<CharacterController*>(c)) continue;
      SCOPED_TRACE(c->gameObject()->Name());
      EXPECT_FALSE(c->surfaceMaterial.empty());
      surfaces.insert(c->surfaceMaterial);
    }
  // Without this the loop below would pass on a town with few surfaces or none.
  EXPECT_TRUE(surfaces.count("Concrete") && surfaces.count("Metal") && surfaces.count("Wood") &&
              surfaces.count("Dirt"));
  for (const std::string& s : surfaces) {
    bool matched = false;
    for (auto& entry : bullet->decals->decalProperties)
      matched |= Korvex::BulletDecals::Matches(entry, s) && !entry.decalPrefabs.empty();
    EXPECT_TRUE(matched) << s;
  }
}

TEST_F(ShooterTownTest, LooseCratesAndBarrelsAreLightEnoughToKnockAbout) {
  int loose = 0;
  for (Rigidbody* b : At("Town/Loose Bodies")->GetComponentsInChildren<Rigidbody>()) {
    ++loose;
    EXPECT_GE(b->Mass(), 5.0f);
    EXPECT_LE(b->Mass(), 20.0f);
    EXPECT_FALSE(b->IsKinematic());
  }
  // The count guards the loop above, which would pass with no bodies at all.
  EXPECT_GE(loose, 4);
  // They settle on the street rather than fall through it or fly off.
  GameObject* crate = At("Town/Loose Bodies/Loose Crate 1");
  ASSERT_NE(crate, nullptr);
  Simulate(2.0f);
  // After two seconds of simulation the crate's centre has to be close to its resting height,
  // between 0.42 and 0.62.
  EXPECT_NEAR(crate->transform()->Position().y, 0.52f, 0.1f);
}

TEST_F(ShooterTownTest, ThePauseAndFinishScreensStartHiddenWithTheirButtonsBound) {
  struct Case {
    const char* button;
    const char* operation;
  };
  const Case cases[] = {{"HUD/Pause/Resume Button", "OnResume"},
                        {"HUD/Pause/Replay Button", "OnReplay"},
                        {"HUD/Pause/Home Button", "OnLoadHome"},
                        {"HUD/Finish/Replay Button", "OnReplay"},
                        {"HUD/Finish/Home Button", "OnLoadHome"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    GameObject* go = At(c.button);
    ASSERT_NE(go, nullptr);
    auto* b = go->GetComponent<Button>();
    ASSERT_NE(b, nullptr);
    // Exactly one bound call is allowed, since a second would make one click act twice. The
    // operation is stored as text, so renaming the handler has to be matched in the scene and
    // here.
    ASSERT_EQ(b->onClick.PersistentCalls().size(), 1u);
    EXPECT_EQ(b->onClick.PersistentCalls()[0].operation, c.operation);
    EXPECT_NE(b->onClick.PersistentCalls()[0].target.Get(), nullptr);
  }
  for (const char* screen : {"HUD/Pause", "HUD/Finish", "HUD/Downloading"}) {
    ASSERT_NE(At(screen), nullptr) << screen;
    EXPECT_FALSE(At(screen)->activeSelf()) << screen;
  }
  // The play widgets come up with the notice that the level has loaded; the weapon choice waits
  // for its key.
  Nimbra::Events::SceneLoaded.Call();
  Step(2);
  for (const char* widget : {"HUD/Crosshair", "HUD/Health", "HUD/Radar", "HUD/Hit Markers", "HUD/Headshot"})
    EXPECT_TRUE(At(widget)->activeSelf()) << widget;
  EXPECT_FALSE(At("HUD/Weapon Choice")->activeSelf());
}

TEST_F(ShooterTownTest, APauseRequestShowsThePauseScreen) {
  // The request goes through the event and not the game manager, so this covers the subscription
  // as well as the screen.
  Nimbra::Events::GamePauseRequested.Call();
  Step(2);
  EXPECT_TRUE(Korvex::GameManager::IsGamePaused());
  EXPECT_TRUE(At("HUD/Pause")->activeSelf());
  EXPECT_FALSE(At("HUD/Finish")->activeSelf());
}

}  // namespace
}  // namespace kx::test
