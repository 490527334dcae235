/*
 * Exercises the components that work beside the player's main behaviour: entering and leaving
 * vehicles, firing by itself at what the crosshair covers, footstep sounds and the bob of the
 * scoped view. The vehicle and auto-fire tests share a scene with camera, player and car in line
 * along z, where turning the camera gains or loses the target. The footstep tests call the
 * component directly and tell sounds apart by the clip name left on the audio source. The
 * living-enemy callback and the stored auto-shoot setting are static, so they are put back to a
 * known value after use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/Terrain.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/CustomExtensions.h"
#include "game/input/SaveLoad.h"
#include "game/player/FootstepSounds.h"
#include "game/player/HeadBob.h"
#include "game/player/PlayerAutoshoot.h"
#include "game/player/PlayerVehicleAbility.h"
#include "game/vehicles/Vehicle.h"
#include "game/vehicles/VehicleHP.h"
#include "game/vehicles/WheelDrive.h"
#include "tests/game/player/PlayerFixture.h"

namespace Korvex::test {
namespace {

// Counts the vehicle ability's notifications.
struct VehicleEvents {
  int detect = 0, undetect = 0, in = 0, out = 0, fire = 0;
  void Detect() { ++detect; }
  void Undetect() { ++undetect; }
  void In() { ++in; }
  void Out() { ++out; }
  void Fire() { ++fire; }
  // The static events keep the address of this object, so it has to stay in place until they are
  // reset.
  void Attach() {
    Events::PlayerDetectVehicle.Subscribe(this, &VehicleEvents::Detect);
    Events::PlayerUndetectVehicle.Subscribe(this, &VehicleEvents::Undetect);
    Events::PlayerGetInVehicle.Subscribe(this, &VehicleEvents::In);
    Events::PlayerGetOutVehicle.Subscribe(this, &VehicleEvents::Out);
    Events::FireRequested.Subscribe(this, &VehicleEvents::Fire);
  }
};

class PlayerExtrasTest : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    // The base SetUp resets the static events, so subscribing must come after it. The counters are
    // replaced before attaching, which leaves the subscribed address unchanged.
    events = VehicleEvents{};
    events.Attach();
    PlayerAutoshoot::isLivingEnemy = nullptr;
  }
  void TearDown() override {
    // A test's callback may capture its local variables, which no longer exist at this point, so
    // it is dropped before anything else is torn down.
    PlayerAutoshoot::isLivingEnemy = nullptr;
    PlayerWorld::TearDown();
  }

  // The player at the origin facing +z with its body model, and a car whose origin is `reach`
  // units ahead; the main camera looks at the car's side from behind the player.
  void Scene(float reach) {
    Floor();
    // The body model and the ability are added before the player wakes, so the ability already has
    // its skin when it does.
    MakePlayer({0, 0, 0}, [&](PlayerBehaviour* p) {
      skin = Create("Body");
      skin->transform()->SetParent(p->transform(), false);
      ability = p->gameObject()->AddComponent<PlayerVehicleAbility>();
      ability->skin = skin;
    });
    // Holds back the car's components until the wheel, seat and exit exist and are assigned;
    // otherwise they would wake on a half-built car.
    world->HoldAwake();
    car = Create("Car");
    car->SetLayer(kx::Layers::Vehicle);
    car->transform()->SetPosition({0, 0, reach});  // the reach is measured to the car's origin
    auto* box = car->AddComponent<kx::BoxCollider>();
    // The box spans heights 0.3 to 1.3, so the camera's level line of sight at 0.8 meets the
    // middle of its side. With a depth of 1, that side lies half a unit nearer than the origin.
    box->center = {0, 0.8f, 0};
    box->size = {4.0f, 1.0f, 1.0f};
    GameObject* wheel = Create("Wheel");
    wheel->transform()->SetParent(car->transform(), false);
    wheel->transform()->SetLocalPosition({0, 0.5f, 0.5f});
    // Kinematic, so the car neither falls nor rolls and stays where a test puts it.
    car->AddComponent<kx::Rigidbody>()->SetKinematic(true);
    wheel->AddComponent<kx::WheelCollider>();
    car->AddComponent<WheelDrive>();
    vehicle = car->AddComponent<Vehicle>();
    hp = car->AddComponent<VehicleHP>();
    seat = Create("Seat")->transform();
    seat->SetParent(car->transform(), false);
    seat->SetLocalPosition({0.3f, 0.9f, 0});
    // Seat and exit face different ways, and neither matches the player's starting heading, so a
    // rotation left alone or taken from the wrong place shows up. Both are children of the car and
    // move with it.
    seat->SetLocalEulerAngles({0, 90, 0});
    stand = Create("Stand")->transform();
    stand->SetParent(car->transform(), false);
    stand->SetLocalPosition({-3.0f, 0.0f, 0.0f});
    stand->SetLocalEulerAngles({0, -120, 0});
    vehicle->playerSit = seat;
    vehicle->playerStand = stand;
    world->ReleaseAwake();
    camera = MakeCamera({0, 0.8f, -3});
  }
  void LookAway() { camera->transform()->SetEulerAngles({0, 180, 0}); }
  void LookAtCar() { camera->transform()->SetEulerAngles({0, 0, 0}); }

  VehicleEvents events;
  GameObject* skin = nullptr;
  PlayerVehicleAbility* ability = nullptr;
  GameObject* car = nullptr;
  Vehicle* vehicle = nullptr;
  VehicleHP* hp = nullptr;
  kx::Transform* seat = nullptr;
  kx::Transform* stand = nullptr;
  kx::Camera* camera = nullptr;
};

TEST_F(PlayerExtrasTest, ACarWithinReachUnderTheCrosshairIsDetectedOnceAndLostOnce) {
  Scene(2.9f);
  Step(3);
  EXPECT_TRUE(ability->IsCarDetected());
  // Three frames with the car in view give one notification: it is raised on the change, not per
  // frame.
  EXPECT_EQ(events.detect, 1);
  LookAway();
  Step(3);
  EXPECT_FALSE(ability->IsCarDetected());
  EXPECT_EQ(events.undetect, 1);
  EXPECT_EQ(events.detect, 1);
}

TEST_F(PlayerExtrasTest, ACarJustOutOfReachIsNotDetected) {
  // With the 2.9 of the previous test this brackets the reach. The car's side is only 2.6 away
  // here, so measuring to the surface instead of the origin would wrongly detect it.
  Scene(3.1f);
  Step(3);
  EXPECT_FALSE(ability->IsCarDetected());
  EXPECT_EQ(events.detect, 0);
  // With no car detected, the use request has nothing to act on and is ignored.
  Events::UseVehicleRequested.Call();
  EXPECT_FALSE(ability->IsDriving());
}

TEST_F(PlayerExtrasTest, AWreckIsNeverDetected) {
  Scene(2.0f);
  // Blown up before the first step, so it is never seen intact. At 2.0 it is well within reach,
  // which leaves its being a wreck as the only reason for not detecting it.
  hp->Explode();
  Step(3);
  EXPECT_EQ(events.detect, 0);
  Events::UseVehicleRequested.Call();
  EXPECT_FALSE(ability->IsDriving());
}

TEST_F(PlayerExtrasTest, GettingInSeatsAndHidesThePlayerAndGettingOutStandsItAboveTheExit) {
  Scene(2.5f);
  // The car has to be detected before the use request can pick it, and detection runs in the
  // steps.
  Step(2);
  Events::UseVehicleRequested.Call();
  EXPECT_TRUE(ability->IsDriving());
  EXPECT_TRUE(vehicle->IsPlayerIn());
  EXPECT_EQ(events.in, 1);
  EXPECT_TRUE(player->IsDrivingVehicle());
  EXPECT_EQ(player->DrivingVehicle(), vehicle);
  EXPECT_FALSE(skin->activeSelf());
  car->transform()->SetPosition({5, 0, 9});  // the car moves: the player stays in the seat
  // The player is put back into the seat during the step. With the car at (5, 0, 9) and a seat
  // offset of (0.3, 0.9, 0), that is (5.3, 0.9, 9).
  Step();
  EXPECT_LT(Vec3::Distance(player->transform()->Position(), seat->Position()), 1e-4f);
  EXPECT_LT(kx::Quat::Angle(player->transform()->Rotation(), seat->Rotation()), 0.01f);
  // The use key gets out wherever the crosshair points.
  LookAway();
  Step();
  Events::UseVehicleRequested.Call();
  EXPECT_FALSE(ability->IsDriving());
  EXPECT_FALSE(vehicle->IsPlayerIn());
  EXPECT_EQ(events.out, 1);
  EXPECT_FALSE(player->IsDrivingVehicle());
  EXPECT_EQ(player->DrivingVehicle(), nullptr);
  EXPECT_TRUE(skin->activeSelf());
  // The exit now lies at (5 - 3, 0, 9), so the player is expected at (2, 1.5, 9).
  Vec3 want = stand->Position() + Vec3(0, 1.5f, 0);
  EXPECT_LT(Vec3::Distance(player->transform()->Position(), want), 1e-4f);
  Vec3 e = player->transform()->EulerAngles();
  // The same heading can read as -120 or 240, so both sides are wrapped before comparing. Only the
  // heading comes from the exit; pitch and roll must end at zero.
  EXPECT_NEAR(CustomExtensions::WrapAngle(e.y), CustomExtensions::WrapAngle(stand->EulerAngles().y), 0.01f);
  EXPECT_NEAR(CustomExtensions::WrapAngle(e.x), 0.0f, 0.01f);
  EXPECT_NEAR(CustomExtensions::WrapAngle(e.z), 0.0f, 0.01f);
}

TEST_F(PlayerExtrasTest, AutoShootFiresOnlyAtALivingEnemyUnderTheCrosshair) {
  Scene(2.5f);
  auto* shooter = player->gameObject()->AddComponent<PlayerAutoshoot>();
  shooter->isEnabled = true;
  bool alive = true;
  kx::GameObject* seen = nullptr;
  // Captures by reference, so the test can change the answer between steps and see which object
  // was asked about.
  PlayerAutoshoot::isLivingEnemy = [&](kx::GameObject* root) {
    seen = root;
    return alive;
  };
  Step(3);
  // Three frames, but two shots are enough, which leaves one frame for the target to be picked up.
  EXPECT_GE(events.fire, 2);
  EXPECT_EQ(seen, car);  // asked about the root of what the crosshair is on
  int fired = events.fire;
  // From here one condition at a time is taken away while the others hold: the enemy's life, the
  // switch, then the view.
  alive = false;
  Step(3);
  EXPECT_EQ(events.fire, fired);
  alive = true;
  shooter->isEnabled = false;
  Step(3);
  EXPECT_EQ(events.fire, fired);
  LookAway();
  shooter->isEnabled = true;
  Step(3);
  EXPECT_EQ(events.fire, fired);  // nothing under the crosshair
}

TEST_F(PlayerExtrasTest, AutoShootTakesTheStoredSettingUnlessToldNotTo) {
  Floor();
  MakePlayer();
  for (bool stored : {true, false}) {
    SaveLoad::SetIsAutoShoot(stored);
    // The stored setting is applied on waking, so useSavedData must be changed while waking is
    // held back.
    world->HoldAwake();
    auto* saved = player->gameObject()->AddComponent<PlayerAutoshoot>();
    auto* fixed = player->gameObject()->AddComponent<PlayerAutoshoot>();
    fixed->useSavedData = false;
    world->ReleaseAwake();
    EXPECT_EQ(saved->isEnabled, stored);
    // Keeps its own default of true even in the pass where the stored value is false.
    EXPECT_TRUE(fixed->isEnabled);
  }
  SaveLoad::SetIsAutoShoot(false);
}

class FootstepTest : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    data = std::make_shared<FootsetpData>();
    asphalt = kx::MakeNoiseTexture(8, kx::Color::Gray(), kx::Color::White());
    grass = kx::MakeStripesTexture(8, kx::Color::Gray(), kx::Color::White());
    silent = kx::MakeBricksTexture(8, kx::Color::Gray(), kx::Color::White());
    // The order matters: the silent texture is listed first by a kind without sounds and again by
    // Grass, which has one.
    data->textureTypes = {{"Asphalt", {asphalt}, {Clip("asphalt step")}},
                          {"Quiet", {silent}, {}},
                          {"Grass", {grass, silent}, {Clip("grass step")}}};
  }
  // A ground piece with its drawn box on a child, as the town builds them.
  void Ground(Vec3 at, const kx::TexturePtr& texture) {
    GameObject* g = Box(at, {4, 1, 4}, kx::Layers::Default, "Ground")->gameObject();
    // The renderer is not on the object with the collider, so finding the texture means going from
    // the ground that was hit to its child.
    GameObject* m = Create("Mesh");
    m->transform()->SetParent(g->transform(), false);
    auto mat = std::make_shared<kx::Material>(kx::Color::White());
    mat->mainTexture = texture;
    m->AddComponent<kx::MeshRenderer>(kx::GetPrimitiveMesh(kx::PrimitiveType::Cube), mat);
  }
  void Walker(Vec3 at) {
    MakePlayer(at);
    steps = player->gameObject()->AddComponent<FootstepSounds>();
    source = player->gameObject()->AddComponent<kx::AudioSource>();
    source->playOnAwake = false;
    steps->audioSource = source;
    steps->footsetpData = data;
  }
  // Returns the name of the clip now playing, or an empty string, then stops and clears the source
  // so that the next call reports only what was started since.
  std::string Heard() {
    std::string name = source->isPlaying() && source->clip ? source->clip->Name() : "";
    source->Stop();
    source->clip = nullptr;
    return name;
  }

  std::shared_ptr<FootsetpData> data;
  kx::TexturePtr asphalt, grass, silent;
  FootstepSounds* steps = nullptr;
  kx::AudioSource* source = nullptr;
};

TEST_F(FootstepTest, TheMeshUnderTheFootPicksTheSoundAndAnUnlistedTextureIsSilent) {
  Ground({0, -0.5f, 0}, asphalt);
  Ground({10, -0.5f, 0}, grass);
  Ground({20, -0.5f, 0}, kx::MakeCheckerTexture(8, kx::Color::Gray(), kx::Color::White()));
  Walker({0, 0, 0});
  steps->PlayFootstepSound();
  EXPECT_EQ(Heard(), "asphalt step");
  EXPECT_GE(source->pitch, 0.9f);
  EXPECT_LE(source->pitch, 1.0f);
  // Twelve frames are 0.2 s, long enough that the wait between two contacts cannot be what
  // silences the next step.
  Step(12);
  player->transform()->SetPosition({10, 0, 0});
  steps->PlayFootstepSound();
  EXPECT_EQ(Heard(), "grass step");
  Step(12);
  player->transform()->SetPosition({20, 0, 0});
  steps->PlayFootstepSound();
  // The checker texture appears in no kind, so there is nothing to play.
  EXPECT_EQ(Heard(), "");
  Step(12);
  player->transform()->SetPosition({40, 0, 0});  // nothing below
  steps->PlayFootstepSound();
  EXPECT_EQ(Heard(), "");
}

TEST_F(FootstepTest, AKindWithoutSoundsEndsTheSearchEvenIfALaterKindListsTheTexture) {
  Ground({0, -0.5f, 0}, silent);
  Walker({0, 0, 0});
  // Grass also lists this texture and has a clip, so silence proves that the search stopped at the
  // first match.
  steps->PlayFootstepSound();
  EXPECT_EQ(Heard(), "");
}

TEST_F(FootstepTest, TwoFootContactsATenthOfASecondApartMakeOneSound) {
  Ground({0, -0.5f, 0}, asphalt);
  Walker({0, 0, 0});
  steps->PlayFootstepSound();
  EXPECT_EQ(Heard(), "asphalt step");
  Step(6);
  steps->PlayFootstepSound();
  EXPECT_EQ(Heard(), "");
  // The wait runs from the last sound, not the last contact: the refused one is only 4 / 60 = 0.07
  // s back and does not restart it.
  Step(4);  // 0.17 s after the first
  steps->PlayFootstepSound();
  EXPECT_EQ(Heard(), "asphalt step");
}

TEST_F(FootstepTest, TheTerrainsStrongestLayerUnderTheFootPicksTheSoundEdgeCellsIncluded) {
  GameObject* go = Create("Terrain");
  go->transform()->SetPosition({-8, 0, -8});
  auto* terrain = go->AddComponent<kx::Terrain>();
  // The terrain runs from -8 to 8 on both axes, and four cells a side make each 4 units wide. A
  // cell index is the offset from the near edge divided by 4: z = -3 gives 5 / 4, so cell 1, while
  // 8 gives 4 and is held to the last cell, 3.
  terrain->SetSize({16, 4, 16});
  terrain->layers = {asphalt, grass};
  terrain->SetAlphamapResolution(4, 4);
  // Cell (3, 3), the far corner, and cell (0, 1) are grass; a tie reads the first layer.
  for (auto [x, y] : {std::pair{3, 3}, std::pair{0, 1}}) {
    terrain->SetAlphamapWeight(x, y, 0, 0.2f);
    terrain->SetAlphamapWeight(x, y, 1, 0.8f);
  }
  terrain->SetAlphamapWeight(1, 0, 0, 0.5f);
  terrain->SetAlphamapWeight(1, 0, 1, 0.5f);
  struct Case {
    Vec3 at;
    int layer;
  };
  const Case cases[] = {
      {{-7, 0, -7}, 0},                      // cell (0, 0)
      {{-7, 0, -3}, 1},                      // cell (0, 1)
      {{-3, 0, -7}, 0},                      // the tie
      {{7.9f, 0, 7.9f}, 1}, {{8, 0, 8}, 1},  // exactly on the far edge: the last cell
      {{9, 0, 12}, 1},                       // past it
      {{-9, 0, -12}, 0},                     // before the near edge
  };
  for (const Case& c : cases)
    EXPECT_EQ(FootstepSounds::GetTerrainTexture(*terrain, c.at), c.layer) << c.at.x << ", " << c.at.z;
  // One weight per layer, in layer order; the far corner reads cell (3, 3), whose grass weight is
  // 0.8.
  std::vector<float> mix = FootstepSounds::GetTextureMix(*terrain, {8, 0, 8});
  ASSERT_EQ(mix.size(), 2u);
  EXPECT_FLOAT_EQ(mix[1], 0.8f);
  // PlayTerrainSound takes the terrain and position as arguments, so the component can sit on the
  // terrain itself and no player is needed.
  steps = go->AddComponent<FootstepSounds>();
  source = go->AddComponent<kx::AudioSource>();
  source->playOnAwake = false;
  steps->audioSource = source;
  steps->footsetpData = data;
  steps->PlayTerrainSound(*terrain, {-7, 0, -3});
  EXPECT_EQ(Heard(), "grass step");
  EXPECT_LE(source->pitch, 1.1f);
  // No time passes after the previous call, yet this one is heard too: the wait between contacts
  // does not apply to PlayTerrainSound.
  steps->PlayTerrainSound(*terrain, {-7, 0, -7});
  EXPECT_EQ(Heard(), "asphalt step");
}

TEST_F(PlayerExtrasTest, TheScopedViewBobsWhileWalkingAndAimingAndRestsOtherwise) {
  Floor();
  PlayerWeapon* gun = MakeGun("Rifle");
  MakeArmedPlayer({gun}, gun);
  GameObject* view = Create("Scope View");
  view->transform()->SetParent(player->transform(), false);
  view->transform()->SetLocalPosition({0.1f, 1.6f, 0.2f});
  auto* bob = view->AddComponent<HeadBob>();
  Step();
  InputController::VerticalMovement = 1.0f;
  Step(5);
  // Walking alone moves neither the view nor the timer.
  EXPECT_FLOAT_EQ(view->transform()->LocalPosition().y, 1.6f);  // not aiming
  EXPECT_EQ(bob->Timer(), 0.0f);
  player->ActivateAiming();
  ASSERT_TRUE(player->IsAiming());
  // One frame: the wave is read before the timer moves on.
  float t0 = bob->Timer();
  Step();
  float dt = kFrame;
  // The timer starts at 0, so this first frame leaves the view at 1.6 and only moves the timer on
  // to 12 / 60 = 0.2. The second frame then lifts it by sin(0.2) * 0.1 / 60, about 0.0003.
  float want = 1.6f + std::sin(t0) * 0.1f * dt * 1.0f;
  EXPECT_NEAR(view->transform()->LocalPosition().y, want, 1e-6f);
  EXPECT_NEAR(bob->Timer(), t0 + 12.0f * dt, 1e-5f);
  Step();
  // The timer has already moved on, so one frame's advance is taken off to get the value the wave
  // was read at.
  float t1 = bob->Timer() - 12.0f * dt;
  EXPECT_NEAR(view->transform()->LocalPosition().y, 1.6f + std::sin(t1) * 0.1f * dt, 1e-6f);
  EXPECT_NE(view->transform()->LocalPosition().y, 1.6f);
  // A second adds 12 radians, nearly two full turns, so a timer below 2 pi must have wrapped.
  Simulate(1.0f);
  EXPECT_LT(bob->Timer(), 2.0f * kx::Mathf::PI);
  // Standing still resets it.
  InputController::VerticalMovement = 0.0f;
  Step();
  EXPECT_FLOAT_EQ(view->transform()->LocalPosition().y, 1.6f);
  EXPECT_EQ(bob->Timer(), 0.0f);
  EXPECT_FLOAT_EQ(view->transform()->LocalPosition().x, 0.1f);
}

}  // namespace
}  // namespace Korvex::test
