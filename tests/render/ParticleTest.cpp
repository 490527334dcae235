/*
 * Runs small particle scenes and checks how many particles exist, when they die, how playback
 * control affects them, and where they move. The fixture attaches one render system to the test
 * world. Tests build a system through Make, set its fields, advance time and then read the
 * particles back. Time usually passes through the world with Step or Simulate, while a few tests
 * call the particle system's own Simulate to move that system alone. Emit adds particles directly,
 * so tests that need an exact number turn the emission rate to zero.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/TestWorld.h"

namespace kx {
namespace {

// Particles advance in the frame loop through a headless render system, as in --headless runs.
class ParticleTest : public test::TestWorld {
 protected:
  void SetUp() override {
    // Base set-up runs first and teardown mirrors this order, so the render system is attached
    // only while the base fixture is up.
    TestWorld::SetUp();
    world->AddSubsystem(&render);
    world->SetService<RenderSystem>(&render);
  }
  void TearDown() override {
    // The world was given a plain pointer to a fixture member, so it is detached before the base
    // teardown.
    world->RemoveSubsystem(&render);
    TestWorld::TearDown();
  }
  // The 100 s lifetime outlasts every test, so unless a test shortens it nothing expires and the
  // count shows how many were emitted. The fixed seed keeps random draws repeatable.
  ParticleSystem* Make(const std::string& name = "Effect") {
    auto* ps = Create(name)->AddComponent<ParticleSystem>();
    ps->main.startLifetime = 100.0f;
    ps->randomSeed = 42;
    return ps;
  }
  RenderSystem render;
};

TEST_F(ParticleTest, EmitsAtTheRateOverTime) {
  ParticleSystem* ps = Make();
  ps->emission.rateOverTime = 10.0f;
  Simulate(1.0f);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 10);
  Simulate(0.5f);
  EXPECT_EQ(ps->particleCount(), 15);
  // This is the only system in the world, so the renderer's total must match its count.
  EXPECT_EQ(render.Stats().particles, 15);
}

TEST_F(ParticleTest, ParticlesDieAtTheEndOfTheirLifetime) {
  ParticleSystem* ps = Make();
  ps->main.loop = false;
  // Emission ends at 0.2 s and the burst dies at 0.5 s. The checks fall at 0.1, 0.3 and 0.6 s:
  // emitting, finished but alive, and gone.
  ps->main.duration = 0.2f;
  ps->main.startLifetime = 0.5f;
  ps->emission.rateOverTime = 0.0f;
  ps->emission.bursts = {{0.0f, 5}};
  Simulate(0.1f);
  EXPECT_EQ(ps->particleCount(), 5);
  Simulate(0.2f);
  EXPECT_FALSE(ps->isPlaying()) << "a non-looping system stops emitting after its duration";
  EXPECT_EQ(ps->particleCount(), 5) << "particles outlive the emission";
  Simulate(0.3f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleTest, LoopingRepeatsBurstsEachCycle) {
  ParticleSystem* ps = Make();
  ps->main.duration = 1.0f;
  ps->emission.rateOverTime = 0.0f;
  ps->emission.bursts = {{0.5f, 3, 2, 0.1f}};  // two bursts of 3, at 0.5 and 0.6 s
  Simulate(0.55f);
  EXPECT_EQ(ps->particleCount(), 3);
  Simulate(0.1f);
  EXPECT_EQ(ps->particleCount(), 6);
  // The clock goes from 0.65 to 1.65 s, passing the second cycle's bursts at 1.5 and 1.6 s, so 6
  // more particles make 12.
  Simulate(1.0f);
  EXPECT_EQ(ps->particleCount(), 12);
}

TEST_F(ParticleTest, RestartClearsAndPlaysAgain) {
  ParticleSystem* ps = Make();
  ps->main.loop = false;
  ps->main.duration = 0.5f;
  ps->emission.rateOverTime = 0.0f;
  ps->emission.bursts = {{0.0f, 4}};
  Simulate(1.0f);
  // The system must have finished with its particles still alive, or Restart would have nothing to
  // clear.
  ASSERT_FALSE(ps->isPlaying());
  ASSERT_EQ(ps->particleCount(), 4);
  ps->Restart();
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FLOAT_EQ(ps->time(), 0.0f);
  // Restart only rewinds. The burst at time zero comes out on the next step, which is why the
  // count was 0 just before.
  Step();
  EXPECT_EQ(ps->particleCount(), 4);
}

TEST_F(ParticleTest, StopKeepsLiveParticlesUnlessToldToClear) {
  ParticleSystem* ps = Make();
  ps->emission.rateOverTime = 20.0f;
  Simulate(0.5f);
  int n = ps->particleCount();
  ASSERT_GT(n, 0);
  ps->Stop();
  Simulate(0.5f);
  EXPECT_EQ(ps->particleCount(), n);
  ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps->particleCount(), 0);
  // Emit works on a stopped system, as it does not depend on playback.
  ps->Emit(3);
  EXPECT_EQ(ps->particleCount(), 3);
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, PlayOnAwakeOffWaitsForPlay) {
  ParticleSystem* ps = Make();
  // Set after the component is added but before the first frame, and still expected to hold back
  // playback.
  ps->main.playOnAwake = false;
  ps->emission.rateOverTime = 10.0f;
  Simulate(1.0f);
  EXPECT_EQ(ps->particleCount(), 0);
  ps->Play();
  Simulate(1.0f);
  EXPECT_EQ(ps->particleCount(), 10);
}

TEST_F(ParticleTest, PlayAndStopReachChildSystems) {
  ParticleSystem* parent = Make("Explosion");
  ParticleSystem* child = Make("Sparks");
  child->transform()->SetParent(parent->transform());
  // No frame runs in this test, so the play state of parent and child has to change inside the
  // calls themselves. Play(false) leaves the child out.
  for (ParticleSystem* ps : {parent, child}) ps->main.playOnAwake = false;
  parent->Play();
  EXPECT_TRUE(child->isPlaying());
  parent->Stop();
  EXPECT_FALSE(child->isPlaying());
  parent->Play(false);
  EXPECT_FALSE(child->isPlaying());
}

TEST_F(ParticleTest, MaxParticlesCapsTheCount) {
  ParticleSystem* ps = Make();
  ps->main.maxParticles = 7;
  ps->emission.rateOverTime = 100.0f;
  Simulate(1.0f);
  EXPECT_EQ(ps->particleCount(), 7);
}

TEST_F(ParticleTest, AbsurdSizesRatesAndBurstsAreHeldAtTheLimitsAndNamed) {
  ParticleSystem* ps = Make();
  ps->main.maxParticles = 100000000;
  ps->emission.rateOverTime = 1e30f;
  // Count times cycles is about 4.6e18, far beyond a 32-bit int, so the total cannot be computed
  // in one without overflow.
  ps->emission.bursts.push_back({0.0f, 2147483647, 2147483647, 0.0f});
  ps->OnValidate();
  for (const char* named : {"maxParticles 100000000", "rateOverTime", "a burst of 2147483647 particles",
                            "a burst of 2147483647 cycles"})
    EXPECT_TRUE(Logged(named)) << named;
  Step(3);
  EXPECT_EQ(ps->particleCount(), ParticleSystem::kMaxParticles);
  ps->Clear();
  // A direct Emit skips rate and bursts but must meet the same cap.
  ps->Emit(2147483647);
  EXPECT_EQ(ps->particleCount(), ParticleSystem::kMaxParticles);

  for (float rate :
       {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), -5.0f}) {
    // OnValidate is not called here, so stepping itself has to cope with infinite, NaN and
    // negative rates. Only the upper bound is checked.
    ParticleSystem* other = Make("Other");
    other->main.maxParticles = 50;
    other->emission.rateOverTime = rate;
    Step(2);
    EXPECT_LE(other->particleCount(), 50) << rate;
  }
}

TEST_F(ParticleTest, GravityPullsParticlesDown) {
  ParticleSystem* ps = Make();
  ps->main.startSpeed = 0.0f;
  ps->main.gravityModifier = 1.0f;
  ps->main.simulationSpace = ParticleSpace::World;
  ps->emission.rateOverTime = 0.0f;
  // With no shape and no start speed the particle begins at rest at the transform, leaving gravity
  // as the only influence.
  ps->shape.enabled = false;
  ps->transform()->SetPosition({0, 10, 0});
  Step();
  ps->Emit(1);
  Simulate(1.0f);
  const Particle& p = ps->Particles()[0];
  EXPECT_NEAR(p.velocity.y, -9.81f, 0.02f);
  // The exact fall is 4.905 m, ending near 5.095. First-order stepping misses that by about half a
  // step times 9.81, hence the wider tolerance than for velocity.
  EXPECT_NEAR(p.position.y, 10.0f - 0.5f * 9.81f, 0.15f);
}

TEST_F(ParticleTest, ConeDirectionsStayInsideTheAngle) {
  ParticleSystem* ps = Make();
  ps->shape.shapeType = ParticleShapeType::Cone;
  ps->shape.angle = 20.0f;
  ps->shape.radius = 0.0f;
  ps->transform()->SetEulerAngles({-90, 0, 0});  // pointing up
  // World space lets velocities be compared directly with the world's up axis.
  ps->main.simulationSpace = ParticleSpace::World;
  ps->emission.rateOverTime = 0.0f;
  ps->Emit(200);
  float widest = 0.0f;
  for (const Particle& p : ps->Particles()) widest = std::max(widest, Vec3::Angle(p.velocity, Vec3::Up()));
  EXPECT_LE(widest, 20.01f);
  EXPECT_GT(widest, 12.0f) << "directions should fill the cone, not bunch on its axis";
}

TEST_F(ParticleTest, SphereShapeStartsInsideTheRadius) {
  ParticleSystem* ps = Make();
  ps->shape.shapeType = ParticleShapeType::Sphere;
  ps->shape.radius = 2.0f;
  ps->emission.rateOverTime = 0.0f;
  ps->Emit(200);
  // The transform is left at the origin, so a position's length is its distance from the sphere's
  // centre. Particles almost at the centre are skipped below because their direction is poorly
  // defined.
  float far = 0.0f;
  for (const Particle& p : ps->Particles()) {
    far = std::max(far, p.position.Magnitude());
    // Each particle flies straight out from the centre.
    if (p.position.Magnitude() > 1e-3f) {
      EXPECT_LT(Vec3::Angle(p.position, p.velocity), 0.1f);
    }
  }
  EXPECT_LE(far, 2.0f + 1e-4f);
  EXPECT_GT(far, 1.5f);
}

TEST_F(ParticleTest, SameSeedSameParticlesDifferentSeedDifferent) {
  // Each run makes a fresh system and advances it by 30 steps of 1/30 s, one second in all. The
  // speed range of 1 to 5 makes the seed visible in the positions, which are flattened into one
  // list for exact comparison.
  auto run = [&](uint64_t seed) {
    ParticleSystem* ps = Make();
    ps->randomSeed = seed;
    ps->main.startSpeed = {1.0f, 5.0f};
    ps->emission.rateOverTime = 30.0f;
    for (int i = 0; i < 30; ++i) ps->Simulate(1.0f / 30.0f);
    std::vector<float> out;
    for (const Particle& p : ps->Particles())
      out.insert(out.end(), {p.position.x, p.position.y, p.position.z});
    return out;
  };
  auto a = run(5), b = run(5), c = run(6);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST_F(ParticleTest, ColourAndSizeChangeOverLifetime) {
  ParticleSystem* ps = Make();
  ps->main.startLifetime = 1.0f;
  ps->main.startSize = 2.0f;
  ps->main.startColor = Color(1, 0.5f, 0, 1);
  ps->colorOverLifetime = {true, Color::White(), Color(1, 1, 1, 0)};
  ps->sizeOverLifetime = {true, 1.0f, 0.0f};
  ps->emission.rateOverTime = 0.0f;
  Step();
  ps->Emit(1);
  // Half of the 1 s lifetime: alpha fades from 1 to 0.5, green stays at 0.5 times 1, and size is 2
  // times 0.5, giving 1.
  ps->Simulate(0.5f);
  const Particle& p = ps->Particles()[0];
  EXPECT_NEAR(p.color.a, 0.5f, 1e-4f);
  EXPECT_NEAR(p.color.g, 0.5f, 1e-4f);
  EXPECT_NEAR(p.size, 1.0f, 1e-4f);
}

TEST_F(ParticleTest, PausedTimeFreezesParticles) {
  ParticleSystem* ps = Make();
  ps->emission.rateOverTime = 10.0f;
  Simulate(0.5f);
  int n = ps->particleCount();
  world->time().timeScale = 0.0f;
  Simulate(1.0f);
  EXPECT_EQ(ps->particleCount(), n);
  world->time().timeScale = 1.0f;
}

TEST_F(ParticleTest, DisabledSystemsAreNotSimulated) {
  ParticleSystem* ps = Make();
  ps->emission.rateOverTime = 10.0f;
  ps->gameObject()->SetActive(false);
  Simulate(1.0f);
  EXPECT_EQ(ps->particleCount(), 0);
  ps->gameObject()->SetActive(true);
  Simulate(1.0f);
  // Exactly 10, not 20: the second spent inactive is not caught up.
  EXPECT_EQ(ps->particleCount(), 10);
}

}  // namespace
}  // namespace kx
