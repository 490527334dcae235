// The first-person guns and their targets: press-only fire, the strict fire rate, the laser, damage,
// pushes, explosions and points, and the trigger targets.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "game/modes/score/Guns.h"
#include "game/modes/score/Shootables.h"
#include "game/modes/showcase/Pointers.h"
#include "tests/game/modes/score/ScoreFixture.h"

namespace Korvex::test {
namespace {

// Sets up a straight shooting range: the camera sits at the origin, MakeGun hangs a gun below it,
// and Target puts something to hit on the +z axis, right under the aim. A test builds its
// managers, gun and target, drives them with the base fixture's Fire and Step, and reads the
// result from health, score, the laser's points and the names left in the world. A target that
// dies is looked up by name, since its pointer must not be used once the world has removed it.
class ShootingTest : public ScoreFixture {
 protected:
  // A camera at the origin looking along +z, holding gun G with its laser and sound.
  template <class G>
  G* MakeGun() {
    kx::GameObject* cam = W().CreateGameObject("Camera");
    cam->AddComponent<kx::Camera>();
    kx::GameObject* gun = W().CreateGameObject("Gun");
    gun->transform()->SetParent(cam->transform(), false);
    gun->transform()->SetLocalPosition({0.2f, -0.2f, 0.5f});
    gun->AddComponent<kx::LineRenderer>();
    gun->AddComponent<kx::AudioSource>();
    // The gun component goes on last, so its line renderer and sound source are already on the
    // object when it is created. The step after it gives the gun a frame to start before a test
    // presses fire.
    G* g = gun->AddComponent<G>();
    Step();
    return g;
  }
  // A target tagged "Target" at distance `z` straight ahead.
  template <class T>
  T* Target(float z, const char* name = "Target") {
    // No step runs in here, so a test can still change health or set an explosion before the
    // target's first frame. The tag matters: the walker's gun ignores the same object once it is
    // untagged.
    kx::GameObject* go = W().CreateGameObject(name);
    go->SetTag("Target");
    go->transform()->SetPosition({0, 0, z});
    go->AddComponent<kx::BoxCollider>();
    return go->AddComponent<T>();
  }
  kx::LineRenderer* Line(kx::Component* gun) { return gun->GetComponent<kx::LineRenderer>(); }
};

TEST_F(ShootingTest, HoldingFireShootsOnceAndTheRateIsStrict) {
  auto* gun = MakeGun<RayCastShootComplete>();
  auto* box = Target<ShootableBox>(10);
  box->currentHealth = 100;
  Fire(true);
  EXPECT_EQ(box->currentHealth, 99);
  // Thirty frames is twice the quarter second between shots, so the rate limit cannot be what
  // holds fire back here; only the missing new press can.
  Step(30);  // held for half a second
  EXPECT_EQ(box->currentHealth, 99) << "only the press fires";
  Fire(false);
  EXPECT_GT(gun->nextFire, 0.0f);
  // A press while game time is exactly nextFire does not fire; the next one does.
  gun->nextFire = kx::Time::GameTime() + 1.0f / 60.0f;
  Fire(true);
  EXPECT_EQ(box->currentHealth, 99);
  Fire(false);
  Fire(true);
  EXPECT_EQ(box->currentHealth, 98);
  Fire(false);
  // Within the quarter second of the last shot: nothing.
  Fire(true);
  EXPECT_EQ(box->currentHealth, 98);
  Fire(false);
}

TEST_F(ShootingTest, TheLaserShowsForAMomentAndAMissReachesTheFullRange) {
  auto* gun = MakeGun<DroneGun>();
  kx::LineRenderer* line = Line(gun);
  EXPECT_FALSE(line->enabled());
  Fire(true);
  // The gun stands at x 0.2 and nothing is in the way, so the line runs from the gun itself to a
  // point 50 units out along the view.
  EXPECT_TRUE(line->enabled());
  ASSERT_EQ(line->positionCount(), 2);
  EXPECT_NEAR(line->GetPosition(1).z, 50.0f, 1e-3f);
  EXPECT_NEAR(line->GetPosition(0).x, 0.2f, 1e-3f) << "starts at the gun without a muzzle";
  Step(3);  // 0.067 s: still showing
  EXPECT_TRUE(line->enabled());
  // Two more frames make six since the shot, 0.1 s, and by then the laser has to be off.
  Step(2);
  EXPECT_FALSE(line->enabled());
}

TEST_F(ShootingTest, ABoxTakesThreeHitsThenExplodesAndScoresInItsManager) {
  auto* m = MakeManager<HighScoreManager>();
  auto* gun = MakeGun<RayCastShootComplete>();
  auto* box = Target<ShootableBox>(8, "Crate");
  box->explode = Template("Boom");
  // Health goes 3, 2, 1 over two shots. Clearing nextFire after each one lets the next press fire
  // at once instead of waiting out the rate.
  for (int shot = 0; shot < 2; ++shot) {
    Fire(true);
    Fire(false);
    gun->nextFire = 0.0f;
  }
  EXPECT_EQ(box->currentHealth, 1);
  EXPECT_EQ(m->score, 0);
  // The box is centred at z 8 and one unit deep, so its near face is at 8 - 0.5 = 7.5.
  EXPECT_NEAR(Line(gun)->GetPosition(1).z, 7.5f, 1e-3f) << "the laser ends on the box";
  Fire(true);
  Fire(false);
  EXPECT_EQ(m->score, 1);
  EXPECT_EQ(m->scoreText->text, "    Score: 1");
  EXPECT_EQ(W().Find("Crate"), nullptr);
  EXPECT_EQ(CopiesOf("Boom"), 1);
}

// The drone starts with a health of 1, so a single press has to do the whole chain: damage, score,
// explosion copy and removal.
TEST_F(ShootingTest, ADroneGoesWithOneShotAndScoresInTheWhiteCity) {
  auto* m = MakeManager<WhiteCityHighScoreManager>();
  MakeGun<DroneGun>();
  auto* drone = Target<ShootableDrone>(20, "Drone");
  drone->explode = Template("Sparks");
  EXPECT_EQ(drone->currentHealth, 1);
  Fire(true);
  EXPECT_EQ(m->score, 1);
  EXPECT_EQ(W().Find("Drone"), nullptr);
  EXPECT_EQ(CopiesOf("Sparks"), 1);
}

// Both managers are present, so a point given to either one would show in the sum. The box must
// keep its starting health of 3.
TEST_F(ShootingTest, EachGunDamagesOnlyItsOwnKindOfTarget) {
  auto* drones = MakeManager<WhiteCityHighScoreManager>();
  auto* boxes = MakeManager<HighScoreManager>();
  MakeGun<DroneGun>();
  auto* box = Target<ShootableBox>(10);
  Fire(true);
  EXPECT_EQ(box->currentHealth, 3);
  EXPECT_EQ(drones->score + boxes->score, 0);
}

TEST_F(ShootingTest, ARigidBodyHitHeadOnIsPushedAwayFromTheShooter) {
  MakeGun<RayCastShootComplete>();
  kx::Rigidbody* crate = Falling({0, 0, 6});
  // Without gravity the crate stays at the height of the aim until the shot arrives, and its later
  // speed comes from the push alone.
  crate->SetUseGravity(false);
  Fire(true);
  Step(2);
  EXPECT_GT(crate->Velocity().z, 0.5f);
  EXPECT_NEAR(crate->Velocity().x, 0.0f, 0.05f);
}

TEST_F(ShootingTest, TwoHitsInOneFrameOnADyingTargetScoreOnce) {
  auto* m = MakeManager<HighScoreManager>();
  auto* box = Target<ShootableBox>(5);
  box->currentHealth = 1;
  // No step separates the two calls, so the box still exists for the second one. The first takes
  // health from 1 to 0 and scores; the second finds it already dead and must not score again.
  box->Damage(1);
  box->Damage(1);
  EXPECT_EQ(m->score, 1);
}

TEST_F(ShootingTest, ATargetWithoutItsManagerSaysSoAndScoresNothing) {
  auto* box = Target<ShootableBox>(5, "Lonely Box");
  // Three damage empties the box in one call. The missing manager costs the point and logs the
  // object's name, but the box must still go.
  box->Damage(3);
  EXPECT_TRUE(Logged("ShootableBox: no HighScoreManager in the scene for 'Lonely Box'"));
  Step();
  EXPECT_EQ(W().Find("Lonely Box"), nullptr);
}

TEST_F(ShootingTest, TheWalkersGunFiresWhileHeldKicksTheRecoilAndHitsBoxesThenDrones) {
  MakeManager<HighScoreManager>();
  MakeManager<WhiteCityHighScoreManager>();
  kx::GameObject* model = W().CreateGameObject("Model");
  auto* recoil = model->AddComponent<Recoil>();
  auto* gun = MakeGun<FirstPersonGun>();
  gun->fireRate = 0.1f;
  // One object carries both kinds of target, so a single shot has to lower both healths.
  kx::GameObject* both = W().CreateGameObject("Both");
  both->SetTag("Target");
  both->transform()->SetPosition({0, 0, 10});
  both->AddComponent<kx::BoxCollider>();
  auto* box = both->AddComponent<ShootableBox>();
  box->currentHealth = 50;
  auto* drone = both->AddComponent<ShootableDrone>();
  drone->currentHealth = 50;
  Fire(true);
  EXPECT_EQ(box->currentHealth, 49);
  EXPECT_EQ(drone->currentHealth, 49);
  EXPECT_GT(kx::Quat::Angle(model->transform()->LocalRotation(), kx::Quat::Identity()), 1.0f);
  // With the press frame this is 60 frames, one second. At 0.1 s a shot that gives about ten, and
  // one either way is allowed for frame rounding.
  Step(59);  // a second held: about ten shots
  Fire(false);
  EXPECT_NEAR(gun->Shots(), 10, 1);
  // Health is compared with the gun's own count, so this holds whether 9, 10 or 11 shots fell
  // within the second.
  EXPECT_EQ(box->currentHealth, 50 - gun->Shots());
  const float kicked = kx::Quat::Angle(model->transform()->LocalRotation(), kx::Quat::Identity());
  Step(120);
  EXPECT_LT(kx::Quat::Angle(model->transform()->LocalRotation(), kx::Quat::Identity()), kicked * 0.1f)
      << "the kick springs back";
  // An untagged object is not damaged.
  both->SetTag("Untagged");
  const int before = box->currentHealth;
  Fire(true);
  Fire(false);
  EXPECT_EQ(box->currentHealth, before);
  (void)recoil;
}

TEST_F(ShootingTest, TheTouchFireButtonFiresTheWalkersGunToo) {
  auto* gun = MakeGun<FirstPersonGun>();
  auto* button = W().CreateGameObject("Fire", true)->AddComponent<FixedButton>();
  gun->fireButton = button;
  // The flag is set directly, with no pointer involved. Two frames held must give one shot, and
  // the twenty after release must add none.
  button->Pressed = true;
  Step(2);
  button->Pressed = false;
  Step(20);
  EXPECT_EQ(gun->Shots(), 1);
}

TEST_F(ShootingTest, DroneDeathScoresBeforeItExplodesAndGoesOnce) {
  auto* m = MakeManager<WhiteCityHighScoreManager>();
  auto* sensor = Zone<DroneDeath>({0, 0, 0}, "Sensor");
  sensor->explode = Template("Pop");
  Falling({0, 3, 0});
  // A second is enough for the body to drop three units into the sensor.
  Step(60);
  EXPECT_EQ(m->score, 1);
  EXPECT_EQ(W().Find("Sensor"), nullptr);
  EXPECT_EQ(CopiesOf("Pop"), 1);
}

TEST_F(ShootingTest, TargetBoomTakesOnlyTheEnteringColliderAndNothingUsesItAfter) {
  auto* boom = Zone<TargetBoom>({0, 0, 0}, "Mine");
  boom->explode = Template("Flash");
  kx::Rigidbody* rock = Falling({0, 3, 0}, "Rock");
  // A handle is kept instead of a pointer because the collider is about to be destroyed while its
  // object lives on; the handle can be tested afterwards.
  kx::Handle<kx::Collider> collider = rock->GetComponent<kx::Collider>();
  Step(60);
  EXPECT_EQ(W().Find("Mine"), nullptr);
  EXPECT_EQ(CopiesOf("Flash"), 1);
  kx::GameObject* still = W().Find("Rock");
  ASSERT_NE(still, nullptr) << "the entering object stays";
  EXPECT_EQ(still->GetComponent<kx::Collider>(), nullptr);
  EXPECT_FALSE(collider) << "the handle reads as none";
  // Physics goes on with the body and its lost collider.
  Step(30);
  // The ray runs down the axis where both the mine and the rock were. A hit would mean that a
  // removed collider is still known to physics.
  EXPECT_FALSE(kx::Physics::Raycast({0, 10, 0}, {0, -1, 0}, 20.0f).has_value());
}

TEST_F(ShootingTest, DestructibleLeavesItsBrokenVersion) {
  auto* d = Zone<Destructible>({0, 0, 0}, "Vase");
  d->destroyedVersion = Template("Shards");
  // The entry is called by hand with no collider, twice in one frame. The second call comes before
  // the vase is gone and must not leave more shards.
  d->OnTriggerEnter(nullptr);
  d->OnTriggerEnter(nullptr);
  Step();
  EXPECT_EQ(W().Find("Vase"), nullptr);
  EXPECT_EQ(CopiesOf("Shards"), 1);
}

TEST_F(ShootingTest, AClickMakesABlastWhereTheFireObjectIs) {
  // The leading colons pick the global component; plain Fire would name the fixture's method here.
  auto* fire = W().CreateGameObject("Launcher")->AddComponent<::Fire>();
  fire->transform()->SetPosition({1, 2, 3});
  fire->blast = Template("Blast");
  Step();
  Fire(true);
  // The button stays down for five more frames, so one blast shows that holding does not repeat
  // it.
  Step(5);
  Fire(false);
  EXPECT_EQ(CopiesOf("Blast"), 1);
}

}  // namespace
}  // namespace Korvex::test
