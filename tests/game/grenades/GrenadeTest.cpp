// The grenade's fuse, its hold in the hand, the throw, and what its blast does to each collider.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Time.h"
#include "engine/ui/Graphics.h"
#include "tests/game/grenades/GrenadeFixture.h"

namespace Korvex::test {
namespace {

using kx::Vec3;

class Grenade : public GrenadeWorld {};

TEST_F(Grenade, TheFuseStartsBurningInsideOnReadyAndAZeroFuseExplodesThere) {
  // The fuse check below subtracts DeltaTime, so a frame runs first to give it a frame's length.
  Step();
  PlayerGrenade* g = MakeGrenade({0, 1, 0});
  g->OnReady();
  EXPECT_FLOAT_EQ(g->currentDelay, 5.0f - kx::Time::DeltaTime());
  EXPECT_TRUE(g->isInHand);
  // Has to be checked before the second grenade is made, because MakeGrenade then points body at
  // that one.
  EXPECT_TRUE(body->IsKinematic());
  EXPECT_FALSE(g->HasExploded());

  PlayerGrenade* instant = MakeGrenade({5, 1, 0}, 0.0f);
  instant->OnReady();
  EXPECT_TRUE(instant->HasExploded());
}

TEST_F(Grenade, AGrenadeHeldPastItsFuseExplodesInTheHandInTheFirstFrameAfterZero) {
  Floor();
  kx::GameObject* thrower = Create("Thrower");
  thrower->transform()->SetPosition({0, 0, 0});
  auto* player = thrower->AddComponent<FakePlayer>();
  // The capsule sits on the same object as FakePlayer, because the blast looks for a receiver on
  // the collider's own object.
  thrower->AddComponent<kx::CapsuleCollider>()->center = {0, 1, 0};
  kx::GameObject* hand = Create("Hand");
  hand->transform()->SetParent(thrower->transform(), false);
  hand->transform()->SetLocalPosition({0.3f, 1.6f, 0.5f});
  Step();
  // Half a second is 30 frames: the 30th subtraction reaches zero, the next pass explodes.
  PlayerGrenade* g = MakeGrenade(hand->transform()->Position(), 0.5f, hand->transform());
  g->OnReady();
  // OnReady has already made the first subtraction, so 29 frames bring the count to 30 and the
  // fuse from 0.5 s to about zero. A pass tests the fuse before it subtracts, so the grenade is
  // still whole here and explodes in the Step further down.
  Step(29);
  EXPECT_FALSE(g->HasExploded());
  Vec3 inHand = g->transform()->Position();
  EXPECT_NEAR(Vec3::Distance(inHand, hand->transform()->Position()), 0.0f, 1e-4f);
  // The handle can still be asked about the grenade after its removal, when the plain pointer g
  // may no longer be used. The effect and the sound are fetched now for the same reason.
  kx::Handle<PlayerGrenade> held(g);
  kx::ParticleSystem* effect = g->explosionParticle.Get();
  kx::AudioSource* bang = g->explosionSound.Get();
  Step();
  EXPECT_FALSE(held);  // exploded, and removed at the end of that frame
  EXPECT_EQ(player->hits, 1);
  // The effect and the sound are left in the world, where the blast was.
  EXPECT_EQ(effect->transform()->Parent(), nullptr);
  EXPECT_TRUE(effect->isPlaying());
  EXPECT_NEAR(Vec3::Distance(effect->transform()->Position(), inHand), 0.0f, 1e-4f);
  EXPECT_EQ(bang->transform()->Parent(), nullptr);
}

TEST_F(Grenade, EachPhysicsStepPutsTheHeldGrenadeBackOnItsPlaceInTheHand) {
  kx::GameObject* hand = Create("Hand");
  hand->transform()->SetPosition({0, 1.5f, 0});
  PlayerGrenade* g = MakeGrenade({0.1f, 1.4f, 0.2f}, 5.0f, hand->transform());
  g->transform()->SetLocalEulerAngles({10, 20, 0});
  g->OnReady();
  // The hand is not turned yet, so this is the plain difference of the two positions, (0.1, -0.1,
  // 0.2). It is read after OnReady, as the place the grenade must return to.
  Vec3 local = g->transform()->LocalPosition();
  // The arm swings; the grenade is knocked about inside it.
  hand->transform()->SetEulerAngles({0, 90, 0});
  g->transform()->SetLocalPosition({1, 1, 1});
  g->transform()->SetLocalEulerAngles({0, 0, 45});
  Step(2);  // at least one physics step
  // Compared in the hand's space: the 90 degree swing moves the grenade in the world, but its
  // offset from the hand must come back unchanged.
  EXPECT_NEAR(Vec3::Distance(g->transform()->LocalPosition(), local), 0.0f, 1e-5f);
  EXPECT_NEAR(Vec3::Distance(g->transform()->LocalEulerAngles(), g->localRot), 0.0f, 1e-3f);
}

TEST_F(Grenade, AThrowLetsGoOfTheHandKeepsThePoseAndFliesAtTheGivenVelocity) {
  kx::GameObject* hand = Create("Hand");
  hand->transform()->SetPosition({2, 1.5f, 0});
  // The turned hand shows that the throw's velocity is in world space: (0, 7, 10) must reach the
  // body without the 45 degrees added.
  hand->transform()->SetEulerAngles({0, 45, 0});
  PlayerGrenade* g = MakeGrenade({2, 1.5f, 0.2f}, 5.0f, hand->transform());
  g->OnReady();
  Step(10);
  // Kept to show that the throw does not restart the fuse: one frame later it must be exactly one
  // DeltaTime lower, not back near 5 s.
  float fuse = g->currentDelay;
  Vec3 pose = g->transform()->Position();
  g->Throw({0, 7, 10});
  EXPECT_EQ(g->transform()->Parent(), nullptr);
  EXPECT_NEAR(Vec3::Distance(g->transform()->Position(), pose), 0.0f, 1e-5f);
  EXPECT_FALSE(body->IsKinematic());
  EXPECT_NEAR(Vec3::Distance(body->Velocity(), {0, 7, 10}), 0.0f, 1e-4f);
  Step();
  EXPECT_FLOAT_EQ(g->currentDelay, fuse - kx::Time::DeltaTime());  // the fuse goes on
  EXPECT_GT(g->transform()->Position().z, pose.z);
}

// The blast: a push per collider on the collider's own object, each character once.
TEST_F(Grenade, TheBlastPushesPerColliderAndStrikesEachCharacterOnce) {
  // Without gravity, any speed a body has at the end comes from the blast, so the zero checks can
  // be exact.
  physics.SetGravity(Vec3::Zero());
  // Puts the given number of equal spheres on one object with its body; a count of 0 leaves a body
  // without a collider of its own.
  auto makeBody = [&](const char* name, Vec3 at, int colliders) {
    kx::GameObject* go = Create(name);
    go->transform()->SetPosition(at);
    auto* rb = go->AddComponent<kx::Rigidbody>();
    for (int i = 0; i < colliders; ++i) go->AddComponent<kx::SphereCollider>()->radius = 0.3f;
    return rb;
  };
  kx::Rigidbody* one = makeBody("One", {2, 0, 0}, 1);
  // As far from the blast as the first body but with two colliders, so it should get the same push
  // twice.
  kx::Rigidbody* two = makeBody("Two", {-2, 0, 0}, 2);
  // A collider on a child of a body: its own object carries no body, so it adds no push.
  kx::Rigidbody* parent = makeBody("Parent", {0, 0, 2}, 0);
  kx::GameObject* child = Create("Child");
  child->transform()->SetParent(parent->transform(), false);
  child->AddComponent<kx::SphereCollider>()->radius = 0.3f;
  // Nine metres out, beyond the blast's reach, to show that the push has a limit.
  kx::Rigidbody* far = makeBody("Far", {0, 0, 9}, 1);

  kx::GameObject* soldier = Create("Soldier");
  soldier->transform()->SetPosition({0, 0, -2});
  auto* s = soldier->AddComponent<FakeSoldier>();
  soldier->AddComponent<kx::SphereCollider>()->radius = 0.4f;
  // A second collider on the same object: the blast meets the soldier twice but may count one hit.
  soldier->AddComponent<kx::BoxCollider>();
  kx::GameObject* zone = Create("Soldier Head Zone");  // a hit zone below: not the soldier itself
  zone->transform()->SetParent(soldier->transform(), false);
  zone->AddComponent<kx::SphereCollider>();
  kx::GameObject* car = Create("Car with a player's entry point");
  car->transform()->SetPosition({2, 0, 2});
  auto* v = car->AddComponent<FakeVehicle>();
  // The car carries two kinds of receiver, so the result depends on the order in which the blast
  // asks for them.
  auto* carPlayer = car->AddComponent<FakePlayer>();
  car->AddComponent<kx::BoxCollider>();
  car->AddComponent<kx::SphereCollider>();
  kx::GameObject* walker = Create("Zombie");
  walker->transform()->SetPosition({-2, 0, 2});
  auto* z = walker->AddComponent<FakeZombie>();
  walker->AddComponent<kx::CapsuleCollider>();
  kx::GameObject* runner = Create("Player");
  runner->transform()->SetPosition({-2, 0, -2});
  auto* p = runner->AddComponent<FakePlayer>();
  runner->AddComponent<kx::CapsuleCollider>();
  Step();

  // A zero fuse explodes inside OnReady, so everything the blast should find has to be in place
  // before this.
  PlayerGrenade* g = MakeGrenade({0, 0, 0}, 0.0f);
  g->OnReady();
  Step();
  float oneSpeed = one->Velocity().Magnitude();
  EXPECT_GT(oneSpeed, 0.0f);
  // The margin is 2% of the single push: if one body moves at 3 m/s, the other must lie between
  // 5.94 and 6.06. This holds only while both have the same mass and distance.
  EXPECT_NEAR(two->Velocity().Magnitude(), 2.0f * oneSpeed, 0.02f * oneSpeed);
  EXPECT_GT(two->Velocity().x * -1.0f, 0.0f);  // away from the blast
  EXPECT_FLOAT_EQ(parent->Velocity().Magnitude(), 0.0f);
  EXPECT_FLOAT_EQ(far->Velocity().Magnitude(), 0.0f);
  EXPECT_EQ(s->hits, 1);
  EXPECT_EQ(v->explosions, 1);
  EXPECT_EQ(carPlayer->hits, 0);  // the vehicle comes first
  EXPECT_EQ(z->hits, 1);
  EXPECT_EQ(p->hits, 1);
}

TEST_F(Grenade, TheFuseLabelShowsTheSecondsLeftRoundedUpInTwoDigits) {
  struct Case {
    float left;
    const char* label;
  } cases[] = {{5.0f, "05s"}, {4.99f, "05s"},  {4.0f, "04s"}, {0.5f, "01s"},
               {0.0f, "00s"}, {-0.01f, "00s"}, {12.2f, "13s"}};
  // One string serves all the cases, so FormatFuse has to replace what it holds; appending would
  // fail on the second case.
  std::string out;
  for (const Case& c : cases) {
    PlayerGrenade::FormatFuse(c.left, out);
    EXPECT_EQ(out, c.label) << c.left;
  }

  Step();
  PlayerGrenade* g = MakeGrenade({0, 1, 0}, 2.0f);
  kx::GameObject* ui = Create("Fuse", true);
  g->infoText = ui->AddComponent<kx::Text>();
  g->fillImage = ui->AddComponent<kx::Image>();
  g->OnReady();
  Step();
  g->Update();
  EXPECT_EQ(g->infoText->text, "02s");
  EXPECT_NEAR(g->fillImage->fillAmount(), g->currentDelay / 2.0f, 1e-6f);
  // About 0.75 s of the 2 s fuse is left after this, which rounds up to 01s and fills about 0.375
  // of the image.
  Simulate(1.2f);
  EXPECT_EQ(g->infoText->text, "01s");
  EXPECT_LT(g->fillImage->fillAmount(), 0.5f);
}

TEST_F(Grenade, AGrenadeTemplateWithoutItsEffectOrSoundIsReported) {
  world->HoldAwake();
  kx::GameObject* go = Create("Bare Grenade");
  auto* g = go->AddComponent<PlayerGrenade>();
  world->ReleaseAwake();
  // Called by hand, as the check that writes the two log lines expected below.
  g->OnValidate();
  EXPECT_TRUE(Logged("explosionParticle is not set on Bare Grenade"));
  EXPECT_TRUE(Logged("explosionSound is not set on Bare Grenade"));
  // It still explodes.
  g->delay = 0.0f;
  // With the fuse at zero this goes straight into the explosion, on an object with no effect,
  // sound, body or collider, so the blast code has to cope with each of them being absent.
  g->OnReady();
  EXPECT_TRUE(g->HasExploded());
}

}  // namespace
}  // namespace Korvex::test
